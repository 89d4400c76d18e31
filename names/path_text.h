// Path texts: absolute, normalised, upper-case DOS paths (making a directory current is
// files/default_directory.h).
//
// Every path the file-system services hand around is a DOS path text: a drive letter, a
// colon, and backslash-separated components, in upper case. A drive's root is written as its
// two characters alone ("C:"); only SetDefaultDirectory reads "C:" as the root when it
// changes directory, because DOS reads "C:" as C's current directory. "C:." therefore names
// C's current directory, and FullPath("C:.") spells it out.
//
// The texts returned are new heap texts (AllocText); the caller frees them with FreeBlock.
//
//   char* p = JoinPath("C:\\A\\B", "..\\C");   // "C:\A\C"
//   FreeBlock(p);
#pragma once

// The directory, a backslash if needed, and the relative text without one leading backslash;
// then every run of backslashes made one, every "\." component removed, every "\.."
// component removed with the component before it (never the drive's root), and the whole
// upper-cased.
char* JoinPath(const char* directory, const char* relative);

// The absolute form of a path text: its drive (or the current drive), its root when the rest
// starts with "\" or is empty, the drive's current directory otherwise, joined with the rest.
// C: and C:\ both give C:; no full path ends in a backslash, so FullPath(FullPath(t)) is
// FullPath(t). Only a letter before the colon is a drive.
char* FullPath(const char* text);

// The current directory of the drive named by the text's first character (the current drive
// for null or an empty text): "C:\WORK", or "D:\" at a root.
char* CurrentDirectoryOf(const char* text);
