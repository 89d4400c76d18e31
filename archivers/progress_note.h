// How far a long read has got, told to the program that runs the archiver.
//
// A compressed tar has no directory, so its listing reads the whole stream, and a single
// compressed file is decompressed whole. The program names a file (its DOS path) in
// DOSARC_PROGRESS; the
// archiver writes into it, a few times a second, how many bytes of the archive it has read,
// and the program's progress box shows that count against the archive's size.
//
//   NoteProgress(archive_filter_bytes(a, -1));   // after each header
#pragma once
#include <cstdint>

namespace dosarc {

// The environment variable that names the progress file.
inline constexpr char kProgressVariable[] = "DOSARC_PROGRESS";

// Writes `bytesRead` into the progress file when one is named and the last note is 50 ms old;
// a failing write is ignored (the count is only shown).
void NoteProgress(std::uint64_t bytesRead);

}  // namespace dosarc
