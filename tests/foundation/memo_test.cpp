// The memo cache: entries found again by tag and argument identity, results cached and
// dropped with their entries, pools, clients.
#include "foundation/memo.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/block_heap.h"
#include "foundation/lru_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "tests/support/child_process.h"

namespace {

int resultsDestroyed = 0;
int computations = 0;

class Result : public HashItem {
 public:
  explicit Result(int v) : value(v) {}
  ~Result() override { ++resultsDestroyed; }
  int value;
};

// A memoized function as the program writes them: the length of a text, computed once.
MemoTag lengthTag;
Result* CachedLength(TextItem* text) {
  Ref<MemoEntry1> entry(MemoFindU(&lengthTag, Obligate(text)));
  if (!entry->HasResult()) {
    ++computations;
    MSetResultV(entry.get(), new Result(text->length));
  }
  return static_cast<Result*>(MGetResultU(entry.get(), 0));
}

class MemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resultsDestroyed = 0;
    computations = 0;
    blocks = TheHeap().BlocksInUse();
  }
  void TearDown() override {
    while (TheLRUHeap().MDropI() != 0) {
    }
    MemoPackage& memo = TheMemoPackage();
    EXPECT_EQ(memo.pool1.LiveCount() + memo.pool2.LiveCount() + memo.pool3.LiveCount(), 0);
    EXPECT_EQ(memo.pool1.FreeCount() + memo.pool2.FreeCount() + memo.pool3.FreeCount(), 0);
    EXPECT_EQ(TheHeap().BlocksInUse(), blocks);
  }
  uint32_t blocks = 0;
  MemoTag tagA, tagB;
};

TEST_F(MemoTest, TheSameTagAndArgumentsFindTheSameEntry) {
  Ref<TextItem> arg(MakeText("arg"));
  Ref<MemoEntry1> first(MemoFindU(&tagA, arg.Share()));
  EXPECT_EQ(TheMemoPackage().pool1.FreeCount(), 0);
  Ref<MemoEntry1> second(MemoFindU(&tagA, arg.Share()));
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->users, 1);
  EXPECT_EQ(TheMemoPackage().pool1.FreeCount(), 1);  // the second new object, recycled at once
  EXPECT_EQ(TheMemoPackage().pool1.LiveCount(), 1);
  EXPECT_EQ(arg->users, 1);  // ours and the entry's: the recycled one let go of its own
}

TEST_F(MemoTest, KeysThatDifferGiveDifferentEntries) {
  Ref<TextItem> x(MakeText("same")), y(MakeText("same"));  // equal content, not entered
  Ref<TextItem> i1(InternText("interned")), i2(InternText("interned"));
  ASSERT_EQ(i1.get(), i2.get());
  struct Case { const char* name; Ref<MemoEntry> one, other; bool same; };
  Case cases[] = {
      {"two tags", Ref<MemoEntry>(MemoFindU(&tagA, x.Share())),
       Ref<MemoEntry>(MemoFindU(&tagB, x.Share())), false},
      {"equal unentered arguments", Ref<MemoEntry>(MemoFindU(&tagA, x.Share())),
       Ref<MemoEntry>(MemoFindU(&tagA, y.Share())), false},
      {"one interned argument", Ref<MemoEntry>(MemoFindU(&tagA, i1.Share())),
       Ref<MemoEntry>(MemoFindU(&tagA, i2.Share())), true},
      {"one and two arguments", Ref<MemoEntry>(MemoFindU(&tagA, x.Share())),
       Ref<MemoEntry>(MemoFindU(&tagA, x.Share(), y.Share())), false},
      {"two arguments swapped", Ref<MemoEntry>(MemoFindU(&tagA, x.Share(), y.Share())),
       Ref<MemoEntry>(MemoFindU(&tagA, y.Share(), x.Share())), false},
      {"two arguments again", Ref<MemoEntry>(MemoFindU(&tagB, x.Share(), y.Share())),
       Ref<MemoEntry>(MemoFindU(&tagB, x.Share(), y.Share())), true},
      {"three arguments again", Ref<MemoEntry>(MemoFindU(&tagA, x.Share(), y.Share(), i1.Share())),
       Ref<MemoEntry>(MemoFindU(&tagA, x.Share(), y.Share(), i1.Share())), true},
      {"three arguments, one other", Ref<MemoEntry>(MemoFindU(&tagA, x.Share(), y.Share(), x.Share())),
       Ref<MemoEntry>(MemoFindU(&tagA, x.Share(), y.Share(), y.Share())), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.one.get() == c.other.get(), c.same) << c.name;
  }
}

TEST_F(MemoTest, ResultsAreHandedOutWithAUserAndPeekingDoesNotTouch) {
  Ref<TextItem> arg(MakeText("a"));
  Ref<MemoEntry1> entry(MemoFindU(&tagA, arg.Share()));
  EXPECT_EQ(MGetResultU(entry.get(), 0), nullptr);
  EXPECT_EQ(entry->position, 0);  // no result: not touched
  EXPECT_EQ(TheLRUHeap().Count(), 0);

  MSetResultV(entry.get(), new Result(1));
  Ref<Result> peeked(static_cast<Result*>(MGetResultU(entry.get(), 1)));
  EXPECT_EQ(peeked->value, 1);
  EXPECT_EQ(peeked->users, 1);
  EXPECT_EQ(entry->position, 0);  // a peek leaves the entry's age alone

  Ref<Result> got(static_cast<Result*>(MGetResultU(entry.get(), 0)));
  EXPECT_EQ(got.get(), peeked.get());
  EXPECT_EQ(TheLRUHeap().Root(), entry.get());
  EXPECT_EQ(entry->users, 1);  // ours and the LRU heap's

  // A second entry touched becomes the root; a peek at the first does not bring it back.
  Ref<MemoEntry1> other(MemoFindU(&tagB, arg.Share()));
  MSetResultV(other.get(), new Result(2));
  Release(MTouchGetResultU(other.get()));
  EXPECT_EQ(TheLRUHeap().Root(), other.get());
  Release(MGetResultU(entry.get(), 1));
  EXPECT_EQ(TheLRUHeap().Root(), other.get());
  Release(MTouchGetResultU(entry.get()));
  EXPECT_EQ(TheLRUHeap().Root(), entry.get());

  MSetResultV(entry.get(), new Result(3));  // replaces, releasing the old result's user
  EXPECT_EQ(peeked->users, 1);
  EXPECT_EQ(resultsDestroyed, 0);
}

TEST_F(MemoTest, AMemoizedFunctionComputesOnceUntilItsEntryIsDropped) {
  Ref<TextItem> text(MakeText("hello"));
  Ref<Result> r1(CachedLength(text.get()));
  Ref<Result> r2(CachedLength(text.get()));
  EXPECT_EQ(r1->value, 5);
  EXPECT_EQ(r1.get(), r2.get());
  EXPECT_EQ(computations, 1);
  EXPECT_EQ(TheLRUHeap().Count(), 1);  // only the LRU heap holds the entry now

  r1.Reset();
  r2.Reset();
  EXPECT_EQ(resultsDestroyed, 0);  // the cache keeps the result
  TheLRUHeap().MDropI();
  EXPECT_EQ(resultsDestroyed, 1);  // the dropped entry let go of it
  EXPECT_EQ(text->users, 0);       // and of its argument
  EXPECT_EQ(TheMemoPackage().pool1.LiveCount(), 0);

  Ref<Result> r3(CachedLength(text.get()));
  EXPECT_EQ(computations, 2);
  EXPECT_EQ(r3->value, 5);
}

TEST_F(MemoTest, AnEntryDroppedWhileHeldKeepsItsResult) {
  Ref<TextItem> arg(MakeText("a"));
  Ref<MemoEntry1> entry(MemoFindU(&tagA, arg.Share()));
  MSetResultV(entry.get(), new Result(7));
  Release(MGetResultU(entry.get(), 0));
  TheLRUHeap().MDropI();
  EXPECT_EQ(entry->position, 0);
  EXPECT_EQ(resultsDestroyed, 0);
  Ref<MemoEntry1> again(MemoFindU(&tagA, arg.Share()));
  EXPECT_EQ(again.get(), entry.get());  // still entered, found with its result
  EXPECT_TRUE(again->HasResult());
}

// Clients the program's own global objects hold (the shared plain tools) are set aside for
// the test and given back afterwards, so "the last client" is the test's.
int SetAsideClients() {
  int held = TheMemoPackage().Clients();
  for (int i = 0; i < held; ++i) RemoveMemoClient();
  return held;
}

TEST_F(MemoTest, TheLastClientLeavingDrainsTheCacheAndFlushesThePools) {
  int held = SetAsideClients();
  AddMemoClient();
  AddMemoClient();
  EXPECT_EQ(TheLRUHeap().Users(), 1);  // the memo layer holds one user for all its clients
  Ref<TextItem> a(MakeText("a")), b(MakeText("b"));
  Release(CachedLength(a.get()));
  Release(CachedLength(b.get()));
  RemoveMemoClient();
  EXPECT_EQ(TheLRUHeap().Count(), 2);
  RemoveMemoClient();
  EXPECT_EQ(TheLRUHeap().Users(), 0);
  EXPECT_EQ(TheLRUHeap().Count(), 0);
  EXPECT_EQ(resultsDestroyed, 2);
  EXPECT_EQ(TheMemoPackage().pool1.LiveCount(), 0);
  EXPECT_EQ(TheMemoPackage().pool1.FreeCount(), 0);
  EXPECT_FALSE(TheMemoPackage().pool1.IsListed());
  for (int i = 0; i < held; ++i) AddMemoClient();
}

TEST(MemoFatal, RemovingAClientThatWasNeverAddedEndsTheProgram) {
  ChildResult r = RunInChild([] {
    SetAsideClients();
    RemoveMemoClient();
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError,
            "\n\aFatal Error: RemoveMemoClient(), client miscount\nAbnormal program termination\r\n");
}

TEST(MemoShutdown, EntriesStillCachedAtExitAreDroppedWhileTheirPoolsExist) {
  ChildResult r = RunInChild([] {
    static MemoTag tag;
    TextItem* text = MakeText("x");
    MemoEntry1* entry = MemoFindU(&tag, text);
    MSetResultV(entry, MakeText("result"));
    Release(MGetResultU(entry, 0));
    Release(entry);
    std::exit(0);  // the global objects' destructors run; the heap checks for leftovers
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardError, "");
}

}  // namespace
