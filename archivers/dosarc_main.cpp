// dosarc: the stand-in for the DOS archivers PKUNPAK, LHA, PKUNZIP and ZOO, and UNPACK, the
// reader of tar, 7z, cpio, ISO, deb and rpm archives and of single compressed files.
//
// One program, started under the five names, lists an archive in the chosen archiver's own
// columns or extracts named members flat into the current directory. Paths arrive in DOS
// form. With DOSARC_STORED_NAMES set (the program sets it for every archiver it runs),
// listings end each entry with its stored name and extracted members land under those names. Exit codes: 0 done; 1 a member was missing, refused or could not be written; 2 a
// wrong command line; 3 the archive cannot be read; 4 stopped by a signal (SIGTERM, SIGINT,
// SIGHUP), with nothing of the member in progress kept. Every failure says why on standard error,
// which the program shows to the user.
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "archivers/archive_reader.h"
#include "archivers/command_line.h"
#include "archivers/decompress.h"
#include "archivers/dos_access.h"
#include "archivers/flat_output.h"
#include "archivers/listing.h"
#include "archivers/stop_request.h"

namespace {

using namespace dosarc;

constexpr int kMemberFailed = 1;
constexpr int kUsage = 2;
constexpr int kBadArchive = 3;
constexpr int kStopped = 4;

int Fail(Dialect dialect, int code, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", ProgramName(dialect), text.c_str());
  return code;
}

// The member names of a list file: one a line; blank lines are ignored.
bool ReadListFile(const std::string& dosPath, std::vector<std::string>& names, std::string& error) {
  std::optional<std::string> host = HostPathOf(dosPath);
  struct stat st {};
  if (!host || stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "cannot find the list file " + dosPath;
    return false;
  }
  std::ifstream in(*host, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::string name = NormalizeRequest(line);
    if (!WithoutLeadingSeparator(name).empty()) names.push_back(name);
  }
  if (in.bad()) {
    error = "cannot read the list file " + dosPath;
    return false;
  }
  return true;
}

int Run(Dialect dialect, const std::vector<std::string>& args) {
  std::string error;
  std::optional<Command> command = ParseCommandLine(dialect, args, error);
  if (!command) return Fail(dialect, kUsage, error);

  std::optional<std::string> host = HostPathOf(command->archive);
  struct stat st {};
  if (!host || stat(host->c_str(), &st) != 0) return Fail(dialect, kBadArchive, "cannot find " + command->archive);
  if (!S_ISREG(st.st_mode)) return Fail(dialect, kBadArchive, command->archive + " is not a file");

  if (command->identify) {
    std::printf("%s\n", IdentifyArchive(*host).c_str());
    return std::fflush(stdout) == 0 ? 0 : Fail(dialect, kMemberFailed, "cannot write the type");
  }
  if (command->decompress) {
    if (!Decompress(*host, error)) return Fail(dialect, StopRequested() ? kStopped : kBadArchive, command->archive + ": " + error);
    return 0;
  }

  const char* stored = std::getenv(kStoredNamesVariable);
  const bool storedNames = stored != nullptr && stored[0] != 0;
  std::unique_ptr<ArchiveReader> reader = MakeReader(dialect, *host);
  std::vector<Member> members;

  // One member of a stream (a compressed tar has no directory): read up to it only. The
  // member is taken when the names read so far, settled, give it the requested name; a name
  // that only a later member could make clash is not taken early (the whole listing decides).
  std::vector<std::string> requests;
  if (!command->list) {
    if (!command->listFile.empty()) {
      if (!ReadListFile(command->listFile, requests, error)) return Fail(dialect, kUsage, error);
    } else {
      for (const std::string& name : command->members)
        if (!WithoutLeadingSeparator(NormalizeRequest(name)).empty()) requests.push_back(NormalizeRequest(name));
    }
    if (requests.empty()) return Fail(dialect, kUsage, "no members named");
  }
  if (!command->list && requests.size() == 1) {
    const std::string want = WithoutLeadingSeparator(requests.front());
    auto picks = [&want](std::vector<Member>& read) {
      const Member& m = read.back();
      if (m.directory || !IsSafeMemberPath(m.hostPath) || UnclashedDosPath(m.hostPath) != want) return false;
      AssignDosNames(read);
      return read.back().dosPath == want;
    };
    std::unique_ptr<MemberOutput> output = MakeFlatOutput(storedNames);
    int picked = reader->ExtractFirstPicked(members, picks, *output, error);
    output.reset();
    if (picked < 0 && StopRequested()) return Fail(dialect, kStopped, "stopped before all members were extracted");
    if (picked < 0) return Fail(dialect, members.empty() ? kBadArchive : kMemberFailed, command->archive + ": " + error);
    if (picked > 0) {
      if (reader->refused > 0) return kMemberFailed;
      std::printf("Extracting: %s\n", members.back().dosPath.c_str());
      return 0;
    }
  } else if (!reader->List(members, error)) {
    return Fail(dialect, kBadArchive, command->archive + ": " + error);
  }
  AssignDosNames(members);

  if (command->list) {
    std::string listing = FormatListing(dialect, command->archive, members, storedNames);
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail(dialect, kMemberFailed, "cannot write the listing");
  }

  // Members of one stored name have DOS names of their own (member.h).
  std::map<std::string, const Member*> byName;
  std::map<std::string, const Member*> unsafeByName;
  for (const Member& m : members) {
    if (m.directory) continue;
    if (m.dosPath.empty()) unsafeByName[m.shownName] = &m;
    else byName[m.dosPath] = &m;
  }
  int result = 0;
  std::set<long> chosen;
  std::vector<const Member*> wanted;
  for (const std::string& request : requests) {
    auto it = byName.find(WithoutLeadingSeparator(request));
    if (it != byName.end()) {
      if (chosen.insert(it->second->index).second) wanted.push_back(it->second);
    } else if (unsafeByName.count(request)) {
      result = Fail(dialect, kMemberFailed, request + ": refused, its name would leave the current directory");
    } else {
      result = Fail(dialect, kMemberFailed, request + ": no such member in " + command->archive);
    }
  }
  std::sort(wanted.begin(), wanted.end(), [](const Member* a, const Member* b) { return a->index < b->index; });

  std::unique_ptr<MemberOutput> output = MakeFlatOutput(storedNames);
  bool extracted = reader->Extract(wanted, *output, error);
  output.reset();  // a member in progress is removed
  if (StopRequested()) return Fail(dialect, kStopped, "stopped before all members were extracted");
  if (!extracted) return Fail(dialect, kMemberFailed, error);
  for (const Member* m : wanted)
    if (!m->system || m->link) std::printf("Extracting: %s\n", m->dosPath.c_str());
  return reader->refused > 0 ? kMemberFailed : result;
}

// Without TZ the C library looks at /etc/localtime again on every mktime (libarchive makes
// two a ZIP member): naming the same file once keeps the same zone without 200,000 stats for
// a 100,000-member listing. A TZ the user set is left alone.
void PinTimeZone() {
  if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");  // member names come back from libarchive as UTF-8
  PinTimeZone();
  std::optional<Dialect> dialect = DialectFromProgramName(argc > 0 ? argv[0] : "");
  if (!dialect) {
    std::fprintf(stderr, "dosarc: start this program as PKUNPAK.EXE, LHA.EXE, PKUNZIP.EXE, ZOO.EXE or UNPACK.EXE\n");
    return kUsage;
  }
  InitDosAccess();
  InstallStopHandlers();
  return Run(*dialect, std::vector<std::string>(argv + 1, argv + argc));
}
