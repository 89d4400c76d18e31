// Looking at many entries at once, for a survey that counts a tree before it is changed: what
// each entry is, its identity and its size, as LookEntry would give them.
//
// A survey that reads a directory learns each entry's name from the directory itself, but a
// file's size only from a look at the file: for a tree of many small files those looks are
// most of the survey's time. ManyLooks collects the entries to look at while the tree is read,
// then looks at them on this thread and, where the machine has processors to spare, on a few
// helper threads that start from the other end of the list. This thread never waits for a
// helper: what a helper has not finished when this thread gets there, this thread looks at
// itself (the helper's work is then thrown away), so a helper that a busy machine leaves
// without a processor costs nothing but its start. Helpers only look: they make system calls
// on directory handles of their own and write nothing but their own results.
//
//   dos::ManyLooks looks;
//   looks.BeginDirectory(handle);          // the directory the next names are in
//   looks.Add("report.txt");
//   looks.Run(step, [&](std::string_view host, const dos::LookedEntry& e) { ... });
//   looks.Clear();                          // the next batch
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/dos/dos_tree.h"

namespace dos {

// What a look at an entry found (a link is not followed).
struct LookedEntry {
  bool found = false;  // false: the entry is gone
  bool directory = false;
  bool regular = false;
  EntryId id;
  std::uint64_t size = 0;  // a regular file's size, else 0
};

// One entry, looked at now.
LookedEntry LookAt(int directory, std::string_view host);

class ManyLooks {
 public:
  ManyLooks();
  ~ManyLooks();
  ManyLooks(const ManyLooks&) = delete;
  ManyLooks& operator=(const ManyLooks&) = delete;

  // The names added next are entries of the open directory `directory`, which need stay open
  // only during this call (a handle of its own is kept until Clear). False when no handle
  // could be had (half of what the process may open is open): nothing is begun, and the caller looks at the entries
  // collected (Run, Clear) to let their handles go, or at its entry alone (LookAt).
  bool BeginDirectory(int directory);
  // Adds entry `host` of the directory begun last (none begun: it is not found).
  void Add(std::string_view host);
  // The entries added and the directories begun since the last Clear.
  std::size_t size() const;
  std::size_t directories() const;

  // Looks at every entry added (once per batch). `step(n)` is told as entries are done (false
  // stops the looks: Run then returns false at once); then `use` is given each entry, in the
  // order added, with what its look found.
  bool Run(const std::function<bool(std::uint64_t)>& step,
           const std::function<void(std::string_view host, const LookedEntry& looked)>& use);
  // Forgets the entries and lets the directories' handles go.
  void Clear();

 private:
  struct Batch;
  std::shared_ptr<Batch> batch_;
  unsigned long long handleLimit_;  // what the process may open
};

}  // namespace dos
