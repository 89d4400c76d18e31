// The seam between the dialects and the decoders behind them.
//
// A reader lists an archive's members and extracts chosen ones, handing each member's bytes
// to a `MemberOutput`, which decides where they land (flat_output.h). Readers never write
// into the destination themselves, so no stored name can steer a write.
//
//   auto reader = MakeReader(Dialect::Zip, "/srv/a.zip");
//   std::vector<Member> members;
//   if (!reader->List(members, error)) ...
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archivers/command_line.h"
#include "archivers/member.h"

namespace dosarc {

// Where one extracted member goes. `Begin` opens it (false: the member is refused, with
// `error` set), `Write` appends bytes, `Commit` makes it final with the member's time stamp,
// `Abort` removes what was written. A link member has no bytes: `MakeLink` stands for all four.
class MemberOutput {
 public:
  virtual ~MemberOutput() = default;
  virtual bool Begin(const Member& member, std::string& error) = 0;
  virtual bool Write(const char* data, std::size_t size, std::string& error) = 0;
  // Leaves a hole of `size` bytes (a sparse member's unwritten part): it reads as zeros and
  // takes no room on the disk.
  virtual bool Skip(std::uint64_t size, std::string& error) = 0;
  virtual bool Commit(const Member& member, std::string& error) = 0;
  virtual void Abort() = 0;
  // Makes the link member `member` (its `linkTarget` known) as a link; false (refused, or
  // failed) with `error` set.
  virtual bool MakeLink(const Member& member, std::string& error) = 0;
  // Makes the hard-link member `member` as a second name of the file that the member numbered
  // `landed` was committed as in this extraction; false (none was, or it failed) with `error`.
  virtual bool MakeHardLink(const Member& member, long landed, std::string& error) = 0;
};

class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // All members in archive order; false with `error` set when the archive cannot be read.
  virtual bool List(std::vector<Member>& members, std::string& error) = 0;
  // Extracts `wanted` (members from List, in archive order, each once) through `output`. Stops at the
  // first failure: false with `error` set.
  virtual bool Extract(const std::vector<const Member*>& wanted, MemberOutput& output, std::string& error) = 0;
  // Reads the headers into `members` and stops at the first member `picks` takes (asked after
  // each header, with all members read so far), which it extracts through `output`, so one
  // member near the front of a long compressed stream costs only the bytes up to it.
  // 1: extracted; 0: no member was taken, `members` holds the whole archive; -1: failed with
  // `error` set. A reader that cannot stream lists the whole archive and returns 0.
  virtual int ExtractFirstPicked(std::vector<Member>& members, const std::function<bool(std::vector<Member>&)>& picks,
                                 MemberOutput& output, std::string& error) {
    (void)picks;
    (void)output;
    return List(members, error) ? 0 : -1;
  }
  // Members left out of an extraction because they are of a kind not made here (devices,
  // FIFOs, sockets), each said on standard error as it was met.
  int refused = 0;
};

// The reader for a dialect's archive at host path `hostPath`.
std::unique_ptr<ArchiveReader> MakeReader(Dialect dialect, const std::string& hostPath);

// Readers by decoder (archive_reader.cpp picks one).
std::unique_ptr<ArchiveReader> MakeLibarchiveReader(Dialect dialect, const std::string& hostPath);
std::unique_ptr<ArchiveReader> MakeUnarReader(const std::string& hostPath);

}  // namespace dosarc
