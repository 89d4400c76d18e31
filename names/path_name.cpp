// PathName: interned path components, their text forms and the path order.
//
// A path is parsed from its last "\" backwards, so every component's parent is interned
// before the component itself and equal texts end in one object. The order is depth first:
// a path is compared with the other path's ancestor at its own depth, so a directory sorts
// right before everything inside it.
#include "names/path_name.h"

#include <ostream>
#include <string>

#include "names/archive_type.h"
#include "names/path_text.h"
#include "names/remote_path.h"
#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"

namespace {

// A heap text from the path-text services as a string; the block goes back at once.
std::string TakeText(char* text) {
  std::string result(text != nullptr ? text : "");
  FreeBlock(text);
  return result;
}

std::string JoinTexts(std::string_view directory, std::string_view relative) {
  return TakeText(JoinPath(std::string(directory).c_str(), std::string(relative).c_str()));
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The name's own extension, from its first "." (dot included), or "".
std::string_view DefaultType(std::string_view name) {
  std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view("", 0) : name.substr(dot);
}

int PathsUnequal(Item* a, Item* b) { return ComparePaths(a, b); }

}  // namespace

PathName::PathName(Ref<PathName> parentPath, Ref<TextItem> nameText, Ref<TextItem> typeText,
                   int16_t absent)
    : parent(std::move(parentPath)),
      name(std::move(nameText)),
      type(std::move(typeText)),
      depth(int16_t(parent == nullptr ? 1 : parent->depth + 1)),
      absent(absent) {}

PathName::~PathName() {
  if (IsEntered()) MDeleteV(this);
}

UnequalFunction PathName::MGetUnequalPFI() { return PathsUnequal; }
CompareFunction PathName::MGetComparePFI() { return ComparePaths; }

void PathName::MOutToV(std::ostream& stream) {
  stream << DisplayPath(this);
  if (IsAbsent(this)) stream << " [DOES NOT EXIST]";
}

namespace {

Ref<PathName> InternComponent(Ref<PathName> parent, Ref<TextItem> name, Ref<TextItem> type,
                          int16_t absent) {
  int hash = (parent != nullptr ? parent->hash : 0) + name->hash + type->hash;
  uint32_t wide = MixWideHash(MixWideHash(parent != nullptr ? parent->WideHash() : 0,
                                          name->WideHash()),
                              type->WideHash());
  return Ref<PathName>(MInternUHashItem(new PathName(std::move(parent), std::move(name), std::move(type), absent),
                                       uint16_t(hash) & 0x7FFF, wide));
}

}  // namespace

Ref<PathName> MakeComponent(Ref<PathName> parent, Ref<TextItem> name, Ref<TextItem> type) {
  if (type == nullptr) type = Adopt(InternText(DefaultType(name->View())));
  return InternComponent(std::move(parent), std::move(name), std::move(type), 0);
}

Ref<PathName> MakePathName(std::string_view text) {
  // Component by component from the drive down. A component's name is cut at its first "]"
  // and its type taken from its "["; a name that is then empty or "." names no component and
  // ".." steps up (never above the drive), so every place has one path whatever the text.
  Ref<PathName> path;
  std::size_t start = 0;
  if (IsRemoteText(text)) {
    // The remote root is one component, its text as typed.
    start = RemoteRootLength(text);
    path = MakeComponent(nullptr, Adopt(InternText(text.substr(0, start))), Adopt(InternText(kRemoteType)));
    ++start;
  }
  while (start <= text.size()) {
    std::size_t slash = text.find('\\', start);
    std::string_view piece =
        text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    start = slash == std::string_view::npos ? text.size() + 1 : slash + 1;
    std::size_t close = piece.find(']');
    if (close != std::string_view::npos) piece = piece.substr(0, close);
    std::string_view type;
    bool typed = false;
    std::size_t open = piece.find('[');
    if (open != std::string_view::npos) {
      type = piece.substr(open + 1);
      typed = true;
      piece = piece.substr(0, open);
    }
    if (path && (piece.empty() || piece == ".")) continue;
    if (path && piece == "..") {
      if (path->parent != nullptr) path = path->parent;
      continue;
    }
    path = MakeComponent(std::move(path), Adopt(InternText(piece)), typed ? Adopt(InternText(type)) : nullptr);
  }
  return path;
}

std::string TypedByHostName(std::string dosPath, std::string_view hostText) {
  // An archive whose type only its host name's ending tells (t.tar.gz: its alias T_T~PTN2.GZ
  // says .GZ) takes that type, as Enter on its row does, unless a type was given.
  const std::size_t last = hostText.find_last_of("/\\");
  const std::string_view name = last == std::string_view::npos ? hostText : hostText.substr(last + 1);
  if (IsRemoteText(dosPath)) return dosPath;  // a remote tree's files are never archives here
  if (name.find('[') != std::string_view::npos || dosPath.find('[') != std::string::npos) return dosPath;
  if (const ArchiveType* type = ArchiveTypeOfHostName(name)) dosPath += "[" + std::string(type->extension) + "]";
  return dosPath;
}

Ref<PathName> ParsePath(std::string_view text) {
  return MakePathName(TypedByHostName(TakeText(FullPath(std::string(text).c_str())), text));
}

Ref<PathName> ChildOrParent(PathName* path, const char* name, const char* type) {
  if (name == nullptr) {
    return Obligated(path->parent != nullptr ? path->parent.get() : path);
  }
  return MakeComponent(Obligated(path), Adopt(InternText(name)),
                       type != nullptr ? Adopt(InternText(type)) : nullptr);
}

std::string DosPath(const PathName* path) {
  if (path->parent == nullptr) {
    std::string text(path->name->View());
    if (path->type->View() == kRemoteType) return text;
    if (!text.empty() && text.back() == ':') text += '\\';
    return text;
  }
  return JoinTexts(DosPath(path->parent.get()), path->name->View());
}

std::string DosPathOf(const PathName* path, std::string_view relative) {
  return JoinTexts(DosPath(path), relative);
}

std::string SearchTextOf(const PathName* directory, std::string_view mask) {
  std::string text = DosPath(directory);
  if (text.empty() || text.back() != '\\') text += '\\';
  return text.append(mask);
}

std::string DisplayPath(const PathName* path) {
  std::string text;
  if (path->parent != nullptr) {
    text = DisplayPath(path->parent.get());
    text += '\\';
  } else if (path->type->View() == kRemoteType) {
    return std::string(path->name->View());  // a remote root in its own form
  }
  text += path->name->View();
  if (path->type->View() != DefaultType(path->name->View())) {
    text += '[';
    text += path->type->View();
    text += ']';
  }
  return text;
}

const char* NameText(const PathName* path) { return path->name->Text(); }

Ref<PathName> MarkAbsent(PathName* path) {
  return InternComponent(path->parent, path->name, path->type, 1);
}

Ref<PathName> WithType(PathName* path, const char* type) {
  return InternComponent(path->parent, path->name, Adopt(InternText(type)), path->absent);
}

int IsAbsent(const PathName* path) {
  for (; path != nullptr; path = path->parent.get()) {
    if (path->absent != 0) return 1;
  }
  return 0;
}

int IsInArchive(const PathName* path) {
  for (; path != nullptr; path = path->parent.get()) {
    if (FindArchiveType(path->type->Text()) != nullptr) return 1;
  }
  return 0;
}

Ref<PathName> SplitAtArchive(PathName* path, std::string& inner) {
  inner.clear();
  std::string below;
  for (PathName* p = path; p != nullptr; p = p->parent.get()) {
    if (FindArchiveType(p->type->Text()) != nullptr) {
      inner = below;
      return Obligated(p);
    }
    below = below.empty() ? std::string(p->name->View())
                          : std::string(p->name->View()) + "\\" + below;
  }
  return nullptr;
}

int IsAncestorOrSelf(const PathName* a, const PathName* b) {
  if (b->depth < a->depth) return 0;
  while (b->depth > a->depth) b = b->parent.get();
  return a == b ? 1 : 0;
}

int ComparePaths(Item* x, Item* y) {
  PathName* a = static_cast<PathName*>(x);
  PathName* b = static_cast<PathName*>(y);
  int result = 0;
  if (a != b) {
    if (a->depth > b->depth) {
      result = ComparePaths(a->parent.get(), b);
      if (result == 0) return 1;
      return result;
    }
    if (a->depth < b->depth) {
      result = ComparePaths(a, b->parent.get());
      if (result == 0) return -1;
      return result;
    }
    if (a->parent != nullptr && b->parent != nullptr) result = ComparePaths(a->parent.get(), b->parent.get());
    if (result == 0) result = Sign(CompareItems(a->name.get(), b->name.get()));
    if (result == 0) result = Sign(CompareItems(a->type.get(), b->type.get()));
  }
  if (result == 0) result = Sign(a->absent - b->absent);
  return result;
}

CompareFunction PathTool::MGetOrderPFI() { return ComparePaths; }

Ref<PathTool> MakePathTool() { return Ref<PathTool>(new PathTool()); }

