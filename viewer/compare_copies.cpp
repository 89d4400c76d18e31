// CompareCopies: choosing the two copies, running diff (or cmp), browsing what it printed.
#include "viewer/compare_copies.h"

#include <string>
#include <vector>

#include "dirmodel/name_entry.h"
#include "dirmodel/path_name.h"
#include "dirmodel/version.h"
#include "files/archive_file.h"
#include "files/local_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "panes/boxed_list.h"
#include "panes/frame.h"
#include "panes/message_box.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/host_names.h"
#include "platform/dos/dos.h"
#include "viewer/file_browser.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_marks.h"

namespace {

// The copy of the entry's file in the directory, by that tree's alias of its name.
PathName* CopyIn(PathName* directory, NameEntry* entry) {
  return ChildOrParent(directory, AliasIn(directory, entry).c_str(), nullptr).Take();
}

// The file copies of the entry to compare, newest first: one per content the row shows (per
// version its first location; where content identity split a version because its copies hold
// other bytes, per part of it). A row that shows one content in two or more paths (its copies
// share a stamp and size, and their bytes were not found to differ) offers every path: copies
// of one stamp can be compared all the same.
Collection* CopiesOf(ListsViewer* viewer, NameEntry* entry) {
  CollectionCursor copies(EmptyCollection(), Obligate<Tool>(&TheInsertionOrderTool()));
  if (entry->kind != kFileEntry || entry->versions == nullptr) return copies.Result();
  auto isFileVersion = [](Version* v) { return v->size >= 0 && (v->attributes & 0x10) == 0 && v->locations->count > 0; };
  const EntryMarks* marks = viewer != nullptr && viewer->marks ? viewer->marks->Find(entry) : nullptr;
  if (marks != nullptr && !marks->content.empty()) {
    for (const ContentLine& line : marks->content) {
      if (isFileVersion(line.version.get()))
        copies.Insert(CopyIn(static_cast<PathName*>(ItemAt(line.version->locations, 0)), entry), 1);
    }
  } else {
    ForEachItem(entry->versions, [&](Item* item) {
      auto* v = static_cast<Version*>(item);
      if (isFileVersion(v)) copies.Insert(CopyIn(static_cast<PathName*>(ItemAt(v->locations, 0)), entry), 1);
    });
  }
  if (copies.Contents()->count >= 2) return copies.Result();
  CollectionCursor every(EmptyCollection(), Obligate<Tool>(&TheInsertionOrderTool()));
  ForEachItem(entry->versions, [&](Item* item) {
    auto* v = static_cast<Version*>(item);
    if (!isFileVersion(v)) return;
    ForEachItem(v->locations, [&](Item* l) { every.Insert(CopyIn(static_cast<PathName*>(l), entry), 1); });
  });
  return every.Result();
}

// One copy picked from the list; null when the list was left without a choice.
PathName* PickCopy(Collection* copies, const char* title, int hostNames) {
  auto* list = new SelectList(nullptr, new CollectionCursor(Obligate(copies), MakeShownPathTool(hostNames).Take()), title,
                              kStandardFrame);
  list->MRunI();
  // Held past the list that shows it.
  Ref<PathName> chosen = Obligated(list->selected != 0 ? static_cast<PathName*>(CurrentItem(list)) : nullptr);
  DestroyPane(list);
  return chosen.Take();
}

// The host path of a copy's bytes (an archive member extracted first); "" after a report.
// The copy is read as TEXT: a copy named like an archive is compared by its own bytes, not by
// the archiver's listing of it.
std::string HostFileOf(PathName* copy, Ref<LocalFile>& keep) {
  Ref<PathName> bytes(WithType(copy, "TEXT"));
  keep = ArchiveFile(bytes.get());
  if (!keep) return std::string();
  std::optional<std::string> host = dos::ToHostPath(keep->path);
  return host ? *host : std::string();
}

// Whether a copy's bytes read as text, judged by its first 64 KiB: no NUL byte, and at most
// one byte in 32 a control character that text does not hold (text holds backspace, tab, the
// line and page breaks, Esc of colour codes and the Ctrl-Z that ends a DOS text). Bytes of
// 128 and more count as text: a DOS text in its own code page is no UTF-8 and still text.
// A copy that cannot be read is taken as text, and diff says what it finds.
bool ReadsAsText(const char* dosPath) {
  constexpr std::size_t kSample = std::size_t(64) << 10;
  static std::vector<unsigned char> sample(kSample);
  int handle = dos::Open(dosPath);
  if (handle < 0) return true;
  std::size_t n = 0;
  for (std::int64_t got; n < kSample && (got = dos::Read(handle, sample.data() + n, kSample - n)) > 0;)
    n += static_cast<std::size_t>(got);
  dos::Close(handle);
  std::size_t controls = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = sample[i];
    if (c == 0) return false;
    const bool textControl = (c >= 0x08 && c <= 0x0D) || c == 0x1A || c == 0x1B;
    if ((c < 0x20 && !textControl) || c == 0x7F) ++controls;
  }
  return controls * 32 <= n;
}

// Whether the output of diff says the copies are not text.
bool SaysBinary(const char* capture) {
  int handle = dos::Open(capture);
  if (handle < 0) return false;
  char buffer[256];
  std::int64_t n = dos::Read(handle, buffer, sizeof buffer - 1);
  dos::Close(handle);
  if (n <= 0) return false;
  buffer[n] = 0;
  return std::string(buffer).rfind("Binary files ", 0) == 0;
}

}  // namespace

bool CanCompareCopies(ListsViewer* viewer, NameEntry* entry) {
  if (entry == nullptr || entry->kind != kFileEntry) return false;
  Ref<Collection> copies(CopiesOf(viewer, entry));
  return copies->count >= 2;
}

void CompareCopies(ListsViewer* viewer, NameEntry* entry) {
  const int hostNames = viewer != nullptr && viewer->fileDir != nullptr ? viewer->fileDir->key->hostNames : 0;
  Ref<Collection> copies(CopiesOf(viewer, entry));
  if (copies->count < 2) return;
  Ref<PathName> first, second;
  if (copies->count == 2) {
    first = Obligated(static_cast<PathName*>(ItemAt(copies.get(), 0)));
    second = Obligated(static_cast<PathName*>(ItemAt(copies.get(), 1)));
  } else {
    first.Reset(PickCopy(copies.get(), "Compare: first copy", hostNames));
    if (!first) return;
    second.Reset(PickCopy(copies.get(), "Compare: second copy", hostNames));
    if (!second) return;
    if (first.get() == second.get()) {
      ShowMessage("Pick two different copies to compare.");
      return;
    }
  }
  Ref<LocalFile> keepA, keepB;
  const std::string a = HostFileOf(first.get(), keepA);
  const std::string b = HostFileOf(second.get(), keepB);
  if (a.empty() || b.empty()) return;
  Ref<LocalFile> capture(NewTempFile());
  if (!capture) return;
  int error = 0;
  int code = 0;
  if (ReadsAsText(keepA->path) && ReadsAsText(keepB->path)) {
    // The headers name the copies as the view does: by host path in the host-names view.
    auto label = [&](PathName* copy) { return hostNames != 0 ? HostPathText(copy) : DosPath(copy); };
    code = RunProgramWords({"diff", "-u", "--label", label(first.get()), "--label", label(second.get()), a, b},
                           capture->path, &error);
    // diff looks further than the sample: what it finds binary is compared as such.
    if (code == 1 && SaysBinary(capture->path)) code = RunProgramWords({"cmp", a, b}, capture->path, &error);
  } else {
    code = RunProgramWords({"cmp", a, b}, capture->path, &error);
  }
  if (code < 0 || code > 1) {
    ShowMessage("The copies could not be compared: diff or cmp is missing or failed (",
                std::to_string(code < 0 ? error : code).c_str(), ").");
    return;
  }
  if (code == 0) {
    ShowMessage(ShownPath(first.get(), hostNames).c_str(), "\nand\n",
                (ShownPath(second.get(), hostNames) + "\nhold the same bytes.").c_str());
    return;
  }
  const std::string heading =
      "Differences: " + ShownPath(first.get(), hostNames) + " and " + ShownPath(second.get(), hostNames);
  Ref<PathName> shown(ParsePath(capture->path));
  BrowseFile(shown.get(), "Compare two copies", heading.c_str());
}
