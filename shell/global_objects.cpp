#include "shell/global_objects.h"

#include "dirmodel/archive_type.h"
#include "dirmodel/directory_reader.h"
#include "dirmodel/file_dir.h"
#include "files/directory_reader.h"
#include "files/temp_file.h"
#include "foundation/collection.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/tool.h"
#include "panes/message_box.h"
#include "panes/screen.h"
#include "text/rect.h"
#include "tools/screen_messages.h"

// The definitions below are in construction order; see the header for the table.
namespace {

Package firstPackage;                    // 1
HeapPackage heapPackage;                 // 2
Package itemPackage;                     // 3
Tool globalPlainTool;                    // 4
InsertionOrderTool insertionOrderTool;   // 5
Package markerPackage;                   // 6
HashPackage hashPackage;                 // 7
RectPackage rectPackage;                 // 8
LRUHeap lruHeap(&heapPackage);           // 9: the block heap's reclaim source
MemoPackage memoPackage;                 // 10
CollectionPackage collectionPackage;     // 11
ScreenPackage screenPackage;             // 12
DirPackage dirPackage;                   // 13
TempFilePackage tempFilePackage;         // 14
ArchiveTypeTable archiveTypeTable;       // 15

// The services each layer asks for through an interface of its own, installed before any
// object above is used: the boxes for messages on the screen, the file services' reader.
struct InterfacesInstalled {
  InterfacesInstalled() {
    SetScreenMessages(&TheScreenMessages());
    InstallDirectoryReader(&TheFileServicesReader());
  }
} interfacesInstalled;

}  // namespace

Package& TheFirstPackage() { return firstPackage; }
HeapPackage& TheHeap() { return heapPackage; }
Package& TheItemPackage() { return itemPackage; }
HashPackage& TheHashPackage() { return hashPackage; }
RectPackage& TheRectPackage() { return rectPackage; }
LRUHeap& TheLRUHeap() { return lruHeap; }
MemoPackage& TheMemoPackage() { return memoPackage; }
Tool& TheGlobalPlainTool() { return globalPlainTool; }
Tool& TheInsertionOrderTool() { return insertionOrderTool; }
CollectionPackage& TheCollectionPackage() { return collectionPackage; }
ScreenPackage& TheScreen() { return screenPackage; }
DirPackage& TheDirPackage() { return dirPackage; }
ArchiveTypeTable& TheArchiveTypeTable() { return archiveTypeTable; }
TempFilePackage& TheTempFilePackage() { return tempFilePackage; }
