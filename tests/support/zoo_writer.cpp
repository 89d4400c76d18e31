// Writes ZOO archives with stored members (see zoo_writer.h).
//
// Layout: a 42-byte archive header pointing at the first directory entry; each directory
// entry (51 fixed bytes, 7 more for the type-2 fields, then the variable part holding the
// long name and the directory name) is followed by its member's bytes and points at the next
// entry; the chain ends at an entry whose "next" is 0. All numbers are little-endian.
#include "tests/support/zoo_writer.h"

#include <cstdint>
#include <fstream>

#include "tests/support/archive_bytes.h"

namespace fixtures {
namespace {

constexpr std::uint32_t kZooTag = 0xFDC4A7DCu;
constexpr std::size_t kHeaderSize = 42;
constexpr std::size_t kFixedEntrySize = 51 + 7;  // through var_dir_len, tz, dir_crc



// The 8.3 short name old readers show: the long name cut to 8 + 3 characters, lower case.
std::string ShortName(const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::string base = name.substr(0, dot == std::string::npos ? name.size() : dot).substr(0, 8);
  std::string result = base;
  if (dot != std::string::npos) result += "." + name.substr(dot + 1, 3);
  return result.substr(0, 12);
}

std::string Entry(const ZooMember& m, std::uint32_t next, std::uint32_t offset) {
  std::size_t slash = m.path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : m.path.substr(0, slash);
  std::string name = slash == std::string::npos ? m.path : m.path.substr(slash + 1);
  std::string shortName = ShortName(name);
  const ZooStamp& s = m.stamp;
  unsigned date = ((s.year - 1980) << 9) | (s.month << 5) | s.day;
  unsigned time = (s.hour << 11) | (s.minute << 5) | (s.second / 2);

  std::string out;
  Put32(out, kZooTag);
  Put8(out, 2);  // type 2: long names and directories follow
  Put8(out, 0);  // stored
  Put32(out, next);
  Put32(out, offset);
  Put16(out, date);
  Put16(out, time);
  Put16(out, Crc16(m.data));
  Put32(out, static_cast<std::uint32_t>(m.data.size()));
  Put32(out, static_cast<std::uint32_t>(m.data.size()));
  Put8(out, 1);  // version needed to extract
  Put8(out, 0);
  Put8(out, 0);  // not deleted
  Put8(out, 0);  // file structure
  Put32(out, 0);  // no comment
  Put16(out, 0);
  std::string fname = shortName;
  fname.resize(13, '\0');
  out += fname;
  // Variable part: name and directory lengths count the terminating NUL, as ZOO writes them.
  std::string lname = name + '\0';
  std::string dname = dir.empty() ? std::string() : dir + '\0';
  std::size_t varLength = 2 + lname.size() + dname.size() + 2 + 3 + 2 + 2;
  Put16(out, static_cast<unsigned>(varLength));
  Put8(out, 127);  // time zone unknown
  Put16(out, 0);   // directory CRC: not checked by readers of stored members
  Put8(out, static_cast<unsigned>(lname.size()));
  Put8(out, static_cast<unsigned>(dname.size()));
  out += lname;
  out += dname;
  Put16(out, 0);  // system id: MS-DOS
  Put8(out, 0);   // file attributes (3 bytes)
  Put8(out, 0);
  Put8(out, 0);
  Put16(out, 0);  // no generations
  Put16(out, 0);
  return out;
}

}  // namespace

bool WriteZooArchive(const std::string& hostPath, const std::vector<ZooMember>& members) {
  std::string out;
  std::string text = "ZOO 2.10 Archive.\x1a";
  text.resize(20, '\0');
  out += text;
  Put32(out, kZooTag);
  Put32(out, kHeaderSize);
  Put32(out, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kHeaderSize)));
  Put8(out, 2);  // version needed to read the archive
  Put8(out, 0);
  Put8(out, 1);  // archive header type
  Put32(out, 0);  // no archive comment
  Put16(out, 0);
  Put8(out, 0);  // no generation limit
  while (out.size() < kHeaderSize) Put8(out, 0);

  for (const ZooMember& m : members) {
    std::uint32_t start = static_cast<std::uint32_t>(out.size());
    std::size_t entrySize = Entry(m, 0, 0).size();
    std::uint32_t offset = start + static_cast<std::uint32_t>(entrySize);
    std::uint32_t next = offset + static_cast<std::uint32_t>(m.data.size());
    out += Entry(m, next, offset);
    out += m.data;
  }
  // The end of the chain: an entry with a tag and a zero "next".
  ZooMember none;
  std::string last = Entry(none, 0, 0);
  out += last;
  (void)kFixedEntrySize;

  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace fixtures
