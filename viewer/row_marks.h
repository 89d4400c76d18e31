// Row marks: what subtree status (Alt-T) and content identity (Alt-B) found, shown on the
// rows of the file list.
//
// The marks of a view are worked out whenever its lists are set up (RefreshLists), from what
// the memos of subtree digests (digests/subtree_digest.h) and content digests
// (digests/content_digest.h) know and still hold for true; nothing is read for a view that no
// such command has looked at, and a view without marks shows exactly the rows it always did.
// A directory row gets, after the attributes of its first directory version,
// "identical below" when the trees below it hold the same everywhere, or "different below:"
// with the key column of the paths whose trees differ from the rest. A file row whose copies
// were compared gets one line per version and content, each ending in its content mark.
//
//   std::shared_ptr<const RowMarks> marks = MarksOfView(viewer->Shown());
//   Tool* tool = RowToolWithMarks(viewer->Shown(), marks);   // the plain row tool without
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/ref.h"

class FileDir;
class Item;
class NameEntry;
class Tool;
class Version;

// One line of a compared file row: a version, or the part of one whose copies hold the
// same bytes (its locations are that part's), and what its content is like.
struct ContentLine {
  Ref<Version> version;
  std::string mark;  // "same content: 12", "other content", "split: bytes differ" ...
  bool split = false;  // a part of a version whose copies hold other bytes than the rest
};

struct EntryMarks {
  int subtreeMarked = 0;       // 1 when the subtree mark below is known
  int identicalBelow = 0;      // 1: identical below; 0: different below
  std::string differingKeys;   // the key column of the paths that differ below
  std::vector<ContentLine> content;  // empty when the copies were not compared
};

struct RowMarks {
  std::map<std::string, EntryMarks> entries;  // by entry name
  const EntryMarks* Find(const NameEntry* entry) const;
};

// The marks the memos give for the view's rows; null when there are none.
std::shared_ptr<const RowMarks> MarksOfView(FileDir* fileDir);
// For a directory (in every path that holds the name) whose subtree status is known: true
// when it is identical below in every shown path, false when different below; else nothing.
std::optional<bool> KnownSameBelow(const RowMarks* marks, const NameEntry* entry);
// Whether content identity found copies of one version of the entry (equal stamp and size)
// to hold different bytes: the row is a difference, though its list columns show one version.
bool IsMarkedSplit(const RowMarks* marks, const NameEntry* entry);
// The tool that writes the view's rows: the FileDir's own row tool without marks and tags,
// else one that adds them. Tags are the keys of viewer/row_tags.h.
Ref<Tool> RowToolWithMarks(FileDir* fileDir, std::shared_ptr<const RowMarks> marks,
                           std::shared_ptr<const std::set<std::string>> tags = nullptr);
// The text a subtree mark shows.
std::string SubtreeMarkText(const EntryMarks& marks);
// The paths (borrowed from the view) that hold the entry as a directory.
bool HoldsAsDirectory(const NameEntry* entry, Item* path);
