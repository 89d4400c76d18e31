// DOS names for archive members: the alias tree and the safety test of stored names.
//
// Members are entered into a tree of host components; every tree node is one directory for
// the alias function's clash settlement, so "sub/x" and "SUB/y" land in two directories with
// two distinct aliases, exactly as two such disk directories would.
#include "archivers/member.h"

#include <map>
#include <memory>

#include "platform/names83/names83.h"

namespace dosarc {
namespace {

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

struct Node {
  std::map<std::string, std::unique_ptr<Node>> children;  // by host name
  std::map<std::string, std::string> aliases;              // host name -> alias
};

void SettleAliases(Node& node) {
  std::vector<std::string> names;
  names.reserve(node.children.size());
  for (auto& [name, child] : node.children) names.push_back(name);
  for (auto& [host, alias] : names83::AliasDirectory(std::move(names))) node.aliases[host] = alias;
  for (auto& [name, child] : node.children) SettleAliases(*child);
}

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
  Node root;
  for (const Member& m : members) {
    if (!IsSafeMemberPath(m.hostPath)) continue;
    Node* node = &root;
    for (const std::string& part : SplitComponents(m.hostPath)) {
      auto& child = node->children[part];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
    }
  }
  SettleAliases(root);
  for (Member& m : members) {
    if (!IsSafeMemberPath(m.hostPath)) {
      m.dosPath.clear();
      m.shownName = UnsafeShownName(m.hostPath);
      continue;
    }
    std::string dos;
    Node* node = &root;
    for (const std::string& part : SplitComponents(m.hostPath)) {
      if (!dos.empty()) dos += '\\';
      dos += node->aliases[part];
      node = node->children[part].get();
    }
    m.dosPath = dos;
    m.shownName = dos;
  }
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
