// A seam of the terminal tests: a walk over directories made to wait at one directory until
// the user stops it, so that a test presses Esc during a long reading without racing a disk
// that reads faster than the keys arrive.
//
// Only tests set the environment variable TEV_TEST_STALL_AT, to a host name; a fresh reading
// of subtrees (digests/subtree_digest.h) that comes to a directory of that name waits there,
// looking at the keyboard between short pauses, until its work is stopped. Without the
// variable nothing ever waits.
//
//   if (dos::StallsAt(sub.host))
//     while (KeepGoing()) dos::StallAMoment();
#pragma once
#include <string_view>

namespace dos {

// Whether a walk waits at a directory of this host name (TEV_TEST_STALL_AT).
bool StallsAt(std::string_view hostName);
// Waits a few milliseconds: the pause between two looks at the keyboard.
void StallAMoment();

}  // namespace dos
