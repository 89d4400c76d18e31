// How the directory model reads what it shows, from the file services a layer up.
//
// The model builds its views from directory listings (on disk or inside archives) and, when
// a directory changes, makes the cached open files and archive results below it go too.
// Both live with the file services, which are built on the model; so the model asks through
// this interface, and the program's table of global objects installs the file services'
// reader (files/directory_reader.h).
#pragma once

#include "foundation/ref.h"

class Item;
class PathName;

// Where a reading hands its entries one by one, in the order it finds them, so that a large
// directory is merged as it is read instead of standing whole beside what it is merged into.
class EntrySink {
 public:
  // Takes over one user of the entry (a NameEntry).
  virtual void MTakeV(Item* entry) = 0;

 protected:
  ~EntrySink() = default;
};

class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // Reads the directory or archive level of the path, handing each NameEntry to the sink as
  // it is read (not necessarily in name order): 0, or -1 when the path cannot be read, the
  // reading was abandoned or the heap ran short (the sink may then have taken part of them).
  // With directoriesOnly non-zero only subdirectories are taken. With hostNames non-zero the
  // entries are those of the host-names view and the mask matches host names.
  virtual int MReadDirectoryI(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames,
                              EntrySink& sink) = 0;
  // Forgets the cached open files, archive listings and members at or below the DOS path, and
  // marks the subtree digests kept there to be read again.
  virtual void MForgetFilesUnderV(const char* dosPath) = 0;
  // Non-zero when the last listing stopped because the heap was short of room.
  virtual int MRanOutOfRoomI() = 0;
};

// Installs the reader the model uses (not taken over; it outlives every view).
void InstallDirectoryReader(DirectoryReader* reader);
// The installed reader; a fatal error when none is.
DirectoryReader& TheDirectoryReader();
