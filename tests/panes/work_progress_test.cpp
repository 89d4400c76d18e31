// Progress of long work: the box shows a count of the same work now and then, not at every
// report, so counting a large directory costs no repaint per few entries.
#include <gtest/gtest.h>

#include <chrono>

#include "interaction/message_box.h"
#include "interaction/work_progress.h"

namespace {

TEST(WorkProgress, ACountIsShownNowAndThenAndANewUnitAtOnce) {
  MessageLog log;
  const std::chrono::milliseconds previousDelay = SetWorkProgressDelay(std::chrono::milliseconds(0));
  const auto start = std::chrono::steady_clock::now();
  {
    WorkProgress progress("Reading and sorting directory.", "D:\\BIG");
    progress.SetUnit("entries read");
    for (int i = 0; i < 200000; ++i) ASSERT_TRUE(progress.Step());
    const int whileReading = log.statusUpdates;
    progress.SetUnit("entries merged");
    ASSERT_TRUE(progress.Step(64));
    ASSERT_TRUE(progress.Report());
    // The new unit shows at once.
    EXPECT_GT(log.statusUpdates, whileReading);
    EXPECT_NE(log.statusText.find(" entries merged"), std::string::npos) << log.statusText;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The box is brought up to date at most every 200 ms (plus the first showing and the new
    // unit), whatever the number of reports (here 3125 of them).
    const int allowed = 3 + int(elapsed / std::chrono::milliseconds(200));
    EXPECT_LE(log.statusUpdates, allowed) << "reports shown: " << log.statusUpdates;
  }
  SetWorkProgressDelay(previousDelay);
}

}  // namespace
