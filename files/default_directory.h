// Making a directory the current one, as DOS does it: its drive first, then the directory.
//
//   if (SetDefaultDirectory("D:\\WORK") != 0) return;   // reported already
#pragma once

// Makes the path's drive current and the path its current directory ("C:" is C's root).
// 0 on success or when already there; on failure the drive current on entry is selected
// again, the failure is reported ("setting default directory to" + path) and the result is
// non-zero whatever the user answered.
int SetDefaultDirectory(const char* path);
