// LineCursor: a cursor whose items are the lines of a file, found on demand.
//
// The cursor stands on a stretch of the file's bytes: a line, from its first byte to just
// past its line feed. Steps look for the line feeds in a window of the file's bytes
// (files/scan_window.h) with memchr and memrchr, so stepping over a line costs about what
// getline costs; only the lines that are shown become shared LineSpan objects (Span(),
// Current()), with their rows memoised per span. Jumping to the end reads the last
// kilobytes only.
//
// Rows of other kinds than whole lines:
// - CutLongLines(n): a line longer than n bytes is shown as pieces of at most n bytes, cut
//   at the file offsets that are multiples of n. Where a piece begins and ends is known from
//   at most n bytes around it, so every step reads little, however long the line: the end of
//   a line of a gigabyte is reached at once, and every byte of it can be shown.
// - FixedRows(n): every row is n bytes from a multiple of n, line feeds or not (hex view).
// Without either (the default), a line is one row however long it is: its end is then
// looked for through the byte reader's long runs, as long work that Esc abandons.
//
// A file may change while it is browsed. The cursor a list moves watches its file
// (WatchFile; the copies that draw the rows do not): each movement that reaches the end of
// what was read (the step past the last line, the jump to the end, data that end before the
// file's size said), and ReadAnewIfChanged, compare the file its name names with the one
// open (inode, size, modification and change time). When they differ the file is opened
// again and the cursor stands on the row that now holds the offset of its row; when that
// offset lies past the new end (the lines above the cursor vanished), it stands on the new
// last row. Reloads() counts these readings, so the list knows to paint every row again.
//
//   std::unique_ptr<LineCursor> c = MakeLineCursor(file.Share(), nullptr);   // on the first line
//   for (Item* row; (row = c->Current()) != nullptr; c->Forward(1)) draw(row);
//   delete c;
#pragma once
#include <cstdint>
#include <memory>

#include "files/byte_reader.h"
#include "files/line_row.h"
#include "files/line_span.h"
#include "files/scan_window.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "platform/dos/dos_file_identity.h"

class LineCursor : public Cursor {
 public:
  // Stands before the first line.
  LineCursor(Ref<OpenFile> file, Ref<::Tool> tool);
  ~LineCursor() override;

  void Reset(int direction) override;  // before the first row, or after the last (< 0)
  Item* Current() override;            // the LineRow of the current row, or null; borrowed
  int32_t Forward(int32_t n) override;
  int32_t Back(int32_t n) override;
  Cursor* Clone() override;
  int64_t Position() override;  // the current row's start, -1 before the first row

  // The current row's bytes as a shared span (made when asked for); borrowed.
  LineSpan* Span();
  int64_t Start() const { return start_; }  // as Span()->start, without making the span
  int64_t End() const { return end_; }
  OpenFile* File() const { return reader_.owner.get(); }
  ByteReader& Reader() { return reader_; }

  // The kinds of rows (see above); each keeps the place: the cursor stands on the row of
  // the new kind that holds the first byte of its row. 0 gives whole lines again.
  void CutLongLines(int64_t length);
  void FixedRows(int64_t length);
  int64_t PieceLength() const { return length_; }
  bool HasFixedRows() const { return fixed_; }

  // From now on the movements of this cursor check whether the file changed (see above).
  // Copies (Clone) do not watch, but they remember the file as this cursor knew it, so a
  // copy put back in its place and watched again sees a change that came meanwhile.
  void WatchFile();
  // How many times the file was read anew because it changed.
  int32_t Reloads() const { return reloads_; }
  // When watching and the file its name names is no longer the one open: opens it again and
  // puts the cursor on the row that holds its row's offset now (the movements call it at
  // the end of what was read; a list may call it before each key). True when it did.
  bool ReadAnewIfChanged();
  // Stands on the row that holds the byte at `offset` (a search's match, a go-to): found
  // from the bytes around it, not by walking the rows. An offset at or past the end gives
  // the last row.
  void StandOnLineAt(int64_t offset);

  // Copies the current row's bytes into out, at most max of them: the number copied.
  // *more tells whether the row goes on past them.
  std::size_t CopyRow(uint8_t* out, std::size_t max, bool* more);

 private:
  void Stand(int64_t start, int64_t end);  // drops the span and the cached row
  // The row that holds the byte at x (0 <= x < high), reading on in the direction (+1 or -1)
  // the cursor moves; false when the work was abandoned.
  bool RowHolding(int64_t x, int direction, int64_t* start, int64_t* end);
  // The first line feed in [from, to), or -1; the last one in [from, to), or -1.
  int64_t NextLineFeed(int64_t from, int64_t to);
  int64_t PreviousLineFeed(int64_t from, int64_t to);
  int ByteAt(int64_t offset);  // -1 when it cannot be read
  int64_t Limit() const { return reader_.high; }
  void TakeIdentity();  // of the open file, as the file to compare with later

  Ref<TextItem> name_;  // the file's path text, interned
  int64_t start_ = -1, end_ = -1;  // the current row; equal outside the rows
  Ref<LineSpan> span_;  // of the current row, once asked for
  Ref<LineRow> row_;    // cached row of the current line
  ByteReader reader_;
  std::shared_ptr<ScanWindow> window_;  // shared with the copies
  int64_t length_ = 0;  // of the pieces of long lines, or of fixed rows; 0: whole lines
  bool fixed_ = false;
  bool watching_ = false;
  bool identityTaken_ = false;
  bool identityKnown_ = false;  // false: the file had changed already when the identity was taken
  dos::FileIdentity identity_;  // the open file's, when taken
  int32_t reloads_ = 0;
};

// A line cursor on the first row of the file; pieces of at most pieceLength bytes when not
// 0 (CutLongLines). A null tool is replaced by JunkFilterTool("NO HEADING", 0).
std::unique_ptr<LineCursor> MakeLineCursor(Ref<OpenFile> file, Ref<::Tool> tool, int64_t pieceLength = 0);

// Copies the current line, its line feed included, into buffer: at most size - 1 bytes and a
// terminating zero. The number copied when the line fitted; -1 when the buffer filled first
// (the copy is the cut line), and -1 with an empty buffer when there is no current line.
int ReadLine(LineCursor* cursor, char* buffer, int size);
