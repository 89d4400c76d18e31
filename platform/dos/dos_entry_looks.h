// Looking at many entries of one open directory, for a walk that needs every entry's details
// (the delete's survey counts each file's bytes, so it looks at each file).
//
// Looking at an entry (statx) is most of the cost of such a walk, and the entries of one
// directory can be looked at in any order: in a large walk the looks of a directory's entries
// are shared among a few helper threads. A helper only looks, each entry into a slot of its
// own, while the caller waits for all of them; everything else (the visitor, the screen, the
// keyboard, the deletes) stays on the caller's thread, so the program still does one thing
// at a time and sees what one thread looking at the entries in turn would see. A small walk
// never starts a helper (making one costs as much as looking at a hundred entries).
//
//   detail::EntryLooker looker;               // one per walk; its helpers end with it
//   std::vector<detail::EntryLook> looks;
//   looker.Look(directoryHandle, names, 0, names.size(), looks);
//   if (looks[i].present) ... looks[i].mode, looks[i].size ...
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos/dos_internal.h"

namespace dos::detail {

// What a look at an entry (the entry itself: a link is not followed) found.
struct EntryLook {
  bool present = false;  // false: gone, or not to be looked at
  bool haveMountId = false;
  std::uint32_t mode = 0;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t deviceMajor = 0;
  std::uint32_t deviceMinor = 0;
  std::uint64_t size = 0;
  std::uint64_t inode = 0;
  std::uint64_t mountId = 0;
};

// Looks at an entry of an open directory as a walk does; false when there is none.
bool LookAtEntry(int directory, const char* host, EntryLook& look);

class EntryLooker {
 public:
  EntryLooker() = default;
  ~EntryLooker();  // ends the helpers
  EntryLooker(const EntryLooker&) = delete;
  EntryLooker& operator=(const EntryLooker&) = delete;

  // Looks at the names [first, first + count) of the open directory (an unpacked table),
  // into looks[0 .. count).
  void Look(int directory, const AliasTable& names, std::size_t first, std::size_t count,
            std::vector<EntryLook>& looks);

 private:
  void StartHelpers();
  void Help(std::uint64_t seen);  // a helper's loop, from after the job `seen`
  void LookShare();    // takes entries of the present job until none is left

  std::vector<std::thread> helpers_;
  bool helpersFailed_ = false;
  std::uint64_t looked_ = 0;  // entries looked at by this looker so far

  // The present job; set under the lock, read by the helpers after they saw it.
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t job_ = 0;      // counts the jobs: a helper wakes for a new one
  bool stop_ = false;
  std::size_t helping_ = 0;    // helpers still at the present job
  int directory_ = -1;
  const AliasTable* names_ = nullptr;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  EntryLook* out_ = nullptr;
  std::atomic<std::size_t> next_{0};  // the next entry of the job nobody took yet
};

}  // namespace dos::detail
