#include "shell/entry.h"

#include <cstdio>
#include <string>

#include "foundation/fatal_error.h"
#include "foundation/lru_heap.h"
#include "panes/pane.h"
#include "platform/console/terminal_restore.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_stdout.h"
#include "platform/dos/dos_tempdir.h"
#include "platform/dos/dos_tree.h"
#include "shell/global_objects.h"
#include "text/deferred_errors.h"
#include "viewer/file_browser.h"
#include "viewer/lists_viewer.h"

namespace {

// Every way out leaves the terminal usable and the private temporary directory removed.
void PrepareTheHost() {
  dos::Init();
  SetFatalRestoreHook(console::RestoreTerminal);
  console::AtSignalExit(dos::RemovePendingTemporaries);
  console::AtSignalExit(dos::RemoveTemporaryDirectory);
  InstallFileBrowser();
}

// The shell function of the manual follows the directory printed here.
void TellTheShell(const std::string& dosDirectory) {
  if (dosDirectory.empty() || dos::StandardOutputIsTerminal()) return;
  if (std::optional<std::string> host = dos::ToHostPath(dosDirectory)) {
    std::printf("%s\n", host->c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int RunTev(int argc, char** argv) {
  PrepareTheHost();
  std::string leaveTo;
  {
    auto* viewer = new ListsViewer(nullptr, 0);
    FillParent(viewer);
    int added = 1;
    if (argc > 1) {
      // The paths one by one; the first that cannot be added ends the list.
      for (int i = 1; i < argc && added; ++i) added = AddPath(viewer, dos::ArgumentToDosPath(argv[i]));
    } else {
      added = AddPath(viewer, ".");
    }
    ShowPane(viewer);
    if (added) RunEventLoop(viewer, 1);
    leaveTo = viewer->exitDirectory;
    DestroyPane(viewer);
  }
  // Every cached listing, FileDir and image goes back to the heap before the global objects
  // check at their destruction that nothing is left.
  while (TheLRUHeap().MDropI() != 0) {
  }
  FlushDeferredErrors();
  TellTheShell(leaveTo);
  return 0;
}
