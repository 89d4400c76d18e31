// The 8.3 names under which host file names show.
//
// Every host name shows as an upper-case DOS 8.3 name. A name that upper-cased is already a
// valid 8.3 name keeps that form; any other name gets an alias made from the name alone:
// up to three characters of the name, "~", four base-32 digits of a 20-bit hash of the whole
// host name, and up to three characters of its last extension ("longfilename.txt" gives
// "LON~xxxx.TXT"), so equal names show equal aliases in every tree nearly always. Because an alias depends only on its own name, two copies of a tree alias
// identically; clashes inside one directory are settled by sorted host name, a later name
// taking the next hash value. Both the DOS layer and the stand-in archivers name entries
// through here, so a tree and its archived copy show the same names.
//
//   auto names = names83::AliasDirectory({"My Documents", "readme", "README"});
//   // {"My Documents","MY_~xxxx"}, {"README","README"}, {"readme","REA~yyyy"}
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace names83 {

// True when `name` (already upper case) is a valid DOS 8.3 name: 1-8 name characters, an
// optional "." followed by 1-3 extension characters, only characters DOS names hold
// (A-Z 0-9 ! # $ % & ' ( ) - @ ^ _ ` { } ~), no leading dot except the names "." and "..".
bool IsValid83(std::string_view name);

// True when `c` may appear in a DOS name (upper-case letters, digits and the punctuation above).
bool IsDosNameChar(unsigned char c);

// The host name upper-cased (ASCII letters only; other bytes unchanged).
std::string UpperCase(std::string_view hostName);

// The alias of one host name at clash step `step`.
// Step 0: the upper-cased name when that is valid 8.3, otherwise the hashed form at the name's
// own hash value. Step n > 0: the hashed form at hash value + n. Characters DOS names cannot
// hold become "_" (a whole UTF-8 sequence becomes one "_"), leading dots are dropped.
// After 32 steps the form trades a prefix character for a further hash digit (2 characters
// and 5 digits, then 1 and 6, ...), so a directory with more than a million names of one
// prefix and extension still gets distinct names.
std::string Alias(std::string_view hostName, unsigned step = 0);

// True when `alias` is the host name's alias at step 0: no sibling took that alias first.
bool IsOwnAlias(std::string_view hostName, std::string_view alias);

// The names of all entries of one directory: pairs (host name, alias) sorted by host name
// (bytewise). Clashes are settled in that order: each name takes the first step whose alias is
// not yet taken in the directory. "." and ".." must not be passed.
std::vector<std::pair<std::string, std::string>> AliasDirectory(std::vector<std::string> hostNames);

// The same settlement on names already sorted bytewise, writing the aliases into `aliases`
// (one per name, in the same order). For callers that keep their own name storage. A large
// directory takes long: `keepGoing`, when given, is told how many names are settled now and
// then, and a false stops the settlement (false returned, `aliases` empty).
bool AliasSortedNames(const std::vector<std::string_view>& sortedNames, std::vector<std::string>& aliases,
                      bool (*keepGoing)(std::size_t settled) = nullptr);

}  // namespace names83
