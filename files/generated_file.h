// Generated files: files whose size says 0 but whose bytes are made when they are read (the
// files of /proc), taken whole into a temporary file so they can be browsed.
//
// The open-file layer reads a file at the offsets its size allows, so such a file would look
// empty. A file of size 0 that reads a byte is generated: it is read from its start to its
// end (at most kGeneratedLimit bytes) into a temporary file at once, so every line shown
// comes from one reading (its content may differ from one reading to the next), and the
// browser reads that copy. Regular files of a real size never come here. The reading is
// long work (interaction/long_work.h): it says how far it got and Esc abandons it.
//
//   if (IsGeneratedFile(file.get())) file = SnapshotOfGeneratedFile(file.get(), kGeneratedLimit, &cut);
#pragma once

#include <cstdint>

#include "foundation/ref.h"

class OpenFile;

// How much of a generated file is taken: /proc/self/pagemap, say, never seems to end.
inline constexpr int64_t kGeneratedLimit = int64_t(64) << 20;

// True when the open file (borrowed) says it has 0 bytes but reading gives some.
bool IsGeneratedFile(OpenFile* file);

// The bytes of the generated file (borrowed) read to its end, or to `limit`, in a temporary
// file opened for reading, one user. `cut` tells whether the file went on past the limit.
// Null after a reported failure, or when the reading was abandoned (WorkAbandoned()).
Ref<OpenFile> SnapshotOfGeneratedFile(OpenFile* file, int64_t limit, bool* cut);
