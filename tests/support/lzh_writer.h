// A writer of small LZH archives for test fixtures: names stored as raw bytes, members stored
// ("-lh0-") or in LHarc 1.x's "-lh1-" form.
//
// Real archivers on Linux write UTF-8 names and only newer methods, so the archives of the DOS
// years (CP437 or Shift-JIS names, LHarc 1.x members) are written here. Headers are level 0
// (name, DOS stamp, CRC-16 of the data); a -lh1- member is a stream of literals only, coded
// with LHarc's adaptive Huffman code for characters, which is enough for any reader to decode.
//
//   fixtures::WriteLzhArchive("/tmp/t/A.LZH", {{"M\x9aLLER.TXT", "data\n", fixtures::LzhMethod::Lh1}});
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/zoo_writer.h"

namespace fixtures {

enum class LzhMethod { Stored, Lh1 };

struct LzhMember {
  LzhMember(std::string name, std::string data, LzhMethod method = LzhMethod::Stored, ZooStamp stamp = {})
      : name(std::move(name)), data(std::move(data)), method(method), stamp(stamp) {}
  std::string name;  // bytes as stored, "\" or "/" between directories as the writer wants
  std::string data;
  LzhMethod method;
  ZooStamp stamp;    // local DOS date and time
};

// Writes the archive; false when the file cannot be written.
bool WriteLzhArchive(const std::string& hostPath, const std::vector<LzhMember>& members);

// The -lh1- stream of `data` as literals only (exposed for tests of the coder itself).
std::string Lh1Literals(const std::string& data);

}  // namespace fixtures
