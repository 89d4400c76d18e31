// OpenedDirectory: a directory handle of the DOS layer, closed when it goes out of scope.
//
// The tree operations hold the directories they work in open and act on entries by host
// name inside them (platform/dos/dos_tree.h); this keeps every early return from leaking one.
//
//   OpenedDirectory from(dos::OpenDirectory("C:\\SRC"));
//   if (from.get() < 0) return Fail();
#pragma once
#include "platform/dos/dos.h"

class OpenedDirectory {
 public:
  explicit OpenedDirectory(int handle = -1) : handle_(handle) {}
  ~OpenedDirectory() {
    if (handle_ >= 0) dos::CloseDirectory(handle_);
  }
  OpenedDirectory(const OpenedDirectory&) = delete;
  OpenedDirectory& operator=(const OpenedDirectory&) = delete;
  int get() const { return handle_; }

 private:
  int handle_;
};
