// Running the pager or the editor on the browsed file, and what the browser does after.
#include "viewer/outside_programs.h"

#include <optional>
#include <string>
#include <vector>

#include "files/line_cursor.h"
#include "files/local_file.h"
#include "files/open_file.h"
#include "files/run_program.h"
#include "panes/job.h"
#include "interaction/message_box.h"
#include "panes/container_pane.h"
#include "panes/screen.h"
#include "platform/dos/dos_paths.h"
#include "viewer/file_browser.h"

namespace {

constexpr uint16_t kF3 = 0x3D00;
constexpr uint16_t kF4 = 0x3E00;

// Runs the variable's program (or the fallback) on the browsed file. False when it did not
// start (the user was told).
bool RunOnFile(FileBrowser* browser, const char* variable, const char* fallback) {
  OpenFile* file = browser->Lines()->File();
  if (file == nullptr || file->file == nullptr) return false;
  const std::optional<std::string> host = dos::ToHostPath(file->file->path);
  if (!host) {
    ShowMessage(file->file->path, "\nhas no host path to give to another program.");
    return false;
  }
  std::vector<std::string> words = CommandFromVariable(variable, fallback);
  words.push_back(*host);
  int error = 0;
  const int code = RunOnTerminal(words, &error);
  // The screen was cleared when it was taken back: all of it is painted again.
  if (TheScreen().root != nullptr) ShowPane(TheScreen().root);
  if (code == -1) {
    const std::string text = "Could not start " + words[0] + " (set by " + variable + ")";
    ShowErrorBox(text.c_str(), error);
    return false;
  }
  return true;
}

}  // namespace

int HandleOutsideProgramKeys(FileBrowser* browser) {
  if (!WantsKeys(browser)) return 0;
  if (MatchKey(browser, kF3, "open in your Pager ($PAGER)")) {
    RunOnFile(browser, "PAGER", "less");
    return 1;
  }
  if (MatchKey(browser, kF4, "Edit in your editor ($EDITOR)")) {
    if (!RunOnFile(browser, "EDITOR", "vi")) return 1;
    // The rows of the file are read again when it changed (the browser then repaints).
    if (browser->Lines()->ReadAnewIfChanged()) {
      OpenFile* file = browser->Lines()->File();
      if (file != nullptr && file->file != nullptr && file->file->temporary != 0) {
        ShowMessage("You edited a copy that TEV made (of an archive member, or of output it shows).",
                    "\nThe archive is not changed: the edits are not written back into it.");
      }
    }
    return 1;
  }
  return 0;
}
