// WorkProgress: long work that counts what it has done in units of its own.
//
// Work that counts entries rather than bytes (reading a directory of 100,000 entries, a tree
// copy or delete) makes one on the stack and calls Step as it goes. It is long work like any
// other (interaction/long_work.h): it opens a long-work session, so after about half a second a box
// says what is being done, on what and how far it got ("12345 entries read"), kept up to
// date; Esc abandons it (Step returns false from then on, and the work must drop what it
// built, so nothing half-built is ever shown as complete); other keys typed meanwhile are
// kept for afterwards.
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

#include "interaction/long_work.h"

class StatusNotice;

class WorkProgress {
 public:
  // With noticeAtOnce the notice of what is being done shows at once, before any count is
  // due; without it nothing shows until then, for work that is usually quick and shows
  // notices of its own.
  WorkProgress(std::string doing, std::string subject, bool noticeAtOnce = true);
  ~WorkProgress();  // closes the notice; the previous current work is current again
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // What is counted from now on ("entries read"); the count starts again at 0.
  void SetUnit(const char* unit);
  // Counts `more` units done (0: only looks whether the work was abandoned). False once the
  // work is abandoned.
  bool Step(uint64_t more = 1);
  bool Abandoned() const { return session_.Abandoned(); }
  // Shows the count now if it is due, and looks for Esc. False once abandoned.
  bool Report();
  // The count as someone else counted it (the DOS layer's entries read).
  void SetCount(uint64_t count) { count_ = count; }

  // The innermost live progress, or null.
  static WorkProgress* Current();

 private:
  std::string doing_;
  std::string subject_;
  std::string unit_;
  std::string text_;  // what the box shows: doing, subject and the count
  uint64_t count_ = 0;
  uint32_t calls_ = 0;
  std::unique_ptr<StatusNotice> notice_;
  LongWorkSession session_;
  WorkProgress* outer_;
};

// Step of the current work, if any: false when it was abandoned.
bool StepCurrentWork(uint64_t more = 1);

// For the DOS layer's long reads (platform/dos/dos_work.h): the current work's count shows
// the entries read so far, and Esc stops the read. Installed by the table of global objects.
bool ReportHostWork(uint64_t entries);

// How long work runs before its count shows (about half a second); tests set 0. Returns the
// previous delay. The same delay as all long work's (SetLongWorkDelay).
std::chrono::milliseconds SetWorkProgressDelay(std::chrono::milliseconds delay);
