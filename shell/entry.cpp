#include "shell/entry.h"

#include "shell/command_line.h"
#include "shell/exit_directory.h"
#include "shell/settings.h"
#include "shell/start_failure.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "names/path_name.h"
#include "names/remote_path.h"
#include "foundation/block_heap.h"
#include "foundation/fatal_error.h"
#include "foundation/lru_heap.h"
#include "platform/farheap/farheap.h"
#include "panes/pane.h"
#include "platform/console/console_options.h"
#include "platform/console/terminal_restore.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_environment.h"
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

// The terminal must be able to place characters anywhere on it; "dumb" cannot (an unknown
// or unset TERM is refused when the terminal is opened).
bool TerminalCanShowTheScreen() {
  std::optional<std::string> term = dos::EnvironmentValue("TERM");
  if (term && *term == "dumb") {
    std::fprintf(stderr, "The terminal type dumb cannot show TEV's screen: it cannot move the cursor (TERM)\n");
    return false;
  }
  return true;
}

// The drive table: DOSDRIVES when it is set and not empty, else the settings file's drives, which then
// become DOSDRIVES for this run and its children. False after naming each bad entry.
bool ChooseTheDrives(const Settings& settings, const std::string& settingsPath) {
  std::optional<std::string> table = dos::EnvironmentValue("DOSDRIVES");
  std::string from = "DOSDRIVES";
  // An empty DOSDRIVES names no drive, as if it were not set.
  if ((!table || table->empty()) && settings.drivesGiven) {
    table = settings.drives;
    from = settingsPath + ": drives";
  }
  if (!table) return true;
  const std::vector<std::string> faults = dos::DriveTableFaults(*table);
  for (const std::string& fault : faults) std::fprintf(stderr, "tev: %s: %s\n", from.c_str(), fault.c_str());
  if (!faults.empty()) return false;
  if (from != "DOSDRIVES") dos::SetEnvironmentValue("DOSDRIVES", *table);
  return true;
}

// What the terminal is asked for besides the screen, before it starts: the mouse (unless
// --no-mouse) and colours (the settings file's colours entry, when given).
//
// The user's choices about the terminal (--no-mouse, the settings' colours), settled before
// the terminal is taken over.
void AskTheTerminal(const CommandLine& line, const Settings& settings) {
  SetMouseWanted(!line.noMouse);
  if (settings.colours >= 0) SetColoursWanted(settings.colours == 1);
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
      std::fputs(line.error.c_str(), stderr);
      return 2;
    case CommandLine::kShow:
      break;
  }
  const std::optional<std::string> xdg = dos::EnvironmentValue("XDG_CONFIG_HOME");
  const std::optional<std::string> home = dos::EnvironmentValue("HOME");
  const std::string settingsPath = SettingsPath(xdg ? xdg->c_str() : nullptr, home ? home->c_str() : nullptr);
  const Settings settings = ReadSettings(settingsPath);
  for (const std::string& fault : settings.faults) std::fprintf(stderr, "tev: %s\n", fault.c_str());
  if (!settings.faults.empty()) return 2;
  if (!ChooseTheDrives(settings, settingsPath)) return 2;
  if (!ApplyHeapSetting(line)) return 2;
  ChooseDirFile chooseDir;
  if (line.chooseDirGiven) {
    std::string why;
    if (!chooseDir.Open(line.chooseDir, &why)) {
      std::fprintf(stderr, "tev: --choose-dir '%s': %s\n", line.chooseDir.c_str(), why.c_str());
      return 2;
    }
  }
  if (!TerminalCanShowTheScreen()) return 1;
  AskTheTerminal(line, settings);
  PrepareTheHost();
  std::string leaveTo;
  std::string failure;
  {
    auto* viewer = new ListsViewer(nullptr, 0);
    FillParent(viewer);
    if (line.longNames || settings.view == 1) viewer->ShowHostNames(1);
    int added = 1;
    {
      // What the screen says about a path that cannot be shown is said again on standard
      // error once the screen is given back.
      StartWitness witness;
      std::vector<std::string> texts;
      if (!line.paths.empty()) {
        // The paths in their order, read into one FileDir; the first that cannot be added
        // ends the list.
        for (const std::string& argument : line.paths) {
          texts.push_back(TypedByHostName(ArgumentToPathText(argument), argument));
        }
        added = viewer->AddPaths(texts).ok();
      } else {
        texts.push_back(".");
        added = viewer->AddPath(".").ok();
      }
      ShowPane(viewer);
      if (!added) {
        const std::vector<std::string> typed = line.paths.empty() ? std::vector<std::string>{"."} : line.paths;
        failure = StartFailureText(witness, texts, typed);
      }
    }
    if (added) RunEventLoop(viewer, 1);
    leaveTo = viewer->ExitDirectory();
    DestroyPane(viewer);
  }
  // Every cached listing, FileDir and image goes back to the heap before the global objects
  // check at their destruction that nothing is left.
  while (TheLRUHeap().MDropI() != 0) {
  }
  FlushDeferredErrors();
  if (!failure.empty()) {
    // The screen is given back: the reason stays readable, and no directory is given to a
    // shell that follows "Exit to directory".
    std::fputs(failure.c_str(), stderr);
    std::fflush(stderr);
    chooseDir.WriteAndClose("", &failure);
    return 1;
  }
  std::string why;
  if (!TellTheShell(leaveTo, chooseDir, &why)) {
    std::fprintf(stderr, "tev: --choose-dir '%s': %s\n", chooseDir.Path().c_str(), why.c_str());
    return 1;
  }
  return 0;
}
