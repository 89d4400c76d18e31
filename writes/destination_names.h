// DestinationNames: which host name of a destination directory a source entry of a copy
// lands on, read once per level.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos.h"

// The destination's entries, read once per level: which host name a source entry lands on.
class DestinationNames {
 public:
  // `sourcesByAlias`: the sources' host names are only their 8.3 forms (members extracted
  // from an archive), so a destination entry may stand for one under its DOS name.
  DestinationNames(int directory, const std::vector<dos::FindRecord>& sources, bool sourcesByAlias)
      : sourcesByAlias_(sourcesByAlias) {
    std::vector<dos::FindRecord> entries;
    if (dos::ReadEntryKinds(directory, entries) != 0) return;  // names are all it needs
    for (dos::FindRecord& e : entries) {
      hosts_[e.host] = e.name;
      byName_[e.name] = e.host;
    }
    for (const dos::FindRecord& s : sources) sourceHosts_[s.host] = 1;
  }
  // The same host name when the destination has it, else the source's own name: an entry of
  // the disk is one row with a destination entry only when their host names are equal, so a
  // copy never writes over a different name that happens to share the DOS form (foo.c never
  // replaces Foo.c). A member extracted from an archive has only its 8.3 name: it goes onto the
  // entry that shows under the same DOS name, which keeps its own name, unless another source
  // entry has exactly that name (case twins are two files, never one).
  std::string HostFor(const dos::FindRecord& source) const {
    if (hosts_.count(source.host) != 0 || !sourcesByAlias_) return source.host;
    auto it = byName_.find(source.name);
    if (it != byName_.end() && sourceHosts_.count(it->second) == 0) return it->second;
    return source.host;
  }
  // Whether the destination held an entry of that host name when the level began.
  bool Holds(const std::string& host) const { return hosts_.count(host) != 0; }
  // The DOS name the entry shows under in the destination.
  std::string NameFor(const dos::FindRecord& source) const {
    auto it = hosts_.find(HostFor(source));
    return it != hosts_.end() ? it->second : source.name;
  }

 private:
  std::unordered_map<std::string, std::string> hosts_;   // host name -> DOS name
  std::unordered_map<std::string, std::string> byName_;  // DOS name -> host name
  std::unordered_map<std::string, char> sourceHosts_;    // the host names of the source level
  bool sourcesByAlias_;
};
