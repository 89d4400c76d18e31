// The temporary directory "C:\TEVTMP.$$$", private to each run.
//
// The program keeps its temporary files under the DOS path "C:\TEVTMP.$$$". The layer maps
// that path to a directory of this run made with mkdtemp under $TMPDIR (mode 0700), so two
// runs never share it, no user needs write access to "/", and nobody else can plant a link in
// it. It is made on first use (a path inside it, or making the directory "C:\TEVTMP.$$$"),
// and the mapping is put into the environment (TEVTMPDIR) so that a child, such as an
// archiver, resolves "C:\TEVTMP.$$$\TMP3.$$$" to the same host file.
#pragma once
#include <optional>
#include <string>

namespace dos {

// The DOS path the program uses for its temporary directory.
inline constexpr const char kTemporaryDirectory[] = "C:\\TEVTMP.$$$";

// The environment variable that passes the mapping to children.
inline constexpr const char kTemporaryDirectoryVariable[] = "TEVTMPDIR";

// The host directory behind "C:\TEVTMP.$$$" when it exists (made by this run or passed by the
// parent), else nothing.
std::optional<std::string> TemporaryHostDirectory();

// Removes the private directory with everything in it, never following a link, if this run
// made it; a directory inherited from a parent is left alone. Safe to call more than once,
// at exit and from a signal handler (no allocation, no stdio; fixed buffers only).
void RemoveTemporaryDirectory();

}  // namespace dos
