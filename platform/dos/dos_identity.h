// Where DOS paths really lead on the host, for checks that links must not defeat.
//
// Two DOS paths can name the same host directory through a symbolic link
// (D:\A\LINK\SUB may be D:\A\SUB). A tree copy that compared only the DOS paths could then
// replace part of its own source; it asks here whether one location really lies inside
// the other.
#pragma once
#include <string_view>

namespace dos {

// True when the host location of `inner` is the host location of `outer` or lies below it,
// links resolved. Paths that do not exist yet are judged by their nearest existing ancestor
// and the names below it.
bool HostLocationContains(std::string_view outer, std::string_view inner);

}  // namespace dos
