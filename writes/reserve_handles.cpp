// ReserveFileHandles: makes n DOS file handles free before a tree copy opens its files.
//
// Each cached open file holds a handle. Duplicating standard output n times, one level of
// recursion per handle, proves that n are free; when none is left (error 4), the stalest
// cache entries are dropped, which closes their files, until one is.
#include "writes/copy_tree.h"
#include "files/error_report.h"
#include "foundation/lru_heap.h"
#include "platform/dos/dos.h"

int ReserveFileHandles(int n) {
  if (n <= 0) return 0;
  int handle = dos::Dup(1);
  while (handle < 0 && dos::LastError() == dos::kTooManyOpenFiles && TheLRUHeap().MDropI() != 0) {
    handle = dos::Dup(1);
  }
  if (handle < 0) {
    MReportErrorI("reserving file handles", dos::LastError());
    return 0;
  }
  int reserved = ReserveFileHandles(n - 1);
  dos::Close(handle);
  return reserved + 1;
}
