// Searching and going to a place in the file browser: F7 and F8 ask for a text and search
// forward or backward, Ctrl-N and Ctrl-P go to the next or previous match of the last
// search, Ctrl-G goes to a line number, a byte offset or a percentage of the file.
//
// The search reads the file in large blocks (files/text_search.h), never line by line, and
// the cursor then stands on the line of the match (LineCursor::StandOnLineAt). A search
// that finds nothing between its start and the end of the file goes on from the other end
// and says so; the last search (text and options) stays for the next file browsed. A long
// search is long work: its box tells how far it got, and Esc stops it, leaving the browser
// where it was.
#pragma once
#include <cstdint>

class FileBrowser;

// The search and go-to commands as the browser's keys (each one a MatchKey, so they also
// show in F10's menu). 1 when one of them took the key.
int HandleSearchKeys(FileBrowser* browser);

// Puts the browser's cursor on the line holding the byte at `offset` (LineCursor::
// StandOnLineAt), a third of the way down the list when lines above fill the rows over it,
// and shows the list.
void StandOnLineAt(FileBrowser* browser, int64_t offset);

// The bytes of the match the browser last went to, for marking it in its row: false when
// the cursor's line holds no match.
bool MatchOnCursorLine(FileBrowser* browser, int64_t* start, int64_t* length);

// Marks the match on the cursor's row (its characters in the cursor's colours reversed),
// after the list has drawn the row. A match of other than printable characters, or one
// that the row does not show as its bytes (a line cut short), is left unmarked.
void MarkMatchInRow(FileBrowser* browser);

// Parses what the go-to dialog was given: "120" a line number, "50%" a percentage, "4096b"
// or "0x1000" a byte offset. False for anything else. kind: 0 line, 1 byte, 2 percent.
bool ParsePlace(const char* text, int* kind, int64_t* value);
