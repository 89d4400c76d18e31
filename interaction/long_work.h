// Long work: work that may take long says what it does and can be abandoned with Esc.
//
// A LongWorkSession spans one user action: opening a file in the browser, one key handled
// there. The work inside it (a search for the end of a huge line, say) calls ReportProgress
// now and then with its text and how far it got. Once the session's work has run for about
// half a second, a StatusBox shows that text and the count, kept up to date, and the keyboard
// is looked at: Esc abandons the session. From then on every ReportProgress returns false
// at once, so every piece of work stops where it stands and keeps nothing it half built
// (WorkAbandoned() tells the caches not to remember it); the code that opened the session
// sees Abandoned() and puts back what the action had changed. Other keys typed meanwhile
// are kept for the event loop (KeepKey).
//
//   LongWorkSession work;
//   MoveRows(list, kMoveEnds, 1);           // deep inside: ReportProgress(...)
//   if (work.Abandoned()) PutBack(list);
//
// Sessions nest; the innermost one is the current one, and it starts afresh (a session
// opened to put things back after an abandoned one does its work in full). Without a
// session ReportProgress shows nothing and never abandons.
#pragma once
#include <chrono>
#include <cstdint>

class StatusNotice;

class LongWorkSession {
 public:
  LongWorkSession();
  ~LongWorkSession();  // closes the box
  LongWorkSession(const LongWorkSession&) = delete;
  LongWorkSession& operator=(const LongWorkSession&) = delete;

  bool Abandoned() const { return abandoned_; }
  // Takes the box off the screen now (the session stays open).
  void CloseBox();
  // The work goes on with something new: its next report shows at once.
  void NewWork() { lastWhat_ = nullptr; }
  // The half second runs from now, not from the first report (work that reports only later).
  void Start();

 private:
  friend bool ReportProgress(const char* what, int64_t done, int64_t total);
  friend bool WorkAbandoned();

  LongWorkSession* outer_;
  bool abandoned_ = false;
  bool started_ = false;   // some work has reported
  bool reporting_ = false; // inside ReportProgress: painting the box must not report again
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point lastShown_{};
  std::chrono::steady_clock::time_point lastPolled_{};
  StatusNotice* box_ = nullptr;
  const char* lastWhat_ = nullptr;  // the text of the work shown last
};

// The work `what` ("Looking for the end of the line.") has done `done` of `total` bytes.
// False once the current session was abandoned (the work should stop); true otherwise.
bool ReportProgress(const char* what, int64_t done, int64_t total);
// True while the innermost session has been abandoned: results computed now are incomplete.
bool WorkAbandoned();
// True while a session runs on a taken-over screen: its work looks at the keyboard (which
// writes the screen out) every few tens of milliseconds as long as it reports.
bool LongWorkUnderWay();

// How long work runs before the box appears (500 ms; tests set 0). Returns the old value.
int SetLongWorkDelay(int milliseconds);
