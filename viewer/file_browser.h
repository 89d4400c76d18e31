// The file browser: a file shown line by line in a framed list.
//
// Only the bytes near the rows on the screen are read (the line cursor of the open-file
// layer), so a file of any size opens at once and End jumps to its last row. The rows are
// drawn through the junk filter, which Alt-J switches. The browser also shows the manual
// (F1) and a failed archiver's captured output.
//
// What can still take long (a search, counting lines for a go-to, the end of a whole line
// of gigabytes where a cursor keeps lines whole) is long work (tools/long_work.h): opening the
// browser and every key in it run in a session, so after about half a second a status box
// tells how far the work got, and Esc abandons it: an abandoned opening shows no browser at
// all, an abandoned key leaves the browser where it was before the key.
//
// A line too long for the window is shown in pieces (LineCursor::CutLongLines) of at most
// half as many bytes as the largest window has cells, each piece a row that starts on a
// line of its own, so every byte of the line can be reached and End shows the last rows of the last
// line however long it is. A line that fits the window is one row, wrapped as the list
// wraps every row.
//
// Besides the list's keys the browser searches (F7, F8, Ctrl-N, Ctrl-P), goes to a line, an
// offset or a percentage (Ctrl-G; viewer/browser_search.h), shows the bytes in hexadecimal
// (F2; viewer/hex_view.h), and opens the file in the user's pager or editor (F3, F4;
// viewer/outside_programs.h).
//
// A file that changes while it is shown (a log that grows, a file cut or replaced) is read
// anew at the next key, and when a movement reaches the end of what was read (the line
// cursor's WatchFile), so no key shows or acts on lines the file no longer has:
// Down or PgDn at the end of a file that grew shows its new lines, End goes to the new end,
// and when the lines above the cursor are gone the cursor goes to the new last line.
#pragma once

#include <cstdint>

#include "foundation/ref.h"
#include "foundation/tool.h"
#include "panes/boxed_list.h"

class LineCursor;
class OpenFile;
class PathName;

class FileBrowser : public BoxedList {
 public:
  // Takes over the cursor (a line cursor over the file).
  FileBrowser(LineCursor* cursor, const char* title);

  // Keys run as long work; an abandoned key puts the list back as it was. A key after
  // which the file was read anew (it changed) repaints every row.
  int MHandleJobI() override;
  // Hex rows are one line of the screen each: the box is as wide as they are, never made
  // narrower for its proportions as a box of text is.
  void MFitV() override;
  // Lays the list out, and cuts long lines into pieces for the screen's size now.
  void MSetRectV(int left, int top, int right, int bottom) override;

  LineCursor* Lines() const;  // the list's cursor
  // Alt-K: the rows in the other character form (UTF-8 or CP437); 1 when it was the key.
  int ToggleCharacterForm();
  // The commands of a browser built on this one, stated after the browser's own (so F10
  // lists them after those); 1 when one of them took the key.
  virtual int MHandleMoreKeysI() { return 0; }
  // How many bytes a piece of a long line holds: half the cells of the rows of the largest
  // box the screen holds.
  int64_t PieceLength() const;

  // The match the last search went to (its first byte, -1 for none, and its length in
  // bytes), marked while the cursor stands on its line.
  int64_t matchStart = -1;
  int64_t matchLength = 0;
  // The tool of the lines while the hex view shows the rows (null otherwise).
  Ref<Tool> textTool;
};

// The piece length for rows of the size: half their cells, and at least 64 bytes.
int64_t PieceLengthFor(int width, int height);

// Builds the browser on the open file under the title, with the heading over the lines,
// fits and shows it. Null, with nothing left on the screen, when the user abandoned the
// opening. The rows are read in the character form given (a CharacterForm; by default the
// file's own), and `build`, when given, makes a browser of a class built on this one.
using FileBrowserBuilder = FileBrowser* (*)(LineCursor* cursor, const char* title);
FileBrowser* OpenFileBrowser(Ref<OpenFile> file, const char* heading, const char* title, int characters = 0,
                             FileBrowserBuilder build = nullptr);

// Shows the file behind the path (borrowed) under the title ("File Viewer" when null), with
// the text (the path's display form when null) as the list's heading. If the file cannot be
// opened, a message of the title, the text and "Can not open file for browsing." instead.
// 0 when the file was shown, 1 when opening failed or was abandoned.
int BrowseFile(PathName* path, const char* title, const char* text);

// Makes the browser the one the manual (F1) and the reports of failed programs use.
void InstallFileBrowser();
