// Which archive type a file is, for "View this": by its host name's ending, else by its bytes.
//
// The DOS types go by their 8.3 extension (FindArchiveType). A newer type is named by the host
// name's ending ("t.tar.gz" shows as an alias ending in ".GZ"); a file whose name names no
// type is recognised by its first bytes (a tar, 7z, cpio, ISO image, deb or rpm package),
// and a compressed file (a gzip stream, say) is asked of UNPACK, which reads its first
// header through the compression: a tar inside makes it an archive, anything else is a
// single compressed file, shown decompressed. ZIP, ARC, LZH and ZOO are never taken by
// their bytes: a DOS type is what its extension says, as it always was.
//
//   std::string type = ViewTypeOfFile(EntryHost(entry), alias, copy.get());
//   // ".TAR.GZ", ".ZIP", kDecompressedType, or "TEXT"
#pragma once
#include <string>

class PathName;

// The type "View this" enters the file with: an archive-type row's extension, kDecompressedType
// for a single compressed file, or "TEXT". `hostName` and `alias` are the entry's names;
// `copy` (borrowed, may be null) is a copy of the file whose bytes may be looked at: only a
// copy on disk is, never an archive member (that would extract it).
std::string ViewTypeOfFile(const char* hostName, const char* alias, PathName* copy);

// The archive type the first bytes of a disk file show (".TAR", ".7Z", ".CPIO", ".ISO",
// ".DEB", ".RPM"), "?" when they show a compression (UNPACK must look inside), or "" for
// anything else. `bytes` holds the file's first bytes (at least 32774 for an ISO image).
std::string ArchiveTypeOfBytes(const std::string& bytes);
