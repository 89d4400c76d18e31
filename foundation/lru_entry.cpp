// LRUEntry: the links an entry carries for the LRU heap's tree.
#include "foundation/lru_entry.h"

#include "foundation/fatal_error.h"

LRUEntry::~LRUEntry() {
  // The heap holds a user of every entry it contains, so this means a miscount; going on
  // would leave a dangling link in the tree.
  if (position != 0) FatalError("LRUEntry::~LRUEntry(), entry still in the LRU heap");
}

UnequalFunction LRUEntry::MGetUnequalPFI() { UndefinedVirtual(); }
