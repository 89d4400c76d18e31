// Looking at the entries of a directory, with helper threads in a large walk.
#include "platform/dos/dos_entry_looks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace dos::detail {
namespace {

// A walk looks at this many entries alone before it starts its helpers, so a small tree never
// pays for them; after that, a directory of at least kSharedFrom entries is shared.
constexpr std::uint64_t kAloneFirst = 2000;
constexpr std::size_t kSharedFrom = 48;
// Helpers besides the caller.
constexpr unsigned kMostHelpers = 3;

}  // namespace

// One directory's entries to look at: everything a helper needs, its own, so that a helper
// still at it after the caller went on touches nothing the caller uses.
struct LookJob {
  int directory = -1;             // a duplicate of the caller's handle
  std::string names;              // the host names, each ended by a NUL
  std::vector<std::size_t> at;    // where each name starts
  std::vector<EntryLook> looks;
  // Whether looks[i] is complete (a helper may still be at an entry the caller has taken).
  std::unique_ptr<std::atomic<bool>[]> looked;
  std::atomic<std::size_t> next{0};  // entries before it have been taken
  ~LookJob() {
    if (directory >= 0) close(directory);
  }
  // Takes the next entry nobody took and looks at it; false when none is left.
  bool LookAtNext() {
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= at.size()) return false;
    LookAtEntry(directory, names.data() + at[i], looks[i]);
    looked[i].store(true, std::memory_order_release);
    return true;
  }
};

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
    job_.reset();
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
    // Each helper starts from the job count now, so it takes part in every job posted after.
    while (helpers_.size() < wanted) helpers_.emplace_back([this, start = jobs_] { Help(start); });
  } catch (...) {
    // No thread to be had: the helpers made so far (perhaps none) help.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  helpersFailed_ = helpers_.empty();
}

void EntryLooker::Help(std::uint64_t seen) {
  for (;;) {
    std::shared_ptr<LookJob> job;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [&] { return stop_ || jobs_ != seen; });
      if (stop_) return;
      seen = jobs_;
      job = job_;
    }
    while (job && job->LookAtNext()) {
    }
  }
}

void EntryLooker::Look(int directory, const AliasTable& names, std::size_t first, std::size_t count,
                       std::vector<EntryLook>& looks) {
  const bool shared = count >= kSharedFrom && looked_ >= kAloneFirst;
  looked_ += count;
  if (shared && helpers_.empty() && !helpersFailed_) StartHelpers();
  auto job = std::make_shared<LookJob>();
  if (shared && !helpers_.empty()) job->directory = fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (job->directory < 0) {  // alone
    looks.assign(count, EntryLook{});
    for (std::size_t i = 0; i < count; ++i) LookAtEntry(directory, names.HostText(first + i), looks[i]);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    job->at.push_back(job->names.size());
    job->names.append(names.Host(first + i));
    job->names.push_back('\0');
  }
  job->looks.assign(count, EntryLook{});
  job->looked.reset(new std::atomic<bool>[count]);
  for (std::size_t i = 0; i < count; ++i) job->looked[i].store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(lock_);
    job_ = job;
    ++jobs_;
  }
  wake_.notify_all();
  while (job->LookAtNext()) {
  }
  // Every entry is taken; one a helper is still looking at is looked at again here.
  looks.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (job->looked[i].load(std::memory_order_acquire)) {
      looks[i] = job->looks[i];
    } else {
      LookAtEntry(directory, names.HostText(first + i), looks[i]);
    }
  }
  std::lock_guard<std::mutex> hold(lock_);
  if (job_ == job) job_.reset();  // a helper that wakes late finds nothing to do
}

}  // namespace dos::detail
