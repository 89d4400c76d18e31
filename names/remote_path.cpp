// Remote trees: recognising remote texts, and finding a path's remote root.
#include "names/remote_path.h"

#include <cstring>

#include "names/path_name.h"
#include "platform/dos/dos.h"

// Recognises remote path texts and finds the remote root of an interned path. The text functions
// look only at what precedes the first backslash: "srv:tree\A" is remote, while "C:\A" is not, as
// its colon stands at index 1. The path functions climb the parent chain instead and go by the top
// component's type.
bool IsRemoteText(std::string_view text) {
  text = text.substr(0, RemoteRootLength(text));  // the remote is all before the first "\"
  if (text.size() >= 2 && text[0] == ':') return text.find(':', 1) != std::string_view::npos;
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  return text.substr(0, colon).find_first_of("/\\") == std::string_view::npos;
}

std::size_t RemoteRootLength(std::string_view text) {
  std::size_t slash = text.find('\\');
  return slash == std::string_view::npos ? text.size() : slash;
}

std::string ArgumentToPathText(std::string_view argument) {
  if (!IsRemoteText(argument)) return dos::ArgumentToDosPath(argument);
  // Only a remote text gets here, so its slashes stay as typed instead of becoming backslashes.
  std::string text(argument);
  // "srv:tree/" is srv:tree; "srv:/" (the store's root) keeps its slash.
  while (text.size() > 1 && text.back() == '/' && text[text.size() - 2] != ':') text.pop_back();
  return text;
}

PathName* RemoteRootOf(PathName* path) {
  if (path == nullptr) return nullptr;
  while (path->parent != nullptr) path = path->parent.get();
  return std::strcmp(path->type->Text(), kRemoteType) == 0 ? path : nullptr;
}

std::string RemoteInnerPath(PathName* path) {
  std::string inner;
  // Stops before the component without a parent, so the root's own name is left out.
  for (PathName* p = path; p != nullptr && p->parent != nullptr; p = p->parent.get()) {
    inner = inner.empty() ? std::string(p->name->View()) : std::string(p->name->View()) + "\\" + inner;
  }
  return inner;
}
