// ExtractMembers: the files of one archive level extracted straight into a destination.
//
// The tree copy asks for the files of a listed archive level. With a list file (ARC, LZH,
// ZIP) one archiver run takes every member of the level; without one (ZOO) the names go on
// the command line, in batches that keep each command line within 128 bytes (a deeper name
// than fits goes alone on a longer line, never left out). The archiver
// runs with the destination as its current directory, so the members land there, each under
// the name its listing's stored field gives (the name it is stored under).
//
//   int copied = 0;
//   Result extracted = ExtractMembers(*type, archive, "SUB", cursor, "D:\\COPY", 0, &copied);
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

#include "foundation/result.h"

class ArchiveType;
class Cursor;
class PathName;

// Extracts the file entries (NameEntry items; subdirectory entries, and those whose names
// `passOver` holds, are passed over) from the cursor's current position on. Borrows
// everything; `copied` counts the files of the batches that succeeded. Done when every batch
// succeeded; otherwise failed with the archive's path (the system's error when a file could
// not be had), after a report unless the user stopped the archiver (marked abandoned).
Result ExtractMembers(const ArchiveType& type, PathName* archive, const char* inner, Cursor* entries,
                      const char* destination, int quiet, int32_t* copied,
                      const std::unordered_set<std::string>* passOver = nullptr);
