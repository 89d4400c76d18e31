// LocalFile: the disk file behind a path, and the owner of temporary files.
//
// Everything the program reads comes from a disk file: the file itself for a path on disk,
// or a temporary file an archiver produced (a captured listing, an extracted member). Local
// files are hash-consed by their full path text, so one object stands for one file while it
// lives; a temporary one deletes its file when the last user lets go.
//
//   Ref<LocalFile> f(MakeLocalFile("D:\\WORK\\A.TXT", 0));
#pragma once
#include <cstdint>

#include "foundation/ref.h"
#include "foundation/hash_package.h"

class LocalFile : public HashItem {
 public:
  explicit LocalFile(const char* path);  // copies the path; not temporary, not entered
  ~LocalFile() override;  // leaves the hash package; deletes a temporary file; frees the path

  UnequalFunction MGetUnequalPFI() override;  // equal when the path texts are equal
  void MOutToV(std::ostream& stream) override;  // the path
  using Item::MOutToV;

  const char* Path() const { return path; }

  char* path;  // full DOS path text, a heap text owned by the item
  int16_t temporary = 0;
};

// The one live local file of this full path text (hash value ByteSum of the text), one user.
// With temporary non-zero, a newly made item owns its file; a file that already had a live
// item keeps that item's flag.
Ref<LocalFile> MakeLocalFile(const char* path, int temporary);
