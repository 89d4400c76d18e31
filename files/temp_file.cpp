// Temporary files: the name counter, the directory made on first use, and its removal.
#include "files/temp_file.h"

#include "files/error_report.h"
#include "files/local_file.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "platform/dos/dos.h"

namespace {

// Clears leftovers and makes the directory the first time a name is asked for.
bool EnsureDirectory(TempFilePackage& package) {
  if (package.directoryMade) return true;
  dos::RemoveTemporaryDirectory();
  if (dos::MakeDirectory(dos::kTemporaryDirectory) != 0 && !dos::TemporaryHostDirectory()) {
    ReportFailure(dos::LastError(), "making subdirectory", dos::kTemporaryDirectory);
    return false;
  }
  package.directoryMade = true;
  return true;
}

std::string NextName(TempFilePackage& package) {
  package.counter += 1;
  return std::string(dos::kTemporaryDirectory) + "\\TMP" + std::to_string(package.counter) +
         ".$$$";
}

}  // namespace

TempFilePackage::TempFilePackage() {
  CheckReady(TheHashPackage());
}

TempFilePackage::~TempFilePackage() { dos::RemoveTemporaryDirectory(); }

Ref<LocalFile> NewTempFile() {
  TempFilePackage& package = TheTempFilePackage();
  CheckReady(package);
  if (!EnsureDirectory(package)) return nullptr;
  for (;;) {
    std::string name = NextName(package);
    Ref<LocalFile> file(MakeLocalFile(name.c_str(), 1));
    if (file->temporary != 0 && file->users == 0) return Ref<LocalFile>(file.Take());  // the new item, no one else's
  }
}

std::string NewTempDirectory() {
  TempFilePackage& package = TheTempFilePackage();
  CheckReady(package);
  if (!EnsureDirectory(package)) return {};
  for (;;) {
    std::string name = NextName(package);
    // A name held by a live local file is skipped, as NewTempFile would.
    bool taken = Ref<LocalFile>(MakeLocalFile(name.c_str(), 0))->users != 0;
    if (taken) continue;
    if (dos::MakeDirectory(name) == 0) return name;
    if (dos::LastError() != dos::kAccessDenied) {  // 5: the name exists; try the next
      ReportFailure(dos::LastError(), "making subdirectory", name.c_str());
      return {};
    }
  }
}

void RemoveTempDirectory(const std::string& directory) {
  if (directory.empty()) return;
  dos::FindData found;
  for (int r = dos::FindFirst(directory + "\\*.*", dos::kHidden | dos::kSystem, found); r == 0;
       r = dos::FindNext(found)) {
    dos::Delete(directory + "\\" + found.name);
  }
  dos::RemoveDirectory(directory);
}
