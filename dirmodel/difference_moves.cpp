// FindMoves: candidates grouped by size and trees, digested only where a partner may exist.
#include "dirmodel/difference_moves.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "dirmodel/difference_content.h"
#include "dirmodel/difference_walk.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"

namespace {

// Which trees hold a row: one character per tree, '1' where it holds the row.
using TreeSet = std::string;

struct Candidate {
  std::size_t row;
  TreeSet trees;
  std::int64_t size;
  std::size_t firstTree;  // the first tree that holds it: the copy that is digested
};

// The candidate a row is, if it is one.
std::optional<Candidate> CandidateOf(const DifferenceRow& row, std::size_t index, std::size_t treeCount) {
  if (row.IsMove() || !row.unreadableIn.empty() || row.entry->versions->count != 1) return std::nullopt;
  auto* v = static_cast<Version*>(ItemAt(row.entry->versions, 0));
  if (IsDirectoryVersion(v) || IsLinkVersion(v) || v->size < 0) return std::nullopt;
  Candidate c{index, TreeSet(treeCount, '0'), v->size, treeCount};
  for (std::size_t i = 0; i < treeCount; ++i) {
    if (row.aliasPaths[i].empty()) continue;
    c.trees[i] = '1';
    if (c.firstTree == treeCount) c.firstTree = i;
  }
  if (c.firstTree == treeCount || c.trees.find('0') == std::string::npos) return std::nullopt;
  return c;
}

TreeSet Complement(const TreeSet& trees) {
  TreeSet other = trees;
  for (char& c : other) c = c == '1' ? '0' : '1';
  return other;
}


// Where a step is: its host name where the trees know it, else its alias.
std::string StepKey(const PathStep& step) { return step.host.empty() ? step.alias : step.host; }

// The steps after the first `from`, as one text: what a row is below a directory.
std::string TailOf(const std::vector<PathStep>& steps, std::size_t from) {
  std::string tail;
  for (std::size_t i = from; i < steps.size(); ++i) {
    tail += '/';
    tail += StepKey(steps[i]);
  }
  return tail;
}

// Whether `steps` lies below the directory of `top` (strictly).
bool IsBelow(const std::vector<PathStep>& steps, const std::vector<PathStep>& top) {
  if (steps.size() <= top.size()) return false;
  for (std::size_t i = 0; i < top.size(); ++i)
    if (StepKey(steps[i]) != StepKey(top[i])) return false;
  return true;
}

// Whether the row is a directory in every tree that holds it, and what trees those are.
bool IsDirectoryRow(const DifferenceRow& row, std::size_t treeCount, TreeSet& trees) {
  if (row.IsMove() || !row.unreadableIn.empty()) return false;
  bool all = true;
  ForEachItem(row.entry->versions, [&](Item* v) { all = all && IsDirectoryVersion(static_cast<Version*>(v)); });
  if (!all) return false;
  trees.assign(treeCount, '0');
  for (std::size_t i = 0; i < treeCount; ++i)
    if (!row.aliasPaths[i].empty()) trees[i] = '1';
  return trees.find('0') != std::string::npos;
}

// A renamed or moved directory: a directory that some trees hold under one path and the other
// trees under another, whose files below all moved to the same places below the other, and
// that hold the same directories, becomes one move; the rows below both go.
void FindDirectoryMoves(std::vector<DifferenceRow>& rows, std::vector<bool>& gone, std::size_t treeCount) {
  for (std::size_t a = 0; a < rows.size(); ++a) {
    TreeSet oldTrees;
    if (gone[a] || !IsDirectoryRow(rows[a], treeCount, oldTrees) || oldTrees[0] != '1') continue;
    for (std::size_t b = 0; b < rows.size(); ++b) {
      TreeSet newTrees;
      if (b == a || gone[b] || gone[a] || !IsDirectoryRow(rows[b], treeCount, newTrees) ||
          newTrees != Complement(oldTrees))
        continue;
      const std::vector<PathStep>& from = rows[a].steps;
      const std::vector<PathStep>& to = rows[b].steps;
      if (IsBelow(to, from) || IsBelow(from, to)) continue;
      // What lies below each, by tail: the old side's files went in moves, its directories
      // stayed rows; the new side holds those moves and the same directories.
      std::vector<std::string> oldDirectories, newDirectories, movedTails;
      std::size_t movedAway = 0, moves = 0;
      std::vector<std::size_t> below;
      bool fits = true;
      for (std::size_t r = 0; r < rows.size() && fits; ++r) {
        const DifferenceRow& row = rows[r];
        TreeSet trees;
        if (IsBelow(row.steps, from)) {
          below.push_back(r);
          if (gone[r]) {
            ++movedAway;
          } else if (IsDirectoryRow(row, treeCount, trees) && trees == oldTrees) {
            oldDirectories.push_back(TailOf(row.steps, from.size()));
          } else {
            fits = false;
          }
        } else if (IsBelow(row.steps, to)) {
          below.push_back(r);
          if (gone[r]) {
            fits = false;  // moved away from the new side: not the same tree
          } else if (row.IsMove() && IsBelow(row.movedFromSteps, from) &&
                     TailOf(row.movedFromSteps, from.size()) == TailOf(row.steps, to.size())) {
            ++moves;
          } else if (IsDirectoryRow(row, treeCount, trees) && trees == newTrees) {
            newDirectories.push_back(TailOf(row.steps, to.size()));
          } else {
            fits = false;
          }
        }
      }
      // An empty directory has no content to tell it by.
      if (!fits || moves == 0 || moves != movedAway || oldDirectories != newDirectories) continue;
      for (std::size_t r : below) gone[r] = true;
      gone[a] = true;
      rows[b].movedFromSteps = rows[a].steps;
      rows[b].movedFromAliasPaths = rows[a].aliasPaths;
      rows[b].movedFrom = rows[a].entry;
    }
  }
}

}  // namespace

bool FindMoves(DifferenceWalk& walk) {
  std::vector<DifferenceRow>& rows = walk.rows;
  const std::size_t treeCount = walk.Roots().size();
  if (treeCount < 2) return true;
  // Candidates by size, then by the trees that hold them.
  std::map<std::int64_t, std::map<TreeSet, std::vector<Candidate>>> bySize;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (std::optional<Candidate> c = CandidateOf(rows[i], i, treeCount)) bySize[c->size][c->trees].push_back(*c);

  std::vector<bool> gone(rows.size(), false);
  bool stopped = false;
  for (auto& [size, byTrees] : bySize) {
    for (auto& [trees, olds] : byTrees) {
      // The first tree's side of each pair: its partners are held by every other tree.
      if (trees[0] != '1') continue;
      auto partners = byTrees.find(Complement(trees));
      if (partners == byTrees.end()) continue;
      // The partners' digests, read once each.
      std::vector<std::optional<digest::Digest>> partnerDigests;
      for (const Candidate& p : partners->second) {
        partnerDigests.push_back(ReadDigestOfCopy(walk.Roots()[p.firstTree], rows[p.row].aliasPaths[p.firstTree], stopped));
        if (stopped || WorkAbandoned()) return false;
      }
      std::vector<bool> taken(partners->second.size(), false);
      for (const Candidate& old : olds) {
        std::optional<digest::Digest> d = ReadDigestOfCopy(walk.Roots()[old.firstTree], rows[old.row].aliasPaths[old.firstTree], stopped);
        if (stopped || WorkAbandoned()) return false;
        if (!d) continue;
        for (std::size_t k = 0; k < partners->second.size(); ++k) {
          if (taken[k] || !partnerDigests[k] || !(*partnerDigests[k] == *d)) continue;
          taken[k] = true;
          DifferenceRow& now = rows[partners->second[k].row];
          DifferenceRow& was = rows[old.row];
          now.movedFromSteps = was.steps;
          now.movedFromAliasPaths = was.aliasPaths;
          now.movedFrom = was.entry;
          gone[old.row] = true;
          break;
        }
      }
    }
  }
  FindDirectoryMoves(rows, gone, treeCount);
  std::vector<DifferenceRow> kept;
  kept.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!gone[i]) kept.push_back(std::move(rows[i]));
  rows = std::move(kept);
  return true;
}
