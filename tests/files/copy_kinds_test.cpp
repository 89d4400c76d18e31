// What a tree copy destroys, and only with consent: changes of kind refused unless the user
// agreed to that very entry, the survey that counts what a copy replaces, special files and
// hard links kept as `cp -a` keeps them, the mask read in the names of the user's view, and
// a copy of several entries that skips a failed entry instead of stopping. Every case compares
// the trees byte for byte before and after.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "writes/copy_survey.h"
#include "writes/copy_tree.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using CopyKinds = TreeOpsTest;

// The snapshot lines of one entry and everything below it.
std::string Lines(const std::string& snapshot, const std::string& name) {
  std::string out;
  std::size_t pos = 0;
  while (pos < snapshot.size()) {
    std::size_t end = snapshot.find('\n', pos);
    std::string line = snapshot.substr(pos, end - pos + 1);
    // The space or slash after the name keeps neighbours out: SUB takes "SUB mode=..." and
    // "SUB/B.TXT" but not a line that begins with "SUBWAY".
    if (line.rfind(name + " ", 0) == 0 || line.rfind(name + "/", 0) == 0) out += line;
    // The walk needs a newline after the last line too: if find gave npos, npos + 1 would wrap pos
    // round to 0 and the loop would start over.
    pos = end + 1;
  }
  return out;
}

// The changes of kind a copy meets where the destination holds NAME: how the source's NAME is
// made, and how the destination's.
struct KindCase {
  // The label goes into failure messages alone; nothing is decided by it.
  const char* label;
  // Both makers take the base fixture because KindChanges is declared further down; the lambdas in
  // Cases() cast the pointer back.
  std::function<void(TreeOpsTest*, const std::string&)> source, destination;
  EntryKind was, becomes;
  // Entries are counted below NAME and do not include NAME itself, so a plain file has 0 entries
  // but its own bytes, and a link has 0 of both.
  std::int64_t entries, bytes;  // what the destination's NAME holds
};

class KindChanges : public CopyKinds {
 protected:
  // Makes three entries below the directory (ONE.TXT, INNER, INNER/TWO.TXT) that hold 10 + 6 = 16
  // bytes. The table in Cases() expects 3 and 16 wherever this directory is the destination, so a
  // change here must be made there as well.
  void MakeDirWithFiles(const std::string& relative) {
    MakeDir(relative);
    MakeFile(relative + "/ONE.TXT", "first file");
    MakeDir(relative + "/INNER");
    MakeFile(relative + "/INNER/TWO.TXT", "second");
  }
  std::vector<KindCase> Cases() {
    // The static_cast holds because Build passes its own this, which is a KindChanges; calling a
    // maker with another fixture would be undefined behaviour.
    auto dir = [](TreeOpsTest* t, const std::string& r) { static_cast<KindChanges*>(t)->MakeDirWithFiles(r); };
    // These 14 bytes are the count the table gives wherever a file stands in the destination.
    auto file = [](TreeOpsTest* t, const std::string& r) { static_cast<KindChanges*>(t)->MakeFile(r, "a file's bytes"); };
    // The target is relative to the link's own directory: SRC/NAME leads to the OUTSIDE beside
    // SRC, while SRC/SUB/NAME looks for SRC/OUTSIDE, which the tests do not make, so there the
    // link dangles.
    auto link = [](TreeOpsTest* t, const std::string& r) { static_cast<KindChanges*>(t)->Link("../OUTSIDE", r); };
    auto dangling = [](TreeOpsTest* t, const std::string& r) { static_cast<KindChanges*>(t)->Link("no/such", r); };
    auto fifo = [](TreeOpsTest* t, const std::string& r) {
      ASSERT_EQ(mkfifo(static_cast<KindChanges*>(t)->Host(r).c_str(), 0644), 0);
    };
    // Each row reads label, maker of the source, maker of the destination, what was there, what it
    // becomes, then entries and bytes lost. The kinds follow the makers in reverse order: "link,
    // dir" gives was = kDirectory and becomes = kLink.
    return {
        {"a link where a directory with files stands", link, dir, EntryKind::kDirectory, EntryKind::kLink, 3, 16},
        {"a dangling link where a directory stands", dangling, dir, EntryKind::kDirectory, EntryKind::kLink, 3, 16},
        {"a directory where a file stands", dir, file, EntryKind::kFile, EntryKind::kDirectory, 0, 14},
        {"a file where a directory stands", file, dir, EntryKind::kDirectory, EntryKind::kFile, 3, 16},
        {"a link where a file stands", link, file, EntryKind::kFile, EntryKind::kLink, 0, 14},
        {"a file where a link stands", file, link, EntryKind::kLink, EntryKind::kFile, 0, 0},
        {"a directory where a link stands", dir, link, EntryKind::kLink, EntryKind::kDirectory, 0, 0},
        {"a FIFO where a file stands", fifo, file, EntryKind::kFile, EntryKind::kSpecial, 0, 14},
    };
  }
  // Starts each case from fresh trees, since the one before may have changed DST. KEEP.TXT exists
  // in the source alone and OTHER.TXT in the destination alone, so a copy that reaches too far or
  // removes too much shows up in the snapshots.
  void Build(const KindCase& c, const std::string& at) {
    RemoveHostTree(Host("SRC"));
    RemoveHostTree(Host("DST"));
    MakeDir("SRC");
    MakeFile("SRC/KEEP.TXT", "copied");
    MakeDir("DST");
    MakeFile("DST/OTHER.TXT", "untouched");
    // For "SUB/NAME" the parent SUB must stand on both sides before the makers run; then SUB is
    // replaced as a whole and the change of kind lies inside it.
    if (at.find('/') != std::string::npos) {
      MakeDir("SRC/" + at.substr(0, at.find('/')));
      MakeDir("DST/" + at.substr(0, at.find('/')));
    }
    c.source(this, "SRC/" + at);
    c.destination(this, "DST/" + at);
  }
};

// Runs each change of kind twice, once as the entry the mask names and once inside a subdirectory
// that is to be replaced. In both places the copy must fail and leave the destination as it was.
TEST_F(KindChanges, AreRefusedWithoutConsentAtTheTopAndInsideAReplacedSubdirectory) {
  MakeDir("OUTSIDE");
  MakeFile("OUTSIDE/T.TXT", "outside");
  const std::string outside = Snapshot(Host("OUTSIDE"));
  for (const char* at : {"NAME", "SUB/NAME"}) {
    for (const KindCase& c : Cases()) {
      Build(c, at);
      const std::string before = Snapshot(Host("DST"));
      // The last message is checked below, so messages of earlier cases must not be left in the
      // log.
      log_.entries.clear();
      // A quiet copy with no options: what bring up to date does.
      const char* mask = std::string(at) == "NAME" ? "NAME" : "SUB";
      // The mask names just the entry under test. With "*.*" KEEP.TXT would be copied as well, and
      // DST could not be compared with its snapshot from before.
      EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), mask, 1).ok()) << c.label << " " << at;
      EXPECT_EQ(Snapshot(Host("DST")), before) << c.label << " " << at;
      // Inside SUB the refusal may come when part of the replacement is already written, so
      // nothing temporary may stay behind.
      EXPECT_FALSE(TemporaryLeft(Host("DST"))) << c.label;
      std::string expected = std::string("D:\\DST\\") + (std::string(at) == "NAME" ? "NAME" : "SUB\\NAME") + "\nis a " +
                             KindName(c.was) + "; the copy would put a " + KindName(c.becomes) + " in its place.";
      ASSERT_FALSE(Shown().empty()) << c.label;
      // rfind with position 0 is a test of the beginning: the message may go on after the expected
      // text, which for SUB/NAME starts with D:\DST\SUB\NAME.
      EXPECT_EQ(Shown().back().rfind(expected, 0), 0u) << c.label << "\n" << Shown().back();
    }
  }
  // Several cases have a link to OUTSIDE on one side; a copy that followed it would write or
  // delete there.
  EXPECT_EQ(Snapshot(Host("OUTSIDE")), outside);
}

// Takes the path a user's consent takes: the survey finds the change, Consent() turns it into
// options, and the same copy that is refused without them must now succeed.
TEST_F(KindChanges, TheSurveyNamesEachAndItsConsentLetsExactlyThatEntryChange) {
  MakeDir("OUTSIDE");
  for (const char* at : {"NAME", "SUB/NAME"}) {
    for (const KindCase& c : Cases()) {
      Build(c, at);
      const char* mask = std::string(at) == "NAME" ? "*.*" : "SUB";
      CopySurvey survey;
      SurveyCopy(Path("D:\\SRC").get(), Path("D:\\DST").get(), mask, 0, survey);
      // KEEP.TXT is new and OTHER.TXT is not in the source, so neither may turn up as a change of
      // kind.
      ASSERT_EQ(survey.kindChanges.size(), 1u) << c.label << " " << at;
      const KindChange& k = survey.kindChanges[0];
      EXPECT_EQ(k.path, std::string("D:\\DST\\") + (std::string(at) == "NAME" ? "NAME" : "SUB\\NAME")) << c.label;
      EXPECT_EQ(k.was, c.was) << c.label;
      EXPECT_EQ(k.becomes, c.becomes) << c.label;
      EXPECT_EQ(k.entries, c.entries) << c.label;
      EXPECT_EQ(k.bytes, c.bytes) << c.label;
      const std::string other = Lines(Snapshot(Host("DST")), "OTHER.TXT");
      CopyOptions options;
      options.kindChanges = survey.Consent();
      // Emptied after the survey, so the check that nothing is shown speaks of the copy alone.
      log_.entries.clear();
      EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), mask, 1, options).ok()) << c.label << " " << at;
      EXPECT_EQ(Shown(), Texts{}) << c.label;
      // The destination's NAME is now the source's, and nothing else changed.
      const std::string top = std::string(at) == "NAME" ? "NAME" : "SUB";
      // For SUB/NAME the whole of SUB is compared, because a subdirectory is replaced as one piece
      // and must end up with the source's lines.
      EXPECT_EQ(Lines(Snapshot(Host("DST")), top), Lines(Snapshot(Host("SRC")), top)) << c.label << " " << at;
      EXPECT_EQ(Lines(Snapshot(Host("DST")), "OTHER.TXT"), other) << c.label;
      EXPECT_FALSE(TemporaryLeft(Host("DST"))) << c.label;
    }
  }
}

// The path and both kinds are the same as when the survey ran; the directory under the name is
// another one. Consent therefore has to be tied to the entry itself, not to its path.
TEST_F(KindChanges, ConsentDoesNotCoverAnEntryPutInPlaceAfterTheQuestion) {
  MakeDir("OUTSIDE");
  MakeDir("SRC");
  Link("../OUTSIDE", "SRC/LOGS");
  MakeDir("DST");
  MakeDir("DST/LOGS");
  MakeFile("DST/LOGS/OLD.LOG", "asked about");
  CopySurvey survey;
  SurveyCopy(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0, survey);
  ASSERT_EQ(survey.kindChanges.size(), 1u);
  // While the question is open another directory takes the name (made while the old one is
  // still there, so it is another inode).
  ASSERT_EQ(rename(Host("DST/LOGS").c_str(), Host("ASIDE").c_str()), 0);
  MakeDir("DST/LOGS");
  MakeFile("DST/LOGS/NEW.LOG", "never asked about");
  // This has to come after the new directory is made: with the old one gone first, the host could
  // give its inode number to the new one, and the two would look alike.
  RemoveHostTree(Host("ASIDE"));
  const std::string before = Snapshot(Host("DST"));
  CopyOptions options;
  options.kindChanges = survey.Consent();
  EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1, options).ok());
  // NEW.LOG must still be there, as nobody was asked about it.
  EXPECT_EQ(Snapshot(Host("DST")), before);
}

// ----- The survey -----

TEST_F(CopyKinds, TheSurveyCountsWhatIsReplacedAndWhatGoesWithIt) {
  MakeDir("SRC");
  MakeFile("SRC/A.TXT", "new a");
  // Differs from the destination's HTTP in case alone. The copy puts it beside that file, so the
  // survey must not count HTTP as replaced.
  MakeFile("SRC/Http", "a new name beside HTTP");
  MakeFile("SRC/NEW.TXT", "created, not replaced");
  MakeDir("SRC/SUB");
  MakeFile("SRC/SUB/B.TXT", "new b");
  MakeDir("SRC/SUB/DEEP");
  MakeDir("DST");
  MakeFile("DST/A.TXT", "old a: 9");
  MakeFile("DST/HTTP", "another file");
  MakeFile("DST/UNNAMED.DOC", "not named by the masks");
  MakeDir("DST/SUB");
  MakeFile("DST/SUB/B.TXT", "old b 123");
  MakeFile("DST/SUB/ONLY.TXT", "only here");
  MakeDir("DST/SUB/DEEP");
  MakeDir("DST/SUB/GONE");
  MakeFile("DST/SUB/GONE/X", "xyz");
  // A FIFO counts as an entry that goes but adds no bytes, which is why the first case has 4
  // entries and just 9 + 3 bytes.
  ASSERT_EQ(mkfifo(Host("DST/SUB/PIPE").c_str(), 0644), 0);
  struct Case {
    const char* destination;
    const char* mask;
    // In the first row the replaced entries are A.TXT (8 bytes), SUB/B.TXT (9 bytes) and SUB/DEEP.
    // SUB itself counts under directories and not under replaced. With "*.TXT" SUB is not named,
    // and what lies in it drops out of the counts.
    std::int64_t replaced, bytes, directories, only, onlyBytes;
  } cases[] = {
      {"D:\\DST", "*.*", 1 + 1 + 1, 8 + 9, 1, 4, 9 + 3},  // A.TXT; SUB/B.TXT, SUB/DEEP; ONLY, GONE, X, PIPE
      {"D:\\DST", "*.TXT", 1, 8, 0, 0, 0},
      {"D:\\DST", "HTTP", 0, 0, 0, 0, 0},  // the source's Http lands beside HTTP
      {"D:\\DST", "NEW.TXT", 0, 0, 0, 0, 0},
      {"D:\\DST\\SUB\\DEEP", "*.*", 0, 0, 0, 0, 0},  // an empty destination
      {"D:\\NOSUCH", "*.*", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CopySurvey s;
    SurveyCopy(Path("D:\\SRC").get(), Path(c.destination).get(), c.mask, 0, s);
    EXPECT_EQ(s.entriesReplaced, c.replaced) << c.mask;
    EXPECT_EQ(s.bytesReplaced, c.bytes) << c.mask;
    EXPECT_EQ(s.directoriesReplaced, c.directories) << c.mask;
    EXPECT_EQ(s.onlyInDestination, c.only) << c.mask;
    EXPECT_EQ(s.onlyInDestinationBytes, c.onlyBytes) << c.mask;
    EXPECT_TRUE(s.kindChanges.empty()) << c.mask;
    // No case here changes a kind, so the answer must follow from the entries and directories
    // replaced; files that are merely created do not make it true.
    EXPECT_EQ(s.ReplacesAnything(), c.replaced + c.directories != 0) << c.mask;
  }
  CopySurvey all;
  SurveyCopy(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0, all);
  // The 17 bytes are 8 + 9 from the two files replaced, and the 12 are 9 + 3 from ONLY.TXT and
  // GONE/X.
  EXPECT_EQ(SurveyText(all), "\n3 entries replaced (17 bytes).\n1 subdirectory replaced wholly; 4 entries (12 bytes) "
                             "in it that the source lacks go too.");
  // What the survey counted is what the copy does.
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(Lines(Snapshot(Host("DST")), "SUB"), Lines(Snapshot(Host("SRC")), "SUB"));
  // At the top level the copy adds and replaces but does not clear: UNNAMED.DOC and HTTP stay
  // though the source lacks them. Inside SUB, which is replaced wholly, such entries are gone.
  EXPECT_EQ(HostNames("DST"), (Texts{"A.TXT", "HTTP", "Http", "NEW.TXT", "SUB", "UNNAMED.DOC"}));
  EXPECT_EQ(ReadHost(Host("DST/HTTP")), "another file");
}

TEST_F(CopyKinds, TheSurveyOfACopyOutOfAnArchiveCountsWhatItsMembersReplace) {
  MakeDir("PACK");
  MakeFile("PACK/TOP.TXT", "top");
  MakeDir("PACK/SUB");
  MakeFile("PACK/SUB/A.TXT", "a");
  // Changing into PACK first makes the members TOP.TXT and SUB/A.TXT, without PACK in front. The
  // test needs a zip program on the host.
  ASSERT_EQ(std::system(("cd '" + Host("PACK") + "' && zip -q -r ../T.ZIP TOP.TXT SUB").c_str()), 0);
  MakeDir("OUT");
  MakeFile("OUT/top.txt", "old top");  // the member TOP.TXT lands on it
  MakeDir("OUT/SUB");
  MakeFile("OUT/SUB/A.TXT", "old a");
  MakeFile("OUT/SUB/OLD.TXT", "only here");
  CopySurvey s;
  SurveyCopy(Path("D:\\T.ZIP").get(), Path("D:\\OUT").get(), "*.*", 0, s);
  // These are top.txt (7 bytes) and SUB/A.TXT (5 bytes). Unlike Http in the test before, the
  // member TOP.TXT meets a name in another case and replaces it.
  EXPECT_EQ(s.entriesReplaced, 2);
  EXPECT_EQ(s.bytesReplaced, 7 + 5);
  EXPECT_EQ(s.directoriesReplaced, 1);
  // OLD.TXT goes with SUB, which the archive's SUB replaces wholly.
  EXPECT_EQ(s.onlyInDestination, 1);
  EXPECT_EQ(s.onlyInDestinationBytes, 9);
}

TEST_F(CopyKinds, TheSurveyTextNamesTheFirstChangesOfKindAndCountsTheRest) {
  MakeDir("SRC");
  MakeDir("DST");
  // Eight files of 1 to 8 bytes stand where the source has directories, so each entry has a size
  // of its own and the sums show which ones were added up.
  for (char c = 'A'; c <= 'H'; ++c) {
    MakeDir(std::string("SRC/") + c);
    MakeFile(std::string("DST/") + c, std::string(std::size_t(c - 'A' + 1), 'x'));
  }
  CopySurvey s;
  SurveyCopy(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0, s);
  std::string expected;
  // The text names six changes, A to F. G and H are left for the closing line: 2 more entries, 7 +
  // 8 = 15 bytes, and no entries below them because they are files.
  for (char c = 'A'; c <= 'F'; ++c) {
    int n = c - 'A' + 1;
    expected += std::string("\nD:\\DST\\") + c + ": a file (" + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                ") becomes a directory.";
  }
  expected += "\n...and 2 more entries change kind (what goes with them: 0 entries, 15 bytes).";
  EXPECT_EQ(SurveyText(s), expected);
}

TEST_F(CopyKinds, TheSurveyNamesHostPathsInTheHostNamesView) {
  MakeDir("SRC");
  MakeFile("SRC/.bashrc", "new");
  MakeDir("SRC/logs of today");
  MakeDir("DST");
  MakeFile("DST/logs of today", "a file in the way");
  CopySurvey s;
  // The 1 asks for the host-names view, the 0 in the other surveys for the DOS names. It decides
  // both how "*." is matched and how paths are written.
  SurveyCopy(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.", 1, s);
  ASSERT_EQ(s.kindChanges.size(), 1u);  // .bashrc has an extension in the host-names view
  EXPECT_EQ(s.kindChanges[0].path, Host("DST") + "/logs of today");
  EXPECT_EQ(SurveyText(s), "\n" + Host("DST") + "/logs of today: a file (17 bytes) becomes a directory.");
}

// ----- The mask in the names of the view -----

TEST_F(CopyKinds, TheMaskMatchesTheNamesOfTheView) {
  // Listed in byte order (dot, capitals, small letters), the order in which the expected names
  // below are compared with HostNames.
  const Texts all = {".bashrc", ".config", "Makefile", "README", "notes.txt"};
  struct Case {
    const char* mask;
    int hostNames;
    Texts copied;
  } cases[] = {
      {"*.", 1, {"Makefile", "README"}},  // .bashrc and .config have extensions as host names
      {"*.", 0, {".bashrc", ".config", "Makefile", "README"}},  // their aliases BASHRC, CONFIG have none
      {"*.TXT", 1, {"notes.txt"}},
      {".*", 1, {".bashrc", ".config"}},
  };
  for (const Case& c : cases) {
    RemoveHostTree(Host("SRC"));
    RemoveHostTree(Host("DST"));
    MakeDir("SRC");
    for (const std::string& n : all) {
      // One name is a directory, so the mask is tried on directories as well as files.
      if (n == ".config") {
        MakeDir("SRC/" + n);
      } else {
        MakeFile("SRC/" + n, n);
      }
    }
    MakeDir("DST");
    CopyOptions options;
    // The third row shows that case does not matter in this view either: "*.TXT" takes notes.txt.
    options.hostNames = c.hostNames;
    EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), c.mask, 1, options).ok()) << c.mask;
    EXPECT_EQ(HostNames("DST"), c.copied) << c.mask << " " << c.hostNames;
  }
}

// ----- Special files and hard links -----

TEST_F(CopyKinds, FifosAndDeviceNodesAreMadeAgainAndASocketIsToldAndLeftOut) {
  // The comparison at the end covers owners and device numbers, which an ordinary user could not
  // set.
  if (geteuid() != 0) GTEST_SKIP() << "device nodes need root";
  MakeDir("SRC");
  MakeDir("SRC/dev");
  ASSERT_EQ(mkfifo(Host("SRC/dev/fifo").c_str(), 0620), 0);
  ASSERT_EQ(mknod(Host("SRC/dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(Host("SRC/dev/loop9").c_str(), S_IFBLK | 0660, makedev(7, 9)), 0);
  // An owner other than root, so a node made again without its owner would differ in the snapshot.
  ASSERT_EQ(chown(Host("SRC/dev/loop9").c_str(), 12, 34), 0);
  // Its name sorts after sock, and it shows that the copy goes on once the socket has been left
  // out.
  MakeFile("SRC/dev/zz.txt", "after the socket");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::string socketPath = Host("SRC/dev/sock");
  // sun_path is a short fixed array; a longer path would be cut off by snprintf and the socket
  // bound under another name.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  MakeDir("DST");
  MakeDir("DST/dev");
  ASSERT_EQ(mkfifo(Host("DST/dev/fifo").c_str(), 0600), 0);  // replaced by the source's
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  // Leaving the socket out is told but is no failure: the copy above still reports ok.
  EXPECT_EQ(Shown(), (Texts{"D:\\SRC\\DEV\\SOCK\nis a socket.  It is not copied."}));
  close(sock);
  // Closing a socket does not remove its name. It has to go from the source before the trees can
  // be equal, since the copy has none.
  unlink(socketPath.c_str());
  EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("SRC")));
  // At the top level too, over a file in the way only with consent.
  MakeFile("DST/dev/zz.txt", "old");
  log_.entries.clear();
  CopySurvey survey;
  SurveyCopy(Path("D:\\SRC\\DEV").get(), Path("D:\\DST\\DEV").get(), "*.*", 0, survey);
  EXPECT_EQ(survey.entriesReplaced, 4);  // fifo, null, loop9 and zz.txt: no kind changes
  EXPECT_TRUE(CopyTree(Path("D:\\SRC\\DEV").get(), Path("D:\\DST\\DEV").get(), "*.*", 1).ok());
  EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("SRC")));
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

TEST_F(CopyKinds, AnOrdinaryUserIsToldADeviceNodeIsNotMadeAndTheCopyGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "making the device node needs root";
  MakeDir("SRC");
  ASSERT_EQ(mknod(Host("SRC/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  MakeFile("SRC/z.txt", "z");
  MakeDir("DST");
  // The copy runs in a child, so its result and messages come back as printed text: the result,
  // then each message, with a bar after each.
  std::string out = RunUnprivileged([&] {
    MessageLog log;
    int r = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok() ? 0 : 1);
    std::printf("%d|", r);
    for (const auto& e : log.entries) std::printf("%s|", e.text.c_str());
  });
  EXPECT_EQ(out, "0|D:\\SRC\\NULL\nis a device node, and only root may make one.  It is not copied.|");
  EXPECT_EQ(HostNames("DST"), (Texts{"z.txt"}));
}

TEST_F(CopyKinds, HardLinksInsideTheCopiedTreeStayOneFile) {
  MakeDir("SRC");
  MakeFile("SRC/a", "one file, three names");
  ASSERT_EQ(link(Host("SRC/a").c_str(), Host("SRC/b").c_str()), 0);
  MakeDir("SRC/sub");
  ASSERT_EQ(link(Host("SRC/a").c_str(), Host("SRC/sub/c").c_str()), 0);
  MakeFile("SRC/sub/p", "a pair");
  ASSERT_EQ(link(Host("SRC/sub/p").c_str(), Host("SRC/sub/q").c_str()), 0);
  MakeFile("OUTSIDE", "a name outside the copied tree");
  // This file has two names, but the copy meets just one of them.
  ASSERT_EQ(link(Host("OUTSIDE").c_str(), Host("SRC/zo").c_str()), 0);
  MakeDir("DST");
  MakeFile("DST/b", "an old file b, replaced by a name of a");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(Shown(), Texts{});
  // The same hard-link groups; the name outside makes zo a group in the source only.
  std::string source = Snapshot(Host("SRC")), copy = Snapshot(Host("DST"));
  EXPECT_NE(Lines(source, "zo").find("hardlink#"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(Host("DST/zo").c_str(), &st), 0);
  // The other name was not copied, so the copy of zo stands alone.
  EXPECT_EQ(st.st_nlink, 1u);
  ASSERT_EQ(stat(Host("DST/a").c_str(), &st), 0);
  // a, b and sub/c: the group holds across directories, and b joined it although an old file stood
  // under that name.
  EXPECT_EQ(st.st_nlink, 3u);
  // Cuts the lines of one entry out of a snapshot. zo is cut from both sides because its hard-link
  // mark is in the source alone; the rest must be equal, marks included.
  auto drop = [](std::string s, const std::string& name) {
    std::string line = Lines(s, name);
    return s.replace(s.find(line), line.size(), "");
  };
  EXPECT_EQ(drop(copy, "zo"), drop(source, "zo"));
  // Two groups are left in the copy, that of a and that of p; sub/q belongs to the second.
  EXPECT_NE(copy.find("sub/q mode=644 owner=" + std::to_string(geteuid()) + ":" + std::to_string(getegid()) + " hardlink#2"),
            std::string::npos) << copy;
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

TEST_F(CopyKinds, ManyHardLinkedFilesBeyondTheHandlesKeptAreCopiedWhole) {
  // A hundred pairs whose second names all come after every first name: more copies than are
  // held open for further names, so some second names get bytes of their own.
  MakeDir("SRC");
  MakeDir("SRC/a");
  MakeDir("SRC/b");
  // With the first names in a and the second in b, a hundred files wait for their other name at
  // the same time.
  for (int i = 0; i < 100; ++i) {
    std::string n = std::to_string(i);
    MakeFile("SRC/a/" + n, "bytes of " + n);
    ASSERT_EQ(link(Host("SRC/a/" + n).c_str(), Host("SRC/b/" + n).c_str()), 0);
  }
  MakeDir("DST");
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  int linked = 0;
  for (int i = 0; i < 100; ++i) {
    std::string n = std::to_string(i);
    // The bytes must be right whether the second name was linked or copied afresh.
    EXPECT_EQ(ReadHost(Host("DST/b/" + n)), "bytes of " + n);
    struct stat st;
    ASSERT_EQ(stat(Host("DST/b/" + n).c_str(), &st), 0);
    // Adds 1 when this name shares its file with the one in DST/a, and 0 when it has bytes of its
    // own.
    linked += st.st_nlink == 2;
  }
  EXPECT_GT(linked, 0);
  // This bound proves that the limit on open copies was reached. If that limit grows to a hundred
  // or more, the test needs more pairs.
  EXPECT_LT(linked, 100);
  EXPECT_FALSE(TemporaryLeft(Host("DST")));
}

// ----- A copy of several entries goes past a failed one -----

class SkippedFailures : public CopyKinds {
 protected:
  // Sets up three entries that can be copied and two that are refused, LOGS in the middle and VAR
  // last, so a copy that stops can be told from one that skips.
  void SetUp() override {
    CopyKinds::SetUp();
    MakeDir("OUTSIDE");
    MakeDir("SRC");
    MakeFile("SRC/A.TXT", "new a");
    Link("../OUTSIDE", "SRC/LOGS");  // refused: a directory stands there
    MakeDir("SRC/SUB");
    MakeFile("SRC/SUB/S.TXT", "new s");
    MakeDir("SRC/VAR");              // refused: a file stands there
    MakeFile("SRC/Z.TXT", "new z");
    MakeDir("DST");
    MakeDir("DST/LOGS");
    MakeFile("DST/LOGS/OLD.LOG", "kept");
    MakeFile("DST/VAR", "kept too");
  }
  std::string Copied() {
    std::string names;
    // A dash stands for an entry that was not copied: "A.TXT--" means SUB and Z.TXT are absent.
    // The order is that of this list, not of the copy.
    for (const char* n : {"A.TXT", "SUB", "Z.TXT"}) names += Exists(std::string("DST/") + n) ? n : "-";
    return names;
  }
};

TEST_F(SkippedFailures, EachFailureAsksToSkipItSkipEveryOneOrStop) {
  const std::string logs = Lines(Snapshot(Host("DST")), "LOGS"), var = Lines(Snapshot(Host("DST")), "VAR");
  struct Case {
    std::deque<int> answers;  // 1 Y, 4 A, 2 N
    // 0 would mean ok. It is 1 in each row, because a copy that skipped entries still does not
    // count as a success.
    int result;
    std::string copied;
    std::size_t questions;
  } cases[] = {
      {{1, 1}, 1, "A.TXTSUBZ.TXT", 1},  // the second failure is the last entry: told in the summary
      {{4}, 1, "A.TXTSUBZ.TXT", 1},
      {{2}, 1, "A.TXT--", 1},  // stopped at LOGS: Z.TXT and SUB come after it
  };
  for (const Case& c : cases) {
    // Takes away what the case before copied, so Copied() tells of this run alone. LOGS and VAR
    // stay, since no case may touch them.
    RemoveHostTree(Host("DST/A.TXT"));
    RemoveHostTree(Host("DST/SUB"));
    RemoveHostTree(Host("DST/Z.TXT"));
    log_.entries.clear();
    log_.answers = c.answers;
    EXPECT_EQ(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0).ok(), c.result == 0);
    EXPECT_EQ(Copied(), c.copied);
    EXPECT_EQ(Lines(Snapshot(Host("DST")), "LOGS"), logs);
    EXPECT_EQ(Lines(Snapshot(Host("DST")), "VAR"), var);
    std::size_t questions = 0;
    // Counts the boxes with question value 2, those that ask whether to skip; the summary is not
    // among them.
    for (const auto& e : log_.entries) questions += e.question == 2;
    EXPECT_EQ(questions, c.questions);
    EXPECT_FALSE(TemporaryLeft(Host("DST")));
  }
  // The question of the first case, and its summary.
  log_.entries.clear();
  // One answer is enough: VAR is the last entry, so its failure asks nothing and goes straight
  // into the summary.
  log_.answers = {1};
  (void)CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 0);
  Texts boxes;
  for (const auto& e : log_.entries) {
    // What remains is the question about LOGS and the closing summary, compared below word for
    // word.
    if (e.question != -1) boxes.push_back(e.text);
  }
  EXPECT_EQ(boxes, (Texts{
                       "D:\\DST\\LOGS\nis a directory; the copy would put a link in its place.\nA copy changes an "
                       "entry's kind only when its question named the change, so it is left as it is.\n\n"
                       "D:\\SRC\\LOGS\nis not copied; what stood in its place stays as it was.\n\n"
                       "Y  skip it and go on with the copy\nA  skip it and every failure that follows\n"
                       "N  stop the copy here",
                       "2 entries were not copied; what stood in their place stays as it was:\n"
                       "D:\\SRC\\LOGS\n  D:\\DST\\LOGS is a directory; the copy would put a link in its place. A "
                       "copy changes an entry's kind only when its question named the change, so it is left as it is.\n"
                       "D:\\SRC\\VAR\n  D:\\DST\\VAR is a file; the copy would put a directory in its place. A copy "
                       "changes an entry's kind only when its question named the change, so it is left as it is.",
                   }));
}

// The last argument 1 makes the copy quiet. With nobody to ask, the options decide whether a
// failure stops it.
TEST_F(SkippedFailures, AQuietCopyStillStopsAtTheFirstUnlessTheOptionsSayOtherwise) {
  EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(Copied(), "A.TXT--");
  CopyOptions options;
  options.onFailure = CopyFailures::kSkipAll;
  log_.entries.clear();
  // DST still holds A.TXT from the first run; SUB and Z.TXT are what shows that this run went past
  // LOGS. It reports failure all the same.
  EXPECT_FALSE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1, options).ok());
  EXPECT_EQ(Copied(), "A.TXTSUBZ.TXT");
  ASSERT_EQ(Shown().size(), 1u);  // only the summary
  EXPECT_EQ(Shown()[0].rfind("2 entries were not copied", 0), 0u) << Shown()[0];
}

}  // namespace
