// Long work sessions: the delayed status box, its updates and the Esc that abandons.
#include "interaction/long_work.h"

#include <cstdio>
#include <string>

#include "interaction/message_box.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"

namespace {

using Clock = std::chrono::steady_clock;

LongWorkSession* innermost = nullptr;
std::chrono::milliseconds delay{500};
// The box is brought up to date this often, and the keyboard looked at this often.
constexpr std::chrono::milliseconds kShowEvery{200};
constexpr std::chrono::milliseconds kPollEvery{40};

// "  12 MB of 1024 MB": the count padded to the width of the total, so the box keeps its
// size while the count grows.
std::string CountText(int64_t done, int64_t total) {
  const bool mb = total >= (int64_t(10) << 20);
  const int64_t unit = mb ? (int64_t(1) << 20) : 1024;
  const char* name = mb ? "MB" : "KB";
  const long long d = (done + unit - 1) / unit;
  const long long t = (total + unit - 1) / unit;
  const int width = std::snprintf(nullptr, 0, "%lld", t);
  char text[96];
  std::snprintf(text, sizeof text, "%*lld %s of %lld %s", width, d, name, t, name);
  return text;
}

// The work's text, its byte count when it has a total (work that counts in units of its own
// writes its count into the text), and how to abandon it.
std::string BoxText(const char* what, int64_t done, int64_t total) {
  std::string text = what != nullptr ? what : "";
  if (total > 0) text += "\n\n" + CountText(done, total);
  text += "\n\nEsc abandons.";
  return text;
}

}  // namespace

LongWorkSession::LongWorkSession() : outer_(innermost) { innermost = this; }

LongWorkSession::~LongWorkSession() {
  CloseBox();
  innermost = outer_;
}

void LongWorkSession::Start() {
  if (started_) return;
  started_ = true;
  start_ = Clock::now();
}

void LongWorkSession::CloseBox() {
  StatusNotice* box = box_;
  box_ = nullptr;
  delete box;
}

bool ReportProgress(const char* what, int64_t done, int64_t total) {
  LongWorkSession* session = innermost;
  if (session == nullptr) return true;
  if (session->abandoned_) return false;
  if (session->reporting_) return true;
  const Clock::time_point now = Clock::now();
  if (!session->started_) {
    session->started_ = true;
    session->start_ = now;
    if (delay.count() > 0) return true;
  }
  if (now - session->start_ < delay) return true;
  session->reporting_ = true;
  // A new kind of work is shown at once; the count of the same work now and then.
  const bool newWork = session->lastWhat_ != what;
  if (session->box_ == nullptr || newWork || now - session->lastShown_ >= kShowEvery) {
    const std::string text = BoxText(what, done, total);
    if (session->box_ == nullptr) {
      session->box_ = new StatusNotice(text.c_str());
    } else {
      session->box_->Update(text.c_str());
    }
    session->lastShown_ = now;
    session->lastWhat_ = what;
  }
  // Keys are read only from a screen the program has taken over (tests: the memory console).
  if (ScreenTakenOver() &&
      (session->lastPolled_ == Clock::time_point{} || now - session->lastPolled_ >= kPollEvery)) {
    session->lastPolled_ = now;
    for (uint16_t key; (key = console::Active().PollKey()) != 0;) {
      if (key == console::kKeyEsc) {
        session->abandoned_ = true;
        break;
      }
      console::KeepKey(key);
    }
  }
  session->reporting_ = false;
  return !session->abandoned_;
}

bool WorkAbandoned() { return innermost != nullptr && innermost->abandoned_; }

bool LongWorkUnderWay() { return innermost != nullptr && ScreenTakenOver(); }

int SetLongWorkDelay(int milliseconds) {
  const int old = int(delay.count());
  delay = std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  return old;
}
