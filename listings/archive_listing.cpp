// The archive branch of ListDirectory: one level of an archive, taken from the parse of its
// listing (files/archive_listing_index.h).
#include "listings/archive_listing.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "names/archive_type.h"
#include "names/dos_stamp.h"
#include "names/name_entry.h"
#include "names/name_tool.h"
#include "names/path_name.h"
#include "names/version.h"
#include "files/archive_listing_index.h"
#include "listings/list_directory.h"
#include "names/name_match.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "interaction/message_box.h"
#include "platform/dos/dos_errors.h"
#include "platform/names83/names83.h"

namespace {

// The number of "\"-separated components of an inner prefix ("SUB\DEEP\" has 2).
std::size_t ComponentCount(const std::string& prefix) {
  return std::size_t(std::count(prefix.begin(), prefix.end(), '\\'));
}

// Component `n` (from 0) of a "/"-separated stored name, or "" when it has fewer.
std::string StoredComponent(std::string_view stored, std::size_t n) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    start = stored.find('/', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  std::size_t end = stored.find('/', start);
  return std::string(stored.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The EmptyItem of a level that cannot be read, with why when the caller asked.
Ref<Item> Unreadable(Result* why, PathName* path, int error = dos::kNoError) {
  if (why != nullptr) *why = Result::Failed("reading", error, DosPath(path));
  return Ref<Item>(EmptyItem());
}

// Says once per archive and run which members its listing holds that no level shows.
void NoticeLeftOutMembers(const ListingIndex& index, PathName* archive) {
  if (index.unsafeNames + index.hiddenByName == 0) return;
  static std::unordered_set<std::string> noticed;
  std::string shown = DosPath(archive);
  if (!noticed.insert(shown).second) return;
  ShowMessage(LeftOutNotice(index, shown).c_str());
}

}  // namespace

Ref<Item> ListArchiveLevel(Ref<PathName> path, int pickerFlag, const char* mask, int hostNames, Result* why) {
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (!archive) return Unreadable(why, path.get());
  const ArchiveType* type = FindArchiveType(archive->type->Text());
  if (type == nullptr) return Unreadable(why, path.get());
  const ListingIndex* index = IndexOfArchive(archive.get(), *type);
  if (index == nullptr) return Unreadable(why, path.get());
  NoticeLeftOutMembers(*index, archive.get());
  return LevelOfListing(*index, std::move(path), pickerFlag, mask, hostNames, why);
}

Ref<Item> LevelOfListing(const ListingIndex& index, Ref<PathName> path, int pickerFlag, const char* mask,
                     int hostNames, Result* why) {
  if (why != nullptr) *why = Result::Done();
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path.get(), inner));
  if (!archive) return Unreadable(why, path.get());
  return LevelOfListingBelow(index, std::move(path), std::move(inner), pickerFlag, mask, hostNames, why);
}

Ref<Item> LevelOfListingBelow(const ListingIndex& index, Ref<PathName> path, std::string inner, int pickerFlag,
                              const char* mask, int hostNames, Result* why) {
  if (why != nullptr) *why = Result::Done();
  if (mask == nullptr) mask = "*.*";
  for (char& c : inner) c = char(std::toupper(static_cast<unsigned char>(c)));

  bool valid = inner.empty();
  Ref<NameTool> tool(MakeNameTool(hostNames));
  std::vector<Item*> entries;  // in listing order, one user of each, let go of if the reading stops
  struct LetGo {
    std::vector<Item*>& held;
    ~LetGo() {
      for (Item* item : held) Release(item);
    }
  } letGo{entries};
  std::unordered_set<std::string_view> taken;
  std::string_view lastTaken;  // members of one folder follow each other: most are seen at once
  std::string relativeText;
  const bool everyName = std::strcmp(mask, "*.*") == 0;  // MatchName takes any name
  const std::string prefix = inner.empty() ? std::string() : inner + "\\";
  const std::size_t level = prefix.empty() ? 0 : ComponentCount(prefix);
  for (const ListedMember& member : index.members) {
    std::string_view name = index.Name(member);
    if (member.directoryMember && name == inner) {
      valid = true;  // the listed directory itself, perhaps empty
      continue;
    }
    std::string_view relative = name;
    if (!prefix.empty()) {
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      relative = name.substr(prefix.size());
      valid = true;
    }
    bool directory = member.directoryMember;
    std::size_t slash = relative.find('\\');
    if (slash != std::string_view::npos) {
      relative = relative.substr(0, slash);
      directory = true;
    }
    if (relative == lastTaken) continue;  // taken already
    relativeText.assign(relative);
    if (!everyName && !MatchName(mask, relativeText.c_str())) continue;
    if (pickerFlag != 0 && !directory) continue;
    if (!taken.insert(relative).second) continue;
    lastTaken = relative;

    VersionFacts facts;
    facts.attributes = 0x10;
    if (directory && member.directoryMember && index.directoryStamps) facts.stamp = member.stamp;
    if (!directory) {
      facts.size = member.length;
      facts.attributes = member.attributes;
      facts.stamp = member.stamp;
      facts.link = member.link;  // shown with the link mark, never one version with a file
    }
    std::string target;
    if (facts.link) {
      target.assign(index.LinkTarget(member));
      facts.target = target.c_str();
    }
    Ref<Collection> locations(Single(path.Share()));
    Version* version = MakeVersion(facts, std::move(locations)).Take();
    // The entry's host name is the stored name's component at this level; a listing that
    // names members by their aliases only gives an entry that is one row with the entry of its
    // alias in any tree.
    EntryNames names;
    names.alias = relativeText.c_str();
    std::string host = StoredComponent(index.Stored(member), level);
    std::string own;
    if (host.empty()) {
      names.hostUnknown = true;
    } else {
      names.host = host.c_str();
      if (!names83::IsOwnAlias(host, relativeText)) {
        own = names83::Alias(host);
        names.ownAlias = own.c_str();
      }
    }
    entries.push_back(MakeNameEntry(names, facts.attributes, Adopt(Single(version)), kFileEntry).Take());
    // An archive of more members than the heap can hold is unreadable, never the end of the
    // program: the room is looked at every so many entries, as a disk listing does.
    if (taken.size() % 256 == 0 && !HeapHasRoomFor(0)) {
      return Unreadable(why, path.get(), dos::kNotEnoughMemory);
    }
  }
  if (!valid) return Unreadable(why, path.get());
  // Built balanced in one pass when the tool's order sorts the entries strictly; otherwise
  // (entries the order calls equal) inserted one by one in listing order.
  std::vector<Item*> listed;
  listed.swap(entries);  // handed over below
  const CompareFunction order = tool->MGetOrderPFI();
  std::vector<Item*> sorted(listed);
  std::stable_sort(sorted.begin(), sorted.end(), [order](Item* a, Item* b) { return order(a, b) < 0; });
  bool strict = true;
  for (std::size_t i = 1; i < sorted.size() && strict; ++i) strict = order(sorted[i - 1], sorted[i]) < 0;
  if (strict) return Ref<Item>(CollectionOfItems(sorted.data(), sorted.size()));
  CollectionCursor result(EmptyCollection(), tool.Take());
  for (Item* entry : listed) result.Insert(entry, 1);
  return Ref<Item>(result.Result());
}
