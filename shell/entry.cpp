#include "shell/entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/block_heap.h"
#include "foundation/lru_heap.h"
#include "platform/farheap/farheap.h"
#include "panes/pane.h"
#include "platform/console/terminal_restore.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_stdout.h"
#include "platform/dos/dos_tempdir.h"
#include "platform/dos/dos_tree.h"
#include "shell/global_objects.h"
#include "text/deferred_errors.h"
#include "text/fatal_error.h"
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

// The heap limit from TEV_HEAP and a leading "--heap SIZE" or "--heap=SIZE" (which wins);
// returns the index of the first path argument, or -1 after reporting a size that is not
// one.
int TakeHeapSetting(int argc, char** argv) {
  const char* setting = farheap::LimitSetting();
  const char* from = "TEV_HEAP";
  int first = 1;
  if (argc > 1 && std::strncmp(argv[1], "--heap=", 7) == 0) {
    setting = argv[1] + 7;
    from = "--heap";
    first = 2;
  } else if (argc > 1 && std::strcmp(argv[1], "--heap") == 0) {
    setting = argc > 2 ? argv[2] : "";
    from = "--heap";
    first = 3;
  }
  if (setting == nullptr) return first;
  std::size_t limit = HeapPackage::ParseLimit(setting);
  if (limit == 0) {
    std::fprintf(stderr, "tev: %s needs a heap size such as 512M or 2G, not \"%s\"\n", from,
                 setting);
    return -1;
  }
  TheHeap().SetLimit(limit);
  return first;
}

}  // namespace

int RunTev(int argc, char** argv) {
  int first = TakeHeapSetting(argc, argv);
  if (first < 0) return 2;
  PrepareTheHost();
  std::string leaveTo;
  {
    auto* viewer = new ListsViewer(nullptr, 0);
    FillParent(viewer);
    int added = 1;
    if (argc > first) {
      // The paths one by one; the first that cannot be added ends the list.
      for (int i = first; i < argc && added; ++i) added = AddPath(viewer, dos::ArgumentToDosPath(argv[i]));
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
