// Result: how an operation that can fail ended.
//
// An operation either is done or failed, and a failure says what failed (the operation's
// own words, as its report names it: "deleting", "Copy failed."), the system's error (a DOS
// error number, dos::Error; 0 when no system call failed: a refusal, a "no" to a question)
// and the path it concerns (empty when none). A failure that was reported to the user also
// says whether the user abandoned the report (Esc) instead of continuing past it: the command
// is then over and is not offered for another try, yet it still failed.
//
// It replaces integers whose sense changed from function to function (1 for success here, 0
// there) and flags read afterwards: the type says which way it went.
//
//   Result RemoveIt(const char* path) {
//     if (dos::Delete(path) != 0) return Result::Failed("deleting", dos::LastError(), path);
//     return Result::Done();
//   }
//   if (Result removed = RemoveIt(path); !removed) Tell(removed.what, removed.error);
#pragma once
#include <string>
#include <utility>

class [[nodiscard]] Result {
 public:
  enum class Kind : unsigned char {
    kDone,      // everything asked for was done
    kRefused,   // checks refused the operation before anything was changed
    kDeclined,  // the user answered no to its question; nothing was changed
    kFailed,    // it was tried and did not succeed (part of it may be done)
  };

  static Result Done() { return Result(Kind::kDone, nullptr, 0, {}); }
  static Result Refused(const char* what, std::string path = {}) {
    return Result(Kind::kRefused, what, 0, std::move(path));
  }
  static Result Declined(const char* what) { return Result(Kind::kDeclined, what, 0, {}); }
  static Result Failed(const char* what, int error = 0, std::string path = {}) {
    return Result(Kind::kFailed, what, error, std::move(path));
  }
  // The same failure, marked as reported to a user who abandoned the report.
  Result Abandoned() && {
    abandoned = true;
    return std::move(*this);
  }

  bool ok() const { return kind == Kind::kDone; }
  explicit operator bool() const { return ok(); }

  Kind kind;
  const char* what;  // null when done; otherwise a text that lives as long as the program
  int error;         // the DOS error number, 0 when no system call failed
  std::string path;  // the DOS path the failure concerns, empty when none
  bool abandoned = false;

 private:
  Result(Kind k, const char* w, int e, std::string p) : kind(k), what(w), error(e), path(std::move(p)) {}
};
