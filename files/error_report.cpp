// Error reports: the error text table, the report box, and the guard against a report that
// starts while another one is on screen.
#include "files/error_report.h"

#include <iostream>
#include <string_view>
#include <vector>

#include "foundation/block_heap.h"
#include "interaction/message_box.h"
#include "platform/dos/dos_errors.h"
#include "platform/names83/names83.h"
#include "text/deferred_errors.h"
#include "text/text_utils.h"

namespace {

// The texts of the error numbers 0 to 35; null where the number has no text of its own.
const char* const kErrorTexts[36] = {
    "Error 0",
    "Invalid function number",
    "No such file or directory",
    "Path not found",
    "Too many open files",
    "Permission denied",
    "Bad file number",
    "Memory arena trashed",
    "Not enough memory",
    "Invalid memory block address",
    "Invalid environment",
    "Invalid format",
    "Invalid access code",
    "Invalid data",
    nullptr,
    "No such device",
    "Attempted to remove current directory",
    "Not same device",
    "No more files",
    "Invalid argument",
    "Arg list too big",
    "Exec format error",
    "Cross-device link",
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 23-27: host errors, texts from the DOS layer
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 28-32
    "Math argument",
    "Result too large",
    "File already exists",
};

// The report being shown, or null when idle.
const char* reportInProgress = nullptr;
int reportError = 0;

void WaitForCharacter() { std::cin.get(); }
ReportWaitFunction reportWait = WaitForCharacter;

}  // namespace

std::string SystemErrorText(int n) {
  const char* text = nullptr;
  if (n >= 0 && n < 36) text = kErrorTexts[n];
  if (text == nullptr && n >= 23 && n <= 32) text = dos::ExtraErrorText(n);
  return std::string(text != nullptr ? text : "Unknown error") + "\n";
}

namespace {

// The components of a path split at `separator`, empty ones left out.
std::vector<std::string_view> Components(std::string_view path, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t cut = path.find(separator, at);
    if (cut == std::string_view::npos) cut = path.size();
    if (cut > at) parts.push_back(path.substr(at, cut - at));
    at = cut + 1;
  }
  return parts;
}

}  // namespace

std::string FailurePath(const char* dosPath, const std::string& hostPath) {
  std::string shown = dosPath != nullptr ? dosPath : "";
  if (hostPath.empty()) return shown;
  // Below the drive ("X:"), each DOS component against the host component in its place.
  std::vector<std::string_view> dos = Components(shown, '\\'), host = Components(hostPath, '/');
  std::size_t below = !dos.empty() && dos.front().size() == 2 && dos.front()[1] == ':' ? 1 : 0;
  bool aliased = false;
  for (std::size_t i = dos.size(), j = host.size(); i > below && j > 0 && !aliased; --i, --j)
    aliased = names83::UpperCase(host[j - 1]) != dos[i - 1];
  return aliased ? shown + "\n(" + hostPath + ")" : shown;
}

ReportWaitFunction SetReportWait(ReportWaitFunction wait) {
  ReportWaitFunction previous = reportWait;
  reportWait = wait != nullptr ? wait : WaitForCharacter;
  return previous;
}

int MReportErrorI(const char* message, int n) {
  if (reportInProgress != nullptr) {
    std::ostream& err = DeferredErrors();
    err << "\nMReportErrorI(): reentry.  Previous error was:  \n\a" << reportInProgress << "\n"
        << SystemErrorText(reportError) << "\nPress any key to continue...";
    err.flush();
    reportWait();
  }
  reportInProgress = message != nullptr ? message : "";
  reportError = n;
  std::string errorText = SystemErrorText(n);
  char* text = JoinText("Failure in ", reportInProgress, ".\n\n", errorText.c_str());
  char* full = JoinText(text, "\nError code ");
  FreeBlock(text);
  int abandoned = ShowErrorBox(full, n);
  FreeBlock(full);
  reportInProgress = nullptr;
  return abandoned != 0 ? 1 : 0;
}

int ReportFailure(int n, const char* message, const char* first, const char* second) {
  char* joined;
  if (first == nullptr) {
    joined = JoinText(message);
  } else if (second == nullptr) {
    joined = JoinText(message, " ", first);
  } else {
    char* head = JoinText(message, " ", first, " ");
    joined = JoinText(head, second);
    FreeBlock(head);
  }
  int result = MReportErrorI(joined, n);
  FreeBlock(joined);
  return result;
}
