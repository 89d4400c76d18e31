// WorkProgress: the count of long work in its notice, and Esc to abandon it.
#include "tools/work_progress.h"

#include "panes/screen.h"
#include "platform/console/keys.h"
#include "text/key_codes.h"
#include "tools/message_box.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds delay{500};
// How often the clock is read (every so many steps).
constexpr uint32_t kStepsPerLook = 64;
// Once the count shows it is renewed a few times a second (every 200 ms after a delay of 500).
std::chrono::milliseconds Renewal() { return delay * 2 / 5; }

WorkProgress* current = nullptr;

}  // namespace

WorkProgress::WorkProgress(std::string doing, std::string subject, bool noticeAtOnce)
    : doing_(std::move(doing)),
      subject_(std::move(subject)),
      start_(Clock::now()),
      nextLook_(start_ + delay),
      notice_(noticeAtOnce ? std::make_unique<StatusNotice>(doing_.c_str()) : nullptr),
      outer_(current) {
  current = this;
}

WorkProgress::~WorkProgress() {
  current = outer_;
  notice_.reset();
}

WorkProgress* WorkProgress::Current() { return current; }

void WorkProgress::SetUnit(const char* unit) {
  unit_ = unit != nullptr ? unit : "";
  count_ = 0;
}

bool WorkProgress::Step(uint64_t more) {
  count_ += more;
  if (!abandoned_ && ++calls_ % kStepsPerLook == 0) Look();
  return !abandoned_;
}

void WorkProgress::Look() {
  const Clock::time_point now = Clock::now();
  if (now < nextLook_) return;
  nextLook_ = now + Renewal();
  // Esc abandons; anything else typed meanwhile would act on a screen the user has not seen.
  if (TheScreen().TakenOver()) {
    for (uint16_t key = PollKey(); key != 0; key = PollKey()) {
      if (key == keys::kEsc) {
        abandoned_ = true;
        return;
      }
    }
  }
  std::string text = doing_ + "\n\n" + subject_ + "\n" + std::to_string(count_) + " " + unit_ +
                     "\n\nEsc abandons.";
  // The new notice first, then the old one goes: the screen under them never shows between.
  auto renewed = std::make_unique<StatusNotice>(text.c_str());
  notice_.swap(renewed);
}

bool StepCurrentWork(uint64_t more) { return current == nullptr || current->Step(more); }

std::chrono::milliseconds SetWorkProgressDelay(std::chrono::milliseconds next) {
  std::chrono::milliseconds previous = delay;
  delay = next;
  return previous;
}
