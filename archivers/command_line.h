// The four DOS archivers' command lines, as the program's archive-type table writes them.
//
// One program answers to four names; the name it was started under (case and extension
// ignored) picks the dialect. Each dialect takes exactly its list command and its extract
// command:
//   PKUNPAK.EXE -v ARCHIVE            PKUNPAK.EXE -r ARCHIVE @LISTFILE
//   LHA.EXE v ARCHIVE                 LHA.EXE e /p ARCHIVE @LISTFILE
//   PKUNZIP.EXE -v ARCHIVE            PKUNZIP.EXE -e -o ARCHIVE @LISTFILE
//   ZOO.EXE l ARCHIVE                 ZOO.EXE x:OS ARCHIVE MEMBER ...
//   UNPACK.EXE -v ARCHIVE             UNPACK.EXE -e -o ARCHIVE @LISTFILE
// UNPACK is the reader of the archives Linux users have (tar and its compressions, 7z, cpio,
// ISO images, deb and rpm packages) and lists them in ZIP's columns. It also takes
//   UNPACK.EXE -c FILE                (a compressed file's bytes, decompressed, on stdout)
//   UNPACK.EXE -t FILE                (the archive type the file's first bytes show)
// Options are compared ignoring case, as DOS programs did.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosarc {

enum class Dialect { Arc, Lzh, Zip, Zoo, Unpack };

// The dialect of the program name (a path, any case, with or without ".EXE"), or none.
std::optional<Dialect> DialectFromProgramName(std::string_view argv0);

// The DOS name of the dialect's program ("PKUNZIP"), for messages.
const char* ProgramName(Dialect dialect);

struct Command {
  bool list = false;                  // list the archive; otherwise extract
  bool decompress = false;            // UNPACK -c: write the decompressed file to stdout
  bool identify = false;              // UNPACK -t: print the type the first bytes show
  std::string archive;                // DOS path of the archive
  std::string listFile;               // DOS path after "@" (list-file dialects)
  std::vector<std::string> members;   // member names on the command line (ZOO)
};

// Parses the arguments after the program name; on a wrong command line returns none and
// sets `error` to a usage text.
std::optional<Command> ParseCommandLine(Dialect dialect, const std::vector<std::string>& args, std::string& error);

}  // namespace dosarc
