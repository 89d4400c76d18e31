// Running a child program: capture of standard output and error, the directory switch around
// the child and its undoing, and the user's view of it.
#include "files/default_directory.h"
#include "files/run_program.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "names/path_text.h"
#include "files/error_report.h"
#include "foundation/block_heap.h"
#include "foundation/lru_heap.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_interactive.h"
#include "text/text_utils.h"

namespace {

CapturedOutputBrowser capturedOutputBrowser = nullptr;

// The most of a failed child's output that the fallback message shows.
constexpr std::size_t kFallbackBytes = 1500;

// Runs a handle operation again while it fails for want of a free handle and the LRU heap
// still has cached entries (open files among them) to give up.
template <typename Operation>
int WithFreeHandle(Operation operation) {
  for (;;) {
    int result = operation();
    if (result >= 0 || dos::LastError() != dos::kTooManyOpenFiles) return result;
    if (TheLRUHeap().MDropI() == 0) return result;
  }
}

// The non-empty blank-separated words of a command line.
std::vector<std::string> SplitWords(const char* command) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = command; *p != '\0'; ++p) {
    if (*p == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Runs the words with standard output and error going to the capture file; `keepWaiting` as
// for dos::Spawn.
int SpawnCaptured(const std::vector<std::string>& words, const char* capture, int* error,
                  const std::function<bool()>& keepWaiting) {
  std::fflush(stdout);
  std::fflush(stderr);
  int savedOut = WithFreeHandle([] { return dos::Dup(1); });
  if (savedOut < 0) {
    *error = dos::LastError();
    return -1;
  }
  int savedErr = WithFreeHandle([] { return dos::Dup(2); });
  if (savedErr < 0) {
    *error = dos::LastError();
    dos::Close(savedOut);
    return -1;
  }
  int file = WithFreeHandle([capture] { return dos::Create(capture); });
  if (file < 0) {
    *error = dos::LastError();
    dos::Close(savedOut);
    dos::Close(savedErr);
    return -1;
  }
  dos::Dup2(file, 1);
  dos::Dup2(file, 2);
  dos::Close(file);

  int result = words.empty() ? dos::FailWith(dos::kFileNotFound) : dos::Spawn(words, keepWaiting);
  *error = result == -1 ? dos::LastError() : 0;

  dos::Dup2(savedErr, 2);
  dos::Dup2(savedOut, 1);
  dos::Close(savedErr);
  dos::Close(savedOut);
  return result;
}

// What the captured output begins with, for the message that stands in for the browser.
std::string CaptureStart(const char* capture) {
  std::string text;
  int handle = dos::Open(capture);
  if (handle < 0) return text;
  char buffer[512];
  for (std::int64_t n; text.size() < kFallbackBytes && (n = dos::Read(handle, buffer, sizeof buffer)) > 0;)
    text.append(buffer, std::size_t(n));
  dos::Close(handle);
  if (text.size() > kFallbackBytes) text.resize(kFallbackBytes);
  return text;
}

}  // namespace

CapturedOutputBrowser SetCapturedOutputBrowser(CapturedOutputBrowser browser) {
  CapturedOutputBrowser previous = capturedOutputBrowser;
  capturedOutputBrowser = browser;
  return previous;
}

int RunProgram(const char* command, const char* capture, int* error, const char* directory,
               const std::function<bool()>& keepWaiting) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  char* entryDirectory = nullptr;
  char* targetDriveDirectory = nullptr;
  int result = -1;
  if (directory != nullptr) {
    entryDirectory = CurrentDirectoryOf(nullptr);
    targetDriveDirectory = CurrentDirectoryOf(directory);
    if (SetDefaultDirectory(directory) != 0) {
      FreeBlock(entryDirectory);
      FreeBlock(targetDriveDirectory);
      return -1;
    }
  }
  result = SpawnCaptured(SplitWords(command != nullptr ? command : ""), capture, error, keepWaiting);
  if (directory != nullptr) {
    SetDefaultDirectory(targetDriveDirectory);
    SetDefaultDirectory(entryDirectory);
    FreeBlock(entryDirectory);
    FreeBlock(targetDriveDirectory);
  }
  return result;
}

int RunProgramWords(const std::vector<std::string>& words, const char* capture, int* error,
                    const std::function<bool()>& keepWaiting) {
  int ignored = 0;
  return SpawnCaptured(words, capture, error != nullptr ? error : &ignored, keepWaiting);
}

int RunAndReport(const char* command, const char* capture, const char* directory,
                 const std::function<void(int64_t& done, int64_t& total)>& progress) {
  char* running = JoinText("Running:\n", command);
  int result;
  {
    StatusNotice notice(running);
    int error = 0;
    // A long run is long work: after half a second the box offers Esc, which stops the child.
    result = RunProgram(command, capture, &error, directory, [running, &progress] {
      int64_t done = 0, total = 0;
      if (progress) progress(done, total);
      return ReportProgress(running, done, total);
    });
    if (WorkAbandoned()) {
      // Stopped by the user: nothing to report, and the caller drops what it half got.
    } else if (result == -1) {
      MReportErrorI(running, error);
    } else if (result != 0) {
      char* heading = JoinText(command, "\nproduced following output to stdout:\n ");
      const char* title = "Error returned from program.";
      if (capturedOutputBrowser != nullptr) {
        capturedOutputBrowser(capture, title, heading);
      } else {
        std::string output = CaptureStart(capture);
        ShowTitledMessage(title, heading, "\n", output.c_str());
      }
      FreeBlock(heading);
    }
  }
  FreeBlock(running);
  return result;
}

int RunOnTerminal(const std::vector<std::string>& words, int* error) {
  *error = 0;
  std::fflush(stdout);
  std::fflush(stderr);
  console::Console& screen = console::Active();
  const bool wasTakenOver = screen.TakenOver();
  if (wasTakenOver) screen.GiveBack();
  const int code = dos::SpawnOnTerminal(words);
  if (code == -1) *error = dos::LastError();
  if (wasTakenOver) screen.TakeOver();
  return code;
}

std::vector<std::string> CommandFromVariable(const char* name, const char* fallback) {
  const std::string value = dos::EnvironmentValue(name).value_or("");
  std::vector<std::string> words = SplitWords(value.c_str());
  return words.empty() ? SplitWords(fallback) : words;
}
