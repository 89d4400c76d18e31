// Error reports: how a failed file operation or child program is told to the user.
//
// Failures of file operations are not fatal: MReportErrorI shows what failed, the error's
// text and its number in a message box, and the user continues (0) or abandons (1) the
// operation in progress. A report that starts while another is being shown (a failure inside
// the box itself) first writes the earlier report to standard error and waits for a key.
//
//   if (dos::Delete(path) != 0)
//     return ReportFailure(dos::LastError(), "deleting", path);
#pragma once
#include <string>

// Shows "Failure in " + message + ".\n\n" + the error text of n + "\nError code : " + n.
// 0 when the user continued, 1 when the box was abandoned. The message stays the caller's.
int MReportErrorI(const char* message, int n);

// Joins message, " " + first (when not null) and " " + second (when first and second are
// not null), and reports the result with MReportErrorI.
int ReportFailure(int n, const char* message, const char* first = nullptr,
                  const char* second = nullptr);

// A file as a failure names it: its DOS path, and when that path shows an alias (a component
// that is not its host name upper-cased), the host path in parentheses on a line of its own,
// so the user can find the file the host knows ("D:\\DST\\REP~K3F5.DOC\n(/srv/dst/Report
// final.docx)"). Only the DOS path when the host path is empty (a member of an archive).
std::string FailurePath(const char* dosPath, const std::string& hostPath);

// The error text of a number followed by one line break ("No such file or directory\n");
// "Unknown error\n" for a number without text.
std::string SystemErrorText(int n);

// How the reentry report waits for its key (default: one character from standard input).
// Returns the previous function.
using ReportWaitFunction = void (*)();
ReportWaitFunction SetReportWait(ReportWaitFunction wait);
