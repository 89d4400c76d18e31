// ArchiveFile: listings and members through the archivers, memoised and checked against the
// archive's size and stamp.
#include "files/archive_file.h"
#include "files/remote_tree.h"
#include "names/remote_path.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "names/archive_type.h"
#include "names/path_name.h"
#include "files/archive_listing_index.h"
#include "files/error_report.h"
#include "files/local_file.h"
#include "files/open_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/message_box.h"
#include "interaction/long_work.h"
#include "platform/dos/dos.h"

namespace {

// A member to be viewed is asked about when it takes more than a half of the temporary
// directory's free room, or when it is more than 100 times larger than its archive and larger
// than 64 MiB (text packs to a tenth at best; a thousandfold member is forged or freak).
constexpr std::uint64_t kLargestShareOfRoom = 2;
constexpr std::uint64_t kLargestExpansion = 100;
constexpr std::uint64_t kLeastAskedAbout = std::uint64_t(64) << 20;

// A memoised result with what it was made from: the archive's data file and its stamp.
class ArchiveResult : public HashItem {
 public:
  ArchiveResult(PathName* path, Ref<LocalFile> member, Ref<LocalFile> archiveBytes)
      : dosPath(DosPath(path)), file(std::move(member)), source(std::move(archiveBytes)) {
    next = live;
    if (live != nullptr) live->previous = this;
    live = this;
  }
  ~ArchiveResult() override {
    if (previous != nullptr) {
      previous->next = next;
    } else {
      live = next;
    }
    if (next != nullptr) next->previous = previous;
  }
  UnequalFunction MGetUnequalPFI() override { return Unequal; }
  static int Unequal(Item* a, Item* b) { return a != b; }

  static ArchiveResult* live;
  std::string dosPath;
  Ref<LocalFile> file;  // may be null (a failed member)
  Ref<LocalFile> source;
  dos::FileIdentity identity;  // of the archive's bytes when the result was made
  int16_t stale = 0;
  ArchiveResult* next = nullptr;
  ArchiveResult* previous = nullptr;
};
ArchiveResult* ArchiveResult::live = nullptr;

bool AtOrBelow(const std::string& path, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  while (n > 0 && prefix[n - 1] == '\\') --n;
  if (path.compare(0, n, prefix, n) != 0) return false;
  return path.size() == n || path[n] == '\\';
}

// Runs an archiver on the archive in `source` as RunAndReport does, its progress box counting
// the bytes of the archive the archiver has read (it writes the count into a file of ours):
// a compressed tar is read whole to be listed, and a long read shows how far it got.
int RunReadingArchive(const std::string& command, const char* capture, const char* directory, LocalFile* source) {
  Ref<LocalFile> progress(NewTempFile());
  int handle = progress ? dos::Create(progress->path) : -1;
  if (handle < 0) return RunAndReport(command.c_str(), capture, directory);
  dos::Close(handle);
  int64_t size = 0;
  uint16_t time = 0, date = 0;
  const int64_t total = StatDosFile(source->path, size, time, date) ? size : 0;
  dos::SetChildVariable("DOSARC_PROGRESS", progress->path);
  int result = RunAndReport(command.c_str(), capture, directory, [&](int64_t& done, int64_t& all) {
    char line[24] = {};
    int h = dos::Open(progress->path);
    if (h < 0) return;
    std::int64_t n = dos::Read(h, line, sizeof line - 1);
    dos::Close(h);
    if (n <= 0) return;
    done = std::strtoll(line, nullptr, 10);
    all = total;
  });
  dos::SetChildVariable("DOSARC_PROGRESS", "");
  return result;
}

// The captured listing of an archive whose bytes are in `source`.
LocalFile* ListArchive(const ArchiveType& type, LocalFile* source) {
  Ref<LocalFile> capture(NewTempFile());
  if (capture == nullptr) return nullptr;
  std::string command = std::string(type.listCommand) + " " + source->path;
  AskForStoredNames();
  RunReadingArchive(command, capture->path, nullptr, source);
  // Stopped half way: never cached as the archive's listing.
  if (WorkAbandoned()) return nullptr;
  return capture.Take();  // holds no valid listing when the archiver failed
}

// Whether a member of `length` bytes may be extracted into the temporary directory to be
// viewed: one that takes more than a share of its free room, or that is many times larger
// than its archive (a forged or freak member), is asked about first. True to go on.
bool MayExtractForViewing(const char* shownPath, int64_t length, LocalFile* archiveBytes) {
  std::optional<std::uint64_t> room = dos::FreeBytes(dos::kTemporaryDirectory);
  int64_t archiveSize = 0;
  uint16_t time = 0, date = 0;
  bool sized = StatDosFile(archiveBytes->path, archiveSize, time, date);
  const std::uint64_t bytes = static_cast<std::uint64_t>(length);
  const bool muchOfTheRoom = room && bytes > *room / kLargestShareOfRoom;
  const bool farLarger = sized && bytes > kLeastAskedAbout &&
                         bytes / kLargestExpansion > static_cast<std::uint64_t>(archiveSize);
  if (!muchOfTheRoom && !farLarger) return true;
  std::string text = std::string(shownPath) + "\nholds " + std::to_string(bytes) + " bytes";
  if (sized) text += " in an archive of " + std::to_string(archiveSize) + " bytes";
  text += ".\nViewing it first extracts it into the temporary directory";
  if (room) text += ", which has " + std::to_string(*room) + " bytes free";
  text += ".\n\nExtract it?";
  return AskYesNo(text.c_str()) == kAnswerYes;
}

// The member `inner` of the archive in `source`, extracted and renamed to a temporary name.
// `path` is the member's path, shown in questions.
LocalFile* ExtractMember(const ArchiveType& type, PathName* path, PathName* archive, LocalFile* source,
                         const std::string& inner) {
  // What the listing says of it: its length (asked about when large) and the name it lands
  // under (its stored name; its listed name when the listing gives none).
  std::string landing = NameText(path);
  if (const ListingIndex* index = IndexOfArchive(archive, type)) {
    if (const ListedMember* listed = FindListedMember(*index, inner)) {
      if (listed->link) {
        std::string target(index->LinkTarget(*listed));
        for (char& c : target)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        std::string shown = DosPath(path) + "\nis a link to " + target + ".  A link holds no bytes of its own to view.";
        ShowMessage(shown.c_str());
        return nullptr;
      }
      std::string_view stored = index->Stored(*listed);
      if (!stored.empty()) landing = std::string(stored.substr(stored.rfind('/') + 1));
      if (!MayExtractForViewing(DosPath(path).c_str(), listed->length, source)) return nullptr;
    }
  }
  Ref<LocalFile> capture(NewTempFile());
  if (!capture) return nullptr;
  std::string command = std::string(type.extractCommand) + " " + source->path;
  Ref<LocalFile> listFile;
  if (type.listFileSyntax != nullptr) {
    listFile = WriteListFile(inner + "\n");
    if (!listFile) return nullptr;
    command += type.listFileSyntax;
    command += listFile->path;
  } else {
    command += " " + inner;
  }
  // A fresh directory per extraction: a member named like a live temporary file cannot
  // overwrite it, and nothing else the archiver writes lands among our files.
  std::string directory = NewTempDirectory();
  if (directory.empty()) return nullptr;
  AskForStoredNames();
  LocalFile* result = nullptr;
  if (RunReadingArchive(command, capture->path, directory.c_str(), source) == 0) {
    Ref<LocalFile> target(NewTempFile());
    if (target) {
      int opened = dos::OpenDirectory(directory);
      std::string from = opened >= 0 ? dos::DosPathOfEntry(opened, landing) : directory + "\\" + landing;
      if (opened >= 0) dos::CloseDirectory(opened);
      if (dos::Rename(from, target->path) == 0) {
        result = target.Take();
      } else {
        ReportFailure(dos::LastError(), "rename(),\n", from.c_str(), target->path);
      }
    }
  }
  RemoveTempDirectory(directory);
  return result;
}

// The decompressed bytes of the compressed file in `source`, captured from UNPACK.
LocalFile* DecompressFile(LocalFile* source) {
  Ref<LocalFile> capture(NewTempFile());
  if (capture == nullptr) return nullptr;
  std::string command = std::string("UNPACK.EXE -c ") + source->path;
  if (RunReadingArchive(command, capture->path, nullptr, source) != 0) return nullptr;
  if (WorkAbandoned()) return nullptr;  // stopped half way: never taken for the file's text
  return capture.Take();
}

LocalFile* Compute(PathName* path, PathName* archive, const std::string& inner,
                   LocalFile* source) {
  if (archive == nullptr) return DecompressFile(source);
  const ArchiveType* type = FindArchiveType(archive->type->Text());
  if (type == nullptr) return nullptr;
  if (inner.empty()) return ListArchive(*type, source);
  return ExtractMember(*type, path, archive, source, inner);
}

}  // namespace

// The stand-in archivers then end each listed entry with its stored name (a tab before it),
// which the table's words leave alone, so members pair with the disk's entries by host name;
// and they land extracted members under those names.
void AskForStoredNames() { dos::SetChildVariable("DOSARC_STORED_NAMES", "1"); }

Ref<LocalFile> WriteListFile(const std::string& names) {
  Ref<LocalFile> file(NewTempFile());
  if (!file) return nullptr;
  Ref<OpenFile> open(CreateListFile(file));
  if (open == nullptr) return nullptr;
  bool written = dos::Write(open->handle, names.data(), names.size()) == std::int64_t(names.size());
  int error = dos::LastError();
  bool closed = dos::Close(open->handle) == 0;
  if (!closed && written) error = dos::LastError();
  open->handle = -1;
  open = nullptr;
  if (!written || !closed) {
    MReportErrorI("list file ofstream", error);
    return nullptr;
  }
  return Ref<LocalFile>(file.Take());
}

Ref<LocalFile> ArchiveFile(PathName* path) {
  std::string inner;
  // A compressed file shown decompressed is made from its own bytes, like a listing from an
  // archive's.
  const bool decompressed = path->type->View() == kDecompressedType;
  // A remote tree's file is fetched each time it is opened (the open-file cache keeps it).
  if (!decompressed && IsOnRemote(path)) return FetchRemoteFile(path);
  Ref<PathName> archive(decompressed ? nullptr : SplitAtArchive(path, inner));
  if (!archive && !decompressed) return MakeLocalFile(DosPath(path).c_str(), 0);

  // The archive's own bytes: a disk file, or a member of an outer archive.
  Ref<PathName> data(WithType(decompressed ? path : archive.get(), "DATA"));
  Ref<LocalFile> source(ArchiveFile(data.get()));
  if (!source) return nullptr;
  dos::FileIdentity identity;
  bool known = dos::IdentityOfPath(source->path, identity) == 0;

  static MemoTag tag;
  Ref<MemoEntry1> entry(MemoFindU(&tag, Obligate(path)));
  if (entry->HasResult()) {
    auto* cached = static_cast<ArchiveResult*>(entry->result);
    if (cached->stale == 0 && known && cached->source == source && cached->identity == identity) {
      Ref<Item> result(MGetResultU(entry.get(), 0));
      return Ref<LocalFile>(cached->file.Share());
    }
  }
  Ref<LocalFile> file(Compute(path, archive.get(), inner, source.get()));
  Ref<ArchiveResult> result(new ArchiveResult(path, file, std::move(source)));
  result->identity = identity;
  // A failed member is not kept: the next request tries again.
  if (known && file != nullptr) {
    MSetResultV(entry.get(), result.Take());
    Ref<Item> touched(MGetResultU(entry.get(), 0));
  } else {
    MSetResultV(entry.get(), nullptr);
  }
  return Ref<LocalFile>(file.Take());
}

void InvalidateArchiveFilesUnder(const char* dosPath) {
  for (ArchiveResult* r = ArchiveResult::live; r != nullptr; r = r->next) {
    if (AtOrBelow(r->dosPath, dosPath)) r->stale = 1;
  }
}
