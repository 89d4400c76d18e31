// Writes LZH archives with level-0 headers (see lzh_writer.h).
//
// A level-0 header: its size (from the method on) and an 8-bit sum of those bytes, the
// method "-lh0-" or "-lh1-", packed and original sizes, DOS time and date, attribute 0x20,
// level 0, the name's length and bytes, and the CRC-16 of the original data; the member's
// packed bytes follow. A zero byte ends the archive. Numbers are little-endian.
//
// -lh1- codes characters with the adaptive Huffman tree of LHarc 1.x (314 symbols: 256
// literals and 58 match lengths, every frequency 1 at the start, the tree updated after each
// symbol, codes written from the root down, most significant bit first). Match positions
// never occur here, so their fixed code is not needed.
#include "tests/support/lzh_writer.h"

#include <cstdint>
#include <fstream>

#include "tests/support/archive_bytes.h"

namespace fixtures {
namespace {



// The adaptive Huffman coder of LHarc 1.x for characters.
class AdaptiveHuffman {
 public:
  AdaptiveHuffman() {
    for (int i = 0; i < kSymbols; ++i) {
      freq_[i] = 1;
      son_[i] = i + kNodes;
      parent_[i + kNodes] = i;
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      freq_[j] = freq_[i] + freq_[i + 1];
      son_[j] = i;
      parent_[i] = parent_[i + 1] = j;
    }
    freq_[kNodes] = 0xFFFF;
    parent_[kRoot] = 0;
  }

  // Appends the code of symbol `c` to `bits` (one char '0' or '1' per bit) and updates the tree.
  void Encode(int c, std::string& bits) {
    // Walking from the leaf up, each node's side (odd: the second son) is one bit; the node
    // just below the root gives the first bit.
    std::string code;
    for (int k = parent_[c + kNodes]; k != kRoot; k = parent_[k]) code.insert(code.begin(), (k & 1) ? '1' : '0');
    bits += code;
    Update(c);
  }

 private:
  static constexpr int kSymbols = 314;
  static constexpr int kNodes = kSymbols * 2 - 1;
  static constexpr int kRoot = kNodes - 1;

  void Update(int c) {
    // Frequencies stay far below LHarc's rebuild limit for fixture sizes.
    c = parent_[c + kNodes];
    do {
      unsigned k = ++freq_[c];
      int l = c + 1;
      if (k > freq_[l]) {
        while (k > freq_[++l]) {
        }
        --l;
        freq_[c] = freq_[l];
        freq_[l] = k;
        int i = son_[c];
        parent_[i] = l;
        if (i < kNodes) parent_[i + 1] = l;
        int j = son_[l];
        son_[l] = i;
        parent_[j] = c;
        if (j < kNodes) parent_[j + 1] = c;
        son_[c] = j;
        c = l;
      }
    } while ((c = parent_[c]) != 0);
  }

  unsigned freq_[kNodes + 1];
  int parent_[kNodes + kSymbols];
  int son_[kNodes];
};

std::string Header(const LzhMember& m, const std::string& packed) {
  std::string body = m.method == LzhMethod::Lh1 ? "-lh1-" : "-lh0-";
  Put32(body, static_cast<std::uint32_t>(packed.size()));
  Put32(body, static_cast<std::uint32_t>(m.data.size()));
  const ZooStamp& s = m.stamp;
  Put16(body, (s.hour << 11) | (s.minute << 5) | (s.second / 2));
  Put16(body, ((s.year - 1980) << 9) | (s.month << 5) | s.day);
  Put8(body, 0x20);
  Put8(body, 0);
  Put8(body, static_cast<unsigned>(m.name.size()));
  body += m.name;
  Put16(body, Crc16(m.data));
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  std::string out;
  Put8(out, static_cast<unsigned>(body.size()));
  Put8(out, sum);
  return out + body;
}

}  // namespace

std::string Lh1Literals(const std::string& data) {
  AdaptiveHuffman coder;
  std::string bits;
  for (unsigned char c : data) coder.Encode(c, bits);
  std::string out;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned byte = 0;
    for (std::size_t b = 0; b < 8; ++b) byte = (byte << 1) | (i + b < bits.size() && bits[i + b] == '1' ? 1 : 0);
    Put8(out, byte);
  }
  return out;
}

bool WriteLzhArchive(const std::string& hostPath, const std::vector<LzhMember>& members) {
  std::string out;
  for (const LzhMember& m : members) {
    std::string packed = m.method == LzhMethod::Lh1 ? Lh1Literals(m.data) : m.data;
    out += Header(m, packed) + packed;
  }
  Put8(out, 0);
  std::ofstream file(hostPath, std::ios::binary);
  file << out;
  return static_cast<bool>(file);
}

}  // namespace fixtures
