// The copy of one archive level: its members as search records, and their extraction into a
// temporary directory beside the destination, from which each replaces its destination.
//
// A member's record carries the name it is stored under (the listing's stored field) as its
// host name, and the archiver lands it under that name, so folders and files arrive byte for
// byte as they were stored, and a member is one entry with the destination's entry of exactly
// that name, as a file of the disk is. Only a listing without stored names (members known by
// their aliases alone) lands a member on the entry that shows under its alias.
#include "writes/copy_archive_level.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "names/archive_type.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "files/archive_listing_index.h"
#include "writes/destination_names.h"
#include "files/error_report.h"
#include "writes/extract_members.h"
#include "listings/list_directory.h"
#include "names/name_match.h"
#include "writes/opened_directory.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "interaction/message_box.h"
#include "platform/dos/dos.h"

namespace {

// A stored text for a message: control bytes (a line break among them) become "?".
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace

bool ReadArchiveLevel(PathName* source, const char* masks, std::vector<dos::FindRecord>& entries) {
  entries.clear();
  if (IsNameMask(masks) == 0) return true;  // a mask with a path names nothing
  Ref<Item> listed(ListDirectory(Obligated(source), 0, masks));
  if (IsEmptyItem(listed.get())) return false;
  ForEachItem(static_cast<Collection*>(listed.get()), [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    dos::FindRecord r;
    r.name = entry->name;
    r.host = EntryHost(entry);  // the stored name; the alias when the listing gives none
    r.attributes = entry->attributes;
    entries.push_back(std::move(r));
  });
  return true;
}

bool ArchiveLevelByAlias(PathName* source) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(source, inner));
  const ArchiveType* type = archive ? FindArchiveType(archive->type->Text()) : nullptr;
  const ListingIndex* index = type != nullptr ? IndexOfArchive(archive.get(), *type) : nullptr;
  return index == nullptr || !index->everyNameStored;
}

// Extracts the files of an archive level into a temporary directory beside the destination's
// entries, then moves each over its destination; counts the files extracted.
Result ExtractArchiveFiles(PathName* source, PathName* destination, int to, const char* masks,
                           const std::vector<dos::FindRecord>& entries, int quiet, int32_t* copied) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(source, inner));
  const ArchiveType* type = archive ? FindArchiveType(archive->type->Text()) : nullptr;
  if (type == nullptr) return Result::Failed("extracting", dos::kNoError, DosPath(source));
  bool anyFile = false;
  for (const dos::FindRecord& e : entries) anyFile = anyFile || (e.attributes & dos::kDirectory) == 0;
  if (!anyFile) return Result::Done();
  std::string temp;
  if (dos::MakeTemporaryDirectory(to, temp) != 0) {
    const int error = dos::LastError();
    Result unmade = Result::Failed("creating the destination directory", error, DosPath(destination));
    if (ReportFailure(error, "Unable to create destination directory\n", DosPath(destination).c_str()) != 0)
      return std::move(unmade).Abandoned();
    return unmade;
  }
  std::string tempPath = dos::DosPathOfEntry(to, temp);
  Result why = Result::Done();
  Ref<Item> listed(ListDirectory(Obligated(source), 0, masks, 0, &why));
  int failed = 1;
  int32_t extracted = 0;
  bool byAlias = false;  // some member has no stored name
  std::unordered_set<std::string> refused;  // links whose targets lie outside
  if (!IsEmptyItem(listed.get())) {
    failed = 0;
    const ListingIndex* index = IndexOfArchive(archive.get(), *type);
    ForEachItem(static_cast<Collection*>(listed.get()), [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      byAlias = byAlias || (entry->form & NameEntry::kHostUnknown) != 0;
      if (failed != 0 || IsDirectoryEntry(entry) || (entry->attributes & dos::kSystem) == 0 || index == nullptr) return;
      std::string member = inner.empty() ? std::string(entry->name) : inner + "\\" + entry->name;
      const ListedMember* listedMember = FindListedMember(*index, member);
      if (listedMember == nullptr || !listedMember->link || dos::LinkTargetStaysInItsFolder(index->LinkTarget(*listedMember)))
        return;
      refused.insert(entry->name);
      std::string shown = DosPathOf(source, entry->name) + "\nis a link to " +
                          Printable(index->LinkTarget(*listedMember)) +
                          ", outside the folder it would be copied into.  It is not copied.";
      if (ShowMessage(shown.c_str()) != 0) {
        failed = 1;
        why = Result::Failed("copying", dos::kNoError, DosPathOf(source, entry->name)).Abandoned();
      }
    });
    CollectionCursor cursor(static_cast<Collection*>(listed.Share()));
    cursor.Forward(1);
    if (failed == 0) {
      why = ExtractMembers(*type, archive.get(), inner.c_str(), &cursor, tempPath.c_str(), quiet, &extracted,
                           &refused);
      failed = why.ok() ? 0 : 1;
    }
  }
  if (failed == 0) {
    OpenedDirectory got(dos::OpenSubdirectory(to, temp));
    std::vector<dos::FindRecord> files;
    if (got.get() < 0 || dos::ReadEntryKinds(got.get(), files) != 0) {
      failed = 1;
      why = Result::Failed("extracting", dos::LastError(), tempPath);
    }
    DestinationNames names(to, files, byAlias);
    for (const dos::FindRecord& f : files) {
      if (failed != 0) break;
      if ((f.attributes & dos::kDirectory) != 0 && !f.link) continue;
      if (dos::MoveEntryOver(got.get(), f.host, to, names.HostFor(f)) != 0) {
        std::string shown = DosPathOf(destination, f.name);
        const int error = dos::LastError();
        why = Result::Failed("copying", error, shown);
        if (ReportFailure(error, "CopyFileI: couldn't open for writing: ", shown.c_str()) != 0)
          why = std::move(why).Abandoned();
        failed = 1;
      }
    }
  }
  dos::DiscardTemporary(to, temp);
  if (failed == 0) *copied += extracted;
  if (failed != 0 && why.ok()) why = Result::Failed("extracting", dos::kNoError, DosPath(source));
  return why;
}
