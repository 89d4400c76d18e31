// Messages and questions while no screen is taken over and no other backend is installed:
// the text goes to standard error, a message goes on, and a question is abandoned, so an
// answer nobody gave can never destroy anything.
#include <gtest/gtest.h>

#include <cstdio>

#include "../support/child_process.h"
#include "panes/message_box.h"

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

}  // namespace
