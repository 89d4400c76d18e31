// Telling the shell where "Exit to directory" leaves to.
//
// A program cannot change its shell's directory. TEV gives the directory's host path to
// whoever follows it: on standard output when that is not a terminal (the tevcd function of
// the manual reads it there), and in the file named by --choose-dir, which any shell can read
// afterwards (the functions in share/ do). The file is emptied when the run starts, so after
// a run that ends without "Exit to directory" it is empty.
//
//   ChooseDirFile file;
//   if (!file.Open(line.chooseDir, &why)) ...   // before the screen opens
//   ...
//   TellTheShell(viewer->exitDirectory, file);
#pragma once
#include <cstdio>
#include <string>

class ChooseDirFile {
 public:
  ChooseDirFile() = default;
  ~ChooseDirFile();
  ChooseDirFile(const ChooseDirFile&) = delete;
  ChooseDirFile& operator=(const ChooseDirFile&) = delete;

  // Creates or empties the file; false with the system's reason in *why.
  bool Open(const std::string& path, std::string* why);
  // Writes the line and closes the file; false with the reason when it could not be written.
  bool WriteAndClose(const std::string& line, std::string* why);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

// Gives the directory (a DOS path; empty: none was chosen) to standard output when that is
// not a terminal, and to the file when it is open. False, with the reason, when the file
// could not be written.
bool TellTheShell(const std::string& dosDirectory, ChooseDirFile& file, std::string* why);
