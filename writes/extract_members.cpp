// Extraction of a level's members in batches: one list file per batch, or command lines of
// at most 128 bytes when the archiver takes names on its command line (a name longer than
// that alone goes on a line of its own).
#include "writes/extract_members.h"

#include <string>

#include "names/archive_type.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/path_text.h"
#include "files/archive_file.h"
#include "files/local_file.h"
#include "files/run_program.h"
#include "files/temp_file.h"
#include "foundation/block_heap.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "interaction/long_work.h"
#include "platform/dos/dos_errors.h"

namespace {

constexpr std::size_t kCommandRoom = 128;

std::string MemberName(const char* inner, const char* name) {
  char* joined = JoinPath(inner, name);
  std::string text = joined;
  FreeBlock(joined);
  return text;
}

}  // namespace

Result ExtractMembers(const ArchiveType& type, PathName* archive, const char* inner, Cursor* entries,
                      const char* destination, int quiet, int32_t* copied,
                      const std::unordered_set<std::string>* passOver) {
  (void)quiet;  // failures of the archiver are always shown: they lose the user's files
  int32_t ignored = 0;
  if (copied == nullptr) copied = &ignored;
  Ref<PathName> data(WithType(archive, "DATA"));
  const std::string shown = DosPath(archive);
  Ref<LocalFile> source(ArchiveFile(data.get()));
  if (!source) return Result::Failed("extracting", dos::kNoError, shown);
  Ref<LocalFile> capture(NewTempFile());
  if (!capture) return Result::Failed("extracting", dos::LastError(), shown);
  if (inner == nullptr) inner = "";
  AskForStoredNames();

  for (;;) {
    std::string command = std::string(type.extractCommand) + " " + source->path;
    std::string names;
    int32_t members = 0;
    for (Item* item; (item = entries->Current()) != nullptr;) {
      auto* entry = static_cast<NameEntry*>(item);
      if (entry->name == nullptr || IsDirectoryEntry(entry) || (passOver != nullptr && passOver->count(entry->name) != 0)) {
        entries->Forward(1);
        continue;
      }
      std::string name = MemberName(inner, entry->name);
      if (type.listFileSyntax == nullptr) {
        // A name that does not fit even alone (a deep member: paths inside archives have no
        // bound here) gets a command line of its own; the host takes any length.
        if (command.size() + 1 + name.size() > kCommandRoom && members > 0) break;  // the next batch takes it up
        command += " " + name;
      } else {
        names += name + "\n";
      }
      ++members;
      entries->Forward(1);
    }
    if (members == 0) return Result::Done();
    Ref<LocalFile> listFile;
    if (type.listFileSyntax != nullptr) {
      listFile = WriteListFile(names);  // closed and checked before the archiver runs
      if (!listFile) return Result::Failed("extracting", dos::LastError(), shown);
      command += type.listFileSyntax;
      command += listFile->path;
    }
    if (RunAndReport(command.c_str(), capture->path, destination) != 0) {
      Result failed = Result::Failed("extracting", dos::kNoError, shown);
      if (WorkAbandoned()) return std::move(failed).Abandoned();
      return failed;
    }
    *copied += members;
  }
}
