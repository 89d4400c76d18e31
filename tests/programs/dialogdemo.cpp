// dialogdemo: a dialog with one line editor on the real terminal. End-to-end tests type a
// path into the field, read it back from the screen and end the dialog.
//
//   dialogdemo [initial text] [second prompt]
//
// With a second prompt the dialog has two editors (the second one on top, with the focus).
// When the screen is given back, the program prints the dialog's result, `confirmed` and
// each field's text, one per line, on standard output.
#include <cstdio>
#include <string>

#include "foundation/lru_heap.h"
#include "panes/dialog.h"
#include "panes/line_editor.h"

int main(int argc, char** argv) {
  int result = 0;
  int confirmed = 0;
  std::string first;
  std::string second;
  {
    auto* dialog = new Dialog(nullptr, "Dialog Demo", nullptr);
    auto* path = new LineEditor(dialog, argc > 1 ? argv[1] : nullptr, "Path");
    AddGadget(dialog, path);
    LineEditor* other = nullptr;
    if (argc > 2) {
      other = new LineEditor(dialog, nullptr, argv[2]);
      AddGadget(dialog, other);
    }
    result = dialog->MRunI();
    confirmed = dialog->confirmed;
    first = path->buffer;
    if (other != nullptr) second = other->buffer;
    DestroyPane(other);
    DestroyPane(path);
    DestroyPane(dialog);
  }
  while (TheLRUHeap().MDropI() != 0) {
  }
  std::printf("result %d\nconfirmed %d\nfield %s\n", result, confirmed, first.c_str());
  if (argc > 2) std::printf("field %s\n", second.c_str());
  return 0;
}
