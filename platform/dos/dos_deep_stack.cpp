// A thread with a large stack that runs one piece of work while its caller waits.
#include "platform/dos/dos_deep_stack.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace dos {
namespace {

constexpr std::size_t kDeepStackBytes = std::size_t(512) << 20;

// Descriptors the table is made ready for before the deep work starts: a few per level for
// trees some 20,000 levels deep.
constexpr rlim_t kDescriptorsReady = 65536;

// Deep work holds a few directories open per level, so a tree thousands of levels deep takes
// thousands of descriptors. The kernel grows a process's descriptor table by doubling it, and
// while a second thread shares the table each doubling first waits until every processor has
// passed through the scheduler (tens of milliseconds on a busy machine). So the table is grown
// once, to its final size, here, while the caller's thread is still the only one: a descriptor
// is taken at the top of that size and given back at once (the table never shrinks).
void GrowDescriptorTable() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < 2) return;
  const rlim_t top = std::min(limit.rlim_cur, kDescriptorsReady) - 1;
  const int base = open("/", O_PATH | O_CLOEXEC);
  if (base < 0) return;
  // The lowest free descriptor at or above the top: no descriptor in use is touched.
  const int fd = fcntl(base, F_DUPFD_CLOEXEC, static_cast<int>(top));
  if (fd >= 0) close(fd);
  close(base);
}

void* RunWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

void RunOnDeepStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    work();
    return;
  }
  GrowDescriptorTable();
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes, kDeepStackBytes) == 0 &&
                 pthread_create(&thread, &attributes, RunWork, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    work();
    return;
  }
  pthread_join(thread, nullptr);
}

void DescendOnDeepStack(int depth, const std::function<void()>& work) {
  if (depth == kLevelsOnCallersStack) {
    RunOnDeepStack(work);
  } else {
    work();
  }
}

}  // namespace dos
