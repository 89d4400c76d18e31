// Frames, menus and boxes on the in-memory console: the box and legend, the menu of a
// window, commands chosen deep in submenus, the unknown-key message, question and message
// boxes, status boxes.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <string>

#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/boxed_list.h"
#include "panes/container_pane.h"
#include "panes/drawing.h"
#include "panes/frame.h"
#include "interaction/message_box.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"
#include "boxes/confirmation_box.h"
#include "boxes/status_box.h"

namespace {

using panetest::ScriptPane;

// A window: a script pane whose handler states the test's commands, then hands the job to
// its frame.
struct Window {
  // The handler captures this, so a Window has to stay at one address while its pane can still
  // receive jobs; the tests build it as a local and never copy it.
  explicit Window(const char* title) : pane(new ScriptPane) {
    frame = new Frame(pane, title, pane, kStandardFrame);
    // Commands see each job before the frame does, so a test can claim a key or only watch the
    // jobs go by. The member is read at dispatch time, which lets a test assign it after
    // construction; the check is needed because calling an empty std::function throws.
    pane->handler = [this](ScriptPane* p) {
      if (commands) commands(p);
      return PassToChild(frame);
    };
    // Corners are inclusive: 0 to 39 and 0 to 9 give 40 columns by 10 rows, so the box's right
    // edge is column 39 and its bottom edge row 9. Pane and frame share the same rectangle.
    pane->MSetRectV(0, 0, 39, 9);
    frame->MSetRectV(0, 0, 39, 9);
    ShowPane(pane);
  }
  // The frame goes first, while the pane it was built with still exists.
  ~Window() {
    DestroyPane(frame);
    DestroyPane(pane);
  }
  ScriptPane* pane;
  Frame* frame;
  std::function<void(ScriptPane*)> commands;
};

// Goes through the item's own output method instead of casting to a text, so it works for whatever
// kind of item a menu or list holds.
std::string Printed(Item* item) {
  std::ostringstream out;
  item->MOutToV(out);
  return out.str();
}

class Frames : public panetest::Screen {};

TEST_F(Frames, TheBoxTitleAndLegend) {
  Window w("Viewer");
  EXPECT_EQ(console.RowBytes(0).substr(0, 12), "\xDA Viewer \xC4\xC4\xC4");
  EXPECT_EQ(console.RowBytes(9).substr(0, 22), "\xC0 Esc-Quit F10-Menu \xC4\xC4");
  // The cast matters where char is signed: 217 becomes a negative char there, and comparing the
  // row's byte with the plain int would fail.
  EXPECT_EQ(console.RowBytes(9)[39], char(217));
  EXPECT_EQ(console.RowBytes(0)[39], char(191));
  EXPECT_EQ(console.RowBytes(5)[0], char(179));
  EXPECT_EQ(console.RowBytes(5)[1], ' ');
  auto* plain = new Frame(nullptr, "Note", nullptr, kPlainFrame);
  plain->MSetRectV(0, 12, 19, 16);
  ShowPane(plain);
  EXPECT_EQ(console.RowBytes(16).substr(0, 12), "\xC0 Esc-Quit \xC4");
  DestroyPane(plain);
}

TEST_F(Frames, AMenuOfAWindowWithoutCommandsListsTheFramesEntries) {
  Window w("Viewer");
  // The help job is dispatched like a keystroke, and handlers answer it by adding to its entries.
  // With no commands set, what is collected comes from the frame alone.
  Ref<Job> help(HelpJob(0));
  DispatchJob(w.pane, help);
  std::vector<std::string> entries;
  ForEachItem(help->entries, [&](Item* e) { entries.push_back(Printed(e)); });
  help = nullptr;
  EXPECT_EQ(entries, (std::vector<std::string>{"<Esc> Abandon present function",
                                               "<Backspace> Abandon present function",
                                               "<F10> Viewer: Menu", "<F1> Help",
                                               "<Ctrl-Z> Suspend to the shell"}));
}

TEST_F(Frames, EscAndBackspaceAbandon) {
  for (uint16_t key : {keys::kEsc, keys::kBackspace}) {
    Window w("Viewer");
    console.PushKey(key);
    EXPECT_EQ(RunEventLoop(w.pane, 1), 2);
  }
}

TEST_F(Frames, ACommandTwoSubmenusDeepRunsAfterAllMenusClosed) {
  Window w("Viewer");
  int ran = 0;
  // Starts at a value no loop depth can have, so a command that never ran is not taken for one run
  // at the right depth.
  int depthWhenRun = -1;
  w.commands = [&](ScriptPane* p) {
    while (KeyGroup(p, "Outer")) {
      while (KeyGroup(p, "Inner")) {
        if (MatchKey(p, 'x', "Do X")) {
          ++ran;
          depthWhenRun = TheScreen().loopDepth;
        }
      }
    }
  };
  // F10 opens the menu on "Outer...", Enter opens "Inner...", Enter opens "Do X", Enter
  // chooses it; the final Esc leaves the window.
  console.PushKeys({keys::kF10, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEsc});
  EXPECT_EQ(RunEventLoop(w.pane, 1), 2);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(depthWhenRun, 1) << "run by the window's own loop";
  EXPECT_EQ(console.EmptyReads(), 0);
  EXPECT_EQ(FrontChild(TheScreen().root), w.pane) << "every menu is gone";
}

TEST_F(Frames, TheUnknownKeyMessageOpensTheMenuOnEnterOnly) {
  for (int answer : {1, 2}) {
    MessageLog log;
    log.answers.push_back(answer);
    // Built after the log, so it is destroyed before it and the log outlives whatever the window
    // reports.
    Window w("Viewer");
    int helpRequests = 0;
    w.commands = [&](ScriptPane* p) {
      if (p->job->kind == kHelpJob) ++helpRequests;
    };
    // No command claims q, so it brings up the message, which the log answers without reading a
    // key. The Esc then ends the window, or with answer 1 closes the menu first, which is why that
    // case needs a second one.
    console.PushKeys({'q', keys::kEsc});
    if (answer == 1) console.PushKey(keys::kEsc);  // the menu's Esc
    EXPECT_EQ(RunEventLoop(w.pane, 1), 2);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text,
              "UNKNOWN COMMAND KEY\n\nNormally you can display a menu of valid commands by "
              "pressing the <F10> key.  Pressing <Enter> will display that menu now.");
    EXPECT_EQ(helpRequests, answer == 1 ? 1 : 0);
    EXPECT_EQ(console.EmptyReads(), 0);
  }
}

TEST_F(Frames, QuestionBoxTakesYAndNOnlyMessageBoxEnterOnly) {
  struct Case {
    int question;
    std::vector<uint16_t> keys;
    int result;
  } cases[] = {
      {1, {keys::kEnter, 'y'}, 1}, {1, {keys::kEnter, 'Y'}, 1}, {1, {keys::kEnter, 'n'}, 2},
      {1, {'N'}, 2},               {0, {'Y', 'N', 'y', keys::kEnter}, 1}, {0, {keys::kEsc}, 2},
      // A choice takes A too, for "this and all that follow"; a Y/N question does not.
      {2, {keys::kEnter, 'a'}, kAnswerAll}, {2, {'A'}, kAnswerAll}, {2, {'y'}, 1}, {2, {'n'}, 2},
      {2, {keys::kEsc}, 2},                 {1, {'a', 'y'}, 1},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) console.PushKey(k);
    auto* box = new ConfirmationBox(Adopt<Item>(MakeText("Delete it.")), c.question, nullptr, nullptr);
    // Keys the box must refuse stand before the one that ends it. For Enter then y on a question,
    // Enter is ignored and y returns 1; had Enter ended the box, y would still be pending and the
    // next check would fail.
    EXPECT_EQ(box->MRunI(), c.result) << c.question << " " << c.keys.size();
    EXPECT_EQ(console.PendingKeys(), 0u);
    DestroyPane(box);
  }
  EXPECT_EQ(console.EmptyReads(), 0);
}

TEST_F(Frames, TheScreenShowsMessagesAsBoxes) {
  auto* backdrop = new ScriptPane;
  FillParent(backdrop);
  ShowPane(backdrop);
  auto* box = new ConfirmationBox(Adopt<Item>(MakeText("Overwrite?")), 1, nullptr, nullptr);
  // The box is only shown here, not run, so the test sizes it itself first.
  box->MFitV();
  ShowPane(box);
  std::string screen = console.ScreenText();
  EXPECT_NE(screen.find("Confirmation"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Overwrite?"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Are you sure you want to do this (Y/N) ?"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Esc-Quit"), std::string::npos) << screen;
  DestroyPane(box);
  // With the screen taken over and no other backend, the message functions use boxes.
  console.PushKey(keys::kEnter);
  EXPECT_EQ(ShowMessage("Delete failed."), 0);
  console.PushKey('n');
  // The message functions number answers differently from the box: yes is 0 and no is 1 here,
  // where MRunI returns 1 and 2.
  EXPECT_EQ(AskYesNo("Delete?"), 1);
  console.PushKey('y');
  EXPECT_EQ(AskYesNo("Delete?"), 0);
  for (auto [key, answer] : {std::pair<uint16_t, int>{'y', 0}, {'a', 2}, {'n', 1}, {keys::kEsc, 1}}) {
    console.PushKey(key);
    EXPECT_EQ(AskYesAllNo("Skip it?"), answer) << key;
  }
  EXPECT_EQ(console.EmptyReads(), 0);
  DestroyPane(backdrop);
}

TEST_F(Frames, AStatusBoxAppearsAtOnceAndItsDestructionRestoresTheScreen) {
  auto* backdrop = new ScriptPane;
  FillParent(backdrop);
  backdrop->handler = [](ScriptPane* p) {
    if (!IsDisplay(p->job)) return 0;
    PaneClip clip(p);
    Ref<Rect> all(PaneRect(p));
    // Dots make the backdrop visible in the screen text, so cells left blank after the box has
    // gone would show up in the comparison.
    FillChar(p, all.get(), '.', clip.region);
    return 0;
  };
  ShowPane(backdrop);
  const std::string before = console.ScreenText();
  {
    // No event loop runs in this test, so the text can only be on the screen if the constructor
    // painted it. The end of the block destroys the notice.
    StatusNotice notice("Copying C:\\A\\X.TXT");
    const std::string during = console.ScreenText();
    EXPECT_NE(during.find("Copying C:\\A\\X.TXT"), std::string::npos) << during;
  }
  EXPECT_EQ(console.ScreenText(), before);
  DestroyPane(backdrop);
}

TEST_F(Frames, SelectListEndsOnEnterWithTheChosenItem) {
  Ref<Collection> c(EmptyCollection());
  for (const char* n : {"ONE", "TWO", "THREE"}) c.Reset(InsertAt(MakeText(n), c.Take(), c->count));
  // The cursor is handed over without a Forward call, yet a single Down ends on TWO, so the list
  // must have started on ONE by itself.
  auto* list = new SelectList(nullptr, new CollectionCursor(c.Take()), "Pick", kStandardFrame);
  console.PushKeys({keys::kDown, keys::kEnter});
  EXPECT_EQ(list->MRunI(), 1);
  EXPECT_EQ(list->selected, 1);
  EXPECT_EQ(Printed(CurrentItem(list)), "TWO");
  DestroyPane(list);
}

}  // namespace
