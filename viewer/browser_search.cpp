// The browser's search and go-to commands: their dialogs, where a search starts, the wrap
// round the file's end, and putting the cursor on the line found.
#include "viewer/browser_search.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

#include "files/line_cursor.h"
#include "files/line_span.h"
#include "files/open_file.h"
#include "files/text_search.h"
#include "panes/colours.h"
#include "panes/dialog.h"
#include "panes/drawing.h"
#include "panes/pane.h"
#include "panes/job.h"
#include "panes/line_editor.h"
#include "panes/list_pane.h"
#include "panes/frame.h"
#include "interaction/long_work.h"
#include "interaction/message_box.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "panes/key_codes.h"
#include "panes/rect.h"
#include "panes/region.h"
#include "viewer/file_browser.h"
#include "viewer/hex_view.h"

namespace {

constexpr uint16_t kCtrlG = 0x0007;

// The last search of the run, kept for the next file.
struct LastSearch {
  std::string text;
  SearchOptions options;
};
LastSearch lastSearch;

constexpr int64_t kMarkReach = 64 * 1024;  // how far into its line a match is marked
const char kSearchTitle[] = "Search";
const char kGoToTitle[] = "Go to";
const char kOptionsPrompt[] = "Options: i ignore case, r regular expression";

std::string OptionLetters(SearchOptions options) {
  std::string letters;
  if (options.ignoreCase) letters += 'i';
  if (options.regularExpression) letters += 'r';
  return letters;
}

// False (after saying so) for a letter that is no option.
bool ParseOptions(const char* letters, SearchOptions* options) {
  *options = {};
  for (const char* c = letters; *c != '\0'; ++c) {
    const char lower = char(std::tolower(static_cast<unsigned char>(*c)));
    if (lower == 'i') {
      options->ignoreCase = true;
    } else if (lower == 'r') {
      options->regularExpression = true;
    } else if (*c != ' ') {
      ShowTitledMessage(kSearchTitle, "The options are the letters i (ignore case) and r (regular expression).");
      return false;
    }
  }
  return true;
}

// Asks for the text and the options, starting from the last search's. False when the
// dialog was left without Enter.
bool AskForSearch(const char* title, LastSearch* asked) {
  auto* dialog = new Dialog(nullptr, title, nullptr);
  auto* options = new LineEditor(dialog, OptionLetters(lastSearch.options).c_str(), kOptionsPrompt);
  auto* text = new LineEditor(dialog, lastSearch.text.c_str(), "Text to search for");
  text->firstCharacter = ' ';  // blanks are part of what is looked for
  AddGadget(dialog, options);
  AddGadget(dialog, text);  // added last: at the top, with the keyboard
  const bool confirmed = dialog->MRunI() == 1 && dialog->confirmed != 0;
  asked->text = text->buffer;
  const std::string letters = options->buffer;
  DestroyPane(text);
  DestroyPane(options);
  DestroyPane(dialog);
  return confirmed && ParseOptions(letters.c_str(), &asked->options);
}

}  // namespace

void StandOnLineAt(FileBrowser* browser, int64_t offset) {
  browser->Lines()->StandOnLineAt(offset);
  PlaceCursorRow(browser);
  // A line far down is placed at the bottom; it reads better a third of the way down, with
  // what follows it in view, when enough lines above fill the rows over it.
  const int third = browser->rows.top + (browser->rows.bottom - browser->rows.top + 1) / 3;
  if (browser->cursorBottom == browser->rows.bottom + 1 && browser->cursorTop > third &&
      third + browser->cursorHeight <= browser->rows.bottom + 1) {
    Cursor* up = browser->cursor->Clone();
    int filled = 0;
    while (filled < third - browser->rows.top && up->Back(1) == 1 && up->Current() != nullptr) {
      filled += RowHeight(browser, up);
    }
    delete up;
    if (filled >= third - browser->rows.top) {
      browser->cursorTop = third;
      browser->cursorBottom = third + browser->cursorHeight;
    }
  }
  ShowPane(browser);
}

namespace {

// Searches from the cursor in the direction (1 forward, -1 backward), going on from the
// other end of the file when nothing lies that way.
void Search(FileBrowser* browser, int direction) {
  TextSearch search;
  std::string error;
  if (!search.Prepare(lastSearch.text, lastSearch.options, &error)) {
    ShowTitledMessage(kSearchTitle, error.c_str());
    return;
  }
  LineCursor* lines = browser->Lines();
  OpenFile* file = lines->File();
  if (file == nullptr) return;
  const LineSpan* span = lines->Span();
  // From the match shown on this line, the next one; else from the line's start (a forward
  // search finds a match on the cursor's own line, a backward one looks above it).
  int64_t from = span->start < 0 ? 0 : span->start;
  if (span->IsEmpty() && span->start >= 0) from = file->size;
  int64_t matchStart, matchLength;
  if (MatchOnCursorLine(browser, &matchStart, &matchLength)) from = direction > 0 ? matchStart + 1 : matchStart;
  TextSearch::Match match;
  TextSearch::Outcome outcome;
  bool wrapped = false;
  {
    // Its own session, so the box is gone before any message; Esc stops only the search.
    LongWorkSession work;
    outcome = direction > 0 ? search.Forward(file, from, file->size, &match) : search.Backward(file, 0, from, &match);
    if (outcome == TextSearch::kNotFound) {
      wrapped = true;
      work.NewWork();
      outcome = direction > 0 ? search.Forward(file, 0, from, &match) : search.Backward(file, from, file->size, &match);
    }
    if (work.Abandoned()) outcome = TextSearch::kStopped;
  }
  if (outcome == TextSearch::kStopped || outcome == TextSearch::kFailed) return;  // where it was
  if (outcome == TextSearch::kNotFound) {
    browser->matchStart = -1;
    const std::string note = "\"" + lastSearch.text + "\" is not in this file.";
    ShowTitledMessage(kSearchTitle, note.c_str());
    return;
  }
  browser->matchStart = match.start;
  browser->matchLength = match.length;
  StandOnLineAt(browser, match.start);
  if (wrapped) {
    ShowTitledMessage(kSearchTitle, direction > 0 ? "The search reached the end of the file and went on from its start."
                                                  : "The search reached the start of the file and went on from its end.");
  }
}

void AskAndSearch(FileBrowser* browser, int direction) {
  LastSearch asked;
  if (!AskForSearch(direction > 0 ? "Search forward" : "Search backward", &asked)) return;
  lastSearch = asked;
  browser->matchStart = -1;  // a new search starts from the cursor's line
  Search(browser, direction);
}

void AskAndGoTo(FileBrowser* browser) {
  auto* dialog = new Dialog(nullptr, kGoToTitle, nullptr);
  auto* field = new LineEditor(dialog, nullptr, "Line number (120), byte offset (4096b or 0x1000) or percentage (50%)");
  AddGadget(dialog, field);
  const bool confirmed = dialog->MRunI() == 1 && dialog->confirmed != 0;
  const std::string text = field->buffer;
  DestroyPane(field);
  DestroyPane(dialog);
  if (!confirmed) return;
  int kind = 0;
  int64_t value = 0;
  if (!ParsePlace(text.c_str(), &kind, &value)) {
    const std::string note = "\"" + text + "\" is no place in the file: give a line number (120), a byte offset "
                             "(4096b or 0x1000) or a percentage (50%).";
    ShowTitledMessage(kGoToTitle, note.c_str());
    return;
  }
  OpenFile* file = browser->Lines()->File();
  if (file == nullptr) return;
  int64_t offset = value;
  if (kind == 0) {
    LongWorkSession work;
    offset = OffsetOfLine(file, value);
    if (work.Abandoned() || offset < 0) return;  // stopped: where it was
  } else if (kind == 2) {
    // 100% is the last line; computed without overflow for any size.
    offset = value >= 100 ? file->size : file->size / 100 * value + file->size % 100 * value / 100;
  }
  StandOnLineAt(browser, offset);
}

}  // namespace

bool ParsePlace(const char* text, int* kind, int64_t* value) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  s = s.substr(first);
  int base = 10;
  *kind = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    *kind = 1;
    base = 16;
    s = s.substr(2);
  } else if (s.back() == '%') {
    *kind = 2;
    s.pop_back();
  } else if (s.back() == 'b' || s.back() == 'B') {
    *kind = 1;
    s.pop_back();
  }
  if (s.empty() || s.size() > 18) return false;
  for (char c : s) {
    if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) {
      return false;
    }
  }
  *value = int64_t(std::strtoll(s.c_str(), nullptr, base));
  if (*kind == 0 && *value < 1) return false;  // lines count from 1
  if (*kind == 2 && *value > 100) return false;
  return true;
}

bool MatchOnCursorLine(FileBrowser* browser, int64_t* start, int64_t* length) {
  const LineSpan* span = browser->Lines()->Span();
  if (browser->matchStart < 0 || span->IsEmpty()) return false;
  if (browser->matchStart < span->start || browser->matchStart >= span->end) return false;
  *start = browser->matchStart;
  *length = browser->matchLength;
  return true;
}

void MarkMatchInRow(FileBrowser* browser) {
  int64_t start, length;
  if (!MatchOnCursorLine(browser, &start, &length) || length <= 0 || browser->showCursor == 0) return;
  const LineSpan* span = browser->Lines()->Span();
  // Only a match of printable characters near enough the line's start shows as itself.
  if (length > kMarkReach || start - span->start > kMarkReach) return;
  std::string bytes(std::size_t(start + length - span->start), '\0');
  OpenFile* file = browser->Lines()->File();
  if (file == nullptr) return;
  if (dos::ReadAt(file->handle, bytes.data(), bytes.size(), span->start) != int64_t(bytes.size())) return;
  const std::string text = bytes.substr(std::size_t(start - span->start));
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return;
  }
  // The match is the k-th place in the line where its text occurs; the row shows those
  // places in the same order.
  int occurrence = 0;
  for (std::size_t p = bytes.find(text); p < std::size_t(start - span->start); p = bytes.find(text, p + 1)) {
    ++occurrence;
  }
  // The cells of the cursor row as drawn, one line of the row after another.
  const ScreenPoint origin = PaneOrigin(browser);
  const int width = browser->rows.right - browser->rows.left + 1;
  const int height = browser->cursorBottom - browser->cursorTop;
  if (width <= 0 || height <= 0) return;
  std::vector<console::Cell> cells(std::size_t(width) * std::size_t(height));
  console::Active().GetText(origin.x + browser->rows.left, origin.y + browser->cursorTop, width, height, cells.data());
  std::string shown(cells.size(), ' ');
  for (std::size_t i = 0; i < cells.size(); ++i) shown[i] = char(cells[i].ch);
  // A hex row shows the bytes as characters after its offset and hexadecimal columns.
  const std::size_t characters =
      browser->Lines()->HasFixedRows() ? std::size_t(HexCharactersColumn(OffsetDigits(file->size))) : 0;
  std::size_t at = shown.find(text, characters);
  for (int k = 0; k < occurrence && at != std::string::npos; ++k) at = shown.find(text, at + 1);
  if (at == std::string::npos) return;
  // Drawn again in the cursor's colours reversed, where nothing in front covers the row.
  SetColours(browser, ColourPair{CursorColours.background, 7});
  for (std::size_t i = at; i < at + text.size();) {
    const int line = int(i / std::size_t(width));
    const int column = int(i % std::size_t(width));
    const int count = std::min<int>(width - column, int(at + text.size() - i));
    const int y = browser->cursorTop + line;
    const int x = browser->rows.left + column;
    Ref<Collection> clip(VisiblePart(browser, RegionOfRect(MakeRect(x, y, x + count - 1, y))));
    DrawText(browser, text.c_str() + (i - at), count, clip, x, y);
    i += std::size_t(count);
  }
}

int HandleSearchKeys(FileBrowser* browser) {
  if (!WantsKeys(browser)) return 0;
  if (MatchKey(browser, keys::kF7, "Search forward for a text")) {
    AskAndSearch(browser, 1);
    return 1;
  }
  if (MatchKey(browser, keys::kF8, "Search backward for a text")) {
    AskAndSearch(browser, -1);
    return 1;
  }
  if (!lastSearch.text.empty()) {
    if (MatchKey(browser, keys::kCtrlN, "Next match")) {
      Search(browser, 1);
      return 1;
    }
    if (MatchKey(browser, keys::kCtrlP, "Previous match")) {
      Search(browser, -1);
      return 1;
    }
  } else if (ExplainUnavailableKey(browser, keys::kCtrlN, "Next match needs a search: F7 searches forward, F8 backward.") ||
             ExplainUnavailableKey(browser, keys::kCtrlP, "Previous match needs a search: F7 searches forward, F8 backward.")) {
    return 1;
  }
  if (MatchKey(browser, kCtrlG, "Go to a line, a byte offset or a percentage")) {
    AskAndGoTo(browser);
    return 1;
  }
  return 0;
}
