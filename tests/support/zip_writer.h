// A writer of small ZIP archives for test fixtures, with PKZIP 1.x's Shrink method.
//
// zip on Linux writes only Stored and Deflate members; the ZIPs made before 1993 mostly hold
// Shrink, Reduce and Implode, which libarchive cannot decode. A Shrink member here is a stream
// of literal codes only (each byte a 9-bit code, least significant bit first), which any
// unshrinker decodes to the original bytes. The decoder adds a table entry after each code
// and its table holds 7935, so such a member holds at most 7936 bytes (a partial clear would
// free the table, but unar fails on a stream that clears its whole table). Names are stored
// as raw bytes.
//
//   fixtures::WriteZipArchive("/tmp/t/OLD.ZIP", {{"readme.txt", "hello\n", fixtures::ZipMethod::Shrink}});
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/zoo_writer.h"

namespace fixtures {

enum class ZipMethod { Stored, Shrink };

struct ZipMember {
  ZipMember(std::string name, std::string data, ZipMethod method = ZipMethod::Stored, ZooStamp stamp = {})
      : name(std::move(name)), data(std::move(data)), method(method), stamp(stamp) {}
  std::string name;
  std::string data;
  ZipMethod method;
  ZooStamp stamp;  // local DOS date and time
};

inline constexpr std::size_t kLargestShrunk = 7936;

// How the archive is laid out beyond its members.
struct ZipLayout {
  // The central directory names the members last to first (readers that follow it number
  // them otherwise than readers that follow the local headers).
  bool reversedCentralDirectory = false;
};

// Writes the archive; false when the file cannot be written or a Shrink member is longer
// than kLargestShrunk.
bool WriteZipArchive(const std::string& hostPath, const std::vector<ZipMember>& members, ZipLayout layout = {});

}  // namespace fixtures
