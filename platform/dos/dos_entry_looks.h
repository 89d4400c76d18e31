// Looking at many entries of one open directory, for a walk that needs every entry's details
// (the delete's survey counts each file's bytes, so it looks at each file).
//
// Looking at an entry (statx) is most of the cost of such a walk, and the entries of one
// directory can be looked at in any order: in a large walk a few helper threads look at a
// directory's entries beside the caller. A helper only looks, each entry into a slot of its
// own; everything else (the visitor, the screen, the keyboard, the deletes) stays on the
// caller's thread, so the program still does one thing at a time and sees what one thread
// looking at the entries in turn would see. The caller never waits for a helper: when it has
// taken every entry nobody had taken, it looks again itself at those a helper has not
// finished (a helper the machine has put aside would otherwise hold the whole walk up). A
// helper works on a job of its own (a duplicate of the directory's handle, the names), so a
// late one touches nothing the caller still uses. A small walk never starts a helper (making
// one costs as much as looking at a hundred entries).
//
//   detail::EntryLooker looker;               // one per walk; its helpers end with it
//   std::vector<detail::EntryLook> looks;
//   looker.Look(directoryHandle, names, 0, names.size(), looks);
//   if (looks[i].present) ... looks[i].mode, looks[i].size ...
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos/dos_internal.h"

namespace dos::detail {

// What a look at an entry (the entry itself: a link is not followed) found.
struct EntryLook {
  bool present = false;  // false: gone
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

struct LookJob;

class EntryLooker {
 public:
  EntryLooker() = default;
  ~EntryLooker();  // ends the helpers (each first finishes the entry it is looking at)
  EntryLooker(const EntryLooker&) = delete;
  EntryLooker& operator=(const EntryLooker&) = delete;

  // Looks at the names [first, first + count) of the open directory into looks[0 .. count).
  void Look(int directory, const AliasTable& names, std::size_t first, std::size_t count,
            std::vector<EntryLook>& looks);

 private:
  void StartHelpers();
  void Help(std::uint64_t seen);  // a helper's loop, from after the job `seen`

  std::vector<std::thread> helpers_;
  bool helpersFailed_ = false;
  std::uint64_t looked_ = 0;  // entries looked at through this looker so far

  std::mutex lock_;
  std::condition_variable wake_;
  std::uint64_t jobs_ = 0;  // counts the jobs: a helper wakes for a new one
  bool stop_ = false;
  std::shared_ptr<LookJob> job_;  // the latest job
};

}  // namespace dos::detail
