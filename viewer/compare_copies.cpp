// CompareCopies: choosing the two copies, running diff (or cmp), browsing what it printed.
#include "viewer/compare_copies.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "files/archive_file.h"
#include "files/local_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "panes/boxed_list.h"
#include "panes/frame.h"
#include "interaction/message_box.h"
#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "names/host_names.h"
#include "platform/dos/dos.h"
#include "files/error_report.h"
#include "viewer/junk_filter_tool.h"
#include "files/open_file.h"
#include "foundation/glyph_text.h"
#include "interaction/long_work.h"
#include "platform/console/console.h"
#include "platform/dos/dos_file_identity.h"
#include "text/screen_cells.h"
#include "viewer/diff_browser.h"
#include "viewer/diff_hunks.h"
#include "viewer/file_browser.h"
#include "viewer/side_by_side.h"
#include "viewer/lists_viewer.h"
#include "viewer/row_marks.h"

namespace {

constexpr const char* kTitle = "Compare two copies";
// The terminal's width from which the copies are shown side by side.
constexpr int kSideBySideColumns = 160;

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
  const EntryMarks* marks = viewer != nullptr && viewer->Marks() != nullptr ? viewer->Marks()->Find(entry) : nullptr;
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


// Whether the copy's bytes can be read; reports the failure when not.
bool CanRead(PathName* copy, const char* dosPath, int hostNames) {
  const int handle = dos::Open(dosPath);
  if (handle >= 0) {
    dos::Close(handle);
    return true;
  }
  const int error = dos::LastError();
  const std::string host = IsInArchive(copy) ? std::string() : HostPathText(copy);
  ReportFailure(error, "reading", FailurePath(DosPath(copy).c_str(), hostNames != 0 ? host : std::string()).c_str());
  return false;
}

// The position of the copy's directory among the viewer's paths (its path key), or -1.
int PathKeyOf(ListsViewer* viewer, PathName* copy) {
  if (viewer == nullptr || viewer->Shown() == nullptr || copy->parent == nullptr) return -1;
  int at = 0, found = -1;
  ForEachItem(viewer->Shown()->key->paths.get(), [&](Item* path) {
    if (found < 0 && path == copy->parent.get()) found = at;
    ++at;
  });
  return found;
}

// Whether copy a goes on the left of copy b: it is older by its host stamp, or as old and its
// path key comes first (copies of one stamp with other bytes: the row's first path on the
// left). Compared by the host files the bytes are read from (an archive member's extracted
// file keeps the member's stamp).
bool IsOlder(ListsViewer* viewer, PathName* a, const char* dosA, PathName* b, const char* dosB) {
  dos::FileIdentity x, y;
  if (dos::IdentityOfPath(dosA, x) != 0 || dos::IdentityOfPath(dosB, y) != 0) return true;
  if (x.modified.tv_sec != y.modified.tv_sec) return x.modified.tv_sec < y.modified.tv_sec;
  if (x.modified.tv_nsec != y.modified.tv_nsec) return x.modified.tv_nsec < y.modified.tv_nsec;
  const int keyA = PathKeyOf(viewer, a), keyB = PathKeyOf(viewer, b);
  return keyA < 0 || keyB < 0 || keyA <= keyB;
}

// One of the two copies being compared.
struct Copy {
  PathName* path;       // as the view names it
  const char* dosPath;  // where its bytes are
  std::string host;     // the same, as the host names it
};

// Whether the copy's text is UTF-8 (else CP437), by the rule of the file browser.
bool ReadsAsUtf8(const char* dosPath) {
  Ref<OpenFile> file(OpenLocalPath(dosPath));
  return file != nullptr && StartsAsUtf8(file.get());
}

// The heading of the side-by-side rows: both paths, then each over its half, its name ruled
// off to the half's end (the heading is centred: a rule as wide as the rows keeps it over
// them).
std::string SideBySideHeading(const Copy& older, const Copy& newer, int hostNames, int half) {
  auto over = [&](const char* mark, const Copy& copy) {
    const std::string name = hostNames != 0 ? HostPathText(copy.path) : ShownPath(copy.path, 0);
    std::string cells = mark + ScreenCells(name, half - int(std::strlen(mark)) - 1) + " ";
    cells.append(std::size_t(std::max(0, half - CellCount(cells))), '-');
    return cells;
  };
  const std::string heading =
      "Differences: " + ShownPath(older.path, hostNames) + " and " + ShownPath(newer.path, hostNames);
  return heading + "\n" + over("--- ", older) + "   " + over("+++ ", newer);
}

// Runs diff (or cmp) on the two copies, the older first, and shows what differs.
void ShowDifferences(const Copy& older, const Copy& newer, int hostNames) {
  Ref<LocalFile> capture(NewTempFile());
  if (!capture) return;
  const int columns = console::Active().Width();
  bool text = ReadsAsText(older.dosPath) && ReadsAsText(newer.dosPath);
  const bool sideBySide = text && columns >= kSideBySideColumns;
  int error = 0;
  int code = 0;
  {
    // diff of large copies takes a while: the box says so, and Esc stops it.
    LongWorkSession work;
    auto keepWaiting = [] { return ReportProgress("Comparing the copies.", 0, 0); };
    if (text) {
      // The headers name the copies as the view does: by host path in the host-names view.
      auto label = [&](const Copy& copy) { return hostNames != 0 ? HostPathText(copy.path) : DosPath(copy.path); };
      const std::vector<std::string> words =
          sideBySide ? std::vector<std::string>{"diff", older.host, newer.host}
                     : std::vector<std::string>{"diff", "-u", "--label", label(older), "--label", label(newer),
                                                older.host, newer.host};
      code = RunProgramWords(words, capture->path, &error, keepWaiting);
      // diff looks further than the sample: what it finds binary is compared as such.
      if (code == 1 && !work.Abandoned() && SaysBinary(capture->path)) text = false;
    }
    if (!text && !work.Abandoned()) code = RunProgramWords({"cmp", older.host, newer.host}, capture->path, &error, keepWaiting);
    if (work.Abandoned()) return;
  }
  if (code < 0 || code > 1) {
    ShowMessage("The copies could not be compared: diff or cmp is missing or failed (",
                std::to_string(code < 0 ? error : code).c_str(), ").");
    return;
  }
  if (code == 0) {
    ShowMessage(ShownPath(older.path, hostNames).c_str(), "\nand\n",
                (ShownPath(newer.path, hostNames) + "\nhold the same bytes.").c_str());
    return;
  }
  const std::string heading =
      "Differences: " + ShownPath(older.path, hostNames) + " and " + ShownPath(newer.path, hostNames);
  Ref<PathName> shown(ParsePath(capture->path));
  if (!text) {
    BrowseFile(shown.get(), kTitle, heading.c_str());
    return;
  }
  if (!sideBySide) {
    BrowseDifferences(shown.get(), kTitle, heading.c_str(), kFormOfTheFile, UnifiedChangeStarts(capture->path));
    return;
  }
  std::vector<DiffHunk> hunks;
  if (!ReadNormalDiff(capture->path, &hunks)) {
    ShowMessage("The copies could not be compared: the output of diff could not be read.");
    return;
  }
  Ref<LocalFile> rows(NewTempFile());
  if (!rows) return;
  // The list inside the browser's frame: two halves and the marker column between them.
  const int half = (columns - 4 - 3) / 2;
  std::vector<int64_t> changes;
  std::string failed;
  LayOutcome outcome;
  {
    LongWorkSession work;
    outcome = LayOutSideBySide({older.dosPath, newer.dosPath, ReadsAsUtf8(older.dosPath), ReadsAsUtf8(newer.dosPath), half},
                               hunks, rows->path, &changes, &error, &failed);
    if (work.Abandoned()) outcome = LayOutcome::kAbandoned;
  }
  if (outcome == LayOutcome::kAbandoned) return;
  if (outcome == LayOutcome::kFailed) {
    const char* what = failed == rows->path ? "writing" : "reading";
    const std::string named = failed == older.dosPath ? DosPath(older.path)
                              : failed == newer.dosPath ? DosPath(newer.path)
                                                        : failed;
    ReportFailure(error, what, named.c_str());
    return;
  }
  Ref<PathName> laidOut(ParsePath(rows->path));
  BrowseDifferences(laidOut.get(), kTitle, SideBySideHeading(older, newer, hostNames, half).c_str(), kFormUtf8,
                    std::move(changes));
}
}  // namespace

bool CanCompareCopies(ListsViewer* viewer, NameEntry* entry) {
  if (entry == nullptr || entry->kind != kFileEntry) return false;
  Ref<Collection> copies(CopiesOf(viewer, entry));
  return copies->count >= 2;
}

void CompareCopies(ListsViewer* viewer, NameEntry* entry) {
  const int hostNames = viewer != nullptr ? viewer->HostNames() : 0;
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
  std::string a = HostFileOf(first.get(), keepA);
  std::string b = HostFileOf(second.get(), keepB);
  if (a.empty() || b.empty()) return;
  for (auto [copy, keep] : {std::pair{first.get(), keepA.get()}, std::pair{second.get(), keepB.get()}}) {
    if (!CanRead(copy, keep->path, hostNames)) return;
  }
  // The older copy on the left (diff's "---" side), the newer on the right.
  if (!IsOlder(viewer, first.get(), keepA->path, second.get(), keepB->path)) {
    std::swap(first, second);
    std::swap(keepA, keepB);
    std::swap(a, b);
  }
  ShowDifferences({first.get(), keepA->path, a}, {second.get(), keepB->path, b}, hostNames);
}
