// WorkProgress: long work that tells the user how far it got, and can be abandoned with Esc.
//
// Work that may take long (reading a directory of 100,000 entries, or one on a slow mount)
// makes one on the stack and calls Step as it goes. The notice of what is being done shows at
// once; once the work has taken about half a second the notice also names what the work is on
// and how far it got ("12345 entries read"), renewed a few times a second, and ends in "Esc
// abandons.". Esc (checked with the clock, only while the screen is taken over) abandons: Step
// returns false from then on and the work must drop what it built, so nothing half-built is
// ever shown as complete. Other keys typed while the count shows are dropped.
//
// Code below the one that made the progress (the directory listing) reaches it through
// StepCurrentWork, so no signature has to carry it.
//
//   WorkProgress progress("Reading and sorting directory.", "D:\\BIG");
//   progress.SetUnit("entries read");
//   for (...) { if (!progress.Step()) return Abandoned(); ... }
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class StatusNotice;

class WorkProgress {
 public:
  // With noticeAtOnce false nothing shows until the count is due, for work that is usually
  // quick and shows notices of its own.
  WorkProgress(std::string doing, std::string subject, bool noticeAtOnce = true);
  ~WorkProgress();  // closes the notice; the previous current work is current again
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // What is counted from now on ("entries read"); the count starts again at 0.
  void SetUnit(const char* unit);
  // Counts `more` units done. False once the work is abandoned.
  bool Step(uint64_t more = 1);
  bool Abandoned() const { return abandoned_; }

  // The innermost live progress, or null.
  static WorkProgress* Current();

 private:
  void Look();  // the clock, the keyboard and the notice

  std::string doing_;
  std::string subject_;
  std::string unit_;
  uint64_t count_ = 0;
  uint32_t calls_ = 0;
  bool abandoned_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point nextLook_;
  std::unique_ptr<StatusNotice> notice_;
  WorkProgress* outer_;
};

// Step of the current work, if any: false when it was abandoned.
bool StepCurrentWork(uint64_t more = 1);

// How long work runs before its count shows (about half a second; the count is then renewed
// every two fifths of it); tests set 0. Returns the previous delay.
std::chrono::milliseconds SetWorkProgressDelay(std::chrono::milliseconds delay);
