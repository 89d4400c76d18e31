// The byte-level pieces the fixture writers of archives share: little-endian numbers and the
// CRC-16 that ARC, LZH and ZOO headers carry (polynomial 0xA001, reflected 0x8005, from 0).
#pragma once
#include <cstdint>
#include <string>

namespace fixtures {

inline std::uint16_t Crc16(const std::string& data) {
  std::uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

inline void Put8(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF); }
inline void Put16(std::string& out, unsigned v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace fixtures
