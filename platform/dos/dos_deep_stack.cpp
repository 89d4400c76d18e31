// A thread with a large stack that runs one piece of work while its caller waits.
#include "platform/dos/dos_deep_stack.h"

#include <pthread.h>

#include <cstddef>

namespace dos {
namespace {

constexpr std::size_t kDeepStackBytes = std::size_t(512) << 20;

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
