// Error reports: the box text, the error texts, the reentry report, ReportFailure's joins.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "files/error_report.h"
#include "foundation/item.h"
#include "interaction/message_box.h"
#include "platform/dos/dos_errors.h"
#include "text/deferred_errors.h"

namespace {

// Checks the wording, return value and reentry handling of error reports. Most tests put a
// MessageLog on the stack, raise a report and compare the box it recorded, whole or split into
// lines. The number-to-text table and the path wording are checked directly, without a box. The
// last test swaps in its own backend, wait function and error stream, all of them process-wide, so
// it has to put each one back.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Blank lines are kept as empty strings, but a newline at the very end adds no extra entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ErrorReport, ErrorTwoReadsLineByLine) {
  MessageLog log;
  EXPECT_EQ(MReportErrorI("open()", 2), 0);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].title, "Confirmation");
  EXPECT_EQ(log.entries[0].question, 0);
  EXPECT_EQ(Lines(log.entries[0].text),
            (std::vector<std::string>{"Failure in open().", "", "No such file or directory", "",
                                      "Error code : 2"}));
}

TEST(ErrorReport, AbandonedBoxGivesOne) {
  MessageLog log;
  // Answer 2 abandons the box and turns the result into 1; the test above queues no answer and
  // gets 0.
  log.answers = {2};
  EXPECT_EQ(MReportErrorI("read()", 5), 1);
}

TEST(ErrorReport, TextsOfTheTableAndBeyond) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {
      {0, "Error 0\n"},
      {4, "Too many open files\n"},
      {14, "Unknown error\n"},               // a number of the table without text
      {22, "Cross-device link\n"},
      {28, "No space left on device\n"},     // host errors DOS had no number for
      {30, "Read-only file system\n"},
      {35, "File already exists\n"},
      {36, "Unknown error\n"},
      {-1, "Unknown error\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemErrorText(c.n), c.text) << c.n;
}

// Every number the DOS layer gives for a host error has a text, and the one of the host's
// own for what DOS has no number for.
TEST(ErrorReport, EveryNumberOfAHostErrorHasATrueText) {
  // 1 to 133 spans Linux's errno values. Unassigned ones pass too: strerror(41) gives "Unknown
  // error 41", which differs from the table's bare "Unknown error".
  for (int e = 1; e < 134; ++e) {
    int n = dos::FromErrno(e);
    // Must directly follow FromErrno: many host errors share kOtherHostError, so n alone can't
    // tell which text is meant.
    std::string text = SystemErrorText(n);
    EXPECT_NE(text, "Unknown error\n") << e << " " << std::strerror(e);
    if (n == dos::kOtherHostError) {
      EXPECT_EQ(text, std::string(std::strerror(e)) + "\n") << e;
    }
  }
  EXPECT_EQ(SystemErrorText(dos::FromErrno(EEXIST)), "File already exists\n");
  EXPECT_EQ(SystemErrorText(dos::FromErrno(ENOSPC)), "No space left on device\n");
}

TEST(ErrorReport, AFailurePathNamesTheHostPathBehindAnAlias) {
  struct Case {
    const char* dosPath;
    const char* hostPath;
    const char* shown;
  } cases[] = {
      {"D:\\DST\\BIG.BIN", "/srv/dst/BIG.BIN", "D:\\DST\\BIG.BIN"},
      {"D:\\DST\\BIG.BIN", "/srv/dst/big.bin", "D:\\DST\\BIG.BIN"},  // only the case differs
      {"D:\\DST\\REP~K3F5.DOC", "/srv/dst/Report final.docx", "D:\\DST\\REP~K3F5.DOC\n(/srv/dst/Report final.docx)"},
      {"D:\\MYD~3KQ0\\A.TXT", "/srv/My Documents/a.txt", "D:\\MYD~3KQ0\\A.TXT\n(/srv/My Documents/a.txt)"},
      {"C:\\", "/", "C:\\"},
      {"D:\\T.ZIP\\A.TXT", "", "D:\\T.ZIP\\A.TXT"},  // inside an archive: no host path
  };
  // Only a difference beyond letter case adds the host path, and a directory alias is enough:
  // MYD~3KQ0 does so although A.TXT matches a.txt.
  for (const Case& c : cases) EXPECT_EQ(FailurePath(c.dosPath, c.hostPath), c.shown) << c.dosPath;
}

TEST(ErrorReport, NegativeNumberShowsUnknownErrorAndItsSign) {
  MessageLog log;
  MReportErrorI("x", -7);
  // The error text ends in its own newline, so one more makes the blank line before the code.
  EXPECT_EQ(log.entries.at(0).text, "Failure in x.\n\nUnknown error\n\nError code : -7");
}

TEST(ErrorReport, ReportFailureJoinsItsDetails) {
  MessageLog log;
  ReportFailure(2, "deleting");
  ReportFailure(2, "deleting", "D:\\A");
  // The newline stays in place and each detail still gets its leading space, hence the second line
  // " D:\A D:\B.".
  ReportFailure(2, "rename(),\n", "D:\\A", "D:\\B");
  // A null first detail ends the list, so the second is dropped.
  ReportFailure(2, "m", nullptr, "ignored");
  ASSERT_EQ(log.entries.size(), 4u);
  EXPECT_EQ(Lines(log.entries[0].text)[0], "Failure in deleting.");
  EXPECT_EQ(Lines(log.entries[1].text)[0], "Failure in deleting D:\\A.");
  EXPECT_EQ(Lines(log.entries[2].text)[0], "Failure in rename(),");
  EXPECT_EQ(Lines(log.entries[2].text)[1], " D:\\A D:\\B.");
  EXPECT_EQ(Lines(log.entries[3].text)[0], "Failure in m.");
}

// A backend whose box fails again while it is shown, as a failure in drawing would.
class ReentrantBackend : public MessageBackend {
 public:
  int RunConfirmation(Ref<Item> message, int, const char*) override {
    std::ostringstream out;
    message->MOutToV(out);
    message = nullptr;
    texts.push_back(out.str());
    // Counted after the push, so only the outer box fails again; the nested one sees size 2 and
    // the recursion stops.
    if (texts.size() == 1) MReportErrorI("inner", 5);
    return 1;
  }
  void* OpenStatus(const char*) override { return nullptr; }
  void CloseStatus(void*) override {}
  std::vector<std::string> texts;
};

int waits = 0;
void CountWait() { ++waits; }

TEST(ErrorReport, ReentryWritesThePreviousReportAndWaits) {
  ReentrantBackend backend;
  MessageBackend* previous = SetMessageBackend(&backend);
  ReportWaitFunction oldWait = SetReportWait(CountWait);
  HoldErrors(true);
  std::ostringstream captured;
  std::streambuf* old = DeferredErrors().rdbuf(captured.rdbuf());
  waits = 0;
  // EXPECT rather than ASSERT, so a mismatch still reaches the restoring calls below.
  EXPECT_EQ(MReportErrorI("outer", 2), 0);
  // Has to happen before captured is destroyed, or the stream would keep a dangling buffer.
  DeferredErrors().rdbuf(old);
  HoldErrors(false);
  SetReportWait(oldWait);
  SetMessageBackend(previous);
  EXPECT_EQ(waits, 1);
  // The stream names the outer failure, whose box was interrupted; the inner one gets a box of its
  // own.
  EXPECT_EQ(captured.str(),
            "\nMReportErrorI(): reentry.  Previous error was:  \n\aouter\nNo such file or "
            "directory\n\nPress any key to continue...");
  ASSERT_EQ(backend.texts.size(), 2u);
  EXPECT_EQ(Lines(backend.texts[1])[0], "Failure in inner.");
  // Idle again afterwards: a new report is no reentry.
  MessageLog log;
  EXPECT_EQ(MReportErrorI("after", 2), 0);
  EXPECT_EQ(waits, 1);
}

}  // namespace
