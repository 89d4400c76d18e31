// DOS names for archive members: the alias tree and the safety test of stored names.
//
// Members are entered into a tree of host components; every tree node is one directory for
// the alias function's clash settlement, so "sub/x" and "SUB/y" land in two directories with
// two distinct aliases, exactly as two such disk directories would.
#include "archivers/member.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/names83/names83.h"

namespace dosarc {
namespace {

// The directory tree of the members' host components. Nodes live in one vector and are found
// by (parent, component) in one open-addressing table of node numbers, so entering a member
// costs one probe per component and no text is copied: the components are views into the
// members' own names.
struct Node {
  std::size_t parent;
  std::string_view name;  // the host component
  std::size_t hash;       // of (parent, name)
  std::string alias;      // its alias among its siblings
  std::vector<std::size_t> children;
};

constexpr std::size_t kRoot = 0;
constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

class MemberTree {
 public:
  explicit MemberTree(std::size_t members) {
    nodes_.reserve(members + 1);
    nodes_.push_back(Node{kNoNode, {}, 0, {}, {}});
    std::size_t slots = 16;
    while (slots < 2 * (members + 1)) slots *= 2;
    slots_.assign(slots, 0);
  }

  // The node of a safe host path ("sub/a.txt", "sub/"), entered with its parents.
  std::size_t Enter(std::string_view path) {
    std::size_t node = kRoot;
    std::size_t start = 0;
    while (start < path.size()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) slash = path.size();
      if (slash > start) node = Child(node, path.substr(start, slash - start));
      start = slash + 1;
    }
    return node;
  }

  // Every directory's children settled as one directory, in host-name order (bytewise).
  void SettleAliases() {
    std::vector<std::string_view> names;
    std::vector<std::string> aliases;
    for (Node& node : nodes_) {
      if (node.children.empty()) continue;
      std::sort(node.children.begin(), node.children.end(),
                [this](std::size_t a, std::size_t b) { return nodes_[a].name < nodes_[b].name; });
      names.clear();
      for (std::size_t child : node.children) names.push_back(nodes_[child].name);
      aliases.clear();
      names83::AliasSortedNames(names, aliases);
      for (std::size_t i = 0; i < node.children.size(); ++i) nodes_[node.children[i]].alias = std::move(aliases[i]);
    }
  }

  // An alias for a further member stored under `node`'s name: the name's first clash step
  // whose alias no sibling shows and no earlier further member took.
  std::string FurtherAlias(std::size_t node) {
    std::size_t parent = nodes_[node].parent;
    std::vector<std::string>& taken = further_[parent];
    for (unsigned step = 1;; ++step) {
      std::string alias = names83::Alias(nodes_[node].name, step);
      bool used = std::find(taken.begin(), taken.end(), alias) != taken.end();
      for (std::size_t child : nodes_[parent].children) used = used || nodes_[child].alias == alias;
      if (!used) {
        taken.push_back(alias);
        return alias;
      }
    }
  }

  std::size_t Parent(std::size_t node) const { return nodes_[node].parent; }

  // "SUB\\A.TXT": the aliases from the root down to `node`, joined by "\\".
  std::string DosPath(std::size_t node) const {
    std::size_t size = 0;
    for (std::size_t n = node; n != kRoot; n = nodes_[n].parent) size += nodes_[n].alias.size() + 1;
    std::string dos(size == 0 ? 0 : size - 1, '\\');
    std::size_t end = dos.size();
    for (std::size_t n = node; n != kRoot; n = nodes_[n].parent) {
      const std::string& alias = nodes_[n].alias;
      end -= alias.size();
      dos.replace(end, alias.size(), alias);
      if (end > 0) --end;  // the separator before it
    }
    return dos;
  }

 private:
  static std::size_t HashOf(std::size_t parent, std::string_view name) {
    return std::hash<std::string_view>()(name) ^ ((parent + 1) * 0x9E3779B97F4A7C15ull);
  }

  std::size_t Child(std::size_t parent, std::string_view name) {
    std::size_t hash = HashOf(parent, name);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      std::size_t at = slots_[i];
      if (at == 0) break;
      const Node& n = nodes_[at];
      if (n.hash == hash && n.parent == parent && n.name == name) return at;
    }
    std::size_t added = nodes_.size();
    nodes_.push_back(Node{parent, name, hash, {}, {}});
    nodes_[parent].children.push_back(added);
    if (2 * nodes_.size() > slots_.size()) {
      Grow();
    } else {
      Place(added);
    }
    return added;
  }

  void Place(std::size_t node) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = nodes_[node].hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = node;
  }

  void Grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (std::size_t n = 1; n < nodes_.size(); ++n) Place(n);
  }

  std::vector<Node> nodes_;
  std::vector<std::size_t> slots_;  // node numbers; 0 (the root, never a child) is an empty slot
  std::unordered_map<std::size_t, std::vector<std::string>> further_;  // by parent: aliases of further members
};

// A stored name made into one listing word the program skips: bytes that would split the
// word or reach the terminal raw become "_".
std::string UnsafeShownName(std::string_view hostPath) {
  std::string shown = names83::UpperCase(hostPath);
  for (char& c : shown) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7F) c = '_';
    if (c == '/') c = '\\';
  }
  if (shown.empty()) shown.push_back('\\');
  return shown;
}

}  // namespace

std::string_view LastComponent(std::string_view hostPath) {
  while (!hostPath.empty() && hostPath.back() == '/') hostPath.remove_suffix(1);
  std::size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

bool IsSafeMemberPath(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.front() == '/' || hostPath.front() == '\\') return false;
  if (hostPath.find(':') != std::string_view::npos) return false;   // drive letters, streams
  if (hostPath.find('\\') != std::string_view::npos) return false;  // a DOS separator in a host name
  std::string_view rest = hostPath;
  if (rest.back() == '/') rest.remove_suffix(1);  // a directory entry's trailing slash
  std::size_t start = 0;
  while (true) {
    std::size_t slash = rest.find('/', start);
    std::string_view part = rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

void AssignDosNames(std::vector<Member>& members) {
  MemberTree tree(members.size());
  std::vector<std::size_t> nodes(members.size(), kNoNode);
  for (std::size_t i = 0; i < members.size(); ++i)
    if (IsSafeMemberPath(members[i].hostPath)) nodes[i] = tree.Enter(members[i].hostPath);
  tree.SettleAliases();
  std::unordered_map<std::size_t, char> fileOf;     // nodes whose name a file member has
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = members[i];
    if (nodes[i] == kNoNode) {
      m.dosPath.clear();
      m.landingPath.clear();
      m.shownName = UnsafeShownName(m.hostPath);
      continue;
    }
    m.dosPath = tree.DosPath(nodes[i]);
    m.landingPath = m.hostPath;
    if (!m.directory && !fileOf.emplace(nodes[i], 1).second) {
      // A further member of one name: its own alias, in the same folders.
      std::string alias = tree.FurtherAlias(nodes[i]);
      std::size_t parent = tree.Parent(nodes[i]);
      std::string folders = parent == kRoot ? std::string() : tree.DosPath(parent) + "\\";
      m.dosPath = folders + alias;
      std::string_view stored = m.hostPath;
      std::size_t slash = stored.rfind('/');
      m.landingPath = (slash == std::string_view::npos ? std::string() : std::string(stored.substr(0, slash + 1))) + alias;
    }
    m.shownName = m.dosPath;
  }
}

std::string UnclashedDosPath(std::string_view hostPath) {
  std::string dos;
  std::size_t start = 0;
  while (start < hostPath.size()) {
    std::size_t slash = hostPath.find('/', start);
    if (slash == std::string_view::npos) slash = hostPath.size();
    if (slash > start) {
      if (!dos.empty()) dos += '\\';
      dos += names83::Alias(hostPath.substr(start, slash - start));
    }
    start = slash + 1;
  }
  return dos;
}

std::string NormalizeRequest(std::string_view request) {
  while (!request.empty() && static_cast<unsigned char>(request.back()) <= ' ') request.remove_suffix(1);
  while (!request.empty() && static_cast<unsigned char>(request.front()) <= ' ') request.remove_prefix(1);
  std::string result = names83::UpperCase(request);
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

std::string WithoutLeadingSeparator(std::string request) {
  std::size_t lead = request.find_first_not_of('\\');
  request.erase(0, lead == std::string::npos ? request.size() : lead);
  return request;
}

}  // namespace dosarc
