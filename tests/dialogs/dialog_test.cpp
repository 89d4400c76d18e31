// Dialogs on the in-memory console: focus among the gadgets and its wrapping, the dialog's own
// keys and the frame's, what a one-gadget dialog leaves out, layout and best size.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/boxed_list.h"
#include "panes/dialog.h"
#include "panes/frame.h"
#include "panes/line_editor.h"
#include "interaction/message_box.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"

namespace {

constexpr uint8_t kCursorAttr = 0x1F;  // white on blue: the focused editor's cursor cell
constexpr uint8_t kListAttr = 0x30;    // black on cyan: a focused editor's text
constexpr uint8_t kDimAttr = 0x17;     // light grey on blue: an unfocused editor's text

std::vector<std::string> Entries(Job* help) {
  std::vector<std::string> out;
  ForEachItem(help->entries, [&](Item* item) {
    std::ostringstream text;
    item->MOutToV(text);
    out.push_back(text.str());
  });
  return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& entry) {
  for (const std::string& e : list) {
    if (e == entry) return true;
  }
  return false;
}

class Dialogs : public panetest::Screen {
 protected:
  // A dialog of editors named by their texts, added in order (so the last is on top and has
  // the focus), placed at the top left with its best size.
  Dialog* Make(const std::vector<const char*>& texts) {
    auto* dialog = new Dialog(nullptr, "Test Dialog", nullptr);
    for (const char* text : texts) {
      auto* editor = new LineEditor(dialog, text, nullptr);
      AddGadget(dialog, editor);
      editors.push_back(editor);
    }
    Ref<XY> best(BestSize(dialog, Adopt(MakeXY(80, 25))));
    dialog->MSetRectV(0, 0, best->x - 1, best->y - 1);
    ShowPane(dialog);
    return dialog;
  }
  void Destroy(Dialog* dialog) {
    for (LineEditor* e : editors) DestroyPane(e);
    editors.clear();
    DestroyPane(dialog);
  }
  // The text of the editor that has the focus, "" when none has.
  std::string Focused(Dialog* dialog) {
    Pane* p = FocusedGadget(dialog);
    return p == nullptr ? "" : static_cast<LineEditor*>(p)->buffer;
  }
  int Press(Pane* pane, uint16_t key, int* level = nullptr) {
    Ref<Job> job(KeystrokeJob(key));
    int result = DispatchJob(pane, job);
    if (level != nullptr) *level = job->level;
    job = nullptr;
    return result;
  }
  std::vector<std::string> Help(Dialog* dialog, int group) {
    Ref<Job> help(HelpJob(group));
    DispatchJob(dialog, help);
    std::vector<std::string> entries = Entries(help.get());
    help = nullptr;
    return entries;
  }

  std::vector<LineEditor*> editors;
  MessageLog messages;
};

TEST_F(Dialogs, TheLastGadgetAddedIsOnTopWithTheFocus) {
  Dialog* d = Make({"LOWEST", "MIDDLE", "TOP"});
  EXPECT_EQ(Focused(d), "TOP");
  // Children order is top to bottom: one row each, a blank row between two.
  EXPECT_EQ(editors[2]->rect->top, 2);
  EXPECT_EQ(editors[1]->rect->top, 4);
  EXPECT_EQ(editors[0]->rect->top, 6);
  for (LineEditor* e : editors) {
    EXPECT_EQ(e->rect->left, 2);
    EXPECT_EQ(e->Width(), d->Width() - 4);
  }
  EXPECT_EQ(d->Height(), 3 + 2 + 4);
  EXPECT_EQ(console.RowBytes(2).substr(2, 3), "TOP");
  EXPECT_EQ(console.At(2, 2).attr, kListAttr);
  EXPECT_EQ(console.At(2, 4).attr, kDimAttr);
  EXPECT_EQ(console.At(2, 6).attr, kDimAttr);
  Destroy(d);
}

TEST_F(Dialogs, TabAndShiftTabWalkTheGadgetsAndWrap) {
  struct Case {
    std::vector<uint16_t> keys;
    const char* focused;
  } cases[] = {
      {{keys::kTab}, "MIDDLE"},
      {{keys::kTab, keys::kTab}, "LOWEST"},
      {{keys::kTab, keys::kTab, keys::kTab}, "TOP"},  // from the lowest round to the top
      {{keys::kShiftTab}, "LOWEST"},                  // from the top round to the lowest
      {{keys::kShiftTab, keys::kShiftTab}, "MIDDLE"},
      {{keys::kShiftTab, keys::kTab}, "TOP"},
  };
  for (const Case& c : cases) {
    Dialog* d = Make({"LOWEST", "MIDDLE", "TOP"});
    for (uint16_t key : c.keys) {
      int level = 0;
      EXPECT_EQ(Press(d, key, &level), 0);
      EXPECT_EQ(level, -1);
    }
    EXPECT_EQ(Focused(d), c.focused);
    int active = 0;
    for (LineEditor* e : editors) active += e->active;
    EXPECT_EQ(active, 1);
    // The newly focused editor is repainted in focused colours, the others dim.
    for (LineEditor* e : editors) {
      const int y = e->rect->top;
      const bool focused = std::string(e->buffer) == c.focused;
      EXPECT_EQ(console.At(2, y).attr, focused ? kListAttr : kDimAttr) << e->buffer;
      if (focused) {
        EXPECT_EQ(TheScreen().cursorRequestY, y);
      }
    }
    // Keys go to the focused editor only.
    Press(d, 'Q');
    for (LineEditor* e : editors) {
      const bool focused = e == FocusedGadget(d);
      EXPECT_EQ(std::string(e->buffer).back() == 'Q', focused) << e->buffer;
    }
    Destroy(d);
  }
}

TEST_F(Dialogs, TabExistsOnlyWithMoreThanOneGadget) {
  Dialog* one = Make({"ONLY"});
  std::vector<std::string> top = Help(one, 0);
  EXPECT_FALSE(Contains(top, "Dialog gadjet cursor movement...")) << ::testing::PrintToString(top);
  EXPECT_TRUE(Contains(top, "<Enter> Okay/Proceed"));
  EXPECT_TRUE(Contains(top, "<Esc> Abandon present function"));
  // Tab reaches the frame as a key nobody took: the unknown-key message (closed with Esc).
  messages.answers = {2};
  int level = 0;
  EXPECT_EQ(Press(one, keys::kTab, &level), 0);
  EXPECT_EQ(level, -1);
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text.rfind("UNKNOWN COMMAND KEY", 0), 0u);
  EXPECT_EQ(Focused(one), "ONLY");
  Destroy(one);

  Dialog* two = Make({"B", "A"});
  top = Help(two, 0);
  EXPECT_TRUE(Contains(top, "Dialog gadjet cursor movement...")) << ::testing::PrintToString(top);
  // The group's members, asked for by its ordinal (the only group stated above it).
  int ordinal = 0;
  for (const std::string& e : top) {
    if (e.size() > 3 && e.compare(e.size() - 3, 3, "...") == 0) ++ordinal;
    if (e == "Dialog gadjet cursor movement...") break;
  }
  EXPECT_EQ(Help(two, ordinal), (std::vector<std::string>{"<Tab> Dialog cursor forward",
                                                          "<Shift-Tab> Dialog cursor backward"}));
  Destroy(two);
}

TEST_F(Dialogs, TheHelpListsTheFocusedEditorsKeysFirst) {
  Dialog* d = Make({"B", "A"});
  std::vector<std::string> top = Help(d, 0);
  ASSERT_GE(top.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 10),
            (std::vector<std::string>{"<Arrow-Left> Left", "<Arrow-Right> Right",
                                      "<Backspace> Backspace", "Path Character",
                                      "<Home> Start of field", "<End> End of field",
                                      "<Delete> Delete", "<Ctrl-U> Clear field",
                                      "<Enter> Okay/Proceed", "Dialog gadjet cursor movement..."}));
  Destroy(d);
}

TEST_F(Dialogs, RunEndsWithEnterOrEsc) {
  struct Case {
    std::vector<uint16_t> keys;
    int result;
    int confirmed;
    const char* text;
  } cases[] = {
      {{'X', keys::kEnter}, 1, 1, "C:\\X"},
      {{'X', keys::kEsc}, 2, 0, "C:\\X"},
      // Backspace is the editor's while there is text before the cursor; at the start the
      // editor still takes it, so it never abandons the dialog.
      {{keys::kBackspace, keys::kBackspace, keys::kBackspace, keys::kBackspace, keys::kEnter},
       1, 1, ""},
  };
  for (const Case& c : cases) {
    auto* d = new Dialog(nullptr, "Run", nullptr);
    auto* e = new LineEditor(d, "C:\\", "Path");
    AddGadget(d, e);
    for (uint16_t key : c.keys) console.PushKey(key);
    EXPECT_EQ(d->MRunI(), c.result);
    EXPECT_EQ(d->confirmed, c.confirmed);
    EXPECT_STREQ(e->buffer, c.text);
    EXPECT_EQ(console.PendingKeys(), 0u);
    EXPECT_EQ(console.EmptyReads(), 0);
    DestroyPane(e);
    DestroyPane(d);
  }
}

// A dialog of an editor below a select list of three names, the list on top with the focus.
struct PickDialog {
  PickDialog() {
    dialog = new Dialog(nullptr, "Pick", nullptr);
    editor = new LineEditor(dialog, "C:\\", "Path");
    AddGadget(dialog, editor);
    Ref<Collection> names(EmptyCollection());
    for (const char* n : {"ALPHA", "BETA", "GAMMA"}) {
      names.Reset(InsertAt(MakeText(n), names.Take(), names->count));
    }
    list = new SelectList(dialog, new CollectionCursor(names.Take()), "Names", kPlainFrame);
    AddGadget(dialog, list);
  }
  ~PickDialog() {
    DestroyPane(list);
    DestroyPane(editor);
    DestroyPane(dialog);
  }
  Dialog* dialog;
  LineEditor* editor;
  SelectList* list;
};

TEST_F(Dialogs, EnterOnAFocusedSelectListEndsWithTheListsResult) {
  PickDialog pick;
  EXPECT_EQ(FocusedGadget(pick.dialog), pick.list);
  console.PushKeys({keys::kDown, keys::kEnter});
  EXPECT_EQ(pick.dialog->MRunI(), 1);
  EXPECT_EQ(pick.list->selected, 1);
  EXPECT_EQ(pick.dialog->confirmed, 0);
  auto* chosen = static_cast<TextItem*>(CurrentItem(pick.list));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->View(), "BETA");
  EXPECT_EQ(console.PendingKeys(), 0u);
}

TEST_F(Dialogs, EnterOnTheEditorBelowTheListConfirmsTheDialog) {
  PickDialog pick;
  console.PushKeys({keys::kTab, 'X', keys::kEnter});
  EXPECT_EQ(pick.dialog->MRunI(), 1);
  EXPECT_EQ(pick.dialog->confirmed, 1);
  EXPECT_EQ(pick.list->selected, 0);
  EXPECT_STREQ(pick.editor->buffer, "C:\\X");
}

TEST_F(Dialogs, EscEndsWithTwoAndLeavesConfirmedAlone) {
  struct Case {
    bool onList;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    PickDialog pick;
    if (!c.onList) console.PushKey(keys::kTab);
    console.PushKey(keys::kEsc);
    EXPECT_EQ(pick.dialog->MRunI(), 2) << c.onList;
    EXPECT_EQ(pick.dialog->confirmed, 0) << c.onList;
    EXPECT_EQ(pick.list->selected, 0) << c.onList;
    EXPECT_EQ(console.PendingKeys(), 0u);
    EXPECT_EQ(console.EmptyReads(), 0);
  }
}

TEST_F(Dialogs, ABlankTypedInTheFieldEndsAsAnUnknownKey) {
  auto* d = new Dialog(nullptr, "Run", nullptr);
  auto* e = new LineEditor(d, "A", nullptr);
  AddGadget(d, e);
  messages.answers = {2};
  console.PushKeys({' ', 'B', keys::kEnter});
  EXPECT_EQ(d->MRunI(), 1);
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text.rfind("UNKNOWN COMMAND KEY", 0), 0u);
  EXPECT_STREQ(e->buffer, "AB");
  DestroyPane(e);
  DestroyPane(d);
}

TEST_F(Dialogs, TheFrameGoesRoundTheGadgets) {
  auto* d = new Dialog(nullptr, "Paths", nullptr);
  auto* e = new LineEditor(d, "C:\\WORK", "Destination");
  AddGadget(d, e);
  d->MFitV();
  ShowPane(d);
  // Placed one row down from the initial anchor; the frame on the outermost cells.
  const int x = d->rect->left, y = d->rect->top;
  EXPECT_EQ(y, 1);
  EXPECT_EQ(console.At(x, y).ch, 218);
  EXPECT_EQ(console.At(x + d->Width() - 1, y + d->Height() - 1).ch, 217);
  EXPECT_EQ(console.RowBytes(y + 2).substr(x + 2, 11), "Destination");
  EXPECT_EQ(console.RowBytes(y + 3).substr(x + 2, 8), "C:\\WORK ");
  EXPECT_EQ(console.At(x + 9, y + 3).attr, kCursorAttr);
  // One blank column between the box line and the content.
  EXPECT_EQ(console.At(x + 1, y + 3).ch, ' ');
  DestroyPane(e);
  DestroyPane(d);
}

TEST_F(Dialogs, BestSize) {
  struct Case {
    std::vector<const char*> texts;
    int w, h;
  } cases[] = {
      // No gadget: the frame's legend sets the width, nothing the height.
      {{}, -1, 4},
      {{"A"}, -1, 1 + 4},
      {{"A", "B", "C"}, -1, 3 + 2 + 4},
      // A wide gadget: its width plus the frame.
      {{"A", "A-FIELD-WIDER-THAN-THE-FRAMES-LEGEND"}, 37 + 4, 2 + 1 + 4},
  };
  for (const Case& c : cases) {
    auto* d = new Dialog(nullptr, "T", nullptr);
    for (const char* text : c.texts) {
      auto* e = new LineEditor(d, text, nullptr);
      AddGadget(d, e);
      editors.push_back(e);
    }
    Ref<XY> least(MinInnerWidth(d->frame, Adopt(MakeXY(80, 25))));
    Ref<XY> best(BestSize(d, Adopt(MakeXY(80, 25))));
    EXPECT_EQ(best->x, c.w < 0 ? least->x + 4 : c.w) << c.texts.size();
    EXPECT_EQ(best->y, c.h) << c.texts.size();
    for (LineEditor* e : editors) DestroyPane(e);
    editors.clear();
    DestroyPane(d);
  }
}

}  // namespace

namespace {

// Terminals too small for the dialog: the gadgets get what is left (possibly nothing), typing
// still edits the field, and Enter still confirms.
template <int W, int H>
class SmallScreen : public panetest::Screen {
 protected:
  SmallScreen() : Screen(W, H) {}
  void RunTyping() {
    auto* d = new Dialog(nullptr, "A Dialog Title Wider Than The Screen", nullptr);
    auto* e = new LineEditor(d, "C:\\", "Destination path");
    AddGadget(d, e);
    console.PushText("WORK");
    console.PushKeys({keys::kLeft, keys::kBackspace, keys::kEnter});
    EXPECT_EQ(d->MRunI(), 1);
    EXPECT_EQ(d->confirmed, 1);
    EXPECT_STREQ(e->buffer, "C:\\WOK");
    EXPECT_LE(e->column, std::max(0, e->Width() - 1));
    DestroyPane(e);
    DestroyPane(d);
  }
};

using NarrowScreen = SmallScreen<20, 7>;
using TinyScreen = SmallScreen<6, 4>;

TEST_F(NarrowScreen, TypingAndEnterStillWork) { RunTyping(); }
TEST_F(TinyScreen, TypingAndEnterStillWork) { RunTyping(); }

}  // namespace
