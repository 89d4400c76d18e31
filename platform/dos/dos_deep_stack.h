// Work that recurses once per directory level of a tree (the tree copy and its survey) runs on
// a stack of its own, large enough for trees tens of thousands of levels deep: the program's
// main stack (8 MB by default) ends a few thousand levels down.
//
//   int outcome = 0;
//   dos::RunOnDeepStack([&] { outcome = CopyLevel(level, masks, &copied); });
//
// The caller waits until the work is done, so the program still does one thing at a time:
// the work may show boxes and read keys as it would on the main stack.
#pragma once
#include <functional>

namespace dos {

// Runs `work` to its end on a stack of 512 MB (taken from memory only as deep as it goes);
// where no such stack can be had, runs it on the caller's own.
void RunOnDeepStack(const std::function<void()>& work);

}  // namespace dos
