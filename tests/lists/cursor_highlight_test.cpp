// The highlighted row of a list is the row its cursor stands on once the screen is shown,
// however the cursor was moved: by the list's own keys, or from outside (a new cursor, a
// lookup, a move by n) with nothing painted by whoever moved it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/colours.h"
#include "panes/list_pane.h"
#include "platform/console/console.h"
#include "tests/panes/pane_fixture.h"

namespace {

class Highlight : public panetest::Screen {
 protected:
  static Collection* Rows(int n) {
    Ref<Collection> c(EmptyCollection());
    for (int i = 0; i < n; ++i) c.Reset(InsertAt(MakeText("ROW " + std::to_string(1000 + i)), c.Take(), c->count));
    return c.Take();
  }
  // A shown list of 40 rows, 30 x 10 at the top left, the cursor on the first row.
  ListPane* List() {
    auto* cursor = new CollectionCursor(Rows(40));
    cursor->Forward(1);
    auto* list = new ListPane(nullptr, cursor);
    list->MSetRectV(0, 0, 29, 9);
    ShowPane(list);
    return list;
  }
  // The texts of the screen rows drawn in the cursor's colours.
  std::vector<std::string> Lit() const {
    std::vector<std::string> lit;
    for (int y = 0; y < 10; ++y) {
      if (console.At(0, y).attr == CursorColours.Attribute()) lit.push_back(console.RowText(y).substr(0, 8));
    }
    return lit;
  }
  static std::string Current(ListPane* list) {
    auto* text = dynamic_cast<TextItem*>(CurrentItem(list));
    return text != nullptr ? std::string(text->View()) : "<none>";
  }
};

TEST_F(Highlight, FollowsACursorMovedFromOutsideBeforeTheScreenIsShown) {
  const struct Case {
    const char* label;
    std::function<void(ListPane*)> move;
    const char* current;
  } cases[] = {
      {"a move by n on the first screen", [](ListPane* l) { MoveCursor(l, 3); }, "ROW 1003"},
      {"a move by n past the first screen", [](ListPane* l) { MoveCursor(l, 25); }, "ROW 1025"},
      {"a lookup",
       [](ListPane* l) {
         Ref<Item> key(MakeText("ROW 1017"));
         FindItem(l, key.get(), 1);
       },
       "ROW 1017"},
      {"a new cursor",
       [](ListPane* l) {
         auto* cursor = new CollectionCursor(Rows(40));
         cursor->Forward(6);
         SetCursor(l, cursor);
       },
       "ROW 1005"},
      // A lookup and a step, then the placement the viewer makes: painted once, placed.
      {"a lookup, a step and a placement",
       [](ListPane* l) {
         Ref<Item> key(MakeText("ROW 1030"));
         FindItem(l, key.get(), 1);
         MoveCursor(l, 1);
         PlaceCursorRow(l);
       },
       "ROW 1031"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ListPane* list = List();
    ASSERT_EQ(Lit(), std::vector<std::string>{"ROW 1000"});
    c.move(list);
    // What the console does before it waits for the next key.
    console::NotifyIdle();
    EXPECT_EQ(Current(list), c.current);
    EXPECT_EQ(Lit(), std::vector<std::string>{c.current});
    DestroyPane(list);
  }
}

}  // namespace
