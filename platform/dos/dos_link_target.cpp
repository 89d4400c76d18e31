// Whether a link's target stays inside the link's own folder, for the links of archives.
#include "platform/dos/dos_paths.h"

namespace dos {

bool LinkTargetStaysInItsFolder(std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  long depth = 0;
  for (std::size_t start = 0; start <= target.size();) {
    std::size_t slash = target.find('/', start);
    if (slash == std::string_view::npos) slash = target.size();
    std::string_view part = target.substr(start, slash - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = slash + 1;
  }
  return true;
}

}  // namespace dos
