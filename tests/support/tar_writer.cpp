// Writing ustar archives by hand (see tar_writer.h).
#include "tests/support/tar_writer.h"

#include <cstdio>
#include <cstring>

namespace fixtures {
namespace {

// Writes zero-padded octal digits that leave the field's last byte for the NUL: width 8 and 0644
// give "0000644".
void Octal(char* field, std::size_t width, uint64_t value) {
  std::snprintf(field, width, "%0*llo", int(width - 1), static_cast<unsigned long long>(value));
}

}  // namespace

std::string TarBytes(const std::vector<TarMember>& members) {
  std::string out;
  for (const TarMember& m : members) {
    char header[512];
    std::memset(header, 0, sizeof header);
    std::strncpy(header, m.name.c_str(), 100);
    Octal(header + 100, 8, m.type == '5' ? 0755 : 0644);
    Octal(header + 108, 8, 0);
    Octal(header + 116, 8, 0);
    const uint64_t size = m.declaredSize >= 0 ? uint64_t(m.declaredSize) : m.data.size();
    Octal(header + 124, 12, (m.type == '0') ? size : 0);
    Octal(header + 136, 12, uint64_t(m.mtime));
    // The checksum counts its own field as eight blanks, so these go in before the sum, and every
    // other field must be filled by then.
    std::memset(header + 148, ' ', 8);
    header[156] = m.type;
    std::strncpy(header + 157, m.linkName.c_str(), 100);
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    unsigned sum = 0;
    // Unsigned, so that name bytes above 127 add their positive value.
    for (unsigned char c : header) sum += c;
    std::snprintf(header + 148, 8, "%06o", sum);
    header[155] = ' ';
    out.append(header, sizeof header);
    if (m.type != '0') continue;
    out += m.data;
    if (size > m.data.size()) return out;  // cut off inside the member
    // Six data bytes get 506 zeros; the outer modulo keeps data of exactly 512 bytes from gaining
    // a whole extra block.
    out.append((512 - m.data.size() % 512) % 512, '\0');
  }
  out.append(1024, '\0');
  return out;
}

}  // namespace fixtures
