// Messages and questions while no screen is taken over and no other backend is installed:
// the text goes to standard error, a message goes on, and a question is abandoned, so an
// answer nobody gave can never destroy anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "../support/child_process.h"
#include "interaction/message_box.h"

namespace {

TEST(MessageBoxWithoutScreen, AMessageGoesOnAndAQuestionIsAbandoned) {
  ChildResult r = RunInChild([] {
    SetMessageBackend(nullptr);
    int message = ShowMessage("Copy failed.");
    int question = AskYesNo("Regular AND directory files\n", "D:\\X\\*.*", "\nwill be destroyed!");
    std::printf("%d %d", message, question);
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(r.standardOutput, "0 1");  // 1: the answer "no", as Esc gives
  EXPECT_NE(r.standardError.find("will be destroyed!"), std::string::npos) << r.standardError;
}

// A copy holds back the messages of each entry while a notice of the whole copy, opened
// meanwhile, stays on the screen: the notice belongs to the backend below, never to the
// holder that is gone when the entry is done.
TEST(HeldMessages, ANoticeOpenedWhileMessagesAreHeldOutlivesTheHolder) {
  MessageLog log;
  std::optional<StatusNotice> notice;
  {
    HeldMessages held;
    notice.emplace("Copying files.");
    EXPECT_EQ(log.openNotices, 1);
  }
  notice->Update("5 files copied");
  EXPECT_EQ(log.statusText, "5 files copied");
  notice.reset();
  EXPECT_EQ(log.openNotices, 0);
}

}  // namespace
