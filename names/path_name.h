// PathName: every directory, archive and file location of the program, as a chain of shared
// components from the drive down to the last name.
//
// Each component (parent, name, type, absent mark) is interned in the global hash package, so
// equal paths are one object and compare by address. The type is the text given in square
// brackets when the path was parsed, else the name's own extension from its first "."; it is
// what makes a component an archive (files/archive_type.h). A copy of a component marked
// absent stands for a location where the file or directory does not exist.
//
//   Ref<PathName> p(ParsePath("c:\\a\\b\\..\\."));   // C: -> A, one object per text
//   std::string dos = DosPath(p.get());               // "C:\A"
//   Ref<PathName> zip(ParsePath("C:\\DATA\\OLD.DAT[.ZIP]"));
//   DisplayPath(zip.get());                           // "C:\DATA\OLD.DAT[.ZIP]"
//
// Ownership: the builders take over the users of the items they store (MakeComponent) or
// borrow the path they start from (ChildOrParent, MarkAbsent, WithType); every PathName
// result carries one user. Queries and text forms borrow their arguments.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "foundation/tool.h"

class PathName : public HashItem {
 public:
  PathName(Ref<PathName> parent, Ref<TextItem> name, Ref<TextItem> type, int16_t absent);
  ~PathName() override;  // leaves the hash package

  UnequalFunction MGetUnequalPFI() override;  // the path order: 0 means equal
  CompareFunction MGetComparePFI() override;  // the path order, so CompareItems agrees
  // DisplayPath, then " [DOES NOT EXIST]" when this or a component above it is absent.
  void MOutToV(std::ostream& stream) override;
  using Item::MOutToV;

  Ref<PathName> parent;  // null for the drive ("C:")
  Ref<TextItem> name;    // interned, upper case
  Ref<TextItem> type;    // interned: ".ZIP", "" without extension
  int16_t depth;     // 1 for the drive
  int16_t absent;    // 1: stands for a location that does not exist
};

// FullPath of the text (absolute, "." and ".." resolved, upper case), then MakePathName.
Ref<PathName> ParsePath(std::string_view text);
// The DOS path of the host text, with the archive type that only the host name's ending
// tells (t.tar.gz, whose alias ends in .GZ, is a .TAR.GZ) when no type is given in brackets.
std::string TypedByHostName(std::string dosPath, std::string_view hostText);
// Parses an absolute path text ("C:\DATA\OLD.DAT[.ZIP]") into its interned components. Each
// name is cut at its first "]"; a name left empty or "." is no component, ".." steps up.
Ref<PathName> MakePathName(std::string_view absoluteText);
// Builds and interns one component. parent may be null; a null type: the name's default
// type.
Ref<PathName> MakeComponent(Ref<PathName> parent, Ref<TextItem> name, Ref<TextItem> type);
// With a name: the child of path with that name and type (null type: the default type).
// Without: the parent, or the path itself at a drive.
Ref<PathName> ChildOrParent(PathName* path, const char* name, const char* type);
// The text DOS accepts: "C:\" for a drive, "C:\DATA\OLD.DAT" below it; no types.
std::string DosPath(const PathName* path);
// JoinPath(DosPath(path), relative).
std::string DosPathOf(const PathName* path, std::string_view relative);
// The directory search text for a mask in the directory: DosPath, a backslash, the mask as
// it is (no normalising: a mask is not a path).
std::string SearchTextOf(const PathName* directory, std::string_view mask);
// Like DosPath, but a drive shows as "C:" and a component whose type differs from its own
// extension as name + "[" + type + "]".
std::string DisplayPath(const PathName* path);
// The last component's name (not a copy).
const char* NameText(const PathName* path);
// The last component copied with absent = 1, respectively with another type; interned.
Ref<PathName> MarkAbsent(PathName* path);
Ref<PathName> WithType(PathName* path, const char* type);
// Non-zero when this component or one above it is absent.
int IsAbsent(const PathName* path);
// 1 when this component or one above it has the type of an archive-type row.
int IsInArchive(const PathName* path);
// The nearest component at or above path whose type names an archive, with one user, and in
// `inner` the names below it joined with "\" ("" when path is the archive). Null (and inner
// empty) when the path is not inside an archive.
Ref<PathName> SplitAtArchive(PathName* path, std::string& inner);
// 1 when a is b or a component above b.
int IsAncestorOrSelf(const PathName* a, const PathName* b);
// The path order: a directory right before everything inside it, siblings by name, then
// type; an absent copy right after its present twin. Returns -1, 0 or +1.
int ComparePaths(Item* a, Item* b);

// The tool of collections of paths: kept in path order.
class PathTool : public Tool {
 public:
  PathTool() = default;
  CompareFunction MGetOrderPFI() override;
};
Ref<PathTool> MakePathTool();
