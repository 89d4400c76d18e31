// FileDir from real directories: the merged rows and headings character for character, the
// totals, the cache and its invalidation, forgetting a deleted file, unreadable and duplicate
// paths.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "dirmodel/dir_key.h"
#include "dirmodel/file_dir.h"
#include "dirmodel/key_list.h"
#include "names/name_entry.h"
#include "dirmodel/file_row_tool.h"
#include "names/path_name.h"
#include "dirmodel/path_total.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "model_fixture.h"
#include "panes/pane.h"
#include "interaction/work_progress.h"
#include "tests/panes/pane_fixture.h"
#include "tests/support/child_process.h"
#include "panes/key_codes.h"

namespace {

// Drives the directory model end to end: each test but the last puts files on the host directories
// behind drives D and E, asks for a FileDir by path text and compares rows, totals or object
// identity with fixed values. FileDirs come through a shared cache, so files have to be on disk
// before the first request for their path; later ones stay unseen until the path is invalidated.
// ChangePaths and WithMask derive one FileDir from another, while ForgetFile alters one already
// held. Notices and questions land in the fixture's log, where the tests read them back or queue
// the answers.
class FileDirTest : public ModelTest {
 protected:
  // The FileDir of the given path texts (null when one is unreadable).
  Ref<FileDir> DirOf(std::initializer_list<const char*> texts) {
    // Null stands for a path that could not be read, so callers test the result before using it.
    // The collection grows by one path per turn, and the order of the texts decides the key
    // numbers and the index of each total.
    Ref<Collection> paths(EmptyCollection());
    for (const char* text : texts) {
      // The cursor takes over the reference to the collection, which leaves paths empty until
      // Reset puts the cursor's result back. Going on with the old collection would lose the
      // insertion.
      CollectionCursor cursor(paths.Take(), MakePathTool().Take());
      cursor.Insert(ParsePath(text).Take(), 1);
      paths.Reset(cursor.Result());
    }
    // The 0 asks for files and directories alike, where the picker test passes 1. The null mask
    // shows up in the key rows as *.*.
    return FileDirFor(std::move(paths), 0, nullptr);
  }
  // The file-list rows of every entry, heading first.
  static std::string FileRows(FileDir* d) {
    // An empty item makes the row tool give its column headings instead of an entry, so headings
    // and rows pass through the same formatting.
    Ref<Item> heading(EmptyItem());
    std::string text = RowText(d->fileRowTool.get(), heading.get());
    ForEachItem(d->names, [&](Item* entry) { text += "\n" + RowText(d->fileRowTool.get(), entry); });
    return text;
  }
  // Same method as FileRows, but over the key list, which has one row for each path with its
  // bytes, files, path and mask.
  static std::string KeyRows(FileDir* d) {
    Ref<Item> heading(EmptyItem());
    std::string text = RowText(d->keyRowTool.get(), heading.get());
    ForEachItem(d->keyList, [&](Item* row) { text += "\n" + RowText(d->keyRowTool.get(), row); });
    return text;
  }
  // The index is that of the path in the request: 0 is the total behind key 1. The cast is
  // unchecked, so i must lie within the number of paths.
  static PathTotal* TotalOf(FileDir* d, int i) {
    return static_cast<PathTotal*>(ItemAt(d->totals, i));
  }
};

TEST_F(FileDirTest, TwoDirectoriesMergeIntoVersionsMarkedWithTheirKeys) {
  MakeDir(HostD("ONE"));
  MakeDir(HostE("TWO"));
  MakeFile(HostD("ONE/README.TXT"), 1234, "1994-05-01 12:30:44");
  MakeFile(HostE("TWO/README.TXT"), 1200, "1994-01-01 10:00:00");
  MakeFile(HostD("ONE/SAME.DAT"), 96, "1993-02-03 04:05:06");
  MakeFile(HostE("TWO/SAME.DAT"), 96, "1993-02-03 04:05:06");
  MakeFile(HostD("ONE/NEWER.TXT"), 5, "1990-01-01 00:00:00");
  MakeFile(HostE("TWO/NEWER.TXT"), 7, "2001-12-31 23:59:58");
  MakeDir(HostE("TWO/SUB"));
  // A directory just made carries the present time, so its row can be compared only after the
  // stamp is set.
  SetStamp(HostE("TWO/SUB"), "2000-06-07 08:09:10");
  Ref<FileDir> d(DirOf({"D:\\ONE", "E:\\TWO"}));
  ASSERT_TRUE(d);
  EXPECT_EQ(FileRows(d.get()),
            "FILE-NAME---- ** ------SIZE DATE------ TIME---- ATTR\n"
            "{ Parent }\n"
            "NEWER.TXT --- -2 -------- 7 2001-12-31 23:59:58 A---\n"
            "              1-          5 1990-01-01 00:00:00 A---\n"
            "README.TXT -- 1- ----- 1234 1994-05-01 12:30:44 A---\n"
            "              -2       1200 1994-01-01 10:00:00 A---\n"
            "SAME.DAT ---- 12 ------- 96 1993-02-03 04:05:06 A---\n"
            "SUB --------- -2 <+++DIR++> 2000-06-07 08:09:10 ----");
  // Bytes of key 1 are 1234 + 96 + 5 = 1335 in 3 files. Key 2 has 1200 + 96 + 7 = 1303 and counts
  // 4, because SUB is counted as an entry without bytes. The parent entry counts for neither.
  EXPECT_EQ(KeyRows(d.get()),
            "KEY -----BYTES -FILES PATH FILE-MASK\n"
            "  1       1335      3 D:\\ONE *.*\n"
            "  2       1303      4 E:\\TWO *.*");
}

// A name that is a file in one tree and a directory in the other is one row whose versions
// each keep their own columns, whichever tree was read last.
TEST_F(FileDirTest, AFileAndADirectoryOfOneNameKeepTheirOwnColumns) {
  // Both passes give the directory the later stamp, 2000 against 1999, so its version is on the
  // first line each time and just the key columns swap.
  for (bool fileFirst : {true, false}) {
    MakeDir(HostD("ONE"));
    MakeDir(HostE("TWO"));
    std::string dirHost = fileFirst ? HostE("TWO/MIX") : HostD("ONE/MIX");
    std::string fileHost = fileFirst ? HostD("ONE/MIX") : HostE("TWO/MIX");
    MakeDir(dirHost);
    SetStamp(dirHost, "2000-06-07 08:09:10");
    MakeFile(fileHost, 321, "1999-01-02 03:04:06");
    Ref<FileDir> d(DirOf({"D:\\ONE", "E:\\TWO"}));
    ASSERT_TRUE(d);
    const char* dirKeys = fileFirst ? "-2" : "1-";
    const char* fileKeys = fileFirst ? "1-" : "-2";
    NameEntry* mix = nullptr;
    ForEachItem(d->names, [&](Item* item) {
      auto* e = static_cast<NameEntry*>(item);
      // An entry may have no name, and making a std::string from a null pointer is undefined,
      // hence the test before the comparison.
      if (e->name != nullptr && std::string(e->name) == "MIX") mix = e;
    });
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(RowText(d->fileRowTool.get(), mix),
              std::string("MIX --------- ") + dirKeys + " <+++DIR++> 2000-06-07 08:09:10 ----\n" +
                  "              " + fileKeys + "        321 1999-01-02 03:04:06 A---")
        << (fileFirst ? "file in the first tree" : "directory in the first tree");
    EXPECT_TRUE(HasDirectoryVersion(mix));
    EXPECT_TRUE(HasFileVersion(mix));
    // The second pass asks for the same two paths. Without dropping the reference and draining the
    // caches it would get the first pass's FileDir back, with file and directory the wrong way
    // round.
    d.Reset();
    DrainCaches();
    std::string command = "rm -rf '" + HostD("ONE") + "' '" + HostE("TWO") + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
}

// The name field is 13 wide and the size field 10. A.B is filled with a blank and 9 dashes; the 12
// characters of ABCDEFGH.TXT leave room for the blank alone. Likewise 0 gets 8 dashes and a blank,
// and the 9 digits of 123456789 just one blank.
TEST_F(FileDirTest, OneDirectoryHasNoKeyColumnAndNamesArePaddedToThirteen) {
  MakeDir(HostD("ONE"));
  MakeFile(HostD("ONE/ABCDEFGH.TXT"), 123456789, "2010-10-10 10:10:10");
  MakeFile(HostD("ONE/A.B"), 0, "1980-01-01 00:00:00");
  Ref<FileDir> d(DirOf({"D:\\ONE"}));
  ASSERT_TRUE(d);
  EXPECT_EQ(FileRows(d.get()),
            "FILE-NAME---- ------SIZE DATE------ TIME---- ATTR\n"
            "{ Parent }\n"
            "A.B --------- -------- 0 1980-01-01 00:00:00 A---\n"
            "ABCDEFGH.TXT   123456789 2010-10-10 10:10:10 A---");
  EXPECT_EQ(KeyRows(d.get()),
            "KEY -----BYTES -FILES PATH FILE-MASK\n"
            "  1  123456789      2 D:\\ONE *.*");
}

// Name, size and stamp agree, so the two files fold into one version carrying both keys. The
// totals are still kept per path, and each counts the file in full.
TEST_F(FileDirTest, AnIdenticalFileIsOneVersionCountedOnceInEachTotal) {
  MakeFile(HostD("X.TXT"), 100, "1999-09-09 09:09:08");
  MakeFile(HostE("X.TXT"), 100, "1999-09-09 09:09:08");
  Ref<FileDir> d(DirOf({"D:\\", "E:\\"}));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->names->count, 1) << "drive roots have no parent entry";
  NameEntry* entry = static_cast<NameEntry*>(ItemAt(d->names, 0));
  ASSERT_EQ(entry->versions->count, 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(TotalOf(d.get(), i)->files, 1);
    EXPECT_EQ(TotalOf(d.get(), i)->bytes, 100);
  }
}

TEST_F(FileDirTest, IncludingAndExcludingReturnsTheCachedObjectsUntilInvalidated) {
  MakeDir(HostD("ONE"));
  MakeDir(HostE("TWO"));
  MakeFile(HostD("ONE/A.TXT"), 1, "1994-05-01 12:30:44");
  MakeFile(HostE("TWO/B.TXT"), 2, "1994-05-01 12:30:44");
  Ref<FileDir> one(DirOf({"D:\\ONE"}));
  Ref<FileDir> two(DirOf({"E:\\TWO"}));
  ASSERT_TRUE(one && two);
  Ref<PathName> pathTwo(ParsePath("E:\\TWO"));
  // The second argument is the path to take out and the third the path to add; null means none.
  Ref<FileDir> both(ChangePaths(one.get(), nullptr, pathTwo.get()));
  ASSERT_TRUE(both);
  // The parent entry, A.TXT and B.TXT.
  EXPECT_EQ(both->names->count, 3);
  EXPECT_EQ(TotalOf(one.get(), 0)->files, 1) << "extending leaves the original's totals";
  // Files added on disk now are not seen while the cache holds the values.
  MakeFile(HostD("ONE/NEW.TXT"), 3, "1994-05-01 12:30:44");
  Ref<FileDir> back(ChangePaths(both.get(), pathTwo.get(), nullptr));
  EXPECT_EQ(back.get(), one.get());
  Ref<FileDir> again(ChangePaths(one.get(), nullptr, pathTwo.get()));
  EXPECT_EQ(again.get(), both.get());
  Ref<FileDir> same(DirOf({"D:\\ONE"}));
  EXPECT_EQ(same.get(), one.get());
  size_t reads = 0;
  for (const auto& e : log.entries) reads += e.text == "Reading and sorting directory.";
  // One reading each for one, two and both. The later requests for back, again and same add no
  // notice, which shows that they came from the cache.
  EXPECT_EQ(reads, 3u);
  // Invalidating D:\ONE reads again every FileDir with that path, and only those.
  Ref<PathName> pathOne(ParsePath("D:\\ONE"));
  InvalidateUnder(pathOne.get());
  Ref<FileDir> fresh(DirOf({"D:\\ONE"}));
  // The Ref in one still holds the old object, so its address cannot be reused and a different
  // pointer does mean a new reading. The 3 names are the parent entry, A.TXT and NEW.TXT.
  EXPECT_NE(fresh.get(), one.get());
  EXPECT_EQ(fresh->names->count, 3);
  Ref<FileDir> twoAgain(DirOf({"E:\\TWO"}));
  EXPECT_EQ(twoAgain.get(), two.get());
}

// The same d is examined throughout: ForgetFile corrects the FileDir in place, without another
// request. X.TXT starts as one version shared by both drives, so forgetting it on D takes away key
// 1 and leaves the row with -2; forgetting it on E as well removes the name.
TEST_F(FileDirTest, ForgetFileRemovesTheVersionThenTheNameAndTheTotalsFollow) {
  MakeFile(HostD("X.TXT"), 100, "1999-09-09 09:09:08");
  MakeFile(HostE("X.TXT"), 100, "1999-09-09 09:09:08");
  MakeFile(HostE("Y.TXT"), 10, "1999-09-09 09:09:08");
  Ref<FileDir> d(DirOf({"D:\\", "E:\\"}));
  ASSERT_TRUE(d);
  Ref<PathName> xd(ParsePath("D:\\X.TXT"));
  ForgetFile(xd.get());
  EXPECT_EQ(TotalOf(d.get(), 0)->files, 0);
  EXPECT_EQ(TotalOf(d.get(), 0)->bytes, 0);
  // X.TXT and Y.TXT on E: forgetting the copy on D must not touch the other path's total.
  EXPECT_EQ(TotalOf(d.get(), 1)->files, 2);
  EXPECT_EQ(d->names->count, 2);
  EXPECT_EQ(RowText(d->fileRowTool.get(), ItemAt(d->names, 0)),
            "X.TXT ------- -2 ------ 100 1999-09-09 09:09:08 A---");
  EXPECT_EQ(RowText(d->keyRowTool.get(), ItemAt(d->keyList, 0)), "  1          0      0 D: *.*");
  Ref<PathName> xe(ParsePath("E:\\X.TXT"));
  ForgetFile(xe.get());
  ASSERT_EQ(d->names->count, 1);
  EXPECT_STREQ(static_cast<NameEntry*>(ItemAt(d->names, 0))->name, "Y.TXT");
  EXPECT_EQ(TotalOf(d.get(), 1)->files, 1);
  EXPECT_EQ(TotalOf(d.get(), 1)->bytes, 10);
}

TEST_F(FileDirTest, AnUnreadablePathIsReportedAndGivesNoFileDir) {
  Ref<FileDir> d(DirOf({"D:\\NOSUCH"}));
  EXPECT_FALSE(d);
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries.back().text, "Path D:\\NOSUCH is unreadable.");
  // The notice shown while reading has to be closed on the failing way out too.
  EXPECT_EQ(log.openNotices, 0);
  // A file is not a directory either.
  MakeFile(HostD("PLAIN.TXT"), 1, "1999-09-09 09:09:08");
  Ref<FileDir> f(DirOf({"D:\\PLAIN.TXT"}));
  EXPECT_FALSE(f);
  // An empty directory and an empty drive root are readable.
  MakeDir(HostD("EMPTY"));
  Ref<FileDir> empty(DirOf({"D:\\EMPTY"}));
  ASSERT_TRUE(empty);
  // The single name is the parent entry, which a drive root lacks; hence 0 for E below.
  EXPECT_EQ(empty->names->count, 1);
  Ref<FileDir> root(DirOf({"E:\\"}));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->names->count, 0);
}

// Long reading: Esc abandons it with nothing cached, so the next request reads again; a
// reading left to run shows what it reads and how far it got. The count shows at once here
// (no half-second delay), and the keys come from an in-memory screen.
TEST_F(FileDirTest, EscAbandonsALongReadingAndCachesNothing) {
  MakeDir(HostD("BIG"));
  for (int i = 0; i < 2000; ++i) MakeFile(HostD("BIG/F" + std::to_string(i)), 0, "1999-09-09 09:09:08");
  // The delay and the installed console are global, so the old values are kept here and put back
  // at the end. The screen is a local object and must not stay installed once the test returns.
  const std::chrono::milliseconds previousDelay = SetWorkProgressDelay(std::chrono::milliseconds(0));
  console::MemoryConsole screen(80, 25);
  console::Console* previousConsole = console::Install(&screen);
  auto* backdrop = new panetest::ScriptPane;  // the screen is taken over, as in the program
  FillParent(backdrop);
  ShowPane(backdrop);

  // The x goes first to show that another key does not stop the reading. No pending keys
  // afterwards means that both were taken.
  screen.PushKeys({'x', keys::kEsc});
  Ref<FileDir> abandoned(DirOf({"D:\\BIG"}));
  EXPECT_FALSE(abandoned);
  EXPECT_EQ(screen.PendingKeys(), 0u);
  EXPECT_EQ(log.openNotices, 0);
  for (const MessageLog::Entry& e : log.entries) {
    EXPECT_EQ(e.question, -1) << "no message box: " << e.text;
  }

  // Cleared so that the checks below see the messages of the second reading alone.
  log.entries.clear();
  Ref<FileDir> read(DirOf({"D:\\BIG"}));
  ASSERT_TRUE(read) << "an abandoned reading left a cached failure";
  // The 2000 files and the parent entry, which the total leaves out.
  EXPECT_EQ(read->names->count, 2001);
  EXPECT_EQ(TotalOf(read.get(), 0)->files, 2000);
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries.front().text, "Reading and sorting directory.");
  bool counted = false;
  bool merged = false;
  for (const MessageLog::Entry& e : log.entries) {
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    if (e.text.rfind("Reading and sorting directory.\n\nD:\\BIG\n", 0) != 0) continue;
    if (e.text.find(" entries read\n\nEsc abandons.") != std::string::npos) counted = true;
    if (e.text.find(" entries merged\n\nEsc abandons.") != std::string::npos) merged = true;
  }
  // The box is brought up to date in place: its latest text shows the merging.
  if (log.statusText.find(" entries merged\n\nEsc abandons.") != std::string::npos) merged = true;
  EXPECT_TRUE(counted);
  EXPECT_TRUE(merged);
  EXPECT_EQ(log.openNotices, 0);

  DestroyPane(backdrop);
  console::Install(previousConsole);
  SetWorkProgressDelay(previousDelay);
}

TEST_F(FileDirTest, ADuplicatePathIsDroppedOrAbandoned) {
  Ref<FileDir> d(DirOf({"D:\\"}));
  ASSERT_TRUE(d);
  Ref<PathName> same(ParsePath("D:\\"));
  // No answer is queued, so the question takes its default: the duplicate is dropped and the very
  // same object comes back. The queued answer 2 further down abandons the change and gives null.
  Ref<FileDir> kept(ChangePaths(d.get(), nullptr, same.get()));
  EXPECT_EQ(kept.get(), d.get());
  EXPECT_EQ(log.entries.back().text,
            "Attempting to create duplicate path.\n\nDuplicate will be removed.");
  EXPECT_EQ(TotalOf(d.get(), 0)->files, 0);
  log.answers.push_back(2);
  Ref<FileDir> abandoned(ChangePaths(d.get(), nullptr, same.get()));
  EXPECT_FALSE(abandoned);
}

TEST_F(FileDirTest, ThePickerListsDirectoriesOnlyWithThePresentPathEntry) {
  MakeDir(HostD("ONE"));
  MakeDir(HostD("ONE/SUB"));
  MakeFile(HostD("ONE/A.TXT"), 1, "1999-09-09 09:09:08");
  Ref<Collection> paths(Single(ParsePath("D:\\ONE").Take()));
  // The 1 selects the picker's listing: A.TXT is left out, and an entry for picking the present
  // path follows the parent.
  Ref<FileDir> d(FileDirFor(std::move(paths), 1, nullptr));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->names->count, 3);
  EXPECT_EQ(RowText(d->nameTool.get(), ItemAt(d->names, 0)), "{ Parent }");
  EXPECT_EQ(RowText(d->nameTool.get(), ItemAt(d->names, 1)), "{ Pick-Present-PATH }");
  EXPECT_EQ(RowText(d->nameTool.get(), ItemAt(d->names, 2)), "SUB ---------");
}

TEST_F(FileDirTest, AnotherMaskReadsTheSamePathsAgainFiltered) {
  MakeFile(HostD("A.TXT"), 1, "1999-09-09 09:09:08");
  MakeFile(HostD("B.DAT"), 2, "1999-09-09 09:09:08");
  MakeFile(HostD("README"), 3, "1999-09-09 09:09:08");
  Ref<FileDir> all(DirOf({"D:\\"}));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->names->count, 3);
  Ref<FileDir> text(WithMask(all.get(), Adopt(InternText("*.TXT"))));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->names->count, 1);
  EXPECT_EQ(RowText(text->keyRowTool.get(), ItemAt(text->keyList, 0)), "  1          1      1 D: *.TXT");
  // The mask *. takes names without an extension, which here is README alone.
  Ref<FileDir> bare(WithMask(all.get(), Adopt(InternText("*."))));
  EXPECT_EQ(bare->names->count, 1);
  Ref<FileDir> back(WithMask(text.get(), Adopt(InternText("*.*"))));
  // The first FileDir was requested with a null mask, yet *.* finds it in the cache: both stand
  // for the same key.
  EXPECT_EQ(back.get(), all.get());
}

// With an archive among the paths the rows change form: the time loses its seconds, so 10:00:44
// shows as 10:00, and the attributes become dashes. The file's total must still be 1 after the
// rebuild, in the new FileDir and in the one it came from.
TEST_F(FileDirTest, AddingAnArchivePathSwitchesTheOrderAndRebuilds) {
  MakeDir(HostD("A"));
  MakeFile(HostD("A/X.TXT"), 5, "1994-01-01 10:00:44");
  Ref<FileDir> one(DirOf({"D:\\A"}));
  ASSERT_TRUE(one);
  EXPECT_EQ(RowText(one->fileRowTool.get(), ItemAt(one->names, 1)),
            "X.TXT ------- -------- 5 1994-01-01 10:00:44 A---");
  // An archive that does not exist lists as empty: enough to put the view in archive mode.
  Ref<PathName> zip(ParsePath("D:\\B.ZIP"));
  Ref<PathName> gone(MarkAbsent(zip.get()));
  Ref<FileDir> both(ChangePaths(one.get(), nullptr, gone.get()));
  ASSERT_TRUE(both);
  Ref<Item> heading(EmptyItem());
  EXPECT_EQ(RowText(both->fileRowTool.get(), heading.get()),
            "FILE-NAME---- ** ------SIZE DATE------ TIME- ATTR");
  EXPECT_EQ(RowText(both->fileRowTool.get(), ItemAt(both->names, 1)),
            "X.TXT ------- 1- -------- 5 1994-01-01 10:00 ----");
  EXPECT_EQ(RowText(both->keyRowTool.get(), ItemAt(both->keyList, 1)),
            "  2          0      0 D:\\B.ZIP [DOES NOT EXIST] *.*");
  EXPECT_EQ(TotalOf(both.get(), 0)->files, 1);
  EXPECT_EQ(TotalOf(one.get(), 0)->files, 1);
}

// The fatal error ends the process, so the call runs in a child, and its exit code and error
// output are checked from outside.
TEST_F(FileDirTest, TestingTheCacheWithANewValueIsFatal) {
  ChildResult r = RunInChild([] {
    Ref<DirKey> key(MakeDirKey(nullptr, 0, nullptr));
    // Built directly from the key rather than requested through FileDirFor, which gives the call
    // below a new value to test with.
    Ref<FileDir> d(BuildFileDir(key.get()));
    FileDir::MTryUFileDir(std::move(key), d, 1);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.standardError.find("FileDir::MTryUFileDir(), testing with new value"),
            std::string::npos);
}

}  // namespace
