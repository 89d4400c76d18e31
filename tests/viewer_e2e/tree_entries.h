// What a fixture tree holds, entry by entry, for checking a write command end to end: each
// entry's relative path mapped to its kind, permission bits, owner, and for a file its size,
// modification time to the nanosecond and bytes, for a link its target and own stamp. A
// directory's stamp is left out (making an entry in it changes it). Two equal maps mean that
// nothing was lost, changed or added; an expected map is the one before with the entries a
// command is to write set to those of their sources.
//
//   TreeEntries before = EntriesOf(tree.Host("d"));
//   ... the command ...
//   TreeEntries expected = before;
//   expected["B/f.txt"] = before.at("A/f.txt");
//   EXPECT_EQ(EntriesOf(tree.Host("d")), expected);
#pragma once

#include <map>
#include <string>

namespace viewertest {

using TreeEntries = std::map<std::string, std::string>;

TreeEntries EntriesOf(const std::string& hostDir);

// Sets a path's own modification time (a link's, not its target's): "YYYY-MM-DD HH:MM:SS" read
// as UTC, and nanoseconds. False when it could not be set.
bool SetStampNs(const std::string& hostPath, const std::string& stamp, long nanoseconds);

}  // namespace viewertest
