// A screen for pane tests: an in-memory console installed for the test, and a pane whose
// handler is the test's own function.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/lru_heap.h"
#include "panes/pane.h"
#include "platform/console/memory_console.h"

namespace panetest {

// A pane whose job handler is a function; records the bounds its best size was asked in.
class ScriptPane : public Pane {
 public:
  explicit ScriptPane(Pane* parent = nullptr) : Pane(parent) {}
  int MHandleJobI() override { return handler ? handler(this) : 0; }
  XY* MBestInRangeSizeUXY(Ref<XY> minimum, Ref<XY> maximum) override {
    asked.push_back({maximum->x, maximum->y});
    return best ? best(int(asked.size())) : MakeXY(0, 0);
  }

  std::function<int(ScriptPane*)> handler;
  std::function<XY*(int call)> best;
  std::vector<std::pair<int, int>> asked;
};

class Screen : public ::testing::Test {
 protected:
  explicit Screen(int width = 80, int height = 25) : console(width, height) {
    previous = console::Install(&console);
  }
  ~Screen() override {
    EXPECT_EQ(TheScreen().root, nullptr) << "a pane outlived the test";
    console::Install(previous);
    while (TheLRUHeap().MDropI() != 0) {
    }
  }

  console::MemoryConsole console;
  console::Console* previous;
};

}  // namespace panetest
