// The fatal report, its exit code, and the restore hook that runs before it.
#include "foundation/fatal_error.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/package.h"
#include "tests/support/child_process.h"

namespace {

// Runs each fatal path in a child process, since the report ends the process that makes it, and
// compares the exit code and the exact text on standard error. A null message leaves out the
// message line, and standard output must stay empty.
TEST(FatalError, ReportsOnStandardErrorOnlyAndExitsWithThree) {
  struct Case { const char* message; const char* report; };
  for (Case c : {Case{nullptr, "\n\aFatal Error: Abnormal program termination\r\n"},
                 Case{"Undefined virtual",
                      "\n\aFatal Error: Undefined virtual\nAbnormal program termination\r\n"}}) {
    ChildResult r = RunInChild([&] { FatalError(c.message); });
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.standardError, c.report);
    EXPECT_EQ(r.standardOutput, "");
  }
}

TEST(FatalError, UnreadyPackageShowsAnEmptyLineBeforeTheTermination) {
  ChildResult r = RunInChild([] {
    // Zeroed bytes stand in for a package whose constructor never ran; being static, they need no
    // destructor.
    alignas(Package) static unsigned char zeroed[sizeof(Package)] = {};
    CheckReady(*reinterpret_cast<Package*>(zeroed));
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError,
            "\n\aFatal Error: Package not ready!\n\nAbnormal program termination\r\n");
}

TEST(FatalError, RestoreHookRunsFirstAndDestructorsDoNot) {
  ChildResult r = RunInChild([] {
    // The destructor and the hook both write to standard error, so the one exact comparison shows
    // that the hook ran before the report and the destructor not at all.
    struct Noisy { ~Noisy() { std::fputs("destructor ran", stderr); } } noisy;
    SetFatalRestoreHook([] { std::fputs("[restored]", stderr); });
    UndefinedVirtual();
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError,
            "[restored]\n\aFatal Error: Undefined virtual\nAbnormal program termination\r\n");
}

}  // namespace
