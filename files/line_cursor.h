// LineCursor: a cursor whose items are the lines of a file, found on demand.
//
// The cursor stands on a LineSpan. Stepping forward reads from the span's end to the next
// line feed; stepping back reads backwards from the span's start to the line feed before it.
// Each step is memoised per span (one table for the next line, one for the previous), and
// spans are shared objects, so walking back over lines already seen reads nothing. Only
// blocks near the lines walked are read: jumping to the end reads the last block or two.
//
// A file may change while it is browsed. The cursor a list moves watches its file
// (WatchFile; the copies that draw the rows do not): each movement that reaches the end of
// what was read (the step past the last line, the jump to the end, data that end before the
// file's size said), and ReadAnewIfChanged, compare the file its name names with the one
// open (inode, size, modification and change time). When they differ the file is opened again and the cursor
// stands on the line that now holds the offset of its line; when that offset lies past the
// new end (the lines above the cursor vanished), it stands on the new last line. Reloads()
// counts these readings, so the list knows to paint every row again.
//
//   LineCursor* c = MakeLineCursor(file.Share(), nullptr);   // on the first line
//   for (Item* row; (row = c->Current()) != nullptr; c->Forward(1)) draw(row);
//   delete c;
#pragma once
#include <cstdint>

#include "files/byte_reader.h"
#include "files/line_row.h"
#include "files/line_span.h"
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

  void Reset(int direction) override;  // before the first line, or after the last (< 0)
  Item* Current() override;            // the LineRow of the current line, or null; borrowed
  int32_t Forward(int32_t n) override;
  int32_t Back(int32_t n) override;
  Cursor* Clone() override;
  int64_t Position() override;  // the current line's start, -1 before the first line

  LineSpan* Span() const { return span_.get(); }
  OpenFile* File() const { return reader_.owner.get(); }
  ByteReader& Reader() { return reader_; }

  // From now on the movements of this cursor check whether the file changed (see above).
  // Copies (Clone) do not watch, but they remember the file as this cursor knew it, so a
  // copy put back in its place and watched again sees a change that came meanwhile.
  void WatchFile();
  // How many times the file was read anew because it changed.
  int32_t Reloads() const { return reloads_; }
  // When watching and the file its name names is no longer the one open: opens it again and
  // puts the cursor on the line that holds its line's offset now (the movements call it at
  // the end of what was read; a list may call it before each key). True when it did.
  bool ReadAnewIfChanged();
  // Stands on the line that holds the byte at `offset` (a search's match, a go-to): found by
  // reading back to the line feed before it and on to the one after, not by walking the
  // lines. An offset at or past the end gives the last line.
  void StandOnLineAt(int64_t offset);

 private:
  LineSpan* StepForward();  // the next span with one user
  LineSpan* StepBack();     // the previous span with one user
  void SetSpan(Ref<LineSpan> span);  // drops the cached row
  void TakeIdentity();  // of the open file, as the file to compare with later

  Ref<TextItem> name_;  // the file's path text, interned
  Ref<LineSpan> span_;
  Ref<LineRow> row_;    // cached row of the current line
  ByteReader reader_;
  bool watching_ = false;
  bool identityTaken_ = false;
  bool identityKnown_ = false;  // false: the file had changed already when the identity was taken
  dos::FileIdentity identity_;  // the open file's, when taken
  int32_t reloads_ = 0;
};

// A line cursor on the first line of the file. A null tool is replaced
// by JunkFilterTool("NO HEADING", 0).
LineCursor* MakeLineCursor(Ref<OpenFile> file, Ref<::Tool> tool);

// Copies the current line, its line feed included, into buffer: at most size - 1 bytes and a
// terminating zero. The number copied when the line fitted; -1 when the buffer filled first
// (the copy is the cut line), and -1 with an empty buffer when there is no current line.
int ReadLine(LineCursor* cursor, char* buffer, int size);
