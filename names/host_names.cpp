// Host names of paths, through the DOS layer's alias tables (cached per directory).
#include "names/host_names.h"

#include <algorithm>
#include <cstring>

#include "names/name_entry.h"
#include "names/path_name.h"
#include "foundation/dfstream.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/glyph_text.h"
#include "text/screen_cells.h"
#include "platform/dos/dos.h"
#include "platform/names83/names83.h"

namespace {

std::string LastOf(const std::string& path, char separator) {
  std::size_t cut = path.find_last_of(separator);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string ScreenText(std::string_view host, int width) { return ScreenCells(host, width); }

int ScreenWidth(std::string_view host) { return CellCount(ScreenText(host)); }

std::string HostNameOf(PathName* path, bool* known) {
  if (known != nullptr) *known = false;
  std::string alias(NameText(path));
  if (path->parent == nullptr || IsInArchive(path) || IsAbsent(path)) return alias;
  dos::FindData found;
  if (dos::FindFirst(DosPath(path), dos::kEveryEntry, found) != 0 || found.host.empty()) return alias;
  if (known != nullptr) *known = true;
  return found.host;
}

std::string AliasIn(PathName* directory, const NameEntry* entry) {
  if ((entry->form & NameEntry::kHostUnknown) != 0 || IsInArchive(directory) || IsAbsent(directory)) {
    return entry->name;
  }
  std::optional<std::string> hostDirectory = dos::ToHostPath(DosPath(directory));
  if (!hostDirectory) return entry->name;
  std::string host = *hostDirectory;
  if (host.empty() || host.back() != '/') host += '/';
  host += EntryHost(entry);
  std::string dos = dos::FromHostPath(host);
  std::string alias = LastOf(dos, '\\');
  // A name the directory does not hold comes back upper-cased, which is no alias of it.
  dos::FindData found;
  if (dos::FindFirst(DosPathOf(directory, alias), dos::kEveryEntry, found) != 0 || found.host != EntryHost(entry)) {
    return entry->name;
  }
  return alias;
}

Ref<NameEntry> EntryOfHostName(const char* alias, const std::string& host, bool known) {
  EntryNames names;
  std::string own;
  if (known) {
    own = names83::Alias(host);
    names.alias = own.c_str();
    names.host = host.c_str();
    names.ownAlias = own.c_str();
  } else {
    names.alias = alias;
    names.hostUnknown = true;
  }
  return MakeNameEntry(names, 255, nullptr, kFileEntry);
}

Ref<PathName> StepDownInto(PathName* directory, const NameEntry* entry, const char* type, bool held,
                           bool asDirectory, int hostNames) {
  Ref<PathName> child(ChildOrParent(directory, AliasIn(directory, entry).c_str(), type));
  if (held || IsAbsent(directory) || IsInArchive(child.get())) {
    return held ? child : MarkAbsent(child.get());
  }
  if (hostNames == 0) {
    // The 8.3 view walks DOS paths: where the tree holds another host name of this 8.3 name
    // and kind (Http beside a row of HTTP), that path exists and is entered.
    dos::FindData found;
    if (dos::FindFirst(DosPath(child.get()), dos::kEveryEntry, found) == 0 &&
        ((found.attributes & dos::kDirectory) != 0) == asDirectory) {
      return child;
    }
  } else if ((entry->form & NameEntry::kHostUnknown) == 0 && std::strchr(EntryHost(entry), '\\') == nullptr) {
    // The host-names view: what is missing is this host name (never read; HostPathText shows it).
    child = ChildOrParent(directory, EntryHost(entry), type);
  }
  return MarkAbsent(child.get());
}

Ref<PathName> PathForShortNames(PathName* path) {
  if (path->absent == 0 || path->parent == nullptr || IsAbsent(path->parent.get()) || IsInArchive(path)) {
    return Obligated(path);
  }
  // An absent path of the host-names view ends in the host name that was missing (Http); the
  // 8.3 view walks DOS paths, and where that DOS path names an entry of the kind the path
  // stands for (a directory, or an archive file), it is that entry.
  dos::FindData found;
  const bool directory = path->type->View().empty();
  if (dos::FindFirst(DosPath(path), dos::kEveryEntry, found) != 0 || found.name.empty() ||
      ((found.attributes & dos::kDirectory) != 0) != directory) {
    return Obligated(path);
  }
  return ChildOrParent(path->parent.get(), found.name.c_str(), path->type->Text());
}

std::string HostPathText(PathName* path) {
  if (IsAbsent(path) && !IsInArchive(path)) {
    // A place that does not exist is never resolved: its name could stand for another host
    // name there (HTTP for Http). The host path of what exists, then the names that do not.
    std::string below;
    PathName* p = path;
    for (; p != nullptr && IsAbsent(p); p = p->parent.get()) below = "/" + std::string(NameText(p)) + below;
    if (p != nullptr) {
      std::string text = HostPathText(p);
      if (!text.empty() && text.back() == '/') text.pop_back();
      return text + below;
    }
  }
  std::string inner;
  Ref<PathName> archive(SplitAtArchive(path, inner));
  PathName* onDisk = archive ? archive.get() : path;
  std::optional<std::string> host = dos::ToHostPath(DosPath(onDisk));
  std::string text = host ? *host : DisplayPath(onDisk);
  if (archive) {
    std::string shown = DisplayPath(archive.get());  // "...OLD.DAT[.ZIP]" when typed so
    if (!shown.empty() && shown.back() == ']') text += shown.substr(shown.rfind('['));
    if (!inner.empty()) text += '/';
    for (char c : inner) text += c == '\\' ? '/' : c;
  }
  return text;
}

std::string ShownPath(PathName* path, int hostNames) {
  if (hostNames == 0) {
    std::string text = DisplayPath(path);
    if (IsAbsent(path)) text += " [DOES NOT EXIST]";
    return text;
  }
  std::string text = ScreenText(HostPathText(path));
  if (IsAbsent(path)) text += " [DOES NOT EXIST]";
  return text;
}

void ShownPathTool::MOutItemToV(Item* item, DFStream& stream) {
  if (IsEmptyItem(item) || hostNames == 0) {
    PathTool::MOutItemToV(item, stream);
    return;
  }
  stream << ShownPath(static_cast<PathName*>(item), hostNames);
}

Ref<PathTool> MakeShownPathTool(int hostNames) { return Ref<PathTool>(new ShownPathTool(hostNames)); }
