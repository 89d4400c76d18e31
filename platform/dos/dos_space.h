// The free room of the disk that holds a DOS path.
//
//   std::optional<std::uint64_t> room = dos::FreeBytes("C:\\TEVTMP.$$$");
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

// The bytes an unprivileged user may still write on the file system of `dosPath` (an existing
// file or directory); nothing when the path cannot be resolved or the host does not say.
std::optional<std::uint64_t> FreeBytes(std::string_view dosPath);

}  // namespace dos
