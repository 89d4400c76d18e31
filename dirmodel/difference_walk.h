// The difference walk: every entry below a level that differs among several trees, at any
// depth, as rows of data.
//
// The trees (the shown paths of one level, on disk or inside archives) are read level by
// level in step. At each level the entries of all trees are matched by host name (where an
// archive's listing knows its members by alias only, by 8.3 name) and compared as the file list's
// versions compare them: stamp (to the minute where the view's order is), size, attributes
// and kind. A name is a row when some tree lacks it or its copies fall into more than one
// version; a directory held by every tree is no row of its own (its stamps take no part)
// and is walked into; a directory some trees lack is a row, and so is everything below it.
// A link is an entry of its own kind and never followed. A directory that cannot be read in
// some tree is one row saying so, and nothing below it is compared.
//
// A row holds what a later command needs to act on it: its path relative to the level, each
// tree's own names on the way (the aliases a DOS path of that tree takes), and a name entry
// whose versions are located in the level's paths, so the row shows the file list's marks
// and keys. Moves found by content (files/difference_moves.h) turn pairs of rows into one.
//
//   DifferenceWalk walk(roots, "*.*", toMinute, hostNames);
//   WorkProgress progress("Reading the trees below", shown);
//   if (walk.Run()) for (const DifferenceRow& row : walk.rows) ...
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dirmodel/difference_content.h"
#include "foundation/ref.h"

class Collection;
class NameEntry;
namespace dos {
struct FindRecord;
}
class PathName;

// One step down the relative path: the name as the view shows it and as the host has it.
struct PathStep {
  std::string alias;  // the 8.3 name (the first tree's that holds it)
  std::string host;   // the host name ("" inside an archive: unknown)
};

struct DifferenceRow {
  // The steps from the level to the entry, the entry's own name last.
  std::vector<PathStep> steps;
  // For each tree (in the level's path order): the relative DOS path through that tree's own
  // aliases ("SUB\FILE.TXT"), empty where the tree does not hold the entry.
  std::vector<std::string> aliasPaths;
  // The entry as the file list would show it: its versions' locations are the level's paths
  // (one user).
  Ref<NameEntry> entry;
  // The trees (indexes into the level's paths) in which the directory could not be read;
  // nothing below it is compared then.
  std::vector<std::size_t> unreadableIn;
  // What content identity found of the copies' bytes, where it read them all.
  CopiesContent content = CopiesContent::kUnknown;
  // A move found by content: the row the entry had in the other trees (its steps, alias
  // paths and entry), else empty.
  std::vector<PathStep> movedFromSteps;
  std::vector<std::string> movedFromAliasPaths;
  Ref<NameEntry> movedFrom;

  bool IsMove() const { return movedFrom != nullptr; }
};

// The relative path of the steps in the view: aliases joined by "\" (8.3 view), or host
// names joined by "/" (host-names view; an unknown host name is its alias).
std::string RelativeText(const std::vector<PathStep>& steps, int hostNames);
// The path of a tree's copy of a row (one user): the root followed by the alias path, the
// last step with `lastType` (null: its default type).
Ref<PathName> CopyPath(PathName* root, const std::string& aliasPath, const char* lastType);

class DifferenceWalk {
 public:
  // roots: the level's paths (borrowed, in path order; an absent one holds nothing); mask:
  // the file mask; toMinute: the version order to the minute; hostNames: the view.
  DifferenceWalk(std::vector<PathName*> roots, std::string mask, int toMinute, int hostNames);

  // Walks every tree below the roots. Entries read count as steps of the current work
  // (panes/work_progress.h); false when it was abandoned (Esc): the rows are then not
  // complete and must not be shown as the list.
  bool Run();

  std::vector<DifferenceRow> rows;  // in walk order: a directory's row before what it holds
  // The roots that could not be read: nothing is compared then, and there are no rows.
  std::vector<std::size_t> unreadableRoots;

  const std::vector<PathName*>& Roots() const { return roots_; }

 private:
  struct Level;
  bool Walk(Level& level);
  DifferenceRow MakeRow(const std::vector<const dos::FindRecord*>& holders, const std::vector<PathStep>& steps,
                        const std::vector<std::string>& aliasPaths, bool byAlias);

  std::vector<PathName*> roots_;
  std::string mask_;
  int toMinute_;
  int hostNames_;
  std::vector<Ref<Collection>> rootLocations_;  // one-path collections, per tree
};
