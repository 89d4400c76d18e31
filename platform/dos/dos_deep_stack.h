// Work that recurses once per directory level of a tree (the tree copy and its survey) runs its
// deeper levels on a stack of its own, large enough for trees tens of thousands of levels
// deep: the program's main stack (8 MB by default) ends a few thousand levels down. The first
// levels stay on the caller's stack, so a shallow tree, the usual case, makes no thread (the
// first thread with such a stack costs up to a millisecond to make, as much as a small copy).
//
//   void CopyLevel(const Level& level) {
//     ...
//     dos::DescendOnDeepStack(level.depth + 1, [&] { CopyLevel(inner); });
//   }
//
// The caller waits until the work is done, so the program still does one thing at a time:
// the work may show boxes and read keys as it would on the main stack.
#pragma once
#include <functional>

namespace dos {

// Levels of a recursion that run on the caller's own stack; the level below them and all
// deeper ones run on the deep stack.
constexpr int kLevelsOnCallersStack = 16;

// Runs `work`, the recursion's step down to level `depth` (the level the work started at is
// 0): on the caller's stack above kLevelsOnCallersStack; at that level on a deep stack, which
// then serves every level below it.
void DescendOnDeepStack(int depth, const std::function<void()>& work);

// Runs `work` to its end on a stack of 512 MB (taken from memory only as deep as it goes);
// where no such stack can be had, runs it on the caller's own.
void RunOnDeepStack(const std::function<void()>& work);

}  // namespace dos
