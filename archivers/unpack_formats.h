// The formats and filters the UNPACK dialect reads: every compression (gzip ... zstd, lz4,
// compress, and rpm's wrapping) and the formats that are archives only. Never "raw", which
// would take any file as one member, nor mtree, which takes many text files for a listing.
// Listing, extracting and telling a file's type by its bytes all ask libarchive for this set.
#pragma once

#include <archive.h>

inline void SupportUnpackFormats(archive* a) {
  archive_read_support_filter_all(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_gnutar(a);
  archive_read_support_format_cpio(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_iso9660(a);
  archive_read_support_format_ar(a);
  archive_read_support_format_zip_streamable(a);
}
