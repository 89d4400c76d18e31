// Cursor: a position in a sequence, and the way collections are searched and edited.
//
// A cursor stands before the first item (-1), on an item (0 to count - 1) or after the
// last (count). The abstract base knows only positions and a tool; the collection cursor
// walks a Collection by position, finds items by bisection under its tool's order, and
// edits by building new collections (the old one is released). The file browser's line
// cursor derives from the base too and walks the lines of a file.
//
// The base part holds a tool that SetTool replaces (the line cursor draws with it); the
// collection cursor holds its own tool, the one Tool() returns and edits follow.
//
// Iteration idiom:
//   CollectionCursor cursor(collection.Share());
//   while (cursor.Forward(1) == 1 && cursor.Current() != nullptr) use(cursor.Current());
#pragma once
#include <cstdint>

#include "foundation/item.h"

class Collection;
class Tool;

class Cursor {
 public:
  // Takes over the caller's user of tool (may be null).
  explicit Cursor(::Tool* tool = nullptr) : baseTool_(tool) {}
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  virtual ~Cursor();  // releases the base part's tool

  // Before the first item (direction >= 0) or after the last (direction < 0).
  virtual void Reset(int direction);
  // The item at the position, or null outside the items; no user added.
  virtual Item* Current() = 0;
  // Move by up to n towards the end (the beginning); return the distance moved.
  virtual int32_t Forward(int32_t n);
  virtual int32_t Back(int32_t n);
  // Edit(null, item, direction).
  virtual int Insert(Item* item, int direction);
  // Removes old (borrowed) and/or inserts replacement (taken over); 1 on success.
  virtual int Edit(Item* old, Item* replacement, int direction);
  // The current collection, one user.
  virtual Collection* Result();
  // The tool edits and searches follow; no user added.
  virtual ::Tool* Tool();
  // Replaces the base part's tool; takes over the new tool's user and releases the old.
  virtual void SetTool(::Tool* tool);
  // A new cursor at the same place over the same sequence.
  virtual Cursor* Clone() = 0;
  // The position (the line cursor's is a file offset, hence 64 bits).
  virtual int64_t Position() = 0;
  // Bisection by compare(key, item): the leftmost item comparing 0 becomes current, or the
  // cursor goes to the insertion point (just before it for direction > 0). Borrows key;
  // returns the found item or null.
  virtual Item* Search(Item* key, CompareFunction compare, int direction);

  // Forward for n > 0, back for n < 0; the signed distance moved.
  int32_t Move(int32_t n);
  Item* MoveCurrent(int32_t n) {
    Move(n);
    return Current();
  }
  // Search with the tool's order, respectively its search order.
  Item* Find(Item* key, int direction);
  Item* Lookup(Item* key, int direction);
  // Removes the current item; 0 when there is none.
  int RemoveCurrent(int direction);
  // Insert(item, 1) for every item of the collection in order; takes over the collection.
  void InsertAll(Collection* collection);

  ::Tool* BaseTool() const { return baseTool_; }

 protected:
  void CopyBaseTo(Cursor& target) const;

  int32_t position_ = -1;
  int32_t count_ = 0;

 private:
  ::Tool* baseTool_;
};

class CollectionCursor : public Cursor {
 public:
  // Takes over one user of the collection and of the tool. Without a tool the cursor uses
  // the shared plain tool for an entered collection and the global plain tool otherwise.
  explicit CollectionCursor(Collection* collection, ::Tool* tool = nullptr);
  ~CollectionCursor() override;

  void Reset(int direction) override;
  Item* Current() override;
  int32_t Forward(int32_t n) override;
  int32_t Back(int32_t n) override;
  int Edit(Item* old, Item* replacement, int direction) override;
  Collection* Result() override;
  ::Tool* Tool() override { return tool_; }
  Cursor* Clone() override;
  int64_t Position() override { return position_; }
  Item* Search(Item* key, CompareFunction compare, int direction) override;

  int32_t Count() const { return count_; }
  // The collection now under the cursor, borrowed.
  Collection* Contents() const { return collection_; }

 private:
  void Restore(Collection* saved, int32_t position, int32_t count);

  Collection* collection_;
  ::Tool* tool_;
  Item* current_ = nullptr;
};
