// Writes ZIP archives (see zip_writer.h): a local header and the packed bytes per member, then
// the central directory and its end record. Numbers are little-endian; version 1.0 headers.
#include "tests/support/zip_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "tests/support/archive_bytes.h"

namespace fixtures {
namespace {

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}


// Each byte as a 9-bit Shrink code, packed from the least significant bit up.
std::string ShrinkLiterals(const std::string& data) {
  std::string out;
  std::uint32_t buffer = 0;
  int held = 0;
  for (unsigned char c : data) {
    buffer |= std::uint32_t(c) << held;
    held += 9;
    while (held >= 8) {
      Put8(out, buffer & 0xFF);
      buffer >>= 8;
      held -= 8;
    }
  }
  if (held > 0) Put8(out, buffer & 0xFF);
  return out;
}

// The fields local and central headers share: version needed to the name's length.
std::string Common(const ZipMember& m, const std::string& packed) {
  std::string out;
  Put16(out, 10);  // version needed: 1.0
  Put16(out, 0);   // flags
  Put16(out, m.method == ZipMethod::Shrink ? 1 : 0);
  const ZooStamp& s = m.stamp;
  Put16(out, (s.hour << 11) | (s.minute << 5) | (s.second / 2));
  Put16(out, ((s.year - 1980) << 9) | (s.month << 5) | s.day);
  Put32(out, Crc32(m.data));
  Put32(out, static_cast<std::uint32_t>(packed.size()));
  Put32(out, static_cast<std::uint32_t>(m.data.size()));
  Put16(out, static_cast<unsigned>(m.name.size()));
  return out;
}

}  // namespace

bool WriteZipArchive(const std::string& hostPath, const std::vector<ZipMember>& members, ZipLayout layout) {
  std::string out, central;
  std::vector<std::string> entries;  // the central directory's entries, in member order
  for (const ZipMember& m : members) {
    if (m.method == ZipMethod::Shrink && m.data.size() > kLargestShrunk) return false;
    std::string packed = m.method == ZipMethod::Shrink ? ShrinkLiterals(m.data) : m.data;
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    Put32(out, 0x04034B50u);
    out += Common(m, packed);
    Put16(out, 0);  // extra field length
    out += m.name + packed;

    std::string& entry = entries.emplace_back();
    Put32(entry, 0x02014B50u);
    Put16(entry, 10);  // made by: MS-DOS, 1.0
    entry += Common(m, packed);
    Put16(entry, 0);     // extra field length
    Put16(entry, 0);     // comment length
    Put16(entry, 0);     // disk number
    Put16(entry, 0);     // internal attributes
    Put32(entry, 0x20);  // external attributes: DOS archive bit
    Put32(entry, offset);
    entry += m.name;
  }
  if (layout.reversedCentralDirectory) std::reverse(entries.begin(), entries.end());
  for (const std::string& entry : entries) central += entry;
  std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50u);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(members.size()));
  Put16(out, static_cast<unsigned>(members.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  std::ofstream file(hostPath, std::ios::binary);
  file << out;
  return static_cast<bool>(file);
}

}  // namespace fixtures
