// Running programs: words of the command line, capture of both output handles, the directory
// switch and its undoing, and what the user is shown when a child fails.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "names/path_text.h"
#include "files/default_directory.h"
#include "files/run_program.h"
#include "files_fixture.h"
#include "interaction/long_work.h"
#include "platform/dos/dos.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"

namespace {

using RunProgramTest = FilesTest;

// Holds the arguments of the latest browser call and the number of calls. It is shared by the
// tests of this file, so a test that reads it first resets it with `browserCall = {}`.
struct BrowserCall {
  std::string path, title, heading;
  int calls = 0;
} browserCall;

// Matches CapturedOutputBrowser, so a test can install it in place of a real browser. The texts
// are copied into strings, which lets a test compare them after RunAndReport has returned.
int RecordBrowser(const char* path, const char* title, const char* heading) {
  browserCall.path = path;
  browserCall.title = title;
  browserCall.heading = heading;
  ++browserCall.calls;
  return 0;
}

TEST_F(RunProgramTest, WordsAndBothOutputsReachTheCaptureFile) {
  // Doubled, trailing and leading blanks must add no empty words: all three spellings give
  // `<a><b>`. They share one capture file, so the exact comparison also shows that each run
  // replaces the text of the run before.
  for (const char* command : {"ECHOARGS a b", "ECHOARGS  a   b ", " ECHOARGS a b"}) {
    // Starts at a value other than 0, so the check below proves that RunProgram stored the 0
    // itself.
    int error = -1;
    EXPECT_EQ(RunProgram(command, "D:\\OUT.TXT", &error, nullptr), 0) << command;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadHost(Host("OUT.TXT")), "<a><b>\nto stderr\n") << command;
  }
}

TEST_F(RunProgramTest, ExitCodeComesBackAndOurOwnHandlesAreRestored) {
  int error = -1;
  // The child's exit code is the return value, while error stays 0 because the start itself
  // succeeded.
  EXPECT_EQ(RunProgram("ECHOARGS exit=3", "D:\\OUT.TXT", &error, nullptr), 3);
  EXPECT_EQ(error, 0);
  // Standard output is ours again: the next child's capture holds only its own text.
  EXPECT_EQ(RunProgram("ECHOARGS x", "D:\\OUT2.TXT", &error, nullptr), 0);
  EXPECT_EQ(ReadHost(Host("OUT.TXT")), "<exit=3>\nto stderr\n");
  EXPECT_EQ(ReadHost(Host("OUT2.TXT")), "<x>\nto stderr\n");
}

TEST_F(RunProgramTest, MissingProgramGivesMinusOneWithItsError) {
  int error = 0;
  // A program that can't be started gives -1, and error holds the reason, here 2.
  EXPECT_EQ(RunProgram("NO-SUCH-PROG.EXE x", "D:\\OUT.TXT", &error, nullptr), -1);
  EXPECT_EQ(error, 2);
}

TEST_F(RunProgramTest, DirectoryIsSetForTheChildAndRestoredAfter) {
  MakeDir("WORK");
  MakeDir("RUN");
  // D: gets a current directory of its own, then C: becomes the current drive. The run in D:\RUN
  // disturbs both, so both are checked afterwards.
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  ASSERT_EQ(SetDefaultDirectory("C:\\"), 0);
  int error = 0;
  // The child's relative capture file lands in the directory it ran in.
  EXPECT_EQ(RunProgram("ECHOARGS y", "OUT.TXT", &error, "D:\\RUN"), 0);
  EXPECT_EQ(ReadHost(Host("RUN/OUT.TXT")), "<y>\nto stderr\n");
  // Drives count from 0 for A:, so 2 is C:.
  EXPECT_EQ(dos::GetDrive(), 2);
  EXPECT_EQ(TakeText(CurrentDirectoryOf("D:")), "D:\\WORK");
  EXPECT_EQ(TakeText(CurrentDirectoryOf(nullptr)), "C:\\");
}

TEST_F(RunProgramTest, UnsettableDirectoryStartsNothing) {
  int error = 7;
  EXPECT_EQ(RunProgram("ECHOARGS z", "D:\\OUT.TXT", &error, "D:\\MISSING"), -1);
  // The 7 is overwritten with 0: -1 with error 0 tells this case from a failed start, and the
  // directory switch has already logged its own message.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadHost(Host("OUT.TXT")), "");
  ASSERT_EQ(log_.entries.size(), 1u);
  EXPECT_NE(log_.entries[0].text.find("setting default directory to D:\\MISSING"), std::string::npos);
}

TEST_F(RunProgramTest, RunAndReportShowsProgressReportsStartFailures) {
  EXPECT_EQ(RunAndReport("NO-SUCH-PROG.EXE", "D:\\OUT.TXT", nullptr), -1);
  ASSERT_EQ(log_.entries.size(), 2u);
  // A question of -1 marks a progress notice, not a box that waits for an answer.
  EXPECT_EQ(log_.entries[0].question, -1);
  EXPECT_EQ(log_.entries[0].text, "Running:\nNO-SUCH-PROG.EXE");
  EXPECT_EQ(log_.entries[1].text,
            "Failure in Running:\nNO-SUCH-PROG.EXE.\n\nNo such file or directory\n\nError code : 2");
  // The notice must be closed on the failure path too.
  EXPECT_EQ(log_.openNotices, 0);
}

TEST_F(RunProgramTest, EscStopsALongRunWithoutAReport) {
  // The screen taken over with Esc waiting, and long work's box due at once.
  const int delay = SetLongWorkDelay(0);
  console::MemoryConsole screen(80, 25);
  console::Console* previous = console::Install(&screen);
  auto* backdrop = new panetest::ScriptPane;
  FillParent(backdrop);
  ShowPane(backdrop);
  // The key is queued before the run starts, so Esc is already waiting when the work first looks
  // for input.
  screen.PushKeys({keys::kEsc});
  CapturedOutputBrowser previousBrowser = SetCapturedOutputBrowser(RecordBrowser);
  browserCall = {};
  const auto start = std::chrono::steady_clock::now();
  int result;
  bool abandoned;
  {
    // Abandoned() has to be read while the session still exists, hence the inner block and the
    // variables declared outside it.
    LongWorkSession work;
    result = RunAndReport("SLEEP 30", "D:\\OUT.TXT", nullptr);
    abandoned = work.Abandoned();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  SetCapturedOutputBrowser(previousBrowser);
  // The pane goes while its console is still installed, and the previous console returns before
  // `screen` leaves scope.
  DestroyPane(backdrop);
  console::Install(previous);
  SetLongWorkDelay(delay);
  EXPECT_TRUE(abandoned);
  EXPECT_NE(result, 0);  // the child was stopped, not left to sleep
  // The child would sleep for 30 seconds, so ending in under 20 shows that it was cut short.
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(browserCall.calls, 0);  // no "Error returned from program."
  for (const auto& e : log_.entries) EXPECT_EQ(e.question, -1) << "a box after Esc: " << e.text;
  EXPECT_EQ(log_.openNotices, 0);
}

TEST_F(RunProgramTest, NonZeroExitOpensTheCapturedOutputInTheBrowser) {
  CapturedOutputBrowser previous = SetCapturedOutputBrowser(RecordBrowser);
  browserCall = {};
  EXPECT_EQ(RunAndReport("ECHOARGS exit=1", "D:\\OUT.TXT", nullptr), 1);
  EXPECT_EQ(RunAndReport("ECHOARGS fine", "D:\\OUT.TXT", nullptr), 0);
  SetCapturedOutputBrowser(previous);
  // Two runs but one call: the run that exits with 0 opens nothing, and the fields below still
  // describe the first run.
  EXPECT_EQ(browserCall.calls, 1);
  EXPECT_EQ(browserCall.path, "D:\\OUT.TXT");
  EXPECT_EQ(browserCall.title, "Error returned from program.");
  EXPECT_EQ(browserCall.heading, "ECHOARGS exit=1\nproduced following output to stdout:\n ");
  EXPECT_EQ(log_.openNotices, 0);
}

TEST_F(RunProgramTest, WithoutBrowserTheOutputIsShownInAMessage) {
  // With no browser installed, the captured text goes into a message, logged as entry 1 after the
  // progress notice in entry 0.
  CapturedOutputBrowser previous = SetCapturedOutputBrowser(nullptr);
  EXPECT_EQ(RunAndReport("ECHOARGS exit=2", "D:\\OUT.TXT", nullptr), 2);
  SetCapturedOutputBrowser(previous);
  ASSERT_EQ(log_.entries.size(), 2u);
  EXPECT_EQ(log_.entries[1].title, "Error returned from program.");
  EXPECT_NE(log_.entries[1].text.find("<exit=2>\nto stderr"), std::string::npos);
}

}  // namespace
