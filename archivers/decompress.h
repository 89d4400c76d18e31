// UNPACK's two services on a single file: what its first bytes show, and its decompression.
//
// A file whose name says nothing is recognised by its bytes: libarchive reads the first
// header through every compression it knows, so "backup" holding a gzip'd tar is ".TAR.GZ"
// and a gzip'd log is ".GZ". A compressed file that is no archive is written decompressed on
// standard output, which the program captures and shows in its File Viewer.
//
//   IdentifyArchive("/var/log/syslog.2.gz")        // ".GZ"
//   Decompress("/var/log/syslog.2.gz", error)      // the log's text on stdout
#pragma once
#include <string>

namespace dosarc {

// The program's archive type the file's bytes show (".TAR", ".TAR.GZ" ... ".7Z", ".CPIO",
// ".ISO", ".DEB", ".RPM", ".ZIP"), a compression alone (".GZ", ".BZ2", ".XZ", ".ZST",
// ".LZ4", ".Z") for a compressed file that holds no archive, or "" for anything else.
std::string IdentifyArchive(const std::string& hostPath);

// Writes the decompressed bytes of the compressed file at `hostPath` on standard output.
// False with `error` set when it is not compressed, is damaged, the output fails, or the
// bytes would take more than half of the free room on the output's disk (a file that
// expands without end never fills it).
bool Decompress(const std::string& hostPath, std::string& error);

}  // namespace dosarc
