// ManyLooks: the entries to look at in chunks, taken from the front by the caller's thread and
// from the back by helpers; a chunk belongs to whoever claimed it first.
#include "platform/dos/dos_look_many.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace dos {
namespace {

// Entries per chunk: a chunk is some tens of microseconds of looks, so a chunk this thread
// takes over from a helper costs little.
constexpr std::size_t kChunk = 64;
// Helpers at most, and the fewest chunks worth starting one for (a start costs about as much
// as a chunk's looks).
constexpr unsigned kMaxHelpers = 3;
constexpr std::size_t kChunksPerHelper = 4;

enum Claim : int { kFree = 0, kHelper = 1, kHelperDone = 2, kOwn = 3 };

LookedEntry Look(int directory, const char* host) {
  LookedEntry looked;
  struct statx sx;
  if (directory < 0 || statx(directory, host, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_SIZE, &sx) != 0)
    return looked;
  looked.found = true;
  looked.directory = S_ISDIR(sx.stx_mode);
  looked.regular = S_ISREG(sx.stx_mode);
  // The identity as struct stat gives it: the device number in the host's encoding.
  looked.id = EntryId{static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
  looked.size = looked.regular ? sx.stx_size : 0;
  return looked;
}

}  // namespace

// One batch of entries. The lists are complete before any helper starts and are only read
// from then on; each chunk's results are written by the thread that claimed it. A helper
// holds the batch until it ends, so Clear (a new batch) never pulls it from under one.
struct ManyLooks::Batch {
  std::vector<int> handles;  // the directories begun, handles of their own
  std::string names;         // host names, each ended by a NUL
  struct Item {
    std::uint32_t handle;  // index into handles
    std::uint32_t nameAt;  // offset into names
  };
  std::vector<Item> items;
  std::unique_ptr<std::atomic<int>[]> claims;  // per chunk
  std::vector<std::vector<LookedEntry>> results;  // per chunk, by its claimant
  std::atomic<long> nextFromBack{0};
  std::atomic<bool> stop{false};

  ~Batch() {
    for (int fd : handles) close(fd);
  }
  std::size_t Chunks() const { return (items.size() + kChunk - 1) / kChunk; }
  void LookAt(std::size_t chunk, std::vector<LookedEntry>& out) const {
    const std::size_t begin = chunk * kChunk, end = std::min(items.size(), begin + kChunk);
    out.clear();
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end && !stop.load(std::memory_order_relaxed); ++i) {
      const Item& item = items[i];
      out.push_back(Look(handles[item.handle], names.c_str() + item.nameAt));
    }
  }
};

ManyLooks::ManyLooks() : batch_(std::make_shared<Batch>()) {
  struct rlimit limit;
  handleLimit_ = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
}

ManyLooks::~ManyLooks() {
  batch_->stop.store(true);
}

LookedEntry LookAt(int directory, std::string_view host) { return Look(directory, std::string(host).c_str()); }

bool ManyLooks::BeginDirectory(int directory) {
  const int own = fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;
  // Handles are numbered from the lowest free one, so the number tells how many are open:
  // the looks take no more than half of what the process may open, and leave the rest to the
  // walk that reads the tree.
  if (rlim_t(own) >= handleLimit_ / 2) {
    close(own);
    return false;
  }
  batch_->handles.push_back(own);
  return true;
}

void ManyLooks::Add(std::string_view host) {
  Batch& b = *batch_;
  if (b.handles.empty()) b.handles.push_back(-1);  // no directory begun: nothing is found
  b.items.push_back(Batch::Item{std::uint32_t(b.handles.size() - 1), std::uint32_t(b.names.size())});
  b.names.append(host);
  b.names.push_back('\0');
}

std::size_t ManyLooks::size() const { return batch_->items.size(); }
std::size_t ManyLooks::directories() const { return batch_->handles.size(); }

void ManyLooks::Clear() {
  batch_->stop.store(true);  // a helper still at work on it stops and lets it go
  batch_ = std::make_shared<Batch>();
}

bool ManyLooks::Run(const std::function<bool(std::uint64_t)>& step,
                    const std::function<void(std::string_view host, const LookedEntry& looked)>& use) {
  Batch& b = *batch_;
  const std::size_t chunks = b.Chunks();
  b.claims = std::make_unique<std::atomic<int>[]>(chunks);
  for (std::size_t c = 0; c < chunks; ++c) b.claims[c].store(kFree);
  b.results.assign(chunks, {});
  b.nextFromBack.store(long(chunks) - 1);

  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const unsigned helpers =
      std::min<std::size_t>({kMaxHelpers, processors - 1, chunks / kChunksPerHelper});
  // Helpers take no signals: a signal the process gets goes to a thread that handles it (a
  // new thread starts with its maker's mask, so this one's is shut while they are made).
  sigset_t all, kept;
  sigfillset(&all);
  const bool masked = helpers > 0 && pthread_sigmask(SIG_SETMASK, &all, &kept) == 0;
  for (unsigned h = 0; h < helpers; ++h) {
    try {
      std::thread([batch = batch_] {
        for (;;) {
          const long c = batch->nextFromBack.fetch_sub(1);
          int expected = kFree;
          if (c < 0 || batch->stop.load() || !batch->claims[c].compare_exchange_strong(expected, kHelper)) return;
          batch->LookAt(std::size_t(c), batch->results[std::size_t(c)]);
          if (batch->stop.load()) return;  // its results may be cut short: never marked done
          batch->claims[c].store(kHelperDone, std::memory_order_release);
        }
      }).detach();
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one looks at the rest
    }
  }
  if (masked) pthread_sigmask(SIG_SETMASK, &kept, nullptr);

  // From the front; what a helper claimed is gathered at the end, or looked at here when the
  // helper has not finished it by then.
  std::vector<std::size_t> helped;
  for (std::size_t c = 0; c < chunks; ++c) {
    int expected = kFree;
    if (b.claims[c].compare_exchange_strong(expected, kOwn)) {
      b.LookAt(c, b.results[c]);
      if (!step(b.results[c].size())) {
        b.stop.store(true);
        return false;
      }
    } else {
      helped.push_back(c);
    }
  }
  std::vector<std::vector<LookedEntry>> taken(chunks);  // chunks taken back from a helper
  std::vector<const std::vector<LookedEntry>*> found(chunks);
  for (std::size_t c = 0; c < chunks; ++c) found[c] = &b.results[c];
  for (std::size_t c : helped) {
    if (b.claims[c].load(std::memory_order_acquire) != kHelperDone) {
      b.LookAt(c, taken[c]);
      found[c] = &taken[c];
    }
    if (!step(found[c]->size())) {
      b.stop.store(true);
      return false;
    }
  }
  b.stop.store(true);  // a helper still at work stops: nothing of its work is used now
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::size_t begin = c * kChunk;
    for (std::size_t i = 0; i < found[c]->size(); ++i) {
      const Batch::Item& item = b.items[begin + i];
      use(std::string_view(b.names.c_str() + item.nameAt), (*found[c])[i]);
    }
  }
  return true;
}

}  // namespace dos
