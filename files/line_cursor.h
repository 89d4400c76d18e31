// LineCursor: a cursor whose items are the lines of a file, found on demand.
//
// The cursor stands on a LineSpan. Stepping forward reads from the span's end to the next
// line feed; stepping back reads backwards from the span's start to the line feed before it.
// Each step is memoised per span (one table for the next line, one for the previous), and
// spans are shared objects, so walking back over lines already seen reads nothing. Only
// blocks near the lines walked are read: jumping to the end reads the last block or two.
//
//   LineCursor* c = MakeLineCursor(file.Share(), nullptr);   // on the first line
//   for (Item* row; (row = c->Current()) != nullptr; c->Forward(1)) draw(row);
//   delete c;
#pragma once
#include <cstdint>

#include "files/byte_reader.h"
#include "foundation/cursor.h"

class LineRow;
class LineSpan;
class OpenFile;
class TextItem;

class LineCursor : public Cursor {
 public:
  // Takes over the users of file and tool; stands before the first line.
  LineCursor(OpenFile* file, ::Tool* tool);
  ~LineCursor() override;

  void Reset(int direction) override;  // before the first line, or after the last (< 0)
  Item* Current() override;            // the LineRow of the current line, or null; borrowed
  int32_t Forward(int32_t n) override;
  int32_t Back(int32_t n) override;
  Cursor* Clone() override;
  int64_t Position() override;  // the current line's start, -1 before the first line

  LineSpan* Span() const { return span_; }
  OpenFile* File() const { return reader_.owner; }
  ByteReader& Reader() { return reader_; }

 private:
  LineSpan* StepForward();  // the next span with one user
  LineSpan* StepBack();     // the previous span with one user
  void SetSpan(LineSpan* span);  // takes over span; drops the cached row

  TextItem* name_;       // the file's path text, interned
  LineSpan* span_;       // one user
  LineRow* row_ = nullptr;  // cached row of the current line, one user
  ByteReader reader_;
};

// A line cursor on the first line of the file (takes over file). A null tool is replaced
// by JunkFilterTool("NO HEADING", 0).
LineCursor* MakeLineCursor(OpenFile* file, ::Tool* tool);

// Copies the current line, its line feed included, into buffer: at most size - 1 bytes and a
// terminating zero. The number copied when the line fitted; -1 when the buffer filled first
// (the copy is the cut line), and -1 with an empty buffer when there is no current line.
int ReadLine(LineCursor* cursor, char* buffer, int size);
