#include "shell/global_objects.h"

// The definitions below are in construction order; see the header for the table.
namespace {

Package firstPackage;                    // 1
HeapPackage heapPackage;                 // 2
Package itemPackage;                     // 3
Package markerPackage;                   // 6
HashPackage hashPackage;                 // 7

}  // namespace

Package& TheFirstPackage() { return firstPackage; }
HeapPackage& TheHeap() { return heapPackage; }
Package& TheItemPackage() { return itemPackage; }
HashPackage& TheHashPackage() { return hashPackage; }
