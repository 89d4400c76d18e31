#include "platform/dos/dos_identity.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/dos/dos_paths.h"

namespace dos {

namespace {

// The host path with every link resolved: the nearest existing ancestor through realpath,
// then the DOS names below it as they would be created.
std::optional<std::string> RealLocation(std::string_view dosPath) {
  std::string path(dosPath);
  std::string rest;
  for (;;) {
    char resolved[PATH_MAX];
    std::optional<std::string> host = ToHostPath(path);
    if (host && realpath(host->c_str(), resolved) != nullptr) {
      std::string real = resolved;
      if (!rest.empty()) real += (real == "/" ? "" : "/") + rest;
      return real;
    }
    // Up one component; a drive root that does not resolve ends the walk.
    std::size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos || cut + 1 >= path.size()) return std::nullopt;
    std::string name = path.substr(cut + 1);
    rest = rest.empty() ? name : name + "/" + rest;
    path.erase(cut == 2 ? 3 : cut);  // "C:\" stays a root
  }
}

}  // namespace

bool HostLocationContains(std::string_view outer, std::string_view inner) {
  std::optional<std::string> o = RealLocation(outer);
  std::optional<std::string> i = RealLocation(inner);
  if (!o || !i) return false;
  if (*o == *i) return true;
  if (*o == "/") return true;
  return i->size() > o->size() && i->compare(0, o->size(), *o) == 0 && (*i)[o->size()] == '/';
}

}  // namespace dos
