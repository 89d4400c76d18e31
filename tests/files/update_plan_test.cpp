// Bringing trees up to date from a plan: what the plan lists for each kind of difference, the
// trees afterwards byte for byte (a mirror deletes only what it listed, a conflict is written
// only by a decision), moves done as renames, a tree that changed after the plan, Esc and a
// full disk in the middle.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../support/mount_fallback.h"
#include "digests/content_digest.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "dirmodel/difference_moves.h"
#include "dirmodel/difference_walk.h"
#include "dirmodel/update_plan.h"
#include "interaction/work_progress.h"
#include "panes/key_codes.h"
#include "platform/console/memory_console.h"
#include "tests/panes/pane_fixture.h"
#include "tree_ops_fixture.h"
#include "writes/carry_out_plan.h"

namespace {

using Lines = std::set<std::string>;

// Tests build small trees under root_, which the program sees as drive D:. Plan walks them and
// keeps their paths in the fixture, and Carry hands those same paths on, so Carry must follow a
// Plan over the same trees.
class UpdatePlanTest : public TreeOpsTest {
 protected:
  void SetUp() override {
    TreeOpsTest::SetUp();
    // Names and stamps repeat from test to test, so whatever is remembered about file contents is
    // dropped before a test and again after it.
    ForgetAllContents();
  }
  void TearDown() override {
    // The path references go before the base fixture takes down what it set up. The pointers in
    // roots_ dangle from here on and must not be used.
    held_.clear();
    ForgetAllContents();
    TreeOpsTest::TearDown();
  }

  // A file with a fixed stamp, whole minutes apart from the others.
  void File(const std::string& relative, const std::string& content, int minute) {
    // The inner single quotes keep blanks and a star in a name literal, as in "A/new
    // dir/sub/y*.txt". A name with a single quote of its own would break the command.
    Sh("mkdir -p \"$(dirname '" + relative + "')\"");
    MakeFile(relative, content);
    // The stamp is set last because writing the content would move it again. Minute 5 gives
    // 800000300.
    SetTime(relative, 800000000 + minute * 60, 0);
  }
  // The command runs only if the cd succeeds, so a relative rm -rf cannot act in another
  // directory. A failed assertion returns from this helper alone; the test itself goes on.
  void Sh(const std::string& command) { ASSERT_EQ(std::system(("cd '" + root_ + "' && " + command).c_str()), 0) << command; }

  // The walk over D:\NAME for each tree, moves found, planned for the targets.
  std::vector<TargetPlan> Plan(const std::vector<std::string>& trees, const std::vector<std::size_t>& targets,
                               PlanOptions options = PlanOptions()) {
    // Both lists are rebuilt together, so an index in targets means the same tree in trees, held_
    // and roots_.
    held_.clear();
    roots_.clear();
    for (const std::string& t : trees) {
      held_.push_back(Path("D:\\" + t));
      roots_.push_back(held_.back().get());
    }
    DifferenceWalk walk(roots_, "*.*", 0, 1);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    // The order matters: moves are sought in the finished walk, and the plan is made from its rows
    // afterwards.
    EXPECT_TRUE(walk.Run());
    EXPECT_TRUE(FindMoves(walk));
    std::vector<TargetPlan> plans;
    EXPECT_TRUE(MakeUpdatePlan(roots_, walk.rows, targets, options, plans));
    return plans;
  }
  // The report's lines without the target's path before them.
  static Lines WithoutTarget(const std::vector<std::string>& lines) {
    Lines out;
    // Cuts after the first colon followed by a blank; the colon of a drive has no blank after it.
    // "D:\B: edit.txt left: changed since the plan" becomes "edit.txt left: changed since the
    // plan".
    for (const std::string& l : lines) out.insert(l.substr(l.find(": ") + 2));
    return out;
  }
  static Lines PlanLines(const std::vector<TargetPlan>& plans) {
    // A set, so tests compare what is planned and not the order of the entries. The number put
    // before each line is the target's index among the trees.
    Lines lines;
    for (const TargetPlan& p : plans)
      for (const PlanEntry& e : p.entries) lines.insert(std::to_string(p.target) + " " + PlanEntryText(e));
    return lines;
  }
  // With no decision given, conflicts are left as they are.
  PlanReport Carry(const std::vector<TargetPlan>& plans, const ConflictDecision& decide = nullptr,
                   PlanOptions options = PlanOptions()) {
    PlanReport report;
    CarryOutPlan(roots_, plans, options, decide, report);
    return report;
  }

  // Two trees: A is newer in most places; B the target.
  void MakeTwoTrees() {
    // Each name stands for one kind of difference. Here the source is newer, minute 5 against 1,
    // which makes a plain replace.
    File("A/edit.txt", "new text", 5);
    File("B/edit.txt", "old", 1);
    File("A/add.txt", "added", 2);
    File("A/new dir/x.txt", "x", 2);
    File("A/new dir/sub/y*.txt", "y", 2);
    // Gives the directory that is created whole a symbolic link, a mode of its own and a hard
    // link. The link's target is relative to the link, so it means x.txt beside it.
    Sh("ln -s x.txt 'A/new dir/link' && chmod 751 'A/new dir/x.txt' && ln 'A/new dir/x.txt' 'A/new dir/hard'");
    // The two "gone" entries exist only in the target, so they are planned for deletion by a
    // mirror and otherwise not mentioned.
    File("B/gone.txt", "only in B", 1);
    File("B/gone dir/z.txt", "only in B too", 1);
    // Equal bytes with different stamps still count as a difference: touch.txt is planned as a
    // replace.
    File("A/touch.txt", "same bytes", 7);
    File("B/touch.txt", "same bytes", 2);
    // Equal stamps give no newer side, so the differing bytes make a conflict and not a replace.
    File("A/same.txt", "abcd", 3);
    File("B/same.txt", "abd", 3);
    File("A/newer.txt", "older", 1);
    // Here the target is the newer one, minute 9 against 1, so copying over it would lose the
    // later file: a conflict.
    File("B/newer.txt", "newer", 9);
    File("A/kind", "a file", 4);
    File("B/kind/inside.txt", "in a directory", 4);
    File("A/.hidden", "dot", 4);
    File("A/both/deep.txt", "deep new", 6);
    File("B/both/deep.txt", "deep old", 1);
    // Equal in bytes and stamp, so no plan may list it, although its directory holds a file that
    // differs.
    File("A/both/keep.txt", "equal", 1);
    File("B/both/keep.txt", "equal", 1);
  }

  // Owns the paths for as long as roots_ points at them.
  std::vector<Ref<PathName>> held_;
  // Borrowed pointers in the order of the trees, in the form the walk, the plan and the carrying
  // out take them.
  std::vector<PathName*> roots_;
};

TEST_F(UpdatePlanTest, PlanListsEachDifferenceAndWritesExactlyIt) {
  const Lines common{"1 create    .hidden",
                     "1 create    add.txt",
                     "1 create    new dir (directory, with all it holds)",
                     "1 replace   edit.txt",
                     "1 replace   touch.txt",
                     "1 replace   both/deep.txt",
                     "1 conflict  same.txt (equal stamps, other bytes)",
                     "1 conflict  newer.txt (newer here than in every other path)",
                     "1 conflict  kind (entries of different kinds)"};
  struct Case {
    bool mirror;
    Lines extra;
    // Run as a shell command; "true" does nothing and succeeds, for the case without deletes.
    const char* deletes;  // what the expected tree loses beside the copies
  } cases[] = {
      {false, {}, "true"},
      {true, {"1 delete    gone.txt", "1 delete    gone dir (directory, with all it holds)"}, "rm -r E/gone.txt 'E/gone dir'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mirror ? "mirror" : "no mirror");
    // E must go too: with E still there, cp -a B E would put the copy inside it as E/B.
    Sh("rm -rf A B E");
    MakeTwoTrees();
    const std::string sourceBefore = Snapshot(Host("A"));
    PlanOptions options;
    options.mirror = c.mirror;
    auto plans = Plan({"A", "B"}, {1}, options);
    Lines expected = common;
    expected.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(PlanLines(plans), expected);

    // What B must hold afterwards: its old tree with exactly the planned copies and deletes.
    Sh("cp -a B E && cp -a A/edit.txt A/add.txt A/touch.txt A/.hidden 'A/new dir' E/ && cp -a A/both/deep.txt E/both/");
    // E has to be complete before the plan is carried out, since it starts from B as it was.
    Sh(c.deletes);
    bool asked = false;
    // The comma expression notes that a question was asked and then answers no, so the conflicts
    // stay as they are in B and in E.
    PlanReport report = Carry(plans, [&](const TargetPlan&, const PlanEntry&) { return asked = true, false; });
    EXPECT_EQ(Snapshot(Host("B")), Snapshot(Host("E")));
    EXPECT_EQ(Snapshot(Host("A")), sourceBefore);
    EXPECT_FALSE(TemporaryLeft(Host("B")));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(report.failed);
    // The three conflicts: same.txt and newer.txt were declined, and kind is left without a
    // question. None of them counts as a failure.
    EXPECT_EQ(report.skipped.size(), 3u);
  }
}

TEST_F(UpdatePlanTest, AConflictIsWrittenOnlyWhereTheDecisionSaysSo) {
  MakeTwoTrees();
  auto plans = Plan({"A", "B"}, {1});
  std::vector<std::string> askedAbout;
  Carry(plans, [&](const TargetPlan&, const PlanEntry& e) {
    askedAbout.push_back(e.shown);
    // Yes to one conflict and no to the other shows that each answer holds for its own entry only.
    return e.shown == "same.txt";
  });
  // Entries of different kinds are never asked about here: the copy command asks about those.
  EXPECT_EQ(Lines(askedAbout.begin(), askedAbout.end()), (Lines{"same.txt", "newer.txt"}));
  EXPECT_EQ(ReadHost(Host("B/same.txt")), "abcd");
  EXPECT_EQ(ReadHost(Host("B/newer.txt")), "newer");
  EXPECT_EQ(ReadHost(Host("B/kind/inside.txt")), "in a directory");
  // Without a decision no conflict is written.
  Sh("rm -rf A B");
  MakeTwoTrees();
  const std::string before = Snapshot(Host("B"));
  plans = Plan({"A", "B"}, {1});
  for (auto& p : plans) {
    // Only conflicts stay in the plan. The creates and replaces would change B and hide whether a
    // conflict had been written.
    std::erase_if(p.entries, [](const PlanEntry& e) { return e.action != PlanAction::kConflict; });
  }
  Carry(plans);
  EXPECT_EQ(Snapshot(Host("B")), before);
}

TEST_F(UpdatePlanTest, ThreeTreesMovesAreRenamesWithinTheTarget) {
  // BACKUP and SERVER have the new layout; LAPTOP the old one and an edit of its own.
  for (const char* t : {"BACKUP", "SERVER"}) {
    const std::string r = std::string(t) + "/";
    File(r + "archive/report.txt", "the report, moved", 1);
    File(r + "notes.txt", "case-only rename", 1);
    File(r + "pictures/cat.jpg", "meow", 1);
    File(r + "plan.txt", "plan v1", 1);
  }
  File("LAPTOP/docs/report.txt", "the report, moved", 1);
  // With archive already in the target, the move concerns the file alone, and docs stays behind as
  // an empty directory.
  Sh("mkdir -p LAPTOP/archive");
  File("LAPTOP/Notes.txt", "case-only rename", 1);
  File("LAPTOP/photos/cat.jpg", "meow", 1);
  // An edit in the target, minute 8 against 1 in both other trees, must come out as a conflict
  // even while moves are carried out around it.
  File("LAPTOP/plan.txt", "plan v2, edited", 8);
  struct stat moved {};
  // The inode number is taken before the plan runs; a rename keeps it, while a copy would get a
  // new one.
  ASSERT_EQ(stat(Host("LAPTOP/docs/report.txt").c_str(), &moved), 0);

  auto plans = Plan({"BACKUP", "LAPTOP", "SERVER"}, {1});
  EXPECT_EQ(PlanLines(plans), (Lines{"1 move      docs/report.txt -> archive/report.txt",
                                     "1 move      Notes.txt -> notes.txt",
                                     "1 move      photos -> pictures",
                                     "1 conflict  plan.txt (newer here than in every other path)"}));
  PlanReport report = Carry(plans);
  // The three moves. The conflict on plan.txt is not among them, as no decision was given.
  EXPECT_EQ(report.done.size(), 3u);
  struct stat after {};
  ASSERT_EQ(stat(Host("LAPTOP/archive/report.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, moved.st_ino);  // renamed, not copied
  EXPECT_EQ(HostNames("LAPTOP"), (std::vector<std::string>{"archive", "docs", "notes.txt", "pictures", "plan.txt"}));
  EXPECT_EQ(ReadHost(Host("LAPTOP/plan.txt")), "plan v2, edited");

  // Asked to copy instead, the moved files are created and the old names stay.
  Sh("rm -rf LAPTOP && mkdir -p LAPTOP/archive");
  // LAPTOP now holds just this file, so notes.txt, plan.txt and pictures are plain creates; only
  // the report could have been a move.
  File("LAPTOP/docs/report.txt", "the report, moved", 1);
  PlanOptions copies;
  copies.renameMoves = false;
  plans = Plan({"BACKUP", "LAPTOP", "SERVER"}, {1}, copies);
  EXPECT_EQ(PlanLines(plans), (Lines{"1 create    archive/report.txt", "1 create    notes.txt", "1 create    plan.txt",
                                     "1 create    pictures (directory, with all it holds)"}));
}

TEST_F(UpdatePlanTest, WhatChangedAfterThePlanIsNotWritten) {
  MakeTwoTrees();
  PlanOptions options;
  options.mirror = true;
  auto plans = Plan({"A", "B"}, {1}, options);
  // Minute 3 is still older than the source's minute 5, so comparing ages would allow the replace.
  // Only the check against the planned state holds it back.
  File("B/edit.txt", "edited meanwhile", 3);       // the target changed
  File("A/add.txt", "changed meanwhile", 9);       // the source changed
  File("B/gone.txt", "written meanwhile", 9);      // what the mirror would delete changed
  File("B/new dir/mine.txt", "made meanwhile", 9);  // what would be created appeared
  PlanReport report = Carry(plans);
  EXPECT_EQ(ReadHost(Host("B/edit.txt")), "edited meanwhile");
  EXPECT_FALSE(Exists("B/add.txt"));
  EXPECT_EQ(ReadHost(Host("B/gone.txt")), "written meanwhile");
  // The directory that appeared is left alone as a whole: nothing from the source's "new dir" is
  // merged into it.
  EXPECT_EQ(HostNames("B/new dir"), std::vector<std::string>{"mine.txt"});
  EXPECT_EQ(WithoutTarget(report.skipped),
            (Lines{"edit.txt left: changed since the plan", "add.txt left: the source changed since the plan",
                   "gone.txt left: changed since the plan", "new dir left: changed since the plan",
                   "kind left: entries of different kinds: copy it with the copy command",
                   "newer.txt left: conflict left as it is: newer here than in every other path",
                   "same.txt left: conflict left as it is: equal stamps, other bytes"}));
}

TEST_F(UpdatePlanTest, EscBetweenEntriesLeavesEveryFileWholeOrOld) {
  for (int i = 0; i < 200; ++i) {
    File("A/f" + std::to_string(i), "new " + std::to_string(i), 5);
    File("B/f" + std::to_string(i), "old " + std::to_string(i), 1);
  }
  auto plans = Plan({"A", "B"}, {1});
  ASSERT_EQ(plans.front().entries.size(), 200u);
  PlanReport report;
  {
    // The old delay is kept to be put back below, since the setting outlives this test.
    const auto delay = SetWorkProgressDelay(std::chrono::milliseconds(0));
    console::MemoryConsole screen(80, 25);
    console::Console* previous = console::Install(&screen);
    auto* backdrop = new panetest::ScriptPane;
    FillParent(backdrop);
    ShowPane(backdrop);
    // The key is queued beforehand because CarryOutPlan returns only when it has finished or
    // stopped.
    screen.PushKeys({keys::kEsc});
    CarryOutPlan(roots_, plans, PlanOptions(), nullptr, report);
    DestroyPane(backdrop);
    // The console is a local object, so the previous one must be installed again before this block
    // ends.
    console::Install(previous);
    SetWorkProgressDelay(delay);
  }
  int copied = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string now = ReadHost(Host("B/f" + std::to_string(i)));
    EXPECT_TRUE(now == "new " + std::to_string(i) || now == "old " + std::to_string(i)) << now;
    // rfind from position 0 tests the beginning only; a match adds one.
    copied += now.rfind("new", 0) == 0;
  }
  EXPECT_LT(copied, 200);
  // An entry whose copy saw the Esc itself is left old, and said so.
  EXPECT_EQ(std::size_t(copied), report.done.size());
  // Every entry is accounted for exactly once: 3 done, 1 skipped and 196 not done would make the
  // 200.
  EXPECT_EQ(report.done.size() + report.skipped.size() + report.notDone, 200u);
  EXPECT_GT(report.notDone, 0u);
  EXPECT_FALSE(TemporaryLeft(Host("B")));
}

TEST_F(UpdatePlanTest, AFullDiskMidPlanLosesNothing) {
  File("A/a-small.txt", "small and new", 5);
  File("B/a-small.txt", "small, old", 1);
  // 400 KB cannot fit on the 256 KB disk mounted below, even if the old 100 KB file were gone
  // first, so this copy must fail.
  File("A/big.bin", Bytes(400 * 1024, 3), 5);
  File("B/big.bin", Bytes(100 * 1024, 4), 1);
  // Its name sorts after big.bin, so its arrival shows that the plan goes on after the failed
  // entry.
  File("A/z-after.txt", "after the big one", 5);
  // What the callback prints comes back as text, and the expectations on it are checked
  // afterwards.
  std::string out = InMountNamespace([&] {
    const std::string disk = Host("B");
    const std::string keep = MakeHostTempDir("keep");
    // The mount will hide what B holds, so its files are set aside and copied onto the new disk;
    // cp -a keeps the stamps the plan depends on.
    std::system(("cp -a '" + disk + "/.' '" + keep + "'").c_str());
    if (mount("tevtest", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
      std::printf("SKIP tmpfs refused (%s)", std::strerror(errno));
      return;
    }
    std::system(("cp -a '" + keep + "/.' '" + disk + "'").c_str());
    RemoveHostTree(keep);
    const std::string bigBefore = ReadHost(disk + "/big.bin");
    // Planned only after the mount, so that the plan describes the files on the small disk.
    auto plans = Plan({"A", "B"}, {1});
    PlanReport report = Carry(plans);
    std::printf("%s %s %s %s failed=%d done=%zu|", ReadHost(disk + "/big.bin") == bigBefore ? "old-kept" : "BIG CHANGED",
                ReadHost(disk + "/a-small.txt").c_str(), ReadHost(disk + "/z-after.txt").c_str(),
                TemporaryLeft(disk) ? "TEMPORARY LEFT" : "clean", int(report.failed), report.done.size());
    for (const std::string& s : report.skipped) std::printf("%s|", s.c_str());
    umount(disk.c_str());
  });
  if (out.rfind("SKIP", 0) == 0) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED(out);
  // done=2 counts a-small.txt and z-after.txt; big.bin keeps its old bytes and leaves no temporary
  // file.
  EXPECT_NE(out.find("old-kept small and new after the big one clean failed=1 done=2|"), std::string::npos) << out;
  EXPECT_NE(out.find("/B: big.bin left: failed: Failure in CopyFileI: write error D:\\B\\BIG.BIN."), std::string::npos) << out;
  EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
}

}  // namespace
