// List formats: hash-consed tools that write a collection between brackets.
#include "foundation/list_format.h"

#include <cstring>
#include <ostream>

#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/dfstream.h"

namespace {

// Builds shared list-writing tools and writes collections through them. MakeListFormat fills in
// defaults and interns a new format, with ListFormatsUnequal deciding whether an equal one already
// exists. Writing then walks the collection in insertion order, handing items to the element tool
// or, when nested, back to the same method.
int ListFormatsUnequal(Item* a, Item* b) {
  auto* p = static_cast<ListFormat*>(a);
  auto* q = static_cast<ListFormat*>(b);
  return p->element != q->element || std::strcmp(p->separator, q->separator) != 0 ||
         std::strcmp(p->opening, q->opening) != 0 || std::strcmp(p->closing, q->closing) != 0 ||
         p->nested != q->nested;
}

}  // namespace

ListFormat::ListFormat(Tool* element, const char* separator, const char* opening,
                       const char* closing, int nested)
    : element(element),
      separator(separator),
      opening(opening),
      closing(closing),
      nested(int16_t(nested)) {}

ListFormat::~ListFormat() {
  // Leaves the hash package while element is still set, because the equality function reads it.
  if (hash >= 0) MDeleteV(this);
  Release(element);
  element = nullptr;
}

UnequalFunction ListFormat::MGetUnequalPFI() { return ListFormatsUnequal; }

std::ostream& ListFormat::MOutItemToV(Item* item, std::ostream& stream) {
  // With nested 0 the item should be a collection; anything else is written as an element
  // rather than walked as one.
  if (!IsCollection(item)) return WriteItem(element, item, stream);
  stream << opening;
  bool first = true;
  CollectionCursor cursor(Obligate(static_cast<Collection*>(item)),
                          Obligate(&TheInsertionOrderTool()));
  // A null item ends the walk, so items after it are not written.
  while (cursor.Forward(1) == 1 && cursor.Current() != nullptr) {
    if (!first) stream << separator;
    first = false;
    // With nested 1, (A, (B, C)) recurses for both items: A fails the collection test and goes to
    // the element tool, while (B, C) writes its own brackets.
    if (nested != 0) {
      MOutItemToV(cursor.Current(), stream);
    } else {
      WriteItem(element, cursor.Current(), stream);
    }
  }
  stream << closing;
  return stream;
}

void ListFormat::MOutItemToV(Item* item, DFStream& stream) {
  // The cast selects the std::ostream overload; without it this method would call itself
  // endlessly.
  MOutItemToV(item, static_cast<std::ostream&>(stream));
  stream.CenterLines();
}

Tool* MakeListFormat(Tool* element, const char* separator, int nested) {
  // The space is chosen here because the longer overload would turn a null separator into ", ".
  return MakeListFormat(element, separator != nullptr ? separator : " ", "", "", nested);
}

Tool* MakeListFormat(Tool* element, const char* separator, const char* opening,
                     const char* closing, int nested) {
  if (element == nullptr) element = PlainTool();
  if (separator == nullptr) separator = ", ";
  if (opening == nullptr) opening = "(";
  if (closing == nullptr) closing = ")";
  auto* format = new ListFormat(element, separator, opening, closing, nested);
  // The sum ignores order, so swapping opening and closing gives the same hash; ListFormatsUnequal
  // tells such formats apart.
  int hashValue = ByteSum(separator) + element->hash + ByteSum(opening) + ByteSum(closing) +
                  nested;
  return MInternUHashItem(static_cast<Tool*>(format), hashValue);
}
