/*
 * Shows a file of differences in the file browser and moves its cursor between the changes.
 * BrowseDifferences opens the file, has the browser built through BuildDiffBrowser, hands it the
 * change offsets and runs it until the user leaves. Meanwhile MHandleMoreKeysI turns its two keys
 * into calls of GoToChange, which finds its target by binary search, so the offsets must be
 * ascending.
 */
#include "viewer/diff_browser.h"

#include <algorithm>
#include <string>

#include "names/path_name.h"
#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "foundation/ref.h"
#include "panes/job.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "panes/key_codes.h"
#include "viewer/browser_search.h"

namespace {

constexpr const char* kTitle = "Compare two copies";

FileBrowser* BuildDiffBrowser(LineCursor* cursor, const char* title) { return new DiffBrowser(cursor, title); }

}  // namespace

DiffBrowser::DiffBrowser(LineCursor* cursor, const char* title) : FileBrowser(cursor, title) {}

int DiffBrowser::MHandleMoreKeysI() {
  if (!WantsKeys(this)) return 0;
  if (MatchKey(this, keys::kAltG, "next chanGe")) {
    GoToChange(1);
    return 1;
  }
  if (MatchKey(this, keys::kAltO, "previOus change")) {
    GoToChange(-1);
    return 1;
  }
  return 0;
}

void DiffBrowser::GoToChange(int direction) {
  const LineSpan* span = Lines()->Span();
  const int64_t here = span->start;  // -1 before the first line
  int64_t to = -1;
  if (direction > 0) {
    const auto next = std::upper_bound(changes.begin(), changes.end(), here);
    if (next != changes.end()) to = *next;
  } else {
    const auto at = std::lower_bound(changes.begin(), changes.end(), here);
    if (at != changes.begin()) to = *(at - 1);
  }
  if (to < 0) {
    ShowTitledMessage(kTitle, changes.empty() ? "The copies show no change here."
                              : direction > 0 ? "There is no change below this line."
                                              : "There is no change above this line.");
    return;
  }
  StandOnLineAt(this, to);
}

int BrowseDifferences(PathName* path, const char* title, const char* heading, int characters,
                      std::vector<int64_t> changes) {
  Ref<OpenFile> file;
  {
    LongWorkSession work;
    file = OpenPathFile(path);
    if (work.Abandoned()) return 1;
  }
  if (file == nullptr) {
    const std::string named = std::string(title) + " " + heading;
    ShowMessage(named.c_str(), "\n\nCan not open file for browsing.\n");
    return 1;
  }
  FileBrowser* browser = OpenFileBrowser(std::move(file), heading, title, characters, BuildDiffBrowser);
  if (browser == nullptr) return 1;
  // The cast relies on BuildDiffBrowser making a DiffBrowser. The offsets must be in place before
  // the event loop takes keys.
  static_cast<DiffBrowser*>(browser)->changes = std::move(changes);
  RunEventLoop(browser, 1);
  DestroyPane(browser);
  return 0;
}
