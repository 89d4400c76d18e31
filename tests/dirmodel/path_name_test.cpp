// Path names: parsing, interning, the two text forms, archives on the way, the path order.
#include <gtest/gtest.h>

#include <iterator>

#include <sstream>

#include "names/archive_type.h"
#include "names/path_name.h"
#include "names/path_text.h"
#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "model_fixture.h"
#include "platform/dos/dos.h"

namespace {

class PathNameTest : public ModelTest {};

// Copies a text that the caller owns and gives its block back to the heap. The results of FullPath
// need this, or the test would leave blocks behind.
std::string TakeText(char* text) {
  std::string result(text);
  FreeBlock(text);
  return result;
}

// The ".." takes back B and the "." adds nothing, which leaves C:\A. The depth of 2 counts the
// drive as a component. Equal paths are one object, so pointers can stand for a comparison of
// texts.
TEST_F(PathNameTest, ParseResolvesDotsAndCaseIntoOneObject) {
  Ref<PathName> p(ParsePath("c:\\a\\b\\..\\."));
  ASSERT_EQ(p->depth, 2);
  EXPECT_STREQ(NameText(p.get()), "A");
  EXPECT_STREQ(NameText(p->parent.get()), "C:");
  EXPECT_EQ(DosPath(p.get()), "C:\\A");
  EXPECT_EQ(DisplayPath(p.get()), "C:\\A");
  Ref<PathName> again(ParsePath("C:\\A"));
  EXPECT_EQ(p.get(), again.get());
}

TEST_F(PathNameTest, DriveRootIsOneComponent) {
  Ref<PathName> root(ParsePath("C:\\"));
  EXPECT_EQ(root->depth, 1);
  EXPECT_EQ(root->parent, nullptr);
  // The two text forms differ at a root: DOS needs the backslash, as a bare "C:" would mean the
  // drive's current directory, while the display form leaves it off.
  EXPECT_EQ(DosPath(root.get()), "C:\\");
  EXPECT_EQ(DisplayPath(root.get()), "C:");
  Ref<PathName> bare(ParsePath("c:"));
  EXPECT_EQ(root.get(), bare.get());
  Ref<PathName> child(ChildOrParent(root.get(), "DOS", nullptr));
  EXPECT_EQ(DosPath(child.get()), "C:\\DOS");
  // The root already ends in a backslash, so joining a name must not add a second one.
  EXPECT_EQ(DosPathOf(root.get(), "*.*"), "C:\\*.*");
  // A null name asks for the parent. At a root the answer is the root itself, although its parent
  // field is null, so a caller that climbs must test that field or the depth to know when to stop.
  Ref<PathName> up(ChildOrParent(child.get(), nullptr, nullptr));
  EXPECT_EQ(up.get(), root.get());
  Ref<PathName> top(ChildOrParent(root.get(), nullptr, nullptr));
  EXPECT_EQ(top.get(), root.get());
}

TEST_F(PathNameTest, RelativeTextsFollowTheDrivesCurrentDirectory) {
  // The directory must exist before it can be made the drive's current one, and the relative texts
  // below depend on that.
  MakeDir(HostD("WORK"));
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  // A drive letter followed by a name, "." or ".." starts from the current directory, so "d:x" is
  // D:\WORK\X. A bare "d:" is the root instead. A ".." too many stops at the root: "D:..\..\Y"
  // climbs from WORK to D:\, stays there, and gives D:\Y.
  struct Case {
    const char* text;
    const char* dos;
  } cases[] = {
      {"d:x", "D:\\WORK\\X"},      {"D:.", "D:\\WORK"},    {"D:..", "D:\\"},
      {"D:\\", "D:\\"},            {"d:", "D:\\"},          {"D:\\A\\..\\X", "D:\\X"},
      {"D:\\A\\.\\B", "D:\\A\\B"}, {"D:..\\..\\Y", "D:\\Y"},
  };
  for (const Case& c : cases) {
    Ref<PathName> p(ParsePath(c.text));
    EXPECT_EQ(DosPath(p.get()), c.dos) << c.text;
  }
}

TEST_F(PathNameTest, TypesShowInBracketsOnlyWhenTheyDifferFromTheExtension) {
  // The type is part of the path object but not of the DOS name: the display form shows it in
  // brackets because .ZIP differs from .DAT, and DosPath leaves it out.
  Ref<PathName> dat(ParsePath("C:\\DATA\\OLD.DAT[.ZIP]"));
  EXPECT_EQ(DisplayPath(dat.get()), "C:\\DATA\\OLD.DAT[.ZIP]");
  EXPECT_EQ(DosPath(dat.get()), "C:\\DATA\\OLD.DAT");
  EXPECT_STREQ(dat->type->Text(), ".ZIP");
  Ref<PathName> zip(ParsePath("C:\\DATA\\OLD.ZIP"));
  // A type that only repeats the extension adds nothing, so both texts must lead to the same
  // object.
  Ref<PathName> annotated(ParsePath("C:\\DATA\\OLD.ZIP[.ZIP]"));
  EXPECT_EQ(zip.get(), annotated.get());
  EXPECT_EQ(DisplayPath(zip.get()), "C:\\DATA\\OLD.ZIP");
  Ref<PathName> plain(ParsePath("C:\\DATA\\README"));
  EXPECT_STREQ(plain->type->Text(), "");
  Ref<PathName> typed(WithType(plain.get(), ".LZH"));
  EXPECT_EQ(DisplayPath(typed.get()), "C:\\DATA\\README[.LZH]");
  // The type decides this, not the extension: README has none, yet counts as an archive once it is
  // typed .LZH.
  EXPECT_EQ(IsInArchive(typed.get()), 1);
}

// A host name whose ending tells an archive type that its 8.3 alias loses gets that type; a
// type given in brackets, an ending the alias keeps and a plain name stay as they are.
TEST_F(PathNameTest, TheHostNamesEndingGivesTheTypeTheAliasLoses) {
  // In the first row the alias ends in .GZ while the host name ends in .tar.gz, so [.TAR.GZ] is
  // appended. LOG.GZ stays plain, since log.gz is not a tar. The second row shows that a backslash
  // may separate the host path and that the case of the ending does not matter.
  const struct {
    const char* dos;
    const char* host;
    const char* typed;
  } cases[] = {
      {"C:\\A\\T_T~PTN2.GZ", "/a/t.tar.gz", "C:\\A\\T_T~PTN2.GZ[.TAR.GZ]"},
      {"C:\\A\\T_T~PTN2.ZST", "a\\t.TAR.ZST", "C:\\A\\T_T~PTN2.ZST[.TAR.ZST]"},
      {"C:\\A\\T_T~PTN2.GZ[.ZIP]", "/a/t.tar.gz[.ZIP]", "C:\\A\\T_T~PTN2.GZ[.ZIP]"},
      {"C:\\A\\LOG.GZ", "/a/log.gz", "C:\\A\\LOG.GZ"},
      {"C:\\A\\T.ZIP", "/a/t.zip", "C:\\A\\T.ZIP"},
      {"C:\\A\\DIR", "/a/dir", "C:\\A\\DIR"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedByHostName(c.dos, c.host), c.typed) << c.host;
}

TEST_F(PathNameTest, ArchivesOnTheWay) {
  Ref<PathName> sub(ParsePath("C:\\X.ZIP\\SUB\\DEEP"));
  EXPECT_EQ(IsInArchive(sub.get()), 1);
  std::string inner;
  // Cuts the path at the archive: the result is the archive's own path and inner receives the
  // rest, without a leading backslash.
  Ref<PathName> archive(SplitAtArchive(sub.get(), inner));
  ASSERT_TRUE(archive);
  EXPECT_EQ(DosPath(archive.get()), "C:\\X.ZIP");
  EXPECT_EQ(inner, "SUB\\DEEP");
  // For the archive itself the rest is empty, so the call must overwrite the "SUB\DEEP" that inner
  // still holds from before.
  Ref<PathName> itself(SplitAtArchive(archive.get(), inner));
  EXPECT_EQ(itself.get(), archive.get());
  EXPECT_EQ(inner, "");
  Ref<PathName> disk(ParsePath("C:\\X.TXT\\SUB"));
  EXPECT_EQ(IsInArchive(disk.get()), 0);
  // With no archive on the way the result is null, which a caller has to test before using it.
  Ref<PathName> none(SplitAtArchive(disk.get(), inner));
  EXPECT_FALSE(none);
  for (const char* ext : {".ARC", ".LZH", ".ZIP", ".ZOO"}) {
    Ref<PathName> p(ParsePath(std::string("C:\\A") + ext));
    EXPECT_EQ(IsInArchive(p.get()), 1) << ext;
  }
}

// Paths are ordered by the first component in which they differ, and a parent comes before what
// lies below it. So C:\A\Z precedes C:\B although it is deeper, and a whole subtree stands
// together in a sorted list.
TEST_F(PathNameTest, PathOrderIsDepthFirst) {
  Ref<PathName> a(ParsePath("C:\\A"));
  Ref<PathName> ab(ParsePath("C:\\A\\B"));
  Ref<PathName> az(ParsePath("C:\\A\\Z"));
  Ref<PathName> b(ParsePath("C:\\B"));
  Ref<PathName> ba(ParsePath("C:\\B\\A"));
  // Marking gives a separate object and leaves the path itself unmarked. It sorts right behind the
  // present path of that name and before the next sibling, and marking again returns the same
  // object.
  Ref<PathName> absentA(MarkAbsent(a.get()));
  Ref<PathName> d(ParsePath("D:\\"));
  EXPECT_EQ(ComparePaths(a.get(), ab.get()), -1);
  EXPECT_EQ(ComparePaths(ab.get(), a.get()), 1);
  EXPECT_EQ(ComparePaths(az.get(), b.get()), -1);
  EXPECT_EQ(ComparePaths(az.get(), ba.get()), -1);
  EXPECT_EQ(ComparePaths(a.get(), a.get()), 0);
  EXPECT_EQ(ComparePaths(a.get(), absentA.get()), -1);
  EXPECT_EQ(ComparePaths(absentA.get(), b.get()), -1);
  EXPECT_EQ(ComparePaths(b.get(), d.get()), -1);
  EXPECT_NE(a.get(), absentA.get());
  Ref<PathName> absentAgain(MarkAbsent(a.get()));
  EXPECT_EQ(absentA.get(), absentAgain.get());
}

TEST_F(PathNameTest, AncestorsAndAbsentMarks) {
  Ref<PathName> a(ParsePath("C:\\A"));
  Ref<PathName> abc(ParsePath("C:\\A\\B\\C"));
  Ref<PathName> b(ParsePath("C:\\B"));
  // The first argument is the possible ancestor, the second the path below it; a path counts as
  // its own ancestor.
  EXPECT_EQ(IsAncestorOrSelf(a.get(), abc.get()), 1);
  EXPECT_EQ(IsAncestorOrSelf(a.get(), a.get()), 1);
  EXPECT_EQ(IsAncestorOrSelf(abc.get(), a.get()), 0);
  EXPECT_EQ(IsAncestorOrSelf(b.get(), abc.get()), 0);
  Ref<PathName> gone(MarkAbsent(a.get()));
  // A child made from an absent path is absent too, and the note is written once, after the whole
  // path. C:\A\B\C, which was built from the unmarked C:\A, is not affected.
  Ref<PathName> below(ChildOrParent(gone.get(), "X.TXT", nullptr));
  EXPECT_EQ(IsAbsent(below.get()), 1);
  EXPECT_EQ(IsAbsent(abc.get()), 0);
  std::ostringstream out;
  below->MOutToV(out);
  EXPECT_EQ(out.str(), "C:\\A\\X.TXT [DOES NOT EXIST]");
}

// One place, one path: empty components, trailing backslashes and a ".." left after a "]"
// cut all lead to the place the DOS text names.
TEST_F(PathNameTest, EqualPlacesGiveOnePathObject) {
  MakeDir(HostD("WORK"));
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  // Drives are numbered from 0 for A:, so 3 selects D:. The text "1:\X" below depends on it,
  // because it is resolved against the current drive.
  ASSERT_EQ(dos::SelectDrive(3), 0);
  // A bracket cuts the rest of its component, and what is left is then read as usual: "..]" acts
  // as "..", ".]X" as "." and "[.ZIP]" as nothing. "1:" is no drive, so it becomes a plain name
  // under D:\WORK, and the depth is 4 with D:, WORK, 1: and X.
  struct Case {
    const char* text;
    const char* display;
    int depth;
  } cases[] = {
      {"C:\\A\\", "C:\\A", 2},           {"C:\\A\\\\B", "C:\\A\\B", 3},
      {"c:\\\\\\ab", "C:\\AB", 2},       {"C:\\A\\..]\\B", "C:\\B", 2},
      {"C:\\A\\..[.ZIP]\\B", "C:\\B", 2}, {"C:\\A\\.]X\\B", "C:\\A\\B", 3},
      {"C:\\A\\[.ZIP]\\B", "C:\\A\\B", 3}, {"C:\\A\\.\\..\\B", "C:\\B", 2},
      {"C:\\A\\\\..\\B", "C:\\B", 2},    {"C:\\\\", "C:", 1},
      {"D:X\\\\", "D:\\WORK\\X", 3},     {"1:\\X", "D:\\WORK\\1:\\X", 4},
  };
  for (const Case& c : cases) {
    Ref<PathName> p(ParsePath(c.text));
    EXPECT_EQ(DisplayPath(p.get()), c.display) << c.text;
    EXPECT_EQ(p->depth, c.depth) << c.text;
    Ref<PathName> again(ParsePath(c.display));
    EXPECT_EQ(p.get(), again.get()) << c.text;
  }
}

// Generated texts from the pieces that make paths awkward: for every text, FullPath is
// idempotent, ParsePath gives back the same object for its own display text and for the full
// text, the DOS text names the same place at the same depth, and no component is empty, "."
// or "..".
TEST_F(PathNameTest, GeneratedTextsRoundTrip) {
  MakeDir(HostD("WORK"));
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  ASSERT_EQ(dos::SelectDrive(3), 0);
  // The single backslash is listed twice so that it is drawn twice as often as another piece, 2
  // times in 21 on average, which gives more texts with several components.
  const char* pieces[] = {"\\", "\\", "\\\\", "a", "B", "x.zip", ".", "..", "...", "[", "]",
                          "[.ZIP]", "]q", ":", "c:", "D:", "1:", " ", "\xe9", ".lzh", "~"};
  const int n = int(sizeof pieces / sizeof pieces[0]);
  // The fixed seed produces the same texts in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    // The result comes from the upper half of the seed, since the low bits of such a generator
    // repeat after short periods.
    return int((seed >> 16) % uint32_t(bound));
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // The loop runs down to and including 0, so next(9), which is 0 to 8, yields 1 to 9 pieces and
    // never an empty text.
    for (int k = next(9); k >= 0; --k) text += pieces[next(n)];
    std::string full = TakeText(FullPath(text.c_str()));
    EXPECT_EQ(TakeText(FullPath(full.c_str())), full) << text;
    Ref<PathName> p(ParsePath(text));
    Ref<PathName> fromFull(ParsePath(full));
    EXPECT_EQ(p.get(), fromFull.get()) << text;
    std::string display = DisplayPath(p.get());
    Ref<PathName> again(ParsePath(display));
    EXPECT_EQ(p.get(), again.get()) << text << " shows as " << display;
    // DosPath drops bracketed types, so the path parsed from it may be another object than p. Only
    // the depth and the DOS text are compared here.
    Ref<PathName> place(ParsePath(DosPath(p.get())));
    EXPECT_EQ(place->depth, p->depth) << text;
    EXPECT_EQ(DosPath(place.get()), DosPath(p.get())) << text;
    // The walk goes up from the last component and stops before the root, whose name is the drive.
    // A path that is only a root has nothing to check.
    for (PathName* c = p->parent != nullptr ? p.get() : nullptr; c != nullptr && c->parent != nullptr;
         c = c->parent.get()) {
      std::string_view name = c->name->View();
      EXPECT_TRUE(!name.empty() && name != "." && name != "..") << text;
    }
  }
}

TEST(ArchiveTypeTable, TheDosRowsFirstThenTheNewerTypesThenTheClosingRow) {
  const char* extensions[] = {".ARC", ".LZH", ".ZIP", ".ZOO", ".TAR", ".TAR.GZ", ".TGZ", ".TAR.BZ2",
                              ".TBZ", ".TAR.XZ", ".TXZ", ".TAR.ZST", ".TAR.LZ4", ".7Z", ".CPIO", ".ISO",
                              ".DEB", ".RPM", ".JAR", ".WHL", ".APK"};
  // The closing row is counted in kRows but has no extension, hence the - 1. A type added to the
  // table breaks the build here until this list names it, in the same position.
  static_assert(std::size(extensions) == ArchiveTypeTable::kRows - 1);
  for (int i = 0; i < ArchiveTypeTable::kRows - 1; ++i) {
    ArchiveType* row = ArchiveTypeRow(i);
    EXPECT_STREQ(row->extension, extensions[i]);
    // The pointer must be the table's own row, not merely one of equal content. It also shows that
    // no earlier row answers to the same extension.
    EXPECT_EQ(FindArchiveType(extensions[i]), row);
    std::ostringstream out;
    row->MOutToV(out);
    EXPECT_EQ(out.str(), extensions[i]);
  }
  EXPECT_EQ(ArchiveTypeRow(ArchiveTypeTable::kRows - 1)->extension, nullptr);
  EXPECT_EQ(FindArchiveType(".TXT"), nullptr);
  EXPECT_EQ(FindArchiveType(".zip"), nullptr) << "extensions compare exactly";
  const ArchiveType* lzh = FindArchiveType(".LZH");
  EXPECT_STREQ(lzh->heading, "Name  ");
  EXPECT_STREQ(lzh->separator, "-----------");
  EXPECT_EQ(lzh->linesPerEntry, 2);
  EXPECT_STREQ(lzh->extractCommand, "LHA.EXE e /p");
  const ArchiveType* zoo = FindArchiveType(".ZOO");
  EXPECT_EQ(zoo->dateWord, 0);
  EXPECT_EQ(zoo->yearWord, 6);
  EXPECT_EQ(zoo->nameWord, 8);
  EXPECT_EQ(zoo->listFileSyntax, nullptr);
  EXPECT_STREQ(zoo->separator, "--------");
  const ArchiveType* zip = FindArchiveType(".ZIP");
  EXPECT_STREQ(zip->listCommand, "PKUNZIP.EXE -v");
  EXPECT_STREQ(zip->extractCommand, "PKUNZIP.EXE -e -o");
  EXPECT_EQ(zip->attributeWord, 8);
  EXPECT_EQ(zip->nameWord, 9);
  EXPECT_STREQ(zip->listFileSyntax, " @");
  const ArchiveType* arc = FindArchiveType(".ARC");
  EXPECT_STREQ(arc->extractCommand, "PKUNPAK.EXE -r");
  EXPECT_EQ(arc->timeWord, 7);
  const ArchiveType* tgz = FindArchiveType(".TAR.GZ");
  EXPECT_STREQ(tgz->listCommand, "UNPACK.EXE -v");
  EXPECT_STREQ(tgz->extractCommand, "UNPACK.EXE -e -o");
  EXPECT_EQ(tgz->nameWord, zip->nameWord) << "UNPACK lists in ZIP's columns";
  EXPECT_STREQ(FindArchiveType(".JAR")->listCommand, "PKUNZIP.EXE -v");
}

// The newer types go by the host name's ending, whatever the alias shows; a compressed file
// that is not a tar is a compressed file.
TEST(ArchiveTypeTable, HostNameEndingsNameTheNewerTypes) {
  // Unlike FindArchiveType, this lookup ignores case, and an ending may differ from the type it
  // gives: t.tbz2 is .TBZ. Something must stand before the ending, so ".tar" alone has no type,
  // and "gz" without a dot is not compressed. The two answers exclude each other here: t.tar.gz
  // has a type and counts as not compressed, x.xz the reverse.
  struct Case {
    const char* host;
    const char* type;  // null: no archive type
    bool compressed;
  } cases[] = {
      {"t.tar.gz", ".TAR.GZ", false}, {"T.TAR.GZ", ".TAR.GZ", false}, {"t.tgz", ".TGZ", false},
      {"t.tar.bz2", ".TAR.BZ2", false}, {"t.tbz2", ".TBZ", false},   {"t.tar.xz", ".TAR.XZ", false},
      {"t.txz", ".TXZ", false},       {"t.tar.zst", ".TAR.ZST", false}, {"t.tar.lz4", ".TAR.LZ4", false},
      {"t.tar", ".TAR", false},       {"a.7z", ".7Z", false},         {"initrd.cpio", ".CPIO", false},
      {"debian.iso", ".ISO", false},  {"x_1.0_all.deb", ".DEB", false}, {"x.rpm", ".RPM", false},
      {"app.jar", ".JAR", false},     {"w-1.0-py3-none-any.whl", ".WHL", false}, {"a.apk", ".APK", false},
      {"changelog.Debian.gz", nullptr, true}, {"syslog.2.bz2", nullptr, true}, {"x.xz", nullptr, true},
      {"x.zst", nullptr, true},       {"x.lz4", nullptr, true},       {"old.Z", nullptr, true},
      {"notes.txt", nullptr, false},  {".tar", nullptr, false},       {"gz", nullptr, false},
      {"a.zip", nullptr, false},  // a DOS type: found by its 8.3 extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const ArchiveType* type = ArchiveTypeOfHostName(c.host);
    if (c.type == nullptr) {
      EXPECT_EQ(type, nullptr);
    } else {
      // The assertion ends the test when there is no type, because the next line reads through the
      // pointer.
      ASSERT_NE(type, nullptr);
      EXPECT_STREQ(type->extension, c.type);
    }
    EXPECT_EQ(IsCompressedFileName(c.host), c.compressed);
  }
}

}  // namespace
