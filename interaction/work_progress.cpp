// WorkProgress: a count of units in the text of a long-work session's box.
#include "interaction/work_progress.h"

#include "interaction/message_box.h"

namespace {

// How often the clock is looked at (every so many steps): a step is cheap, a look is not.
constexpr uint32_t kStepsPerLook = 64;

WorkProgress* current = nullptr;

}  // namespace

WorkProgress::WorkProgress(std::string doing, std::string subject, bool noticeAtOnce)
    : doing_(std::move(doing)),
      subject_(std::move(subject)),
      notice_(noticeAtOnce ? std::make_unique<StatusNotice>(doing_.c_str()) : nullptr),
      outer_(current) {
  current = this;
  // The half second runs from now: work that only reports later still shows its box in time.
  session_.Start();
}

WorkProgress::~WorkProgress() {
  current = outer_;
  session_.CloseBox();
  notice_.reset();
}

WorkProgress* WorkProgress::Current() { return current; }

void WorkProgress::SetUnit(const char* unit) {
  unit_ = unit != nullptr ? unit : "";
  count_ = 0;
  session_.NewWork();
}

bool WorkProgress::Step(uint64_t more) {
  count_ += more;
  if (session_.Abandoned()) return false;
  if (++calls_ % kStepsPerLook != 0) return true;
  return Report();
}

bool WorkProgress::Report() {
  // The text is rewritten in its own buffer: the session tells a new kind of work (shown at
  // once) from a new count of the same work (shown now and then) by the text's address.
  text_.clear();
  text_.reserve(doing_.size() + subject_.size() + unit_.size() + 32);  // room for any count
  text_.append(doing_).append("\n\n").append(subject_).append("\n").append(std::to_string(count_));
  text_.append(" ").append(unit_);
  return ReportProgress(text_.c_str(), 0, 0);
}

bool ReportHostWork(uint64_t entries) {
  if (current == nullptr) return !WorkAbandoned();
  current->SetCount(entries);
  return current->Report();
}

bool StepCurrentWork(uint64_t more) { return current == nullptr || current->Step(more); }

std::chrono::milliseconds SetWorkProgressDelay(std::chrono::milliseconds delay) {
  return std::chrono::milliseconds(SetLongWorkDelay(int(delay.count())));
}
