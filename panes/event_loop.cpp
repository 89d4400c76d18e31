// The event loop: keys become keystroke jobs, follow-up jobs run where their level says.
//
// Modal panes (menus, dialogs, message boxes) run loops inside loops. A command chosen in a
// menu travels outwards as a follow-up job whose level counts the loops still to pass: each
// loop on the way lowers it by one and ends with 3, and the loop where it reaches 0 runs it
// as if its key had been pressed there. Loops nested deeper than the screen package's limit
// warn the user instead of running out of stack: every Esc then closes one of them. While
// more keys are waiting, painting may wait for the last of them (panes/paint_later.h).
#include "panes/list_pane.h"
#include "panes/paint_later.h"
#include "panes/pane.h"
#include "panes/text_pane.h"
#include "platform/console/keys.h"

namespace {

class LoopDepth {
 public:
  explicit LoopDepth(ScreenPackage& screen) : screen_(screen) { ++screen_.loopDepth; }
  ~LoopDepth() { --screen_.loopDepth; }
  LoopDepth(const LoopDepth&) = delete;
  LoopDepth& operator=(const LoopDepth&) = delete;

 private:
  ScreenPackage& screen_;
};

// Shows the warning until Esc is pressed; the Esc is then handled like any key.
uint16_t WarnLowOnStack() {
  auto* box = new TextPane(nullptr, "Low on stack.\nPress [Esc] key several times to quit some dialogs.");
  box->MFitV();
  ShowPane(box);
  uint16_t key;
  do {
    key = ReadKey();
  } while (key != console::kKeyEsc);
  DestroyPane(box);
  return key;
}

}  // namespace

int RunEventLoop(Pane* pane, int outermost) {
  ScreenPackage& screen = TheScreen();
  LoopDepth depth(screen);
  console::Console& console = console::Active();
  for (;;) {
    if (screen.cursorRequestX >= 0) {
      console.SetCursor(screen.cursorRequestX, screen.cursorRequestY);
      console.SetCursorShape(console::CursorShape::kNormal);
    }
    uint16_t key = ReadKey();
    if (screen.loopDepth > screen.loopLimit) key = WarnLowOnStack();
    // With more keys behind this one, what it paints may wait for the burst's end; without,
    // what waits is painted now, so the key starts from the screen it would have found.
    DecidePaintWaits(KeyWaiting());
    Ref<Job> keystroke(KeystrokeJob(key));
    // Every repaint while the key is handled that wants a visible cursor asks again.
    console.SetCursorShape(console::CursorShape::kHidden);
    screen.cursorRequestX = -1;
    screen.cursorRequestY = -1;
    // The mouse acts on the list under it (panes/list_pane.h); it is no key of a command, so
    // a report that no list takes is dropped rather than called an unknown key.
    if (console::IsMouseKey(key)) {
      const console::MousePoint at = console::LastMousePoint();
      HandleMouse(key, at.x, at.y);
      continue;
    }
    int result = DispatchJob(pane, keystroke);
    while (result == 0 && keystroke->next != nullptr) {
      Job* next = keystroke->next.get();
      if (next->level < 0) break;
      if (next->level == 0) {
        Ref<Job> followUp = keystroke->next;
        result = DispatchJob(pane, followUp);
        keystroke = std::move(followUp);
        continue;
      }
      // Meant for a loop further out: whoever called this loop finds it in the pane's job.
      if (outermost == 0) {
        Ref<Job> posted(WithNext(pane->job, WithLevel(keystroke->next, next->level - 1)));
        SetJob(pane, posted.get());
      }
      result = 3;
    }
    if (result != 0) return result;
  }
}
