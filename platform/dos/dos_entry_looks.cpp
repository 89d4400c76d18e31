// Looking at the entries of a directory, shared among helper threads in a large walk.
#include "platform/dos/dos_entry_looks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>

namespace dos::detail {
namespace {

// A walk looks at this many entries alone before it starts its helpers, so a small tree never
// pays for them; after that, a directory of at least kSharedFrom entries is shared.
constexpr std::uint64_t kAloneFirst = 2000;
constexpr std::size_t kSharedFrom = 48;
// Helpers besides the caller, and the entries a thread takes at a time.
constexpr unsigned kMostHelpers = 3;
constexpr std::size_t kTake = 16;

}  // namespace

bool LookAtEntry(int directory, const char* host, EntryLook& look) {
  struct statx sx;
  look = EntryLook{};
  if (statx(directory, host, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0) return false;
  look.present = true;
  look.haveMountId = (sx.stx_mask & STATX_MNT_ID) != 0;
  look.mode = sx.stx_mode;
  look.uid = sx.stx_uid;
  look.gid = sx.stx_gid;
  look.deviceMajor = sx.stx_dev_major;
  look.deviceMinor = sx.stx_dev_minor;
  look.size = sx.stx_size;
  look.inode = sx.stx_ino;
  look.mountId = sx.stx_mnt_id;
  return true;
}

EntryLooker::~EntryLooker() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void EntryLooker::StartHelpers() {
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned wanted = std::min(kMostHelpers, processors > 1 ? processors - 1 : 0u);
  // A helper takes no signal: an exit signal is the caller's to handle, as ever.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    // Each helper starts from the job count now: a helper that runs only after the first job
    // was posted still takes part in it.
    while (helpers_.size() < wanted) helpers_.emplace_back([this, start = job_] { Help(start); });
  } catch (...) {
    // No thread to be had: the helpers made so far (perhaps none) share the looks.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  helpersFailed_ = helpers_.empty();
}

void EntryLooker::Help(std::uint64_t seen) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [&] { return stop_ || job_ != seen; });
    if (stop_) return;
    seen = job_;
    hold.unlock();
    LookShare();
    hold.lock();
    if (--helping_ == 0) done_.notify_one();
  }
}

void EntryLooker::LookShare() {
  for (;;) {
    const std::size_t from = next_.fetch_add(kTake, std::memory_order_relaxed);
    if (from >= count_) return;
    const std::size_t to = std::min(count_, from + kTake);
    for (std::size_t i = from; i < to; ++i) LookAtEntry(directory_, names_->HostText(first_ + i), out_[i]);
  }
}

void EntryLooker::Look(int directory, const AliasTable& names, std::size_t first, std::size_t count,
                       std::vector<EntryLook>& looks) {
  looks.assign(count, EntryLook{});
  const bool shared = count >= kSharedFrom && looked_ >= kAloneFirst && !names.packed;
  looked_ += count;
  if (shared && helpers_.empty() && !helpersFailed_) StartHelpers();
  if (!shared || helpers_.empty()) {
    for (std::size_t i = 0; i < count; ++i) LookAtEntry(directory, names.HostText(first + i), looks[i]);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    directory_ = directory;
    names_ = &names;
    first_ = first;
    count_ = count;
    out_ = looks.data();
    next_.store(0, std::memory_order_relaxed);
    helping_ = helpers_.size();
    ++job_;
  }
  wake_.notify_all();
  LookShare();
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [&] { return helping_ == 0; });
}

}  // namespace dos::detail
