// Running a child program with its output captured in a file, optionally in another directory.
//
// The archivers are DOS programs that print their listings and complaints on standard output
// and standard error. RunProgram points both handles at a capture file for the time the child
// runs, starts the program of the command line's first word (found through the DOS layer's
// program search) with the blank-separated words as arguments, and restores both handles and
// the default drive and directory afterwards. RunAndReport does the same with the user kept
// informed: a progress box while it runs, a report when it cannot start, and the captured
// output in the file browser when it ends with a non-zero code.
//
//   int error;
//   int code = RunProgram("PKUNZIP.EXE -v C:\\A.ZIP", "C:\\TEVTMP.$$$\\TMP1.$$$", &error, nullptr);
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The child's exit code, or -1 when it could not be started or the directory could not be
// set (then *error is the error number of the failed start, 0 for the directory).
// `directory` may be null: the child runs in the current directory. `keepWaiting`, when given,
// is asked now and then while the child runs; a false stops it (dos::Spawn).
int RunProgram(const char* command, const char* capture, int* error, const char* directory,
               const std::function<bool()>& keepWaiting = {});

// The same with the arguments as words (a word may hold blanks: host paths), in the current
// directory. `keepWaiting` as for RunProgram.
int RunProgramWords(const std::vector<std::string>& words, const char* capture, int* error,
                    const std::function<bool()>& keepWaiting = {});

// Runs a program the user named (a pager, an editor: words[0] found on PATH as a shell finds
// it) with the terminal handed over, as Ctrl-Z hands it to the shell: the screen is given
// back before and taken over again after, cleared, so the caller paints it anew. The
// child's exit code, or -1 with *error the error number when it could not be started.
int RunOnTerminal(const std::vector<std::string>& words, int* error);

// The program named by an environment variable ("less -R"), split at blanks only (no shell
// quoting: a word holds no blank); the fallback's words when the variable is unset or blank.
std::vector<std::string> CommandFromVariable(const char* name, const char* fallback);

// RunProgram with "Running:\n" + command shown meanwhile; -1 is reported as
// "Running:\n" + command, any other non-zero code opens the capture file in the browser
// titled "Error returned from program.". A run that takes long is long work
// (interaction/long_work.h): Esc stops the child, and nothing is reported. `progress`, when given,
// is asked how far the child has got (bytes done of a total) each time the box is kept up to
// date. Returns what RunProgram returned.
int RunAndReport(const char* command, const char* capture, const char* directory,
                 const std::function<void(int64_t& done, int64_t& total)>& progress = {});

// The file browser that shows a failed child's output, installed by the viewer; it returns
// the browser's result. Without one, the output's first lines are shown in a message box.
using CapturedOutputBrowser = int (*)(const char* dosPath, const char* title, const char* heading);
// Installs the browser (null: none); returns the previous one.
CapturedOutputBrowser SetCapturedOutputBrowser(CapturedOutputBrowser browser);
