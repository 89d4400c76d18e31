// Content digests and the marks they give: a copy whose bytes changed never keeps a "same
// content" mark, however little of its stamp changed, and a copy that could not be read to
// its end is never marked from the part that was read. A batch of copies read at once keeps
// each failure with its copy and reads the rest, asks nothing on the way, and a second look
// reads only what changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <algorithm>
#include <cstdint>
#include <string>

#include "dirmodel/file_dir.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/version.h"
#include "digests/content_digest.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "platform/digest/file_digests.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"
#include "viewer/row_marks.h"

namespace {

constexpr std::time_t kStamp = 800000000;

std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 17 + i / 509) & 0xFF);
  return s;
}

class ContentDigestTest : public TreeOpsTest {
 protected:
  void SetUp() override {
    TreeOpsTest::SetUp();
    ForgetAllContents();
    MakeDir("A");
    MakeDir("B");
  }
  void TearDown() override {
    dos::SetReadFault(-1, 0);
    digest::SetDigestReadSeam("", nullptr);
    ForgetAllContents();
    TreeOpsTest::TearDown();
  }

  // BIG.BIN in A and B with these bytes and one stamp: one version of two copies.
  void MakeCopies(const std::string& a, const std::string& b, long nanosecondsA = 0, long nanosecondsB = 0) {
    MakeFile("A/BIG.BIN", a);
    MakeFile("B/BIG.BIN", b);
    SetTime("A/BIG.BIN", kStamp, nanosecondsA);
    SetTime("B/BIG.BIN", kStamp, nanosecondsB);
  }

  // Reads both copies as content identity does, A's first; "read" or "failed" for each.
  std::string ReadCopies() {
    std::string result;
    for (const char* side : {"D:\\A", "D:\\B"}) {
      Ref<PathName> directory(Path(side));
      Ref<PathName> copy(ChildOrParent(directory.get(), "BIG.BIN", "DATA"));
      digest::Digest d;
      bool stopped = false;
      result += DigestOfCopy(copy.get(), d, stopped) ? "read " : "failed ";
      EXPECT_FALSE(stopped) << side;
    }
    return result;
  }

  // The messages shown so far (not the notices of readings).
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const std::string& text : Shown())
      if (text.rfind("notice: ", 0) != 0) texts.push_back(text);
    return texts;
  }

  // The view of A and B.
  static Ref<FileDir> View() {
    Ref<Collection> paths(EmptyCollection());
    for (const char* text : {"D:\\A", "D:\\B"}) {
      CollectionCursor cursor(paths.Take(), MakePathTool().Take());
      cursor.Insert(ParsePath(text).Take(), 1);
      paths.Reset(cursor.Result());
    }
    return Ref<FileDir>(FileDirFor(std::move(paths), 0, nullptr));
  }

  // The content marks of the view's rows, one per line of a row joined by "|", rows by " / "
  // with their names: "EQUAL.TXT same content: 12 / ..."; a row without marks is left out.
  static std::string MarksOfRows() {
    Ref<FileDir> view(View());
    if (!view) return "(no view)";
    std::shared_ptr<const RowMarks> marks = MarksOfView(view.get());
    std::string text;
    ForEachItem(view->names, [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      const EntryMarks* m = marks ? marks->Find(entry) : nullptr;
      if (m == nullptr || m->content.empty()) return;
      text += std::string(text.empty() ? "" : " / ") + entry->name + " ";
      for (std::size_t i = 0; i < m->content.size(); ++i) text += (i ? "|" : "") + m->content[i].mark;
    });
    return text;
  }

  // Every copy of the named rows as content identity takes them (A's, then B's).
  static std::vector<ContentCopy> CopiesOf(FileDir* view, const std::vector<std::string>& names) {
    std::vector<ContentCopy> copies;
    ForEachItem(view->names, [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      if (entry->name == nullptr || std::find(names.begin(), names.end(), entry->name) == names.end()) return;
      ForEachItem(entry->versions, [&](Item* v) {
        auto* version = static_cast<Version*>(v);
        ForEachItem(version->locations,
                    [&](Item* l) { copies.push_back(ContentCopy{static_cast<PathName*>(l), entry, version->size}); });
      });
    });
    return copies;
  }

  // The content marks of BIG.BIN in the view of A and B, one per line of the row joined by
  // "|"; "" when the row is not marked.
  static std::string MarksOfCopies() {
    Ref<FileDir> view(View());
    if (!view) return "(no view)";
    std::shared_ptr<const RowMarks> marks = MarksOfView(view.get());
    std::string text;
    ForEachItem(view->names, [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      const EntryMarks* m = marks ? marks->Find(entry) : nullptr;
      if (m == nullptr) return;
      for (const ContentLine& line : m->content) text += (text.empty() ? "" : "|") + line.mark;
    });
    return text;
  }
};

// The memo knows a file by device, inode, size and modification time; a rewrite that keeps
// the inode, the size and the whole second is told by the nanoseconds alone.
TEST_F(ContentDigestTest, ARewriteWithinTheSameSecondLosesTheSameContentMark) {
  const std::string bytes = Bytes(5000, 1);
  MakeCopies(bytes, bytes, 100, 100);
  ASSERT_EQ(ReadCopies(), "read read ");
  ASSERT_EQ(MarksOfCopies(), "same content: 12");
  struct stat before {};
  ASSERT_EQ(stat(Host("B/BIG.BIN").c_str(), &before), 0);
  // Other bytes of the same length written into the same file, then the same second again.
  {
    const std::string other = Bytes(5000, 2);
    int fd = open(Host("B/BIG.BIN").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, other.data(), other.size(), 0), ssize_t(other.size()));
    close(fd);
  }
  SetTime("B/BIG.BIN", kStamp, 900000000);
  struct stat after {};
  ASSERT_EQ(stat(Host("B/BIG.BIN").c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

  EXPECT_EQ(MarksOfCopies(), "") << "a mark from bytes that are gone";
  Ref<PathName> b(Path("D:\\B"));
  Ref<PathName> copy(ChildOrParent(b.get(), "BIG.BIN", "DATA"));
  EXPECT_FALSE(KnownDigestOfCopy(copy.get()).has_value());
  // Read again, the copies are told apart.
  ASSERT_EQ(ReadCopies(), "read read ");
  EXPECT_EQ(MarksOfCopies(), "split: bytes differ|split: bytes differ");
}

// A read error part way through B's copy, wherever it falls (after B's first byte, inside a
// chunk, before its last byte, or on the read that would have found its end): B is reported
// and not read, and the row keeps no mark at all, though A was read and a digest of what B
// gave could be made. Once the disk reads again, the copies are read in full and marked.
TEST_F(ContentDigestTest, AReadErrorPartWayLeavesTheRowUnmarked) {
  // Two and a half chunks of the digest's reading.
  const std::int64_t size = (std::int64_t(5) << 20) / 2;
  const std::string bytes = Bytes(std::size_t(size), 3);
  for (std::int64_t intoB : {std::int64_t(1), (std::int64_t(3) << 20) / 2, size - 1, size}) {
    ForgetAllContents();
    log_.entries.clear();
    MakeCopies(bytes, bytes);
    dos::SetReadFault(size + intoB, EIO);
    EXPECT_EQ(ReadCopies(), "read failed ") << intoB;
    dos::SetReadFault(-1, 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Failure in reading D:\\B\\BIG.BIN.\n\nInput/output error\n\nError code : 23"}))
        << intoB;
    EXPECT_EQ(MarksOfCopies(), "") << intoB;
    Ref<PathName> b(Path("D:\\B"));
    Ref<PathName> copy(ChildOrParent(b.get(), "BIG.BIN", "DATA"));
    EXPECT_FALSE(KnownDigestOfCopy(copy.get()).has_value()) << intoB;
  }
  EXPECT_EQ(ReadCopies(), "read read ");
  EXPECT_EQ(MarksOfCopies(), "same content: 12");
}

// A batch of every kind of copy: equal bytes, other bytes of the same size, sizes that
// differ (told apart without a read), a read error part way, and a file rewritten while it is
// read. Each failure stays with its copy, nothing is asked on the way, the rest is marked;
// a second look reads only the copy that changed since.
TEST_F(ContentDigestTest, ABatchKeepsEachFailureWithItsCopyAndReadsTheRest) {
  const std::string big = Bytes(std::size_t(3) << 20, 4);
  for (const char* side : {"A", "B"}) {
    const std::string s = side;
    MakeFile(s + "/EQUAL.TXT", "equal bytes");
    MakeFile(s + "/SAMESIZE.TXT", s == "A" ? "aaaa" : "bbbb");
    MakeFile(s + "/GROWN.TXT", s == "A" ? "short" : "longer");
    MakeFile(s + "/BROKEN.TXT", big);
    MakeFile(s + "/CHANGING.TXT", big);
    for (const char* name : {"EQUAL.TXT", "SAMESIZE.TXT", "GROWN.TXT", "BROKEN.TXT", "CHANGING.TXT"})
      SetTime(s + "/" + name, kStamp, 0);
  }
  std::vector<std::string> read;
  std::mutex readLock;
  auto counting = [&](const std::string& name) {
    return [&, name](std::int64_t) {
      std::lock_guard<std::mutex> hold(readLock);
      read.push_back(name);
    };
  };
  digest::SetDigestReadSeam("B/BROKEN.TXT", nullptr, std::int64_t(1) << 20, EIO);
  Ref<FileDir> view(View());
  ASSERT_TRUE(view);
  // The sizes of GROWN.TXT differ: content identity reads neither copy.
  for (const ContentCopy& c : CopiesOf(view.get(), {"GROWN.TXT"})) NoteApartBySize(c);
  std::vector<ContentCopy> copies = CopiesOf(view.get(), {"EQUAL.TXT", "SAMESIZE.TXT", "BROKEN.TXT"});
  ASSERT_EQ(copies.size(), 6u);
  std::vector<CopyOutcome> outcomes;
  ASSERT_TRUE(DigestCopies(copies, "Comparing", outcomes));
  int failed = 0;
  for (const CopyOutcome& o : outcomes) {
    if (o.kind != CopyOutcome::kFailed) {
      EXPECT_EQ(o.kind, CopyOutcome::kRead);
      continue;
    }
    ++failed;
    EXPECT_EQ(o.where, "D:\\B\\BROKEN.TXT");
    EXPECT_EQ(FailureText(o), "Input/output error");
  }
  EXPECT_EQ(failed, 1);
  // A's copy of CHANGING.TXT is rewritten (its stamp put back) while it is read.
  const std::string changing = Host("A/CHANGING.TXT");
  bool rewritten = false;
  digest::SetDigestReadSeam("A/CHANGING.TXT", [&](std::int64_t) {
    if (rewritten) return;
    rewritten = true;
    int fd = open(changing.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "zz", 2, 0), 2);
    close(fd);
    struct timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    utimensat(AT_FDCWD, changing.c_str(), times, 0);
  });
  ASSERT_TRUE(DigestCopies(CopiesOf(view.get(), {"CHANGING.TXT"}), "Comparing", outcomes));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].kind, CopyOutcome::kFailed);
  EXPECT_EQ(FailureText(outcomes[0]), "It changed while it was read.");
  EXPECT_EQ(outcomes[1].kind, CopyOutcome::kRead);
  EXPECT_EQ(Messages(), std::vector<std::string>{}) << "the batch asked or told something on the way";
  EXPECT_EQ(MarksOfRows(), "EQUAL.TXT same content: 12 / GROWN.TXT other content|other content / "
                           "SAMESIZE.TXT split: bytes differ|split: bytes differ");

  // A second look: only the copy that changed since is read.
  MakeFile("B/EQUAL.TXT", "equal bytez");
  SetTime("B/EQUAL.TXT", kStamp, 1);
  digest::SetDigestReadSeam("", nullptr);
  digest::SetDigestReadSeam(".TXT", counting("a .TXT"));
  view = View();
  ASSERT_TRUE(DigestCopies(CopiesOf(view.get(), {"EQUAL.TXT", "SAMESIZE.TXT"}), "Comparing", outcomes));
  EXPECT_EQ(read, std::vector<std::string>{"a .TXT"});
  // (One version still: the stamps differ by a nanosecond, the bytes by one.)
  EXPECT_EQ(MarksOfRows(), "EQUAL.TXT split: bytes differ|split: bytes differ / GROWN.TXT other content|other content / "
                           "SAMESIZE.TXT split: bytes differ|split: bytes differ");
}

}  // namespace
