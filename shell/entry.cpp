#include "shell/entry.h"

#include "shell/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/block_heap.h"
#include "foundation/fatal_error.h"
#include "foundation/lru_heap.h"
#include "platform/farheap/farheap.h"
#include "panes/pane.h"
#include "platform/console/terminal_restore.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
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
  dos::RaiseHandleLimit();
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

// The heap limit from TEV_HEAP, or from --heap on the command line (which wins); false after
// reporting a size that is not one.
bool ApplyHeapSetting(const CommandLine& line) {
  const char* setting = farheap::LimitSetting();
  const char* from = "TEV_HEAP";
  if (line.heapGiven) {
    setting = line.heap.c_str();
    from = "--heap";
  }
  if (setting == nullptr) return true;
  int adjusted = 0;
  std::size_t limit = HeapPackage::ParseLimit(setting, &adjusted);
  if (limit == 0) {
    std::fprintf(stderr, "tev: %s needs a heap size such as 512M or 2G, not \"%s\"\n", from,
                 setting);
    return false;
  }
  // A size outside what the heap can be is used at the nearest end, and the user is told.
  if (adjusted < 0) {
    std::fprintf(stderr, "tev: %s %s is less than the smallest heap: the heap is %zuM\n", from, setting,
                 HeapPackage::kMinSetting >> 20);
  } else if (adjusted > 0) {
    std::fprintf(stderr, "tev: %s %s is more than the largest heap: the heap is 4G\n", from, setting);
  }
  TheHeap().SetLimit(limit);
  return true;
}

}  // namespace

int RunTev(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::kHelp:
      std::fputs(kUsageText, stdout);
      return 0;
    case CommandLine::kVersion:
      std::printf("%s\n", kProgramVersion);
      return 0;
    case CommandLine::kBadOption:
      std::fprintf(stderr, "tev: unknown option %s (tev --help lists the options; -- ends them)\n",
                   line.badOption.c_str());
      return 2;
    case CommandLine::kShow:
      break;
  }
  if (!ApplyHeapSetting(line)) return 2;
  PrepareTheHost();
  std::string leaveTo;
  {
    auto* viewer = new ListsViewer(nullptr, 0);
    FillParent(viewer);
    if (line.longNames) ShowHostNames(viewer, 1);
    int added = 1;
    if (!line.paths.empty()) {
      // The paths in their order, read into one FileDir; the first that cannot be added
      // ends the list.
      std::vector<std::string> texts;
      for (const std::string& argument : line.paths) texts.push_back(dos::ArgumentToDosPath(argument));
      added = AddPaths(viewer, texts);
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
