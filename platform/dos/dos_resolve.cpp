// DOS paths onto host paths and back.
//
// A DOS path is taken apart lexically first ("." dropped, ".." removing the component before
// it but never the drive's root), then walked from the drive's host root one component at a
// time through the directories' alias tables. The walk never leaves the drive's tree by
// name, and the DOS form it builds is canonical: every existing component as its alias.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <unordered_map>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/names83/names83.h"

namespace dos {
namespace detail {

std::string DriveRootText(int drive) {
  std::string text;
  text += static_cast<char>('A' + drive);
  text += ":\\";
  return text;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// Names typed for entries that did not exist yet (a destination directory to create), by the
// host path their upper-cased DOS form would name, so the entry is made as typed, case kept.
std::unordered_map<std::string, std::string>& TypedNames() {
  static std::unordered_map<std::string, std::string> names;
  return names;
}

}  // namespace detail

void detail::RememberTypedName(const std::string& key, const std::string& typed) {
  auto& names = TypedNames();
  if (names.size() >= 256) names.clear();
  names[key] = typed;
}

namespace detail {
namespace {

const std::string* TypedNameOf(const std::string& key) {
  auto& names = TypedNames();
  auto it = names.find(key);
  return it == names.end() ? nullptr : &it->second;
}

struct Part {
  std::string upper;  // the component upper-cased, as DOS sees it
  std::string typed;  // as typed on the command line ("" for DOS paths)
};

// Applies "." and ".." to `parts` on top of `base`.
void AddParts(std::vector<Part>& base, const std::vector<std::string_view>& parts, bool keepTyped) {
  for (std::string_view p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!base.empty()) base.pop_back();
      continue;
    }
    base.push_back(Part{names83::UpperCase(p), keepTyped ? std::string(p) : std::string()});
  }
}

std::vector<Part> CurrentParts(int drive) {
  std::vector<Part> parts;
  std::vector<std::string_view> split;
  int ignoredDrive;
  bool ignoredAbsolute;
  SplitDosPath(Drives().cwd[drive], ignoredDrive, ignoredAbsolute, split);
  AddParts(parts, split, false);
  return parts;
}

bool Walk(int drive, const std::vector<Part>& parts, Resolved& r) {
  r = Resolved{};
  r.drive = drive;
  r.host = Drives().root[drive];
  r.dos = DriveRootText(drive);
  r.depth = static_cast<int>(parts.size());
  r.isRoot = parts.empty();
  r.parentHost = r.host;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    bool last = i + 1 == parts.size();
    if (last) {
      r.parentHost = r.host;
      r.parentExists = r.exists;
    }
    if (i > 0) r.dos += '\\';
    if (drive == 2 && i == 0 && p.upper == kTempName) {
      r.dos += kTempName;
      r.lastHostName = std::string(kTempName);
      if (last && !TemporaryDirectoryExists()) {
        // The directory itself is made only by making it (or by using a path inside it).
        r.exists = false;
        r.host.clear();
        continue;
      }
      std::optional<std::string> temp = UseTemporaryDirectory();
      if (!temp) return false;
      r.host = *temp;
      continue;
    }
    std::string hostName, alias;
    int hostErrno = 0;
    if (r.exists && LookupComponent(r.host, p.upper, p.typed, hostName, alias, hostErrno)) {
      r.host = JoinHost(r.host, hostName);
      r.dos += alias;
      r.lastHostName = hostName;
    } else {
      // Out of handles or memory is a failure of its own, not a missing name.
      if (hostErrno == EMFILE || hostErrno == ENFILE || hostErrno == ENOMEM) return Fail(hostErrno), false;
      r.exists = false;
      r.dos += p.upper;
      // Keyed by the host path the upper-cased name would have below the parent as it is.
      std::string key = JoinHost(r.host, p.upper);
      std::string name = p.upper;
      if (!p.typed.empty()) {
        if (p.typed != p.upper) RememberTypedName(key, p.typed);
        name = p.typed;
      } else if (const std::string* typed = TypedNameOf(key)) {
        name = *typed;
      }
      r.host = JoinHost(r.host, name);
      r.lastHostName = name;
    }
  }
  return true;
}

int DriveOf(std::string_view path, int& drive, bool& absolute, std::vector<std::string_view>& parts) {
  // A colon after more than one character before any separator names no drive ("srv:tree"
  // is a remote tree, never a directory below the current one): nothing is read or made there.
  std::size_t colon = path.find(':');
  if (colon != std::string_view::npos && colon != 1 && path.substr(0, colon).find_first_of("\\/") == std::string_view::npos) {
    return FailWith(kNoSuchDevice);
  }
  SplitDosPath(path, drive, absolute, parts);
  if (drive < 0) drive = Drives().current;
  if (Drives().root[drive].empty()) return FailWith(kNoSuchDevice);
  return 0;
}

}  // namespace

void SplitDosPath(std::string_view path, int& drive, bool& absolute, std::vector<std::string_view>& parts) {
  drive = -1;
  parts.clear();
  if (path.size() >= 2 && path[1] == ':') {
    char c = path[0];
    if (c >= 'a' && c <= 'z') drive = c - 'a';
    if (c >= 'A' && c <= 'Z') drive = c - 'A';
    if (drive >= 0) path.remove_prefix(2);
  }
  absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  while (!path.empty()) {
    std::size_t end = path.find_first_of("\\/");
    std::string_view part = path.substr(0, end);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
}

std::string NormalizeHostPath(std::string_view path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    full = getcwd(cwd, sizeof cwd) ? cwd : "/";
    full += '/';
  }
  full += path;
  std::vector<std::string_view> parts;
  std::string_view rest = full;
  while (!rest.empty()) {
    std::size_t end = rest.find('/');
    std::string_view part = rest.substr(0, end);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

bool Resolve(std::string_view path, Resolved& out) {
  EnsureInit();
  if (path.find('\0') != std::string_view::npos) return FailWith(kPathNotFound), false;
  int drive;
  bool absolute;
  std::vector<std::string_view> split;
  if (DriveOf(path, drive, absolute, split) != 0) return false;
  std::vector<Part> parts;
  if (!absolute) parts = CurrentParts(drive);
  AddParts(parts, split, false);
  return Walk(drive, parts, out);
}

}  // namespace detail

std::optional<std::string> ToHostPath(std::string_view dosPath) {
  detail::Resolved r;
  if (!detail::Resolve(dosPath, r)) return std::nullopt;
  if (r.host.empty()) {
    // "C:\TEVTMP.$$$" before it exists: name the directory it will be.
    std::optional<std::string> temp = detail::UseTemporaryDirectory();
    if (!temp) return std::nullopt;
    return temp;
  }
  return r.host;
}

std::string FromHostPath(std::string_view hostPath) {
  detail::EnsureInit();
  std::string norm = detail::NormalizeHostPath(hostPath);
  auto under = [&](const std::string& root) -> std::size_t {
    if (root.empty()) return 0;
    if (root == "/") return 1;
    if (norm == root) return root.size() + 1;
    if (norm.size() > root.size() && norm.compare(0, root.size(), root) == 0 && norm[root.size()] == '/')
      return root.size() + 1;
    return 0;
  };
  std::string dos;
  std::string hostDir;
  std::size_t skip = 0;
  if (detail::TemporaryDirectoryExists() && (skip = under(detail::TemporaryHost())) > 1) {
    dos = std::string("C:\\") + std::string(detail::kTempName);
    hostDir = detail::TemporaryHost();
  } else {
    int best = 2;
    skip = 1;
    const detail::DriveTable& d = detail::Drives();
    for (int i = 0; i < 26; ++i) {
      for (const std::string* root : {&d.root[i], &d.realRoot[i]}) {
        std::size_t n = under(*root);
        if (n > skip) {
          skip = n;
          best = i;
          hostDir = *root;
        }
      }
    }
    if (best == 2) hostDir.assign(1, '/');
    dos = detail::DriveRootText(best);
    dos.pop_back();  // "X:", components follow with their "\"
  }
  std::string_view rest = skip <= norm.size() ? std::string_view(norm).substr(skip) : std::string_view();
  while (!rest.empty()) {
    std::size_t end = rest.find('/');
    std::string_view name = rest.substr(0, end);
    dos += '\\';
    dos += detail::AliasOf(hostDir, name);
    // A component that does not exist yet is remembered as typed, to be made so.
    std::string upper = names83::UpperCase(name);
    std::string key = detail::JoinHost(hostDir, upper);
    hostDir = detail::JoinHost(hostDir, name);
    struct stat st;
    if (upper != name && lstat(hostDir.c_str(), &st) != 0) detail::RememberTypedName(key, std::string(name));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (dos.size() == 2) dos += '\\';
  return dos;
}

std::string ArgumentToDosPath(std::string_view argument) {
  detail::EnsureInit();
  std::string text(argument);
  std::string annotation;
  if (!text.empty() && text.back() == ']') {
    std::size_t open = text.rfind('[');
    std::size_t sep = text.find_last_of("\\/");
    if (open != std::string::npos && (sep == std::string::npos || open > sep)) {
      annotation = text.substr(open);
      text.resize(open);
    }
  }
  if (!text.empty() && text[0] == '/') return FromHostPath(text) + annotation;
  int drive;
  bool absolute;
  std::vector<std::string_view> split;
  if (detail::DriveOf(text, drive, absolute, split) != 0) return names83::UpperCase(text) + annotation;
  std::vector<detail::Part> parts;
  if (!absolute) parts = detail::CurrentParts(drive);
  detail::AddParts(parts, split, true);
  detail::Resolved r;
  if (!detail::Walk(drive, parts, r)) return names83::UpperCase(text) + annotation;
  return r.dos + annotation;
}

}  // namespace dos
