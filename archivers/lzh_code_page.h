// The code page of an LZH archive's member names.
//
// LZH headers of the DOS years hold names as raw bytes in the code page of the machine that
// made them, and say nothing of which: CP437 on Western DOS, Shift-JIS (CP932) from Japan,
// where LHA came from; archivers on Linux write UTF-8. The names of one archive decide for
// all of them: UTF-8 when every name is well-formed UTF-8; Shift-JIS when every name is
// well-formed Shift-JIS and some name holds kana, or holds a byte that CP437 would show as
// something other than a letter (box drawing, symbols), as kanji read in CP437 do; else
// CP437, which reads any byte. So "MÜLLER.TXT" from DOS (M 0x9A L ...) stays CP437 although
// its bytes are also well-formed Shift-JIS.
//
//   const char* charset = LzhNameCharset({"M\x9aLLER.TXT", "README"});   // "CP437"
#pragma once
#include <string>
#include <vector>

namespace dosarc {

// The libarchive "hdrcharset" of names stored as `rawNames`, or null when all are ASCII.
const char* LzhNameCharset(const std::vector<std::string>& rawNames);

}  // namespace dosarc
