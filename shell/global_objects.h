// The global service objects of the program, built in one fixed order.
//
// C++ orders the construction of static objects only within one translation unit, so every
// global service object is defined in global_objects.cpp, in the order below, and destroyed
// in the reverse order after main returns. Each constructor checks (CheckReady) that the
// packages it relies on are ready, so a service can only depend on the ones above it:
//
//    1 a bare Package, the first object of the program
//    2 the HeapPackage (block heap)
//    3 the item layer's package
//    4 the global plain Tool (default tool of cursors over collections not entered)
//    5 the insertion-order tool
//    6 a bare Package marker
//    7 the HashPackage
//    8 the rectangle layer's package (pool of Rect items)
//    9 the LRUHeap
//   10 the memo package (memo tables and their pools)
//   11 the collection layer's package (node pool, empty collection, default tools)
//   12 the screen package
//   13 DirPackage (the chain of live FileDir objects)
//   14 the temporary-directory package
//   15 the archive-type table
//
// The destructors of the HashPackage, the LRUHeap and the HeapPackage end the program with a
// fatal error when objects are still in use: a correct run leaves nothing behind.
#pragma once

#include "foundation/global_slot.h"
#include "foundation/block_heap.h"
#include "foundation/hash_package.h"
#include "foundation/package.h"

inline Package& TheFirstPackage() { return GlobalSlot<Package, 1>::Get(); }
