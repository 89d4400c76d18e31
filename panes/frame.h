// Frames: the single-line box, title and key legend around every list, dialog and box.
//
// A frame is a child of the pane it surrounds (its content) and is handed each job after
// the content's own handler, so it sees only the keys nobody in the window took. It gives
// every window the same commands: Esc and Backspace abandon (the loop ends with 2), F10
// opens a menu of everything the window accepts at that moment (built by running the
// content's handler on a help job), F1 shows the user manual, and any other key nobody took
// brings up the "UNKNOWN COMMAND KEY" message, whose Enter opens the menu. A key that is one of
// the window's commands but does not apply at the moment is the window's to explain
// (ExplainUnavailableKey), so that message stays for keys that are no command. A plain frame
// (message boxes) only abandons.
//
// The box takes the frame's outermost cells; the content's area is the frame inset by two
// cells on every side, with one blank cell between the line and the content.
//
//   Frame* frame = new Frame(list, "Path Picker", list, kStandardFrame);
//   frame->MSetRectV(0, 0, list->Width() - 1, list->Height() - 1);
//   // the list's handler ends with: return PassToChild(frame);
#pragma once

#include <cstdint>
#include <string>

#include "panes/pane.h"

class TextPane;

enum FrameStyle : int16_t {
  kStandardFrame = 0,  // legend Esc-Quit F10-Menu; menu, help and unknown keys handled
  kPlainFrame = 1,     // legend Esc-Quit; abandon only
  kMenuFrame = 2,      // as standard, the title followed by "Menu"
};

class Frame : public Pane {
 public:
  // title: a text item or a collection of them (null: the empty text).
  // content: the pane whose commands the menu lists (null: the parent, else the frame).
  Frame(Pane* parent, Ref<Item> title, Pane* content, int style);
  Frame(Pane* parent, const char* title, Pane* content, int style);
  ~Frame() override;  // destroys the title and legend panes

  void MSetRectV(int left, int top, int right, int bottom) override;
  int MHandleJobI() override;

  TextPane* titlePane;   // owned; shows menuTitle on the top line
  TextPane* legendPane;  // owned, active; shows the key legend on the bottom line
  int16_t lastColumn = -1;
  int16_t lastRow = -1;
  Pane* content;          // not held
  int16_t style;
  Ref<Collection> title;
  Ref<Collection> menuTitle;  // title, with "Menu" appended in the menu style
};

// The content's area for a frame of the given outer size: 4 less each way, at least 0.
Ref<XY> InnerSize(Frame* frame, int outerWidth, int outerHeight);
// The larger of the title's and the legend's best widths within the maximum, less 2, at
// least 0, as (width, 0).
Ref<XY> MinInnerWidth(Frame* frame, Ref<XY> maximum);
// For a key that is one of the window's commands but does not apply here (on this row, with
// these paths): when the pane's job is that keystroke, the key is taken and a message says what
// the command needs, instead of the "UNKNOWN COMMAND KEY" the frame gives a key that is no
// command. The menu does not offer it. 1 when the key was taken.
int ExplainUnavailableKey(Pane* pane, uint16_t key, const std::string& needs);
// Opens the menu of the frame's content just under (or above) the frame's bottom line and
// runs it; a command chosen there travels back in the frame's job. The menu loop's result.
int ShowMenu(Frame* frame);
// Shows the user manual (TEV.DOC beside the program, or where an installation keeps it) in
// the file browser; a message names the places looked in when it is in none of them.
void ShowManual();
// Ctrl-Z: stops the program for the shell (console Suspend); when it goes on, the whole
// screen is painted again.
void SuspendProgram();

// The file browser, installed by the viewer: browses the file at the DOS path under the
// title and returns its loop's result. Without one, F1 reports that the manual cannot be
// opened.
using ManualBrowser = int (*)(const char* dosPath, const char* title);
void SetManualBrowser(ManualBrowser browser);
