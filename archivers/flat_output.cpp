// The flat extraction target (see flat_output.h).
#include "archivers/flat_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "archivers/dos_access.h"
#include "platform/dos/dos_paths.h"
#include "archivers/stop_request.h"
#include "platform/names83/names83.h"

namespace dosarc {
namespace {

std::string LastDosName(const std::string& dosPath) {
  std::size_t slash = dosPath.rfind('\\');
  return slash == std::string::npos ? dosPath : dosPath.substr(slash + 1);
}

bool Exists(const std::string& path, struct stat& st) { return lstat(path.c_str(), &st) == 0; }

// A stored text (a link's target) for a message: control bytes become "?".
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

class FlatOutput : public MemberOutput {
 public:
  explicit FlatOutput(bool storedNames) : storedNames_(storedNames) {}
  ~FlatOutput() override { Abort(); }

  bool Begin(const Member& member, std::string& error) override {
    Abort();
    name_ = member.dosPath;
    std::string lastName(LastComponent(storedNames_ && !member.landingPath.empty() ? member.landingPath : member.hostPath));
    if (member.dosPath.empty() || lastName.empty() || lastName == "." || lastName == ".." ||
        lastName.find('/') != std::string::npos) {
      error = member.shownName + ": refused, its name would leave the current directory";
      return false;
    }
    if (!(storedNames_ ? StoredTarget(lastName, error) : Target(member, lastName, error))) return false;
    written_ = 0;
    holeAtEnd_ = false;
    declared_ = member.lengthKnown ? member.length : UINT64_MAX;
    struct statvfs disk {};
    if (member.lengthKnown && statvfs(".", &disk) == 0) {
      std::uint64_t room = std::uint64_t(disk.f_bavail) * disk.f_frsize;
      if (member.length > room) {
        error = name_ + ": " + std::to_string(member.length) + " bytes do not fit on the disk of " + HereInDosForm() +
                ", which has " + std::to_string(room) + " bytes free; nothing was written";
        return false;
      }
    }
    std::string pattern = "./.dosarc-XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) {
      error = name_ + ": cannot create a file here: " + std::strerror(errno);
      return false;
    }
    scratch_ = pattern;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    return true;
  }

  bool Write(const char* data, std::size_t size, std::string& error) override {
    if (size > declared_ - written_) {
      error = name_ + ": holds more than the " + std::to_string(declared_) +
              " bytes its header declares; the archive is damaged or forged, and nothing of the member was kept";
      return false;
    }
    while (size > 0) {
      if (StopRequested()) {
        error = name_ + ": stopped; nothing was kept";
        return false;
      }
      ssize_t n = write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
          error = name_ + ": the disk of " + HereInDosForm() + " is full after " + std::to_string(written_) +
                  " bytes of it; nothing was kept";
        } else {
          error = name_ + ": write failed: " + std::strerror(errno);
        }
        return false;
      }
      written_ += static_cast<std::uint64_t>(n);
      holeAtEnd_ = false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Skip(std::uint64_t size, std::string& error) override {
    if (size > declared_ - written_) {
      error = name_ + ": holds more than the " + std::to_string(declared_) +
              " bytes its header declares; the archive is damaged or forged, and nothing of the member was kept";
      return false;
    }
    if (size == 0) return true;
    if (lseek(fd_, static_cast<off_t>(size), SEEK_CUR) < 0) {
      error = name_ + ": cannot leave a hole in the file: " + std::strerror(errno);
      return false;
    }
    written_ += size;
    holeAtEnd_ = true;
    return true;
  }

  bool Commit(const Member& member, std::string& error) override {
    // A member that ends in a hole: the file is made as long as the member without writing it.
    if (holeAtEnd_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
      error = name_ + ": cannot finish the file: " + std::strerror(errno);
      Abort();
      return false;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = member.mtime;
    times[1].tv_nsec = member.mtimeNsec;
    if (futimens(fd_, times) != 0 || close(fd_) != 0) {
      error = name_ + ": cannot finish the file: " + std::strerror(errno);
      fd_ = -1;
      Abort();
      return false;
    }
    fd_ = -1;
    if (rename(scratch_.c_str(), target_.c_str()) != 0) {
      error = name_ + ": cannot create " + target_ + ": " + std::strerror(errno);
      Abort();
      return false;
    }
    scratch_.clear();
    landed_[member.index] = target_;
    return true;
  }

  bool MakeHardLink(const Member& member, long landed, std::string& error) override {
    Abort();
    name_ = member.dosPath;
    auto it = landed_.find(landed);
    if (it == landed_.end()) {
      error = name_ + ": the member it is a hard link to was not extracted";
      return false;
    }
    std::string lastName(LastComponent(storedNames_ && !member.landingPath.empty() ? member.landingPath : member.hostPath));
    if (member.dosPath.empty() || lastName.empty() || lastName == "." || lastName == "..") {
      error = member.shownName + ": refused, its name would leave the current directory";
      return false;
    }
    if (!(storedNames_ ? StoredTarget(lastName, error) : Target(member, lastName, error))) return false;
    if (target_ == it->second) return true;  // one name for both: the file is there
    // Linked under a scratch name, then renamed over the target: never half there.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string scratch = "./.dosarc-hard-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      if (link(it->second.c_str(), scratch.c_str()) != 0) {
        if (errno == EEXIST) continue;
        error = name_ + ": cannot create a hard link here: " + std::strerror(errno);
        return false;
      }
      if (rename(scratch.c_str(), target_.c_str()) != 0) {
        error = name_ + ": cannot create " + target_ + ": " + std::strerror(errno);
        unlink(scratch.c_str());
        return false;
      }
      landed_[member.index] = target_;
      return true;
    }
    error = name_ + ": cannot create a hard link here";
    return false;
  }

  bool MakeLink(const Member& member, std::string& error) override {
    Abort();
    name_ = member.dosPath;
    if (!storedNames_) {
      error = name_ + " is a link to " + Printable(member.linkTarget) + "; links are not extracted flat";
      return false;
    }
    if (!dos::LinkTargetStaysInItsFolder(member.linkTarget)) {
      error = name_ + ": refused, a link to " + Printable(member.linkTarget) +
              ", which lies outside the folder it would land in";
      return false;
    }
    std::string lastName(LastComponent(member.landingPath.empty() ? member.hostPath : member.landingPath));
    if (member.dosPath.empty() || lastName.empty() || lastName == "." || lastName == "..") {
      error = member.shownName + ": refused, its name would leave the current directory";
      return false;
    }
    if (!StoredTarget(lastName, error)) return false;
    // Made under a scratch name, then renamed over the target: never half there.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string scratch = "./.dosarc-link-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      if (symlink(member.linkTarget.c_str(), scratch.c_str()) != 0) {
        if (errno == EEXIST) continue;
        error = name_ + ": cannot create a link here: " + std::strerror(errno);
        return false;
      }
      if (rename(scratch.c_str(), target_.c_str()) != 0) {
        error = name_ + ": cannot create " + target_ + ": " + std::strerror(errno);
        unlink(scratch.c_str());
        return false;
      }
      return true;
    }
    error = name_ + ": cannot create a link here";
    return false;
  }

  void Abort() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!scratch_.empty()) unlink(scratch_.c_str());
    scratch_.clear();
  }

 private:
  // Chooses target_ for the member (see the header comment).
  bool Target(const Member& member, const std::string& lastName, std::string& error) {
    std::string alias = LastDosName(member.dosPath);
    struct stat st {};
    std::optional<std::string> existing = HostPathOf(alias);
    if (existing && Exists(*existing, st)) {
      if (S_ISDIR(st.st_mode)) {
        error = name_ + ": refused, a directory of that name is in the way";
        return false;
      }
      if (S_ISREG(st.st_mode) && access(existing->c_str(), W_OK) != 0) {
        error = name_ + ": refused, the existing file is read-only";
        return false;
      }
      target_ = *existing;
      return true;
    }
    // A new file must show under the listed name here too, or the program, which asks for
    // the member by that name, finds nothing (a.txt, listed as A~BUF.TXT beside A.TXT, would
    // show as A.TXT alone in an empty directory). No entry here shows as the alias (checked
    // above), and a new entry leaves the names of the others as they are, so a new name whose
    // own first alias is the listed one gets it: the host name where it does, else the alias
    // itself, which is valid 8.3 and so its own first alias.
    for (const std::string& candidate : {lastName, alias}) {
      if (candidate.size() > 255 || Exists(candidate, st)) continue;
      if (names83::Alias(candidate) == alias) {
        target_ = candidate;
        return true;
      }
    }
    error = name_ + ": refused, " + alias + " is in the way";
    return false;
  }

  // The stored name's target: the entry of exactly that name, unless it is a directory or a
  // file the user may not write.
  bool StoredTarget(const std::string& lastName, std::string& error) {
    struct stat st {};
    if (lastName.size() > 255) {
      error = name_ + ": refused, its name is longer than a file name may be";
      return false;
    }
    if (Exists(lastName, st)) {
      if (S_ISDIR(st.st_mode)) {
        error = name_ + ": refused, a directory of that name is in the way";
        return false;
      }
      if (S_ISREG(st.st_mode) && access(lastName.c_str(), W_OK) != 0) {
        error = name_ + ": refused, the existing file is read-only";
        return false;
      }
    }
    target_ = lastName;
    return true;
  }

  // The current directory as the program names it, for messages.
  static std::string HereInDosForm() {
    char* here = getcwd(nullptr, 0);
    std::string dos = here != nullptr ? DosPathOf(here) : std::string(".");
    free(here);
    return dos;
  }

  std::string name_;
  std::string target_;
  std::string scratch_;
  int fd_ = -1;
  std::uint64_t written_ = 0;  // bytes of the current member written so far
  std::uint64_t declared_ = UINT64_MAX;  // what its headers declare
  bool holeAtEnd_ = false;  // the last bytes of the member so far are a hole
  bool storedNames_;
  std::map<long, std::string> landed_;  // the files committed in this extraction, by member number
};

}  // namespace

std::unique_ptr<MemberOutput> MakeFlatOutput(bool storedNames) { return std::make_unique<FlatOutput>(storedNames); }

}  // namespace dosarc
