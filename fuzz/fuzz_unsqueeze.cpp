// The ARC unsqueezer on any data, against a plain decoder written from the format's rules:
// it succeeds exactly when the data decodes to the expected length and check value, and then
// gives the same bytes.
// Input: a flag byte (bit 0: expect the reference's own length and check value, so that the
// success path is reached), the expected length (two bytes, low first), the check value (two
// bytes), then the squeezed data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/arc_squeeze.h"
#include "fuzz/fuzz_target.h"

namespace {

// The decoded, run-length expanded bytes, or false for damaged data (a link past the tree,
// a leaf that is no byte, a run with nothing before it) or more than `most` bytes.
bool Reference(std::string_view packed, size_t most, std::string& out) {
  out.clear();
  if (packed.size() < 2) return false;
  auto byte = [&](size_t i) { return (unsigned)(unsigned char)packed[i]; };
  int nodes = int16_t(byte(0) | byte(1) << 8);
  if (nodes < 0 || nodes > 256 || packed.size() < 2 + 4 * size_t(nodes)) return false;
  auto link = [&](int node, unsigned bit) { return int(int16_t(byte(2 + 4 * node + 2 * bit) | byte(3 + 4 * node + 2 * bit) << 8)); };
  std::vector<int> decoded;
  size_t start = 2 + 4 * size_t(nodes);
  size_t bits = (packed.size() - start) * 8;
  size_t at = 0;
  if (nodes > 0) {
    for (int node = 0; at < bits;) {
      int next = link(node, (byte(start + at / 8) >> (at % 8)) & 1);
      ++at;
      if (next >= 0) {
        if (next >= nodes) return false;
        node = next;
        continue;
      }
      int c = -(next + 1);
      if (c == 256) break;
      if (c > 256) return false;
      decoded.push_back(c);
      node = 0;
    }
  }
  // 0x90 n: the byte before, n - 1 more times; 0x90 0: 0x90 itself.
  int previous = -1;
  for (size_t i = 0; i < decoded.size(); ++i) {
    if (decoded[i] != 0x90) {
      out += char(decoded[i]);
      previous = decoded[i];
    } else if (i + 1 < decoded.size()) {
      int n = decoded[++i];
      if (n == 0) {
        out += char(0x90);
      } else {
        if (previous < 0) return false;
        if (out.size() + size_t(n - 1) > most) return false;
        out.append(size_t(n - 1), char(previous));
      }
    }
    if (out.size() > most) return false;
  }
  return true;
}

}  // namespace

TEV_FUZZ_TARGET(unsqueeze)(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  uint8_t flags = input.Byte();
  uint64_t length = input.Byte();
  length |= uint64_t(input.Byte()) << 8;
  uint16_t crc = input.Byte();
  crc |= uint16_t(input.Byte() << 8);
  std::string_view packed = input.Rest();

  std::string expected;
  bool decodes = Reference(packed, 1 << 17, expected);
  if ((flags & 1) && decodes) {
    length = expected.size();
    crc = dosarc::ArcCrc16(expected);
  }
  std::string out, error;
  bool ok = dosarc::Unsqueeze(packed, length, crc, out, error);
  std::string what = "length " + std::to_string(length) + " got " + std::to_string(out.size());
  bool shouldSucceed = decodes && expected.size() == length && dosarc::ArcCrc16(expected) == crc;
  FUZZ_CHECK(ok == shouldSucceed, what);
  if (ok) {
    FUZZ_CHECK(out == expected, what);
    FUZZ_CHECK(error.empty(), what);
  } else {
    FUZZ_CHECK(!error.empty(), what);
  }
  return 0;
}
