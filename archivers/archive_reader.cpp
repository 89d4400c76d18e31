// Choosing the decoder for a dialect: libarchive reads ZIP and LZH, Debian's lsar/unar read
// ARC and ZOO (libarchive has no reader for either).
#include "archivers/archive_reader.h"

namespace dosarc {

std::unique_ptr<ArchiveReader> MakeReader(Dialect dialect, const std::string& hostPath) {
  switch (dialect) {
    case Dialect::Zip:
    case Dialect::Lzh:
    case Dialect::Unpack:
      return MakeLibarchiveReader(dialect, hostPath);
    case Dialect::Arc:
    case Dialect::Zoo:
      return MakeUnarReader(hostPath);
  }
  return nullptr;
}

}  // namespace dosarc
