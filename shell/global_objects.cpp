#include "shell/global_objects.h"

#include "names/archive_type.h"
#include "dirmodel/file_dir.h"
#include "files/default_line_tool.h"
#include "viewer/junk_filter_tool.h"
#include "files/temp_file.h"
#include "foundation/collection.h"
#include "foundation/lru_heap.h"
#include "foundation/memo.h"
#include "foundation/tool.h"
#include "interaction/message_box.h"
#include "panes/screen.h"
#include "interaction/work_progress.h"
#include "platform/dos/dos_work.h"
#include "panes/rect.h"
#include "boxes/screen_messages.h"

// The definitions below are in construction order; see the header for the table.
namespace {

// Puts an object into its slot as soon as it is built, so the objects built after it (and
// everything they call) find it.
template <class T, int Tag = 0>
struct Slotted {
  explicit Slotted(T& built) { GlobalSlot<T, Tag>::Put(built); }
};

Package firstPackage;                    // 1
Slotted<Package, 1> firstPackageSlot(firstPackage);
HeapPackage heapPackage;                 // 2
Slotted<HeapPackage> heapSlot(heapPackage);
Package itemPackage;                     // 3
Slotted<Package, 3> itemPackageSlot(itemPackage);
Tool globalPlainTool;                    // 4
Slotted<Tool, 4> globalPlainToolSlot(globalPlainTool);
InsertionOrderTool insertionOrderTool;   // 5
Slotted<Tool, 5> insertionOrderToolSlot(insertionOrderTool);
Package markerPackage;                   // 6
HashPackage hashPackage;                 // 7
Slotted<HashPackage> hashSlot(hashPackage);
RectPackage rectPackage;                 // 8
Slotted<RectPackage> rectSlot(rectPackage);
LRUHeap lruHeap(&heapPackage);           // 9: the block heap's reclaim source
Slotted<LRUHeap> lruSlot(lruHeap);
MemoPackage memoPackage;                 // 10
Slotted<MemoPackage> memoSlot(memoPackage);
CollectionPackage collectionPackage;     // 11
Slotted<CollectionPackage> collectionSlot(collectionPackage);
ScreenPackage screenPackage;             // 12
Slotted<ScreenPackage> screenSlot(screenPackage);
DirPackage dirPackage;                   // 13
Slotted<DirPackage> dirSlot(dirPackage);
TempFilePackage tempFilePackage;         // 14
Slotted<TempFilePackage> tempFileSlot(tempFilePackage);
ArchiveTypeTable archiveTypeTable;       // 15
Slotted<ArchiveTypeTable> archiveTypeSlot(archiveTypeTable);

// The services each layer asks for through an interface of its own, installed before any
// object above is used: the boxes for messages on the screen, the long-work box for the DOS
// layer's long reads, and the browser's line tool for line cursors made without one.
struct InterfacesInstalled {
  InterfacesInstalled() {
    SetScreenMessages(&TheScreenMessages());
    dos::SetWorkHook(&ReportHostWork);
    SetDefaultLineTool([]() -> Tool* { return new JunkFilterTool("NO HEADING", 0); });
  }
} interfacesInstalled;

}  // namespace
