// Cursors: movement, bisection search, edits and their failures, clones, tools, and a
// seeded random mix of edits checked against std::multiset and std::vector.
#include "foundation/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "foundation/collection.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "foundation/tool.h"
#include "tests/foundation/collection_checks.h"

namespace {

Collection* Numbers(std::initializer_list<int> values) {
  Collection* c = EmptyCollection();
  for (int v : values) c = InsertAt(MakeNumber(v), c, c->count);
  return c;
}

std::vector<int> Values(Collection* c) {
  std::vector<int> out;
  ForEachItem(c, [&](Item* item) { out.push_back(ValueOf(item)); });
  return out;
}

std::vector<int> Values(Cursor& cursor) {
  Ref<Collection> c(cursor.Result());
  return Values(c.get());
}

TEST(Cursor, ForwardAndBackStopAtTheEnds) {
  CollectionCursor cursor(Numbers({1, 2, 3}));
  EXPECT_EQ(cursor.Position(), -1);
  EXPECT_EQ(cursor.Current(), nullptr);
  EXPECT_EQ(cursor.Forward(5), 4);
  EXPECT_EQ(cursor.Position(), 3);
  EXPECT_EQ(cursor.Current(), nullptr);
  EXPECT_EQ(cursor.Back(10), 4);
  EXPECT_EQ(cursor.Position(), -1);
  EXPECT_EQ(cursor.Move(2), 2);
  EXPECT_EQ(ValueOf(cursor.Current()), 2);
  EXPECT_EQ(cursor.Move(-5), -2);
  EXPECT_EQ(ValueOf(cursor.MoveCurrent(3)), 3);
  cursor.Reset(-1);
  EXPECT_EQ(cursor.Position(), 3);
  cursor.Reset(1);
  EXPECT_EQ(cursor.Position(), -1);
}

TEST(Cursor, IterationIdiomVisitsEveryItemInOrder) {
  CollectionCursor cursor(Numbers({4, 8, 15, 16, 23, 42}));
  std::vector<int> seen;
  while (cursor.Forward(1) == 1 && cursor.Current() != nullptr) seen.push_back(ValueOf(cursor.Current()));
  EXPECT_EQ(seen, (std::vector<int>{4, 8, 15, 16, 23, 42}));
}

TEST(Cursor, SearchFindsTheLeftmostEqualItemOrTheInsertionPoint) {
  // 10 20 20 20 30 at positions 0..4.
  struct Case {
    int key;
    int direction;
    int64_t position;
    bool found;
  } cases[] = {
      {20, 1, 1, true},  {20, -1, 1, true}, {10, 1, 0, true},  {30, 0, 4, true},
      {25, 1, 3, false}, {25, 0, 4, false}, {5, 1, -1, false}, {5, 0, 0, false},
      {35, 1, 4, false}, {35, -1, 5, false},
  };
  Ref<Collection> c(Numbers({10, 20, 20, 20, 30}));
  for (const Case& k : cases) {
    CollectionCursor cursor(c.Share());
    Ref<Number> key(MakeNumber(k.key));
    Item* found = cursor.Find(key.get(), k.direction);
    EXPECT_EQ(cursor.Position(), k.position) << k.key << " direction " << k.direction;
    EXPECT_EQ(found != nullptr, k.found) << k.key;
    if (found != nullptr) {
      EXPECT_EQ(found, ItemAt(c.get(), int32_t(k.position)));
      EXPECT_EQ(cursor.Current(), found);
    }
  }
}

TEST(Cursor, InsertUnderTheOrderLandsAtTheSortedPlaceInEitherDirection) {
  for (int direction : {1, 0, -1}) {
    CollectionCursor cursor(Numbers({10, 20, 30}), PlainTool());
    cursor.Reset(1);
    EXPECT_EQ(cursor.Insert(MakeNumber(25), direction), 1);
    EXPECT_EQ(cursor.Insert(MakeNumber(5), direction), 1);
    EXPECT_EQ(cursor.Insert(MakeNumber(35), direction), 1);
    EXPECT_EQ(Values(cursor), (std::vector<int>{5, 10, 20, 25, 30, 35})) << direction;
    EXPECT_EQ(ValueOf(cursor.Current()), 35);
    EXPECT_EQ(cursor.Position(), 5);
  }
}

TEST(Cursor, InsertingAnEqualItemUnderAnOrderFailsAndReleasesIt) {
  CollectionCursor cursor(Numbers({10, 20, 30}), PlainTool());
  cursor.Forward(1);
  Number* duplicate = MakeNumber(20);
  duplicate->MObligateV();  // one user to watch it with
  EXPECT_EQ(cursor.Insert(duplicate, 1), 0);
  EXPECT_EQ(duplicate->users, 0);  // the cursor released its user
  Release(duplicate);
  EXPECT_EQ(Values(cursor), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(cursor.Position(), 0);  // a failed edit leaves the cursor where it was
}

TEST(Cursor, InsertionOrderPutsItemsAtTheCursor) {
  CollectionCursor cursor(Numbers({1, 2, 3}), Obligate(&TheInsertionOrderTool()));
  cursor.Forward(2);                        // on 2
  EXPECT_EQ(cursor.Insert(MakeNumber(9), 1), 1);  // after it
  EXPECT_EQ(cursor.Position(), 2);
  EXPECT_EQ(cursor.Insert(MakeNumber(8), 0), 1);  // at the position, before the 9
  EXPECT_EQ(cursor.Position(), 2);
  EXPECT_EQ(Values(cursor), (std::vector<int>{1, 2, 8, 9, 3}));
  cursor.Reset(1);
  EXPECT_EQ(cursor.Insert(MakeNumber(0), 0), 1);  // from -1 the position becomes 0
  EXPECT_EQ(cursor.Position(), 0);
  cursor.Reset(-1);
  EXPECT_EQ(cursor.Insert(MakeNumber(7), 1), 1);  // after the last
  EXPECT_EQ(cursor.Position(), 6);
  EXPECT_EQ(Values(cursor), (std::vector<int>{0, 1, 2, 8, 9, 3, 7}));
}

TEST(Cursor, RemovingAnItemThatIsNotCurrentWithoutAnOrderFails) {
  Ref<Collection> c(Numbers({1, 2, 3}));
  CollectionCursor cursor(c.Share(), Obligate(&TheInsertionOrderTool()));
  cursor.Forward(1);
  Item* three = ItemAt(c.get(), 2);
  EXPECT_EQ(cursor.Edit(three, nullptr, 1), 0);
  EXPECT_EQ(cursor.Edit(three, MakeNumber(4), 1), 0);  // the replacement is released
  Ref<Collection> after(cursor.Result());
  EXPECT_EQ(after.get(), c.get());
}

TEST(Cursor, RemoveCurrentAndTheDirectionAfterIt) {
  struct Case {
    int direction;
    int64_t position;  // where the cursor stands after removing 2 from 1 2 3
  } cases[] = {{1, 0}, {0, 1}, {-1, 1}};
  for (const Case& k : cases) {
    CollectionCursor cursor(Numbers({1, 2, 3}), Obligate(&TheInsertionOrderTool()));
    cursor.Forward(2);
    EXPECT_EQ(cursor.RemoveCurrent(k.direction), 1);
    EXPECT_EQ(cursor.Position(), k.position);
    EXPECT_EQ(cursor.Count(), 2);
    EXPECT_EQ(Values(cursor), (std::vector<int>{1, 3}));
  }
  CollectionCursor before(Numbers({1}));
  EXPECT_EQ(before.RemoveCurrent(1), 0);  // nothing current: nothing removed
}

TEST(Cursor, EditUnderAnOrderFindsOldAndPlacesTheReplacement) {
  Ref<Collection> c(Numbers({10, 20, 30}));
  CollectionCursor cursor(c.Share(), PlainTool());
  Ref<Number> key(MakeNumber(20));
  // old is found by the order although the cursor is elsewhere; a replacement with another
  // key goes to its own sorted place.
  EXPECT_EQ(cursor.Edit(key.get(), MakeNumber(40), 1), 1);
  EXPECT_EQ(Values(cursor), (std::vector<int>{10, 30, 40}));
  // Replacing by an item equal to a third one fails and changes nothing.
  Ref<Number> ten(MakeNumber(10));
  EXPECT_EQ(cursor.Edit(ten.get(), MakeNumber(30), 1), 0);
  EXPECT_EQ(Values(cursor), (std::vector<int>{10, 30, 40}));
  // A missing old fails.
  Ref<Number> missing(MakeNumber(99));
  EXPECT_EQ(cursor.Edit(missing.get(), nullptr, 1), 0);
  EXPECT_EQ(Values(c.get()), (std::vector<int>{10, 20, 30}));  // never changed
}

TEST(Cursor, CloneStandsAtTheSamePlaceAndMovesOnItsOwn) {
  CollectionCursor cursor(Numbers({1, 2, 3}), PlainTool());
  cursor.Forward(2);
  cursor.SetTool(PlainTool());
  std::unique_ptr<Cursor> copy(cursor.Clone());
  EXPECT_EQ(copy->Position(), 1);
  EXPECT_EQ(copy->Current(), cursor.Current());
  EXPECT_EQ(copy->Tool(), cursor.Tool());
  EXPECT_EQ(copy->BaseTool(), cursor.BaseTool());
  copy->Forward(1);
  EXPECT_EQ(cursor.Position(), 1);
  EXPECT_EQ(ValueOf(copy->Current()), 3);
}

TEST(Cursor, SetToolReplacesTheBasePartsToolOnly) {
  Ref<Tool> plain(PlainTool());
  int32_t users = plain->users;
  CollectionCursor cursor(Numbers({1}), Obligate(&TheInsertionOrderTool()));
  cursor.SetTool(plain.Share());
  EXPECT_EQ(cursor.BaseTool(), plain.get());
  EXPECT_EQ(cursor.Tool(), &TheInsertionOrderTool());  // edits still follow the own tool
  cursor.SetTool(nullptr);  // the old one is released
  EXPECT_EQ(plain->users, users);
}

TEST(Cursor, DefaultToolDependsOnWhetherTheCollectionIsEntered) {
  CollectionCursor plain(Numbers({1, 2}));
  EXPECT_EQ(plain.Tool(), &TheGlobalPlainTool());
  Collection* entered = EmptyCollection();
  entered = InsertAt(InternNumber(1), entered, 0);
  CollectionCursor shared(entered);
  Ref<Tool> expected(PlainTool());
  EXPECT_EQ(shared.Tool(), expected.get());
}

TEST(Cursor, InsertAllAppendsInOrderAfterTheCursor) {
  CollectionCursor cursor(Numbers({1, 5}), Obligate(&TheInsertionOrderTool()));
  cursor.Forward(1);
  cursor.InsertAll(Numbers({2, 3, 4}));
  EXPECT_EQ(Values(cursor), (std::vector<int>{1, 2, 3, 4, 5}));
}

// The collection of the values built in one pass from interned items: with hash-consing,
// every collection of those items in that order is this one object.
Collection* InternedInOnePass(const std::vector<int>& values) {
  std::vector<Item*> items;
  for (int v : values) items.push_back(InternNumber(v));
  return CollectionOfItems(items.data(), items.size());
}

// A seeded random mix of inserts, removals, replacements and lookups through one cursor
// under the plain tool (sorted, no duplicates) against std::set, and through another under
// the insertion-order tool against std::vector; compared and balance-checked after every
// step. It runs
// with plain items and with interned ones, whose edits enter every new node: then each
// edited collection is the very object built from its items in one pass, and when the
// cursors are gone every node has left the hash package and gone back to the pool.
TEST(CursorOracle, RandomEditsMatchTheStandardContainers) {
  for (Number* (*make)(int) : {MakeNumber, InternNumber}) {
    const bool entered = make == InternNumber;
    SCOPED_TRACE(entered ? "interned items" : "plain items");
    const uint32_t itemsBefore = TheHashPackage().ItemCount();
    const int32_t nodesBefore = TheCollectionPackage().nodePool.LiveCount();
    {
      std::mt19937 random(20240611);
      CollectionCursor sorted(EmptyCollection(), PlainTool());
      std::set<int> expectedSorted;
      CollectionCursor ordered(EmptyCollection(), Obligate(&TheInsertionOrderTool()));
      std::vector<int> expectedOrdered;

      for (int step = 0; step < 4000; ++step) {
        int value = int(random() % 500);
        int action = int(random() % 11);
        if (action < 5) {
          int direction = int(random() % 3) - 1;
          int done = sorted.Insert(make(value), direction);
          bool isNew = expectedSorted.insert(value).second;
          ASSERT_EQ(done, isNew ? 1 : 0) << "step " << step;
        } else if (action < 8) {
          Ref<Number> key(MakeNumber(value));
          Item* found = sorted.Find(key.get(), 1);
          ASSERT_EQ(found != nullptr, expectedSorted.count(value) == 1) << "step " << step;
          if (found != nullptr) {
            ASSERT_EQ(sorted.RemoveCurrent(int(random() % 3) - 1), 1);
          }
          expectedSorted.erase(value);
        } else if (action == 10) {
          // Replacing: fails when the old value is missing or the new one is there already
          // (then nothing changes); the same value takes its own place.
          int other = int(random() % 500);
          Ref<Number> key(MakeNumber(value));
          int done = sorted.Edit(key.get(), make(other), int(random() % 3) - 1);
          bool possible = expectedSorted.count(value) == 1 &&
                          (other == value || expectedSorted.count(other) == 0);
          ASSERT_EQ(done, possible ? 1 : 0) << "step " << step;
          if (possible) {
            expectedSorted.erase(value);
            expectedSorted.insert(other);
          }
        } else {
          Ref<Number> key(MakeNumber(value));
          Item* found = sorted.Lookup(key.get(), 1);
          auto at = expectedSorted.lower_bound(value);
          int64_t index = std::distance(expectedSorted.begin(), at);
          ASSERT_EQ(sorted.Position(), found != nullptr ? index : index - 1) << "step " << step;
        }

        // The insertion-order cursor: insert or remove at a random place.
        int32_t count = int32_t(expectedOrdered.size());
        int32_t place = count == 0 ? 0 : int32_t(random() % uint32_t(count));
        ordered.Reset(1);
        ordered.Forward(place + 1);
        if (random() % 3 != 0 || count == 0) {
          ASSERT_EQ(ordered.Insert(make(value), 0), 1);
          expectedOrdered.insert(expectedOrdered.begin() + std::min(place, count), value);
        } else {
          ASSERT_EQ(ordered.RemoveCurrent(1), 1);
          expectedOrdered.erase(expectedOrdered.begin() + place);
        }

        Ref<Collection> s(sorted.Result());
        ASSERT_TRUE(IsBalanced(s.get())) << "step " << step;
        const std::vector<int> sortedValues(expectedSorted.begin(), expectedSorted.end());
        ASSERT_EQ(Values(s.get()), sortedValues) << "step " << step;
        Ref<Collection> o(ordered.Result());
        ASSERT_TRUE(IsBalanced(o.get())) << "step " << step;
        ASSERT_EQ(Values(o.get()), expectedOrdered) << "step " << step;
        ASSERT_EQ(sorted.Count(), int32_t(expectedSorted.size()));
        if (entered && step % 16 == 0) {
          Ref<Collection> sortedAgain(InternedInOnePass(sortedValues));
          ASSERT_EQ(s.get(), sortedAgain.get()) << "step " << step;
          Ref<Collection> orderedAgain(InternedInOnePass(expectedOrdered));
          ASSERT_EQ(o.get(), orderedAgain.get()) << "step " << step;
        }
      }
    }
    EXPECT_EQ(TheHashPackage().ItemCount(), itemsBefore);
    EXPECT_EQ(TheCollectionPackage().nodePool.LiveCount(), nodesBefore);
  }
}

}  // namespace
