// Jobs: printed forms, the order of jobs, matching keys and ranges, help requests, groups.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "panes/job.h"
#include "tests/panes/pane_fixture.h"
#include "panes/key_codes.h"

namespace {

using panetest::ScriptPane;

std::string Printed(Item* item) {
  std::ostringstream out;
  item->MOutToV(out);
  return out.str();
}

std::vector<std::string> Entries(Job* help) {
  std::vector<std::string> out;
  ForEachItem(help->entries, [&](Item* item) { out.push_back(Printed(item)); });
  return out;
}

// A job for one key prints the key in angle brackets and then its description; a job for a range
// prints the description alone, and a group adds three dots. Display, boxed and help jobs fall
// back to their kind number and a name.
TEST(Job, PrintedForms) {
  Ref<Job> esc(KeyJob(keys::kEsc, keys::kEsc, Adopt<Item>(MakeText("Abandon present function"))));
  EXPECT_EQ(Printed(esc.get()), "<Esc> Abandon present function");
  Ref<Job> range(KeyJob(33, 126, Adopt<Item>(MakeText("Incremental Search Character"))));
  EXPECT_EQ(Printed(range.get()), "Incremental Search Character");
  Ref<Job> group(GroupJob(1, "Line Cursor Movement", nullptr, nullptr, nullptr));
  EXPECT_EQ(Printed(group.get()), "Line Cursor Movement...");
  Ref<Job> display(DisplayJob(nullptr, nullptr));
  EXPECT_EQ(Printed(display.get()), "Unprintable JobKind 0Display");
  Ref<Job> boxed(BoxedJob(nullptr));
  EXPECT_EQ(Printed(boxed.get()), "Unprintable JobKind 0Boxed Job");
  Ref<Job> help(HelpJob(0));
  EXPECT_EQ(Printed(help.get()), "Unprintable JobKind 4HELP");
  // A name of several texts is joined by ": ".
  Ref<Item> parts(InsertAt(MakeText("Copy"), Single(MakeText("to path")), 0));
  Ref<Job> joined(KeyJob(keys::kF7, keys::kF7, std::move(parts)));
  EXPECT_EQ(Printed(joined.get()), "<F7> Copy: to path");
  Ref<Job> keystroke(KeystrokeJob('a'));
  EXPECT_EQ(Printed(keystroke.get()), "<a> ");
}

// A result of 0 means that a lies within b, not that the two are equal, so the order of the
// arguments matters: 97 against 33..126 gives 0, while 33..126 against 97 gives -1.
TEST(Job, OrderIsRangeInclusion) {
  struct Case {
    uint16_t aLow, aHigh, bLow, bHigh;
    int sign;
  } cases[] = {
      {97, 97, 33, 126, 0},                      // a inside b
      {33, 126, 97, 97, -1},                     // starts below
      {97, 200, 33, 126, 1},                     // starts inside, ends beyond
      {keys::kF11, keys::kF11, keys::kF1, keys::kF1, 1},  // unsigned: F11 (0x8500) is above F1
      {keys::kF1, keys::kF1, keys::kF11, keys::kF11, -1},
      {5, 5, 5, 5, 0},
  };
  for (const Case& c : cases) {
    Ref<Job> a(KeyJob(c.aLow, c.aHigh, nullptr));
    Ref<Job> b(KeyJob(c.bLow, c.bHigh, nullptr));
    EXPECT_EQ(CompareJobs(a.get(), b.get()), c.sign) << c.aLow << ".." << c.aHigh;
  }
  Ref<Job> key(KeystrokeJob(1));
  Ref<Job> help(HelpJob(0));
  // Across kinds, a keystroke sorts before a help request.
  EXPECT_LT(CompareJobs(key.get(), help.get()), 0);
  Ref<Job> g1(GroupJob(1, "A", nullptr, nullptr, nullptr));
  Ref<Job> g2(GroupJob(2, "A", nullptr, nullptr, nullptr));
  Ref<Job> h1(GroupJob(1, "B", nullptr, nullptr, nullptr));
  // Groups sort by name first and by number second: A 1, A 2, B 1.
  EXPECT_LT(CompareJobs(g1.get(), g2.get()), 0);
  EXPECT_LT(CompareJobs(g2.get(), h1.get()), 0);
}

// WithLevel and WithNext return a changed copy, so a job that is also held elsewhere does not
// change under its holder.
TEST(Job, WithCopiesLeaveTheOriginalAlone) {
  Ref<Job> original(KeystrokeJob('x'));
  Ref<Job> consumed(WithLevel(original, -1));
  EXPECT_NE(consumed.get(), original.get());
  EXPECT_EQ(original->level, 0);
  EXPECT_EQ(consumed->level, -1);
  EXPECT_EQ(consumed->lowKey, 'x');
  Ref<Job> chained(WithNext(original, KeystrokeJob('y')));
  EXPECT_EQ(original->next, nullptr);
  ASSERT_NE(chained->next, nullptr);
  EXPECT_EQ(chained->next->lowKey, 'y');
  EXPECT_EQ(chained->hash, -2);
}

// The fixture installs the console the panes work on and, when a test ends, expects no pane to be
// left; each test therefore destroys its own panes.
class Matching : public panetest::Screen {};

// The first match consumes the keystroke, which shows as level -1 on the job, and later matches on
// a consumed job answer 0. So the second 'a' fails, and so does the range 33..126 although it
// holds 97.
TEST_F(Matching, KeystrokeMatchesOnceAndOnlyItsKey) {
  auto* pane = new ScriptPane;
  std::vector<int> results;
  pane->handler = [&](ScriptPane* p) {
    results.push_back(MatchKey(p, 'q', "Quit"));
    results.push_back(MatchKey(p, 'a', "First a"));
    results.push_back(MatchKey(p, 'a', "Second a"));
    results.push_back(MatchKeyRange(p, 33, 126, "Incremental Search Character"));
    return 0;
  };
  Ref<Job> job(KeystrokeJob('a'));
  DispatchJob(pane, job);
  EXPECT_EQ(results, (std::vector<int>{0, 'a', 0, 0}));
  EXPECT_EQ(job->level, -1);
  job = nullptr;

  results.clear();
  job = KeystrokeJob(keys::kF2);  // nobody's key: stays pending
  DispatchJob(pane, job);
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(job->level, 0);
  EXPECT_EQ(WantsKeys(pane), 0);  // the pane's own job is the idle default again
  job = nullptr;
  DestroyPane(pane);
}

TEST_F(Matching, RangeGivesTheKeyOrMinusOneForTheWholeRange) {
  auto* pane = new ScriptPane;
  int result = 0;
  pane->handler = [&](ScriptPane* p) {
    result = MatchKeyRange(p, 33, 126, "Incremental Search Character");
    return 0;
  };
  Ref<Job> typed(KeystrokeJob('a'));
  DispatchJob(pane, typed);
  EXPECT_EQ(result, 97);
  typed = nullptr;
  // This job carries the whole range rather than one character, so there is no single key to
  // return. The answer is -1, which still counts as true in a handler's if, and the job is
  // consumed like a typed key.
  Ref<Job> chosen(KeyJob(33, 126, Adopt<Item>(MakeText("Incremental Search Character"))));  // from a menu
  DispatchJob(pane, chosen);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(chosen->level, -1);
  chosen = nullptr;
  DestroyPane(pane);
}

TEST_F(Matching, HelpListsEachKeyOnceUnderItsFirstDescription) {
  auto* outer = new ScriptPane;
  auto* inner = new ScriptPane(outer);
  inner->active = 1;
  inner->handler = [](ScriptPane* p) {
    MatchKey(p, keys::kEnter, "Select");
    MatchKey(p, keys::kEsc, "Close the list");
    return 0;
  };
  outer->handler = [inner](ScriptPane* p) {
    // The child is asked first, so its descriptions of Enter and Esc are the ones listed; the
    // outer pane's later ones for those keys add nothing, and F1 comes last.
    PassToChild(inner);
    MatchKey(p, keys::kEsc, "Abandon present function");
    MatchKey(p, keys::kF1, "Help");
    MatchKey(p, keys::kEnter, "Select again");
    return 0;
  };
  Ref<Job> help(HelpJob(0));
  DispatchJob(outer, help);
  EXPECT_EQ(Entries(help.get()),
            (std::vector<std::string>{"<Enter> Select", "<Esc> Close the list", "<F1> Help"}));
  EXPECT_EQ(help->offered->count, 3);
  EXPECT_EQ(help->level, 0);  // a help request is never consumed
  help = nullptr;
  DestroyPane(inner);
  DestroyPane(outer);
}

TEST_F(Matching, GroupsAreOneEntryAndListTheirMembersOnRequest) {
  auto* pane = new ScriptPane;
  int bodyRuns = 0;
  std::vector<int> moved;
  pane->handler = [&](ScriptPane* p) {
    MatchKey(p, keys::kEsc, "Abandon present function");
    // The body states the group's members; KeyGroup decides whether it runs, and ends the loop by
    // answering false.
    while (KeyGroup(p, "Line Cursor Movement")) {
      ++bodyRuns;
      if (MatchKey(p, keys::kUp, "Up")) moved.push_back(-1);
      if (MatchKey(p, keys::kDown, "Down")) moved.push_back(1);
    }
    // Every command of this group was stated before: the group gives no entry.
    while (KeyGroup(p, "Already There")) {
      MatchKey(p, keys::kEsc, "Esc again");
    }
    MatchKey(p, keys::kF1, "Help");
    return 0;
  };
  Ref<Job> help(HelpJob(0));
  DispatchJob(pane, help);
  EXPECT_EQ(Entries(help.get()), (std::vector<std::string>{"<Esc> Abandon present function",
                                                     "Line Cursor Movement...", "<F1> Help"}));
  EXPECT_EQ(help->group, nullptr);
  // Both groups were numbered, though only the first gave an entry.
  EXPECT_EQ(help->groupCount, 2);
  help = nullptr;

  // The group's ordinal asks for its members only.
  Ref<Job> members(HelpJob(1));
  DispatchJob(pane, members);
  EXPECT_EQ(Entries(members.get()), (std::vector<std::string>{"<Arrow-Up> Up", "<Arrow-Down> Down"}));
  members = nullptr;

  // A keystroke runs the body once and finds the member.
  bodyRuns = 0;
  Ref<Job> down(KeystrokeJob(keys::kDown));
  DispatchJob(pane, down);
  EXPECT_EQ(bodyRuns, 1);
  // The vector is not cleared after the two help requests, yet holds just the 1 from this
  // keystroke: MatchKey answered 0 during both of them, so listing the keys ran no command.
  EXPECT_EQ(moved, (std::vector<int>{1}));
  EXPECT_EQ(down->level, -1);
  EXPECT_EQ(down->group, nullptr);
  down = nullptr;
  DestroyPane(pane);
}

// Ordinals follow the order in which groups are reached: Outer is 1, Inner is 2, and 0 asks for
// the top level. A request for 2 must still go through the body of Outer to reach Inner, yet lists
// only Inner's member.
TEST_F(Matching, NestedGroupsListAtTheirOwnLevel) {
  auto* pane = new ScriptPane;
  pane->handler = [](ScriptPane* p) {
    while (KeyGroup(p, "Outer")) {
      MatchKey(p, 'a', "A");
      while (KeyGroup(p, "Inner")) MatchKey(p, 'b', "B");
    }
    return 0;
  };
  struct Case {
    int wanted;
    std::vector<std::string> entries;
  } cases[] = {{0, {"Outer..."}}, {1, {"<a> A", "Inner..."}}, {2, {"<b> B"}}};
  for (const Case& c : cases) {
    Ref<Job> help(HelpJob(c.wanted));
    DispatchJob(pane, help);
    EXPECT_EQ(Entries(help.get()), c.entries) << c.wanted;
    help = nullptr;
  }
  DestroyPane(pane);
}

}  // namespace
