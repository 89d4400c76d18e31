// ListingMerge: a directory's entries merged into a FileDir's names while they are read.
//
// A listing is never held whole beside the names it is merged into. Into names that already
// hold entries each entry is merged at once, at its place (one descent to find it, one path
// of new nodes to put the merged entry there); the reading then costs the merged names and
// no more. Into no names (the first directory of a
// FileDir) the entries are gathered as they come, sorted once if the reading's order is not
// the names' order, and merged in one pass into a balanced collection built at the end.
//
//   ListingMerge merge(f->fileRowTool.get(), Adopt(f->names.Take()));
//   if (ReadDirectoryInto(path, 0, "*.*", 0, merge)) ...
//   f->names = merge.Finish();
#pragma once
#include <cstddef>
#include <vector>

#include "listings/entry_sink.h"
#include "foundation/item.h"
#include "foundation/ref.h"

class Collection;
class FileRowTool;

class ListingMerge : public EntrySink {
 public:
  // Merges through the tool (borrowed; its order is the names' order) into names (taken over).
  ListingMerge(FileRowTool* tool, Ref<Collection> names);
  ~ListingMerge();  // lets go of what was not finished
  void MTakeV(Item* entry) override;
  // Whether Finish will merge the gathered entries (and how many): the room it needs.
  std::size_t Gathered() const { return gathered_.size(); }
  // The names with every entry taken merged in, one user. Call once.
  Ref<Collection> Finish();

 private:
  FileRowTool* tool_;
  CompareFunction order_;
  bool gathering_;                 // the names were empty: entries wait in gathered_
  bool inOrder_ = true;
  std::vector<Item*> gathered_;    // one user each
  Collection* names_;              // one user; null once finished
};
