// CompareContents: the copies of the chosen files read into the memo of content digests,
// several at once, and what could not be read told once at the end.
#include "viewer/content_identity.h"

#include <map>
#include <string>
#include <vector>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "digests/content_digest.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "viewer/lists_viewer.h"

namespace {

// The copies of the entry's file versions. A link's listed size is that of its target text,
// so its copy's size is not known.
std::vector<ContentCopy> CopiesOf(NameEntry* entry) {
  std::vector<ContentCopy> copies;
  if (entry->kind != kFileEntry) return copies;
  ForEachItem(entry->versions, [&](Item* v) {
    auto* version = static_cast<Version*>(v);
    ForEachItem(version->locations, [&](Item* l) {
      auto* location = static_cast<PathName*>(l);
      if (HasBytesToCompare(version, location))
        copies.push_back(ContentCopy{location, entry, IsLinkVersion(version) ? -1 : version->size});
    });
  });
  return copies;
}

// The entries the command reads: the one on the cursor, or on "{ Parent }" every file of the
// level with two or more copies.
std::vector<NameEntry*> ChosenEntries(ListsViewer* viewer, NameEntry* entry) {
  std::vector<NameEntry*> chosen;
  if (entry == nullptr) return chosen;
  if (entry->kind == kParentEntry) {
    ForEachItem(viewer->Shown()->names, [&](Item* item) {
      auto* e = static_cast<NameEntry*>(item);
      if (CopiesOf(e).size() >= 2) chosen.push_back(e);
    });
  } else if (CopiesOf(entry).size() >= 2) {
    chosen.push_back(entry);
  }
  return chosen;
}

// Splits the entry's copies: those whose size no other copy has are told apart by it (and
// noted so); the rest go to `read`. A copy of unknown size (a link) could match any.
void SortBySize(const std::vector<ContentCopy>& copies, std::vector<ContentCopy>& read) {
  std::map<std::int64_t, int> sizes;
  bool unknown = false;
  for (const ContentCopy& c : copies) {
    if (c.size < 0) unknown = true;
    else ++sizes[c.size];
  }
  for (const ContentCopy& c : copies) {
    if (!unknown && c.size >= 0 && sizes[c.size] == 1) NoteApartBySize(c);
    else read.push_back(c);
  }
}

// The one message about the copies that could not be read.
std::string FailureSummary(const std::vector<const CopyOutcome*>& failed) {
  constexpr std::size_t kListed = 4;
  std::string text = failed.size() == 1 ? "A copy could not be read; its file is not marked:\n"
                                        : std::to_string(failed.size()) +
                                              " copies could not be read; their files are not marked:\n";
  for (std::size_t i = 0; i < failed.size() && i < kListed; ++i)
    text += "\n" + failed[i]->where + "\n  " + FailureText(*failed[i]);
  if (failed.size() > kListed) text += "\n\nand " + std::to_string(failed.size() - kListed) + " more.";
  return text;
}

}  // namespace

bool CanCompareContents(ListsViewer* viewer, NameEntry* entry) {
  if (entry == nullptr || viewer->ShownPathCount() < 2) return false;
  if (entry->kind == kParentEntry) return true;
  return CopiesOf(entry).size() >= 2;
}

void CompareContents(ListsViewer* viewer, NameEntry* entry) {
  Ref<FileDir> held = Ref<FileDir>::Obligated(viewer->Shown());
  std::vector<NameEntry*> chosen = ChosenEntries(viewer, entry);
  if (chosen.empty()) {
    ShowMessage("No file on this level has two copies to compare.");
    return;
  }
  std::vector<ContentCopy> read;
  for (NameEntry* e : chosen) SortBySize(CopiesOf(e), read);
  const ContentCopy& first = read.empty() ? ContentCopy{} : read.front();
  std::string what = "Comparing the bytes of\n";
  if (chosen.size() == 1 && first.location != nullptr) {
    what += DosPathOf(first.location, chosen.front()->name);
  } else {
    std::size_t files = 0;
    for (std::size_t i = 0; i < read.size(); ++i) files += i == 0 || read[i].entry != read[i - 1].entry;
    what += std::to_string(read.size()) + " copies of " + std::to_string(files) + " files";
  }
  std::vector<CopyOutcome> outcomes;
  {
    ContentPass pass;
    LongWorkSession work;
    DigestCopies(read, what, outcomes);
  }
  std::vector<const CopyOutcome*> failed;
  for (const CopyOutcome& o : outcomes)
    if (o.kind == CopyOutcome::kFailed) failed.push_back(&o);
  // What was read in full is marked: a file whose copies were not all read is not.
  viewer->RefreshListsKeepingCursor();
  if (!failed.empty()) ShowMessage(FailureSummary(failed).c_str());
}
