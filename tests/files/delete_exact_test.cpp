// Deletes that take exactly what they counted: never the host root's content, by the names of
// the view the user is in, only the entries the survey found (what appears or is replaced
// meanwhile stays), at any depth and with few file handles.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/child_process.h"
#include "names/name_entry.h"
#include "writes/copy_tree.h"
#include "writes/delete_survey.h"
#include "writes/delete_tree.h"
#include "listings/list_directory.h"
#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using DeleteExact = TreeOpsTest;

// The lines of a snapshot whose entry path is one of `paths`.
std::string LinesOf(const std::string& snapshot, const std::set<std::string>& paths) {
  std::istringstream in(snapshot);
  std::string line, out;
  while (std::getline(in, line)) {
    if (paths.count(line.substr(0, line.find(' '))) != 0) out += line + "\n";
  }
  return out;
}

// ----- The host root -----

// The seam names the fixture's drive D: as the host root; every path that leads there, by
// whatever drive, link or name, is refused before anything is counted or touched.
TEST_F(DeleteExact, NothingInTheHostRootIsDeletedWhateverPathLeadsThere) {
  MakeFile("A.TXT", "a");
  MakeDir("SUB");
  MakeFile("SUB/B.TXT", "b");
  Link(root_, "SUB/UP");  // back to the root through a link
  std::string alias = MakeHostTempDir("alias");
  ASSERT_EQ(rmdir(alias.c_str()), 0);
  ASSERT_EQ(symlink(root_.c_str(), alias.c_str()), 0);  // another drive on a link to it
  ASSERT_EQ(dos::InitFromTable("D=" + root_ + ";E=" + alias), 0);
  dos::SetHostRootForTests(root_);
  const std::string before = Snapshot(root_);
  for (const char* path : {"D:\\", "D:\\SUB\\UP", "E:\\"}) {
    for (const char* mask : {"*.*", "A.TXT", "SUB"}) {
      log_.entries.clear();
      DeleteSurvey survey;
      EXPECT_EQ(SurveyDelete(Path(path).get(), mask, 0, 1, survey), DeleteSurvey::kHostRoot) << path << mask;
      EXPECT_EQ(survey.named, 0u);
      EXPECT_FALSE(DeleteTree(Path(path).get(), mask, 0).ok()) << path << " " << mask;
      ASSERT_EQ(log_.entries.size(), 1u) << path << " " << mask;
      EXPECT_NE(log_.entries[0].text.find("is the host's root directory \"/\".\nNothing in it is ever deleted."),
                std::string::npos)
          << log_.entries[0].text;
      EXPECT_EQ(Snapshot(root_), before) << path << " " << mask;
    }
  }
  // Below the root a delete goes on as ever.
  EXPECT_TRUE(DeleteTree(Path("D:\\SUB").get(), "B.TXT", 1).ok());
  EXPECT_FALSE(Exists("SUB/B.TXT"));
  dos::SetHostRootForTests("");
  unlink(alias.c_str());
}

// The real host root: in a child whose root directory is a fixture tree (chroot), C:\ is the
// host's "/", and a delete there is refused before anything is written.
TEST_F(DeleteExact, ADeleteAtCIsRefusedAndTouchesNothing) {
  MakeDir("etc");
  MakeFile("etc/passwd", "root:x:0:0::/root:/bin/sh\n");
  MakeDir("home");
  MakeDir("home/ann");
  MakeFile("home/ann/.bashrc", "alias l=ls\n");
  MakeFile("KERNEL", "k");
  const std::string before = Snapshot(root_);
  ChildResult r = RunInChild([&] {
    if (chroot(root_.c_str()) != 0 || chdir("/") != 0) {
      std::printf("SKIP chroot refused");
      return;
    }
    // A drive of DOSDRIVES whose root is "/" too.
    if (dos::InitFromTable("E=/") != 0) _exit(71);
    MessageLog log;
    int a = (DeleteTree(Path("C:\\").get(), "*.*", 0).ok() ? 0 : 1);
    int b = (DeleteTree(Path("C:\\").get(), "HOME", 0).ok() ? 0 : 1);
    int c = (DeleteTree(Path("E:\\").get(), "*.*", 0).ok() ? 0 : 1);
    std::printf("%d %d %d|", a, b, c);
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
  });
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  if (r.standardOutput.rfind("SKIP", 0) == 0) GTEST_SKIP() << r.standardOutput;
  EXPECT_EQ(r.standardOutput,
            "1 1 1|C:\\ is the host's root directory \"/\".\nNothing in it is ever deleted.|"
            "C:\\ is the host's root directory \"/\".\nNothing in it is ever deleted.|"
            "E:\\ is the host's root directory \"/\".\nNothing in it is ever deleted.|");
  EXPECT_EQ(Snapshot(root_), before);
}

// ----- The mask means the names of the view -----

TEST_F(DeleteExact, CountListAndDeleteNameTheSameEntriesInBothViews) {
  const Texts files = {".bashrc", ".profile", "Makefile", "README", "report-final.docx", "longfilename.txt",
                       "Foo.c", "foo.c", "a1.txt"};
  auto build = [&] {
    for (const std::string& f : files) MakeFile(f, f);
    MakeDir(".config");
    MakeFile(".config/settings", "s");
  };
  struct Case {
    const char* mask;
    int hostNames;
    std::set<std::string> named;  // host names in D:'s root
  } cases[] = {
      {"*.", 0, {".bashrc", ".profile", ".config", "Makefile", "README"}},  // 8.3 aliases without extension
      {"*.", 1, {"Makefile", "README"}},                                    // what the host-names view shows
      {".*", 0, {}},
      {".*", 1, {".bashrc", ".profile", ".config"}},
      {"*.DOCX", 0, {}},
      {"*.DOCX", 1, {"report-final.docx"}},
      {"*.DOC", 0, {"report-final.docx"}},
      {"*.DOC", 1, {}},
      {"LONG*", 0, {}},
      {"LONG*", 1, {"longfilename.txt"}},
      {"FOO.C", 0, {"Foo.c"}},  // foo.c shows under another alias beside its twin
      {"FOO.C", 1, {"Foo.c", "foo.c"}},
      {"*.*", 1, {".bashrc", ".profile", ".config", "Makefile", "README", "report-final.docx", "longfilename.txt",
                  "Foo.c", "foo.c", "a1.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + (c.hostNames ? " host names" : " 8.3 names"));
    build();
    int expectedCount = 0;
    for (const std::string& n : c.named) expectedCount += n == ".config" ? 2 : 1;
    EXPECT_EQ(CountMatches(Path("D:\\").get(), c.mask, c.hostNames), expectedCount);
    std::set<std::string> listed;
    Ref<Item> list(ListDirectory(Path("D:\\"), 0, c.mask, c.hostNames));
    ASSERT_FALSE(IsEmptyItem(list.get()));
    ForEachItem(static_cast<Collection*>(list.get()),
                [&](Item* e) { listed.insert(EntryHost(static_cast<NameEntry*>(e))); });
    EXPECT_EQ(listed, c.named);
    const std::string before = Snapshot(root_);
    DeleteSurvey survey;
    ASSERT_EQ(SurveyDelete(Path("D:\\").get(), c.mask, c.hostNames, 1, survey), DeleteSurvey::kSurveyed);
    EXPECT_EQ(survey.named, c.named.size());
    EXPECT_EQ(DeleteTree(Path("D:\\").get(), c.mask, 1, c.hostNames).ok(), !c.named.empty());
    std::set<std::string> left;
    for (const std::string& n : HostNames("")) left.insert(n);
    std::set<std::string> keptPaths;
    for (const std::string& f : files)
      if (c.named.count(f) == 0) keptPaths.insert(f);
    if (c.named.count(".config") == 0) keptPaths.insert({".config", ".config/settings"});
    // What was not named is there byte for byte; what was named is gone.
    EXPECT_EQ(Snapshot(root_), LinesOf(before, keptPaths));
    for (const std::string& n : HostNames("")) RemoveHostTree(Host(n));
  }
}

TEST_F(DeleteExact, RenameInTheHostNamesViewTakesTheHostNameTyped) {
  struct Case {
    const char* oldName;
    int hostNames;
    int result;
    Texts names;
  } cases[] = {
      {"foo.c", 1, 0, {"Foo.c", "bar.c", "report-final.docx"}},  // not its twin Foo.c
      {"REPORT-FINAL.DOCX", 1, 0, {"Foo.c", "bar.c", "foo.c"}},  // the only one in any case
      {"FOO.C", 0, 0, {"bar.c", "foo.c", "report-final.docx"}},  // the 8.3 name: Foo.c's alias
      {"FOO.C", 1, -1, {"Foo.c", "foo.c", "report-final.docx"}},  // twins: which is meant?
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldName) + " " + std::to_string(c.hostNames));
    for (const char* f : {"Foo.c", "foo.c", "report-final.docx"}) MakeFile(f, f);
    log_.entries.clear();
    EXPECT_EQ(RenameEntry(Path("D:\\").get(), c.oldName, "bar.c", c.hostNames).ok(), c.result == 0);
    EXPECT_EQ(HostNames(""), c.names);
    EXPECT_EQ(log_.entries.size(), c.result == 0 ? 0u : 1u);
    for (const std::string& n : HostNames("")) std::remove(Host(n).c_str());
  }
}

// ----- Exactly what was counted -----

// Between the survey (the question on the screen) and the delete, entries appear and one is
// replaced by another file of the same name: they stay, with the directories that hold them,
// and one message says so. The same holds for the directory itself (no mask).
TEST_F(DeleteExact, EntriesThatAppearOrChangeAfterTheCountStay) {
  struct Case {
    const char* mask;
    bool directoryStays;  // with no mask, T itself is counted
  } cases[] = {{"*.*", true}, {nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask ? c.mask : "(no mask)");
    MakeDir("T");
    MakeFile("T/A.TXT", "aaaa");
    MakeDir("T/SUB");
    MakeFile("T/SUB/B.TXT", "bb");
    MakeDir("T/SUB/DEEP");
    MakeFile("T/SUB/DEEP/C.TXT", "c");
    MakeDir("T/GONE");
    DeleteSurvey survey;
    ASSERT_EQ(SurveyDelete(Path("D:\\T").get(), c.mask, 0, 1, survey), DeleteSurvey::kSurveyed);
    EXPECT_EQ(survey.files, 3u);
    EXPECT_EQ(survey.directories, c.mask ? 3u : 4u);
    EXPECT_EQ(survey.bytes, 7u);
    // While the question is open: new entries, and B.TXT replaced by another file.
    MakeFile("T/NEW.TXT", "new");
    MakeFile("T/SUB/DEEP/LATE.TXT", "late");
    MakeFile("T/SUB/B.NEW", "another bb");
    ASSERT_EQ(rename(Host("T/SUB/B.NEW").c_str(), Host("T/SUB/B.TXT").c_str()), 0);
    const std::string before = Snapshot(root_);
    log_.entries.clear();
    EXPECT_TRUE(DeleteSurveyed(survey, 0).ok());
    EXPECT_EQ(Snapshot(root_), LinesOf(before, {"T", "T/NEW.TXT", "T/SUB", "T/SUB/B.TXT", "T/SUB/DEEP",
                                                "T/SUB/DEEP/LATE.TXT"}));
    Texts messages;
    for (const std::string& s : Shown())
      if (s.rfind("notice: ", 0) != 0) messages.push_back(s);
    const std::string directories = c.mask ? "2 counted directories" : "3 counted directories";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "3 entries appeared or changed after the count and were not deleted,\nthe first of them "
                           "D:\\T\\NEW.TXT.\n" + directories + " holding what is new stay.\n"
                           "Everything that was counted was deleted.");
    RemoveHostTree(Host("T"));
  }
}

TEST_F(DeleteExact, TheQuestionCountsFilesDirectoriesAndBytes) {
  MakeDir("T");
  MakeFile("T/A.TXT", std::string(1500, 'a'));
  MakeDir("T/SUB");
  MakeFile("T/SUB/B.TXT", std::string(250000, 'b'));
  Link("A.TXT", "T/SUB/L");
  DeleteSurvey survey;
  ASSERT_EQ(SurveyDelete(Path("D:\\").get(), "T", 0, 1, survey), DeleteSurvey::kSurveyed);
  EXPECT_EQ(SurveyCountText(survey), "\n3 files and 2 directories, 251,500 bytes in all.");
  EXPECT_EQ(survey.named, 1u);
  EXPECT_FALSE(survey.namedOneFile);  // a directory: the user is asked
  ASSERT_EQ(SurveyDelete(Path("D:\\T").get(), "A.TXT", 0, 1, survey), DeleteSurvey::kSurveyed);
  EXPECT_EQ(SurveyCountText(survey), "\n1 file and 0 directories, 1,500 bytes in all.");
  EXPECT_TRUE(survey.namedOneFile);  // a single file: deleted without asking
}

// ----- Depth -----

TEST_F(DeleteExact, ATreeThousandsOfLevelsDeepGoesWithFewFileHandles) {
  MakeDir("T");
  ASSERT_NO_FATAL_FAILURE(TreeOpsTest::MakeDeepTree(Host("T"), 3000, false));
  MakeFile("KEEP.TXT", "k");
  ChildResult r = RunInChild([&] {
    struct rlimit limit = {64, 64};  // far fewer handles than levels
    setrlimit(RLIMIT_NOFILE, &limit);
    DeleteSurvey survey;
    int s = SurveyDelete(ParsePath("D:\\T").get(), nullptr, 0, 1, survey);
    std::printf("%d %llu %llu|", s, (unsigned long long)survey.files, (unsigned long long)survey.directories);
    MessageLog log;
    int d = (DeleteTree(ParsePath("D:\\T").get(), nullptr, 0).ok() ? 0 : 1);
    int messages = 0;
    for (const auto& e : log.entries) messages += e.question != -1;
    std::printf("%d %d", d, messages);
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(r.standardOutput, "0 1 3001|0 0");
  EXPECT_EQ(HostNames(""), (Texts{"KEEP.TXT"}));
}

// The survey looks at files in batches that hold a handle per directory: with far fewer
// handles than directories it counts every entry all the same, and the delete takes them all.
TEST_F(DeleteExact, AWideTreeIsCountedWholeWithFewFileHandles) {
  MakeDir("T");
  for (int d = 0; d < 300; ++d) {
    const std::string dir = "T/D" + std::to_string(d);
    MakeDir(dir);
    MakeFile(dir + "/A.TXT", "aaa");
    MakeFile(dir + "/B.TXT", "b");
  }
  MakeFile("KEEP.TXT", "k");
  ChildResult r = RunInChild([&] {
    struct rlimit limit = {64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    DeleteSurvey survey;
    Ref<PathName> tree(ParsePath("D:\\T"));
    int s = SurveyDelete(tree.get(), nullptr, 0, 1, survey);
    std::printf("%d %llu %llu %llu|", s, (unsigned long long)survey.files, (unsigned long long)survey.directories,
                (unsigned long long)survey.bytes);
    MessageLog log;
    int d = DeleteSurveyed(survey, 0).ok() ? 0 : 1;
    int messages = 0;
    for (const auto& e : log.entries) messages += e.question != -1;
    std::printf("%d %d", d, messages);
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(r.standardOutput, "0 600 301 1200|0 0");
  EXPECT_EQ(HostNames(""), (Texts{"KEEP.TXT"}));
}

// What decides whether a copy may replace a directory looks as deep and as safely: a read-only
// file 300 levels down keeps the directory, also with few handles.
TEST_F(DeleteExact, AReadOnlyFileFarDownIsFoundWithFewFileHandles) {
  MakeDir("T");
  ASSERT_NO_FATAL_FAILURE(TreeOpsTest::MakeDeepTree(Host("T"), 300, true));
  std::string out = RunUnprivileged([&] {
    struct rlimit limit = {64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    int fd = dos::OpenDirectory("D:\\T");
    std::printf("%s", fd >= 0 && dos::HoldsUndeletable(fd) ? "held" : "free");
  });
  EXPECT_EQ(out, "held");
}

}  // namespace

namespace {

// A directory this user cannot look into may hold anything: a copy does not replace the
// directory around it (it could not remove the old one, whose rest would stay behind under a
// temporary name), and the old destination stays as it was.
TEST_F(DeleteExact, ADirectoryThatCannotBeLookedIntoKeepsTheDirectoryAroundIt) {
  MakeDir("SRC");
  MakeDir("SRC/SUB");
  MakeFile("SRC/SUB/NEW.TXT", "new");
  MakeDir("DST");
  MakeDir("DST/SUB");
  MakeDir("DST/SUB/LOCKED");
  MakeFile("DST/SUB/LOCKED/SECRET.TXT", "kept");
  std::string out = RunUnprivileged([&] {
    ASSERT_EQ(chmod(Host("DST/SUB/LOCKED").c_str(), 0), 0);
    std::string before = Snapshot(Host("DST"));
    MessageLog log;
    int r = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "SUB", 1).ok() ? 0 : 1);
    bool kept = Snapshot(Host("DST")) == before;
    chmod(Host("DST/SUB/LOCKED").c_str(), 0755);
    std::string names;
    for (const std::string& n : HostNamesAt(Host("DST"))) names += n + " ";
    for (const std::string& n : HostNamesAt(Host("DST/SUB/LOCKED"))) names += n + " ";
    std::printf("%d %s|%s", r, kept ? "kept" : "CHANGED", names.c_str());
  });
  EXPECT_EQ(out, "1 kept|SUB SECRET.TXT ");
}

}  // namespace
