// The memo cache: results kept under the computing function's tag and its argument items.
//
// A memo entry is a hash-consed item whose key is a tag (one static MemoTag per memoized
// function; only its address matters) and one to three argument items compared by
// identity. Asking again with the same tag and the same argument objects finds the same
// entry and so its cached result. Entries live in the LRU heap once their result has been
// fetched, so results nobody asked for lately are dropped when memory runs short; the entry
// classes recycle their objects through pools owned by the memo package.
//
// The protocol a memoized function follows:
//
//   static MemoTag tag;
//   MemoEntry1* entry = MemoFindU(&tag, Obligate(argument));  // takes over that user
//   if (!entry->HasResult()) MSetResultV(entry, Compute(argument));
//   Item* result = MGetResultU(entry, 0);  // one user for us; touches the entry
//   Release(entry);
//   return result;
//
// Clients of the cache (every instance of the shared plain tool) call AddMemoClient and
// RemoveMemoClient; while at least one exists the LRU heap keeps entries, and when the last
// one leaves the heap is drained.
#pragma once
#include <cstdint>

#include "foundation/global_slot.h"
#include "foundation/lru_entry.h"
#include "foundation/package.h"
#include "foundation/recycle_pool.h"

// One static object per memoized function; only its address is used.
class MemoTag {
 public:
  MemoTag() = default;
  MemoTag(const MemoTag&) = delete;
  MemoTag& operator=(const MemoTag&) = delete;

 private:
  [[maybe_unused]] char unused_ = 0;  // gives every tag an address of its own
};

class MemoEntry : public LRUEntry {
 public:
  ~MemoEntry() override;  // releases only the fields that are not null
  // Leaves the hash package, releases and nulls the arguments and the result, and goes back
  // to its class's pool.
  void MDisposeV() override;

  // Releases the previous result, if any, and stores `item`, taking over the caller's user.
  void MSetResultV(Item* item);
  // The result with one more user for the caller, or null. Unless mode is 1 (a peek), a
  // present result refreshes the entry in the LRU heap.
  Item* MGetResultU(int mode = 0);
  // Touches the entry and returns its result with one more user; for results known present.
  Item* MTouchGetResultU();

  bool HasResult() const { return result != nullptr; }

  Item* result = nullptr;  // one user held
  const MemoTag* tag = nullptr;

 protected:
  MemoEntry() = default;
  void LeaveHashPackage();
  // Releases the arguments and sets them to null.
  virtual void MReleaseArgumentsV() = 0;
  // The pool that recycles objects of the entry's class.
  virtual RecyclePool& MPoolV() = 0;
};

class MemoEntry1 : public MemoEntry {
 public:
  ~MemoEntry1() override;
  UnequalFunction MGetUnequalPFI() override;
  Item* a1 = nullptr;  // one user held

 protected:
  void MReleaseArgumentsV() override;
  RecyclePool& MPoolV() override;
};

class MemoEntry2 : public MemoEntry1 {
 public:
  ~MemoEntry2() override;
  UnequalFunction MGetUnequalPFI() override;
  Item* a2 = nullptr;

 protected:
  void MReleaseArgumentsV() override;
  RecyclePool& MPoolV() override;
};

class MemoEntry3 : public MemoEntry2 {
 public:
  ~MemoEntry3() override;
  UnequalFunction MGetUnequalPFI() override;
  Item* a3 = nullptr;

 protected:
  void MReleaseArgumentsV() override;
  RecyclePool& MPoolV() override;
};

// The memo layer's package: the entry pools and the count of cache clients.
class MemoPackage : public Package {
 public:
  MemoPackage();  // needs the LRU heap
  ~MemoPackage();

  void AddClient();
  void RemoveClient();
  int32_t Clients() const { return clients_; }

  RecyclePool pool1;
  RecyclePool pool2;
  RecyclePool pool3;

 private:
  int32_t clients_ = 0;
};

// The program's memo package (built after the LRU heap).
inline MemoPackage& TheMemoPackage() { return GlobalSlot<MemoPackage>::Get(); }

// Finds or makes the entry for the tag and the arguments (compared by identity). Takes over
// the caller's user of each argument; the entry comes with one user.
MemoEntry1* MemoFindU(const MemoTag* tag, Item* a1);
MemoEntry2* MemoFindU(const MemoTag* tag, Item* a1, Item* a2);
MemoEntry3* MemoFindU(const MemoTag* tag, Item* a1, Item* a2, Item* a3);
inline MemoEntry1* MemoFindU(const MemoTag& tag, Item* a1) { return MemoFindU(&tag, a1); }
inline MemoEntry2* MemoFindU(const MemoTag& tag, Item* a1, Item* a2) {
  return MemoFindU(&tag, a1, a2);
}
inline MemoEntry3* MemoFindU(const MemoTag& tag, Item* a1, Item* a2, Item* a3) {
  return MemoFindU(&tag, a1, a2, a3);
}

inline void MSetResultV(MemoEntry* entry, Item* item) { entry->MSetResultV(item); }
inline Item* MGetResultU(MemoEntry* entry, int mode) { return entry->MGetResultU(mode); }
inline Item* MTouchGetResultU(MemoEntry* entry) { return entry->MTouchGetResultU(); }

// Cache clients: the first one adds a user to the LRU heap, the last one to leave removes it
// (which drains the heap).
void AddMemoClient();
void RemoveMemoClient();
