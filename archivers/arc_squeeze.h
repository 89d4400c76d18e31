// Unpacking "squeezed" ARC members (method 4), which Debian's unar cannot unpack.
//
// A squeezed member is a Huffman tree (a node count, then per node two 16-bit links, a
// negative link -(c+1) being the leaf for byte c and -257 the end mark) followed by the codes,
// bits taken from the low end of each byte, ending at
// the end mark or the end of the data; the decoded bytes are then run-length expanded
// (0x90 n repeats the previous byte n-1 more times, 0x90 0 is a literal 0x90). The CRC-16 of
// the result must match the header's.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dosarc {

// Decodes `packed`, expecting `length` bytes with check value `crc`; false with `error` set
// when the data is damaged.
bool Unsqueeze(std::string_view packed, std::uint64_t length, std::uint16_t crc, std::string& out, std::string& error);

// ARC's CRC-16 (polynomial 0xA001 reflected, initial 0).
std::uint16_t ArcCrc16(std::string_view data);

}  // namespace dosarc
