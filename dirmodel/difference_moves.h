// Moves found by content: a file that some trees hold under one path and the other trees
// under another path, with equal size and bytes, is one move, not a deletion and an addition.
//
// Among the rows of a difference walk, a candidate is a file row (no directory, no link)
// whose copies are one version and that some trees lack. Two candidates pair when their
// trees together are every tree, neither shares a tree with the other, their sizes are
// equal and their contents' digests are equal. Only candidates that have a partner of equal
// size and the other trees are digested, so a walk without moves reads no file. The row of
// the pair that the first tree does not hold stays, carrying the other as where it was moved
// from ("moved: OLD -> NEW" in the first tree's direction).
//
//   DifferenceWalk walk(roots, mask, toMinute, hostNames);
//   if (walk.Run() && FindMoves(walk)) Show(walk.rows);
#pragma once

class DifferenceWalk;

// Pairs the walk's rows into moves; false when the reading was abandoned (Esc): the rows are
// then half paired and must be dropped.
bool FindMoves(DifferenceWalk& walk);
