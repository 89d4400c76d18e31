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

// Non-zero when the whole name matches the whole pattern (characters compared exactly). A
// "[" without its "]" writes "missing ]\n" to the deferred error stream and fails.
int Match(const char* pattern, const char* name);
// Match, or the DOS reading of a mask with an extension against a name without one.
int MatchName(const char* mask, const char* name);
