// FileServicesReader: the directory model's listings and invalidations, served by the files.
#include "dirmodel/file_services_reader.h"

#include "listings/directory_reader.h"
#include "listings/list_directory.h"
#include "files/open_file.h"
#include "digests/subtree_digest.h"

namespace {

class FileServicesReader : public DirectoryReader {
 public:
  int MReadDirectoryI(Ref<PathName> path, int directoriesOnly, const char* mask, int hostNames,
                      EntrySink& sink) override {
    return ReadDirectoryInto(std::move(path), directoriesOnly, mask, hostNames, sink);
  }
  void MForgetFilesUnderV(const char* dosPath) override {
    InvalidateUnder(dosPath);
    ForgetSubtreesUnder(dosPath);  // a write there: subtree status is read again
  }
  int MRanOutOfRoomI() override { return ListingRanOutOfRoom() ? 1 : 0; }
};

}  // namespace

DirectoryReader& TheFileServicesReader() {
  static FileServicesReader reader;
  return reader;
}
