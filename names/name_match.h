// File-name patterns: the masks of the file list and of archive listings.
//
// Match compares a whole name with a whole pattern ("*", "?", "[...]" sets with ranges, "~"
// inversion and "\" escapes), following every pattern position in parallel. MatchName adds
// the DOS reading of masks: a name without extension also matches a mask whose extension part
// matches the empty name, so "*.*" and "*." match README while "*.TXT" does not.
//
//   MatchName("*.*", "README")   // non-zero
//   MatchName("[~A]*", "ABC")    // 0
#pragma once
#include <string>

namespace dos {
struct FindRecord;
}

// Non-zero when the whole name matches the whole pattern (characters compared exactly). A
// "[" without its "]" writes "missing ]\n" to the deferred error stream and fails.
int Match(const char* pattern, const char* name);
// Match, or the DOS reading of a mask with an extension against a name without one.
int MatchName(const char* mask, const char* name);
// Non-zero when the mask is a name pattern only: it holds no "\\", "/" or ":", which would make
// it a path. What copies and deletes go by must be a name pattern; any other mask names nothing.
int IsNameMask(const char* mask);
// The rule that decides what a mask names for the list count, the copy and the delete: a
// name mask that MatchName accepts.
int MaskNames(const char* mask, const char* name);

// The name a mask is matched against in the view the user is in: the 8.3 name, or in the
// host-names view (hostNames non-zero) the host name with its letters folded to upper case
// (kept in `folded`). The file list, the counts and every write command go by it, so a mask
// names the same entries in all of them.
const char* MaskedName(const dos::FindRecord& entry, int hostNames, std::string& folded);
// MaskNames on the entry's name in that view.
int MaskNamesEntry(const char* mask, const dos::FindRecord& entry, int hostNames);
