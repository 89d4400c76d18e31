// ArchiveFile: the local file behind a path, running an archiver when the path lies in an
// archive.
//
// A path of the type kDecompressedType (a compressed file shown as its text) is the file's
// bytes decompressed by UNPACK into a temporary file, memoised like a listing and checked the
// same way against the compressed file's size and stamp.
//
// A path on disk is its own file. An archive, asked for as a directory, is its archiver's
// listing, captured once in a temporary file. A path inside an archive is a member, extracted
// into a fresh subdirectory of the temporary directory and renamed to a temporary name. The
// archive's own bytes come from ArchiveFile of the archive with the type "DATA", so an
// archive inside an archive is extracted first. Results are memoised per path and stay
// valid while the archive's file keeps its size and stamp. A member is found in the listing
// first: a link has no bytes to extract (said, no result), and a member far larger than its
// archive, or taking much of the temporary directory's free room, is asked about before a
// byte is written (no: no result).
//
//   Ref<LocalFile> listing(ArchiveFile(zipPath));        // C:\TEVTMP.$$$\TMP1.$$$
//   Ref<LocalFile> member(ArchiveFile(memberPath));      // the member's bytes, or null
#pragma once

#include <string>

#include "foundation/ref.h"

class LocalFile;
class PathName;
class ArchiveType;

// The local file behind the path, one user; null after a reported failure or a question
// answered no. Borrows path.
Ref<LocalFile> ArchiveFile(PathName* path);

// Forgets the memoised results for paths whose DOS path is the text or lies below it.
void InvalidateArchiveFilesUnder(const char* dosPath);

// Asks the archivers run from now on for stored names: listings end each entry with the name
// it is stored under, and extractions land members under those names.
void AskForStoredNames();

// Writes the member names, one a line, into a new temporary list file and closes it; the
// file, or null after a reported write failure ("list file ofstream").
Ref<LocalFile> WriteListFile(const std::string& names);
