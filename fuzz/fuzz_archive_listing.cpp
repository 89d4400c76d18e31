// The archive listing parser on listings of all four dialects, with any inner path and mask.
// A stand-in archiver prints the fuzzed listing, so the text goes the whole way an archiver's
// listing goes: run, captured, read through the open-file cache, parsed. Every entry has a
// name that is one plain component, attributes the program knows, and a date and time in range.
// Input: the dialect byte, a flag byte (bit 0: subdirectories only), the inner path, a line
// feed, the mask, a line feed, then the listing itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "names/dos_stamp.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "files/archive_file.h"
#include "listings/archive_listing.h"
#include "foundation/collection.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "fuzz/fuzz_target.h"
#include "platform/dos/dos.h"
#include "interaction/message_box.h"

namespace {

const char* const kExtensions[] = {".ARC", ".LZH", ".ZIP", ".ZOO"};
const char* const kArchivers[] = {"PKUNPAK.EXE", "LHA.EXE", "PKUNZIP.EXE", "ZOO.EXE"};

// A private drive D: holding the archive, and the four archivers as one script that prints
// the archive's bytes as its listing.
struct Stage {
  std::string root;
  std::string archive[4];
  MessageLog log;  // the "Running:" notices and any failure reports land here

  Stage() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tevfuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fuzz::Fail("no temporary directory");
    root = pattern;
    std::string bin = root + "/bin";
    mkdir(bin.c_str(), 0755);
    mkdir((root + "/d").c_str(), 0755);
    for (int i = 0; i < 4; ++i) {
      std::string script = bin + "/" + kArchivers[i];
      std::ofstream(script) << "#!/bin/sh\nexec cat \"$TEV_FUZZ_LISTING\"\n";
      chmod(script.c_str(), 0755);
    }
    std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
    if (dos::InitFromTable("D=" + root + "/d") != 0) fuzz::Fail("drive D: not set up");
  }
  ~Stage() {
    std::string command = "rm -rf '" + root + "'";
    if (system(command.c_str()) != 0) {
    }
  }
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

bool DateInRange(DosStamp s) {
  int month = (s.date >> 5) & 15, hour = s.time >> 11, minute = (s.time >> 5) & 63;
  return month <= 12 && hour <= 23 && minute <= 59 && (s.time & 31) == 0;
}

}  // namespace

TEV_FUZZ_TARGET(archive_listing)(const uint8_t* data, size_t size) {
  Stage& stage = TheStage();
  fuzz::Input input(data, size);
  int dialect = input.Byte() % 4;
  int pickerFlag = input.Byte() & 1;
  std::string inner = input.Text('\n');
  std::string mask = input.Text('\n');
  std::string_view listing = input.Rest();
  for (std::string* s : {&inner, &mask})
    for (char& c : *s)
      if (c == 0) c = '_';

  std::string host = stage.root + "/d/A" + kExtensions[dialect];
  std::ofstream(host, std::ios::binary | std::ios::trunc).write(listing.data(), std::streamsize(listing.size()));
  setenv("TEV_FUZZ_LISTING", host.c_str(), 1);
  // Every input is a new archive: nothing of the last one's listing may be reused.
  InvalidateArchiveFilesUnder("D:\\");
  while (TheLRUHeap().MDropI() != 0) {
  }
  stage.log.entries.clear();

  std::string path = std::string("D:\\A") + kExtensions[dialect] + (inner.empty() ? "" : "\\" + inner);
  Ref<Item> level(ListArchiveLevel(ParsePath(path), pickerFlag, mask.c_str()));
  // The captured listing is a temporary file that only the cache holds: drop it now, as the
  // program does before it exits, not in the static destructors at the end of the run.
  struct DropCaches {
    ~DropCaches() {
      while (TheLRUHeap().MDropI() != 0) {
      }
    }
  } dropLater;
  if (IsEmptyItem(level.get())) return 0;
  std::set<std::string> seen;
  ForEachItem(static_cast<Collection*>(level.get()), [&](Item* item) {
    auto* entry = static_cast<NameEntry*>(item);
    std::string name = entry->name;
    std::string what = "entry \"" + fuzz::Shown(name) + "\"";
    FUZZ_CHECK(!name.empty() && name != "." && name != "..", what);
    FUZZ_CHECK(name.find_first_of("\\/:") == std::string::npos, what);
    FUZZ_CHECK(seen.insert(name).second, what + " twice");
    FUZZ_CHECK((entry->attributes & ~0x17) == 0, what + " attributes " + std::to_string(entry->attributes));
    FUZZ_CHECK(!pickerFlag || (entry->attributes & 0x10) != 0, what + " is no directory");
    auto* version = static_cast<Version*>(ItemAt(entry->versions, 0));
    FUZZ_CHECK(version != nullptr && version->size >= 0, what);
    FUZZ_CHECK(DateInRange(version->stamp),
               what + " stamp " + std::to_string(version->stamp.date) + " " + std::to_string(version->stamp.time));
  });
  return 0;
}
