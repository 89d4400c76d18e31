// The squeeze decoder (see arc_squeeze.h). Every link and the output size are checked, so a
// damaged member ends in an error, never in a loop or an overrun.
#include "archivers/arc_squeeze.h"

#include <vector>

namespace dosarc {

std::uint16_t ArcCrc16(std::string_view data) {
  std::uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

bool Unsqueeze(std::string_view packed, std::uint64_t length, std::uint16_t crc, std::string& out, std::string& error) {
  constexpr int kEnd = 256;
  error = "damaged squeezed data";
  out.clear();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(packed[i]); };
  if (packed.size() < 2) return false;
  int nodes = static_cast<std::int16_t>(byte(0) | (byte(1) << 8));
  if (nodes < 0 || nodes > 256 || packed.size() < 2 + 4 * static_cast<std::size_t>(nodes)) return false;
  std::vector<int> tree(2 * static_cast<std::size_t>(nodes));
  for (std::size_t i = 0; i < tree.size(); ++i)
    tree[i] = static_cast<std::int16_t>(byte(2 + 2 * i) | (byte(3 + 2 * i) << 8));

  std::string decoded;
  std::size_t pos = 2 + 4 * static_cast<std::size_t>(nodes);
  std::uint64_t bitPos = 0;
  const std::uint64_t bits = static_cast<std::uint64_t>(packed.size() - pos) * 8;
  bool ended = nodes == 0;  // an empty tree holds nothing but the end mark
  bool lastWasDle = false;
  bool havePrevious = false;
  unsigned char previous = 0;
  auto emit = [&](int c) -> bool {
    // Run-length expansion as the bytes come, so a hostile run cannot outgrow the header's length.
    if (lastWasDle) {
      lastWasDle = false;
      if (c == 0) {
        out += static_cast<char>(0x90);  // a literal; the byte a later run repeats stays as it was
      } else {
        if (!havePrevious || out.size() + static_cast<std::size_t>(c - 1) > length) return false;
        out.append(static_cast<std::size_t>(c - 1), static_cast<char>(previous));
      }
    } else if (c == 0x90) {
      lastWasDle = true;
    } else {
      out += static_cast<char>(c);
      previous = static_cast<unsigned char>(c);
      havePrevious = true;
    }
    return out.size() <= length;
  };
  while (!ended) {
    int node = 0;
    while (true) {
      if (bitPos >= bits) {
        ended = true;  // the data may end without the end mark; length and CRC decide
        break;
      }
      unsigned bit = (byte(pos + bitPos / 8) >> (bitPos % 8)) & 1;
      ++bitPos;
      int link = tree[2 * static_cast<std::size_t>(node) + bit];
      if (link < 0) {
        int c = -(link + 1);
        if (c == kEnd) {
          ended = true;
        } else if (c > 255 || !emit(c)) {
          return false;
        }
        break;
      }
      if (link >= nodes) return false;
      node = link;
    }
  }
  if (out.size() != length || ArcCrc16(out) != crc) return false;
  error.clear();
  return true;
}

}  // namespace dosarc
