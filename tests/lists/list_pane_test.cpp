// List panes on the in-memory console: the end mark, stepping, screens and ends, the
// incremental search, multicolour rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"
#include "panes/boxed_list.h"
#include "panes/list_pane.h"
#include "interaction/message_box.h"
#include "tests/panes/pane_fixture.h"
#include "platform/console/keys.h"
#include "panes/key_codes.h"

namespace {

// Texts searched by their start: the typed text sorts where a name would, and a row
// matches while it begins with the text.
class PrefixTool : public Tool {
 public:
  Item* MMakeSearchUHashItem(const char* typed) override { return MakeText(typed); }
  Item* MMatchUHashItem(Item* item, const char* typed) override {
    auto* text = dynamic_cast<TextItem*>(item);
    if (text == nullptr || text->View().substr(0, std::strlen(typed)) != typed) return nullptr;
    return MakeXY(int(std::strlen(typed)), 0);
  }
};

class Lists : public panetest::Screen {
 protected:
  ~Lists() override { SetMulticolourLists(false); }

  // A collection of the names, in order.
  static Collection* Names(const std::vector<std::string>& names) {
    Ref<Collection> c(EmptyCollection());
    for (const std::string& n : names) c.Reset(InsertAt(MakeText(n), c.Take(), c->count));
    return c.Take();
  }
  static std::vector<std::string> Numbered(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("ROW " + std::to_string(1000 + i));
    return names;
  }
  // A list of w x h at the top left, shown, the cursor on the first item.
  ListPane* List(const std::vector<std::string>& names, int w, int h, bool first = true) {
    auto* cursor = new CollectionCursor(Names(names), new PrefixTool);
    if (first) cursor->Forward(1);
    auto* list = new ListPane(nullptr, cursor);
    list->MSetRectV(0, 0, w - 1, h - 1);
    ShowPane(list);
    return list;
  }
  // One key handled by the pane as the event loop would hand it over.
  static int Press(Pane* pane, uint16_t key) {
    Ref<Job> job(KeystrokeJob(key));
    int result = DispatchJob(pane, job);
    job = nullptr;
    return result;
  }
  std::string Row(int y) const { return console.RowText(y); }
  static std::string Current(ListPane* list) {
    auto* text = dynamic_cast<TextItem*>(CurrentItem(list));
    return text ? std::string(text->View()) : std::string("<none>");
  }
};

TEST_F(Lists, AnEmptyListShowsTheEndMarkAndIgnoresMovementAndSearch) {
  ListPane* list = List({}, 30, 5, false);
  SetSearchText(list, "");
  EXPECT_EQ(Row(0).substr(0, 21), "  *** End of Data ***");
  EXPECT_EQ(Row(1), std::string(30, ' ') + std::string(50, ' '));
  for (uint16_t key : {keys::kDown, keys::kUp, keys::kPgDn, keys::kEnd, keys::kHome, uint16_t('A')}) {
    Press(list, key);
    EXPECT_EQ(CurrentItem(list), nullptr);
    EXPECT_EQ(list->cursorTop, 0);
    EXPECT_STREQ(list->searchText, "");
  }
  EXPECT_EQ(console.At(0, 0).attr, CursorColours.Attribute());
  DestroyPane(list);
}

TEST_F(Lists, ArrowDownOnTheLastItemWithAndWithoutAllowEnd) {
  for (int allowEnd : {0, 1}) {
    ListPane* list = List({"A", "B"}, 30, 5);
    list->allowEnd = int16_t(allowEnd);
    Press(list, keys::kDown);
    EXPECT_EQ(Current(list), "B");
    Press(list, keys::kDown);
    if (allowEnd == 0) {
      EXPECT_EQ(Current(list), "B");
      EXPECT_EQ(list->cursorTop, 1);
    } else {
      EXPECT_EQ(CurrentItem(list), nullptr);
      EXPECT_EQ(list->cursorTop, 2);
      EXPECT_EQ(console.At(2, 2).attr, CursorColours.Attribute()) << "the end mark is the cursor row";
      EXPECT_EQ(Row(2).substr(0, 21), "  *** End of Data ***");
    }
    DestroyPane(list);
  }
}

TEST_F(Lists, PageDownMovesAScreenAndLeavesTheCursorRowAtTheBottom) {
  ListPane* list = List(Numbered(50), 30, 20);
  Press(list, keys::kPgDn);
  EXPECT_EQ(Current(list), "ROW 1020");
  EXPECT_EQ(list->cursorTop, 19);
  EXPECT_EQ(list->cursorBottom, 20);
  EXPECT_EQ(Row(19).substr(0, 8), "ROW 1020");
  EXPECT_EQ(console.At(0, 19).attr, CursorColours.Attribute());
  EXPECT_EQ(Row(0).substr(0, 8), "ROW 1001");  // scrolled by one row
  EXPECT_EQ(console.At(0, 18).attr, ListColours.Attribute());
  Press(list, keys::kPgUp);
  EXPECT_EQ(Current(list), "ROW 1000");
  EXPECT_EQ(list->cursorTop, 0);
  EXPECT_EQ(Row(0).substr(0, 8), "ROW 1000");
  DestroyPane(list);
}

TEST_F(Lists, HomeStepsOverAShortWayAndJumpsOverALongOne) {
  ListPane* list = List(Numbered(200), 30, 20);
  for (int i = 0; i < 5; ++i) Press(list, keys::kDown);
  console.ResetPaintMarks();
  Press(list, keys::kHome);
  EXPECT_EQ(Current(list), "ROW 1000");
  EXPECT_EQ(list->cursorTop, 0);
  // Within the screen: only the old and the new cursor rows are painted.
  EXPECT_EQ(console.PaintedCount(), 2 * 30);

  for (int i = 0; i < 100; ++i) Press(list, keys::kDown);
  EXPECT_EQ(Current(list), "ROW 1100");
  EXPECT_EQ(list->cursorTop, 19);
  console.ResetPaintMarks();
  Press(list, keys::kHome);
  EXPECT_EQ(Current(list), "ROW 1000");
  EXPECT_EQ(list->cursorTop, 0);
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(Row(y).substr(0, 8), "ROW " + std::to_string(1000 + y)) << y;
    EXPECT_TRUE(console.Painted(0, y)) << y;
  }
  Press(list, keys::kEnd);
  EXPECT_EQ(Current(list), "ROW 1199");
  EXPECT_EQ(list->cursorTop, 19);
  EXPECT_EQ(Row(19).substr(0, 8), "ROW 1199");
  DestroyPane(list);
}

TEST_F(Lists, IncrementalSearchFindsReportsFailureAndBacksUp) {
  MessageLog log;
  ListPane* list = List({"AA", "AC", "BA", "CA"}, 30, 10);
  SetSearchText(list, "");
  Press(list, keys::kDown);
  Press(list, keys::kDown);  // on "BA": the search starts here
  Press(list, 'a');
  EXPECT_EQ(Current(list), "AA");
  EXPECT_STREQ(list->searchText, "A");
  EXPECT_EQ(console.CursorX(), 1);  // the cursor request after the match
  Press(list, 'b');
  EXPECT_EQ(Current(list), "AA");
  EXPECT_STREQ(list->searchText, "A");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Failed Increment Search for string: AB");
  Press(list, 'C');
  EXPECT_EQ(Current(list), "AC");
  EXPECT_STREQ(list->searchText, "AC");
  Press(list, keys::kBackspace);
  EXPECT_STREQ(list->searchText, "A");
  Press(list, keys::kBackspace);
  EXPECT_EQ(Current(list), "BA");
  EXPECT_STREQ(list->searchText, "");
  DestroyPane(list);
}

TEST_F(Lists, ABlankExtendsASearchUnderWayButStartsNone) {
  MessageLog log;
  ListPane* list = List({"RELEASE", "RELEASE NOTES", "ZZ"}, 30, 10);
  SetSearchText(list, "");
  Press(list, keys::kEnd);
  Press(list, ' ');  // no search under way: the blank is nobody's key here
  EXPECT_STREQ(list->searchText, "");
  EXPECT_EQ(Current(list), "ZZ");
  for (char c : std::string("release n")) Press(list, uint16_t(c));
  EXPECT_STREQ(list->searchText, "RELEASE N");
  EXPECT_EQ(Current(list), "RELEASE NOTES");
  EXPECT_TRUE(log.entries.empty());
  Press(list, keys::kBackspace);
  Press(list, keys::kBackspace);
  EXPECT_STREQ(list->searchText, "RELEASE");
  DestroyPane(list);
}

TEST_F(Lists, TheMouseMovesTheCursorToTheRowClickedAndItsDoubleClickIsEnter) {
  ListPane* list = List(Numbered(40), 30, 10);
  ASSERT_TRUE(IsFocused(list));
  EXPECT_TRUE(HandleMouse(console::kKeyMouseClick, 3, 4));
  EXPECT_EQ(Current(list), "ROW 1004");
  EXPECT_EQ(console.At(0, 4).attr, CursorColours.Attribute());
  EXPECT_EQ(console.At(0, 0).attr, ListColours.Attribute());
  EXPECT_TRUE(HandleMouse(console::kKeyMouseClick, 0, 1));
  EXPECT_EQ(Current(list), "ROW 1001");
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(HandleMouse(console::kKeyMouseDouble, 5, 7));
  EXPECT_EQ(Current(list), "ROW 1007");
  ASSERT_TRUE(KeyWaiting()) << "the double click presses Enter on the row";
  EXPECT_EQ(ReadKey(), keys::kEnter);
  EXPECT_TRUE(HandleMouse(console::kKeyWheelDown, 5, 5));
  EXPECT_EQ(Current(list), "ROW 1010");
  EXPECT_EQ(list->cursorTop, 9) << "the wheel scrolls the list at its end";
  EXPECT_TRUE(HandleMouse(console::kKeyWheelUp, 5, 5));
  EXPECT_EQ(Current(list), "ROW 1007");
  EXPECT_FALSE(HandleMouse(console::kKeyMouseClick, 40, 3)) << "beside the list";
  EXPECT_EQ(Current(list), "ROW 1007");
  DestroyPane(list);
}

TEST_F(Lists, AClickBelowTheLastRowLeavesTheCursorOnTheLastItem) {
  ListPane* list = List({"A", "B", "C"}, 30, 10);
  EXPECT_TRUE(HandleMouse(console::kKeyMouseDouble, 2, 8));
  EXPECT_EQ(Current(list), "C");
  EXPECT_FALSE(KeyWaiting()) << "no Enter for a click on no row";
  DestroyPane(list);
}

TEST_F(Lists, TheSearchCharacterChosenFromAMenuIs255) {
  MessageLog log;
  ListPane* list = List({"AA", "BB"}, 30, 10);
  SetSearchText(list, "");
  Ref<Job> chosen(KeyJob(33, 126, Adopt<Item>(MakeText("Incremental Search Character"))));
  DispatchJob(list, chosen);
  chosen = nullptr;
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, std::string("Failed Increment Search for string: ") + char(255));
  EXPECT_EQ(Current(list), "AA");
  DestroyPane(list);
}

TEST_F(Lists, MulticolourStripesOddRowsGreen) {
  ListPane* list = List(Numbered(6), 30, 6);
  Press(list, keys::kAltM);
  EXPECT_TRUE(MulticolourLists());
  for (int y = 1; y < 6; ++y) {
    EXPECT_EQ(console.At(0, y).attr, (y % 2 ? StripeColours : ListColours).Attribute()) << y;
  }
  EXPECT_EQ(StripeColours.Attribute(), 0x20);  // black on green
  Press(list, keys::kAltM);
  EXPECT_EQ(console.At(0, 1).attr, ListColours.Attribute());
  DestroyPane(list);
}

TEST_F(Lists, BestSizeFitsRowsEndMarkAndHeadingWithinTheMaximum) {
  struct Case {
    int items;
    int maxW, maxH;
    int w, h;
  } cases[] = {
      {3, 80, 25, 21, 3},   // the end mark is the widest row
      {40, 80, 25, 80, 25}, // rows left over: the whole width
      {0, 80, 25, 21, 1},   // an empty list: the end mark alone
      {3, 10, 25, 9, 3},    // the end mark wraps within the maximum
  };
  for (const Case& c : cases) {
    auto* cursor = new CollectionCursor(Names(Numbered(c.items)), new PrefixTool);
    if (c.items > 0) cursor->Forward(1);
    auto* list = new ListPane(nullptr, cursor);
    Ref<XY> best(BestSize(list, Adopt(MakeXY(c.maxW, c.maxH))));
    EXPECT_EQ(best->x, c.w) << c.items;
    EXPECT_EQ(best->y, c.h) << c.items;
    DestroyPane(list);
  }
}

// What a user sees after a run of keys in a boxed list of 100 rows (20 x 12), run by the
// event loop: every row with its colours, the cursor, the search text.
struct SeenAfterKeys {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> colours;
  int cursorX, cursorY;
  bool cursorShown;
  std::string searchText;
  std::string current;
};

class ListBursts : public Lists {
 protected:
  SeenAfterKeys RunKeys(const std::vector<uint16_t>& keys, bool burst) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) names.push_back("ROW-" + std::to_string(1000 + i));
    auto* cursor = new CollectionCursor(Names(names), new PrefixTool);
    cursor->Forward(1);
    auto* list = new BoxedList(nullptr, cursor, "Rows", kStandardFrame);
    list->MSetRectV(0, 0, 19, 11);
    SetSearchText(list, "");
    ShowPane(list);
    // Waiting keys all at once, or each typed only once the list waits for it. The loop
    // ends on the Esc the console gives when no key is left.
    if (burst) {
      for (uint16_t key : keys) console.PushKey(key);
    } else {
      console.TypeOneByOne(keys);
    }
    RunEventLoop(list, 1);
    SeenAfterKeys seen;
    for (int y = 0; y < console.Height(); ++y) {
      seen.rows.push_back(console.RowText(y));
      seen.colours.push_back(console.RowAttrs(y));
    }
    seen.cursorX = console.CursorX();
    seen.cursorY = console.CursorY();
    seen.cursorShown = console.Shape() == console::CursorShape::kNormal;
    seen.searchText = list->searchText;
    seen.current = Current(list);
    DestroyPane(list);
    return seen;
  }
};

// Keys that wait behind one another take effect in order and end on the screen the same keys
// typed one by one end on, though the list paints a burst once: scrolling row by row and by
// screens, the ends, and the incremental search, whose text the cursor row's highlight
// shortens when the cursor moves on to a row that does not match it.
TEST_F(ListBursts, WaitingKeysEndOnTheScreenOfTheSameKeysOneByOne) {
  const uint16_t down = keys::kDown, up = keys::kUp;
  const std::vector<uint16_t> repeated = [] {
    std::vector<uint16_t> k(30, keys::kDown);
    k.insert(k.end(), 7, keys::kUp);
    return k;
  }();
  const struct Case {
    const char* label;
    std::vector<uint16_t> keys;
    const char* current;  // where the keys lead
  } cases[] = {
      {"a few rows, no scrolling", {down, down, down, up, down}, "ROW-1003"},
      {"down past the screen and back", repeated, "ROW-1023"},
      {"screens and ends",
       {keys::kPgDn, keys::kPgDn, up, up, up, keys::kEnd, keys::kPgUp, keys::kHome, down, down},
       "ROW-1002"},
      // "ROW-105" finds ROW-1050; moving down to ROW-1062 shortens the text to "ROW-10", so
      // the "7" typed next finds ROW-1070 (not ROW-1057). (A key follows: the last key of a
      // burst finds everything painted.)
      {"search, move on, search on",
       {'R', 'O', 'W', '-', '1', '0', '5', down, down, down, down, down, down, down, down, down,
        down, down, down, '7', down},
       "ROW-1071"},
      // A failed search shows its message, which the next key closes.
      {"a failed search and backspaces",
       {'r', 'o', 'w', '-', '1', '0', 'X', keys::kEnter, keys::kBackspace, keys::kBackspace, down,
        down, '1', '0', '9', up},
       "ROW-1089"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SeenAfterKeys oneByOne = RunKeys(c.keys, false);
    SeenAfterKeys burst = RunKeys(c.keys, true);
    EXPECT_EQ(oneByOne.current, c.current);
    EXPECT_EQ(burst.current, oneByOne.current);
    EXPECT_EQ(burst.searchText, oneByOne.searchText);
    EXPECT_EQ(burst.rows, oneByOne.rows);
    EXPECT_EQ(burst.colours, oneByOne.colours);
    EXPECT_EQ(burst.cursorX, oneByOne.cursorX);
    EXPECT_EQ(burst.cursorY, oneByOne.cursorY);
    EXPECT_EQ(burst.cursorShown, oneByOne.cursorShown);
  }
}

}  // namespace
