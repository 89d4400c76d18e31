#include "viewer/file_browser.h"

#include <string>

#include "dirmodel/path_name.h"
#include "files/junk_filter_tool.h"
#include "files/line_cursor.h"
#include "files/open_file.h"
#include "files/run_program.h"
#include "foundation/ref.h"
#include "panes/boxed_list.h"
#include "panes/frame.h"
#include "tools/message_box.h"

int BrowseFile(PathName* path, const char* title, const char* text) {
  std::string display;
  if (title == nullptr) title = "File Viewer";
  if (text == nullptr) {
    display = DisplayPath(path);
    text = display.c_str();
  }
  OpenFile* file = OpenPathFile(path);
  if (file == nullptr) {
    ShowMessage(title, text, "\n\nCan not open file for browsing.\n");
    return 1;
  }
  auto* list = new BoxedList(nullptr, MakeLineCursor(file, new JunkFilterTool(text, 0)), title,
                             kStandardFrame);
  list->MRunI();
  DestroyPane(list);
  return 0;
}

namespace {

int BrowseAtDosPath(const char* dosPath, const char* title, const char* heading) {
  Ref<PathName> path(ParsePath(dosPath));
  return BrowseFile(path.get(), title, heading);
}

int BrowseManual(const char* dosPath, const char* title) {
  return BrowseAtDosPath(dosPath, title, nullptr);
}

}  // namespace

void InstallFileBrowser() {
  SetCapturedOutputBrowser(BrowseAtDosPath);
  SetManualBrowser(BrowseManual);
}
