// Hash-consing: equal items become one, chains, the table's life and the fatal errors.
#include "foundation/hash_package.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "tests/support/child_process.h"

namespace {

int comparisons = 0;

// A value item entered under a hash value chosen by the test.
template <int Tag>
class Value : public HashItem {
 public:
  explicit Value(int v) : value(v) {}
  ~Value() override {
    if (hash >= 0) MDeleteV(this);
  }
  static int Unequal(Item* a, Item* b) {
    ++comparisons;
    return static_cast<Value*>(a)->value != static_cast<Value*>(b)->value;
  }
  UnequalFunction MGetUnequalPFI() override { return Unequal; }
  int value;
};
using ValueA = Value<0>;
using ValueB = Value<1>;

TEST(HashPackage, EqualItemsBecomeTheFirstWithAnExtraUser) {
  Ref<ValueA> first(MInternUHashItem(new ValueA(7), 100));
  Ref<ValueA> second(MInternUHashItem(new ValueA(7), 100));
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->users, 1);
  EXPECT_EQ(first->hash, 100);
}

TEST(HashPackage, SameHashDifferentContentBothStayMostRecentFirst) {
  Ref<ValueA> a(MInternUHashItem(new ValueA(1), 55));
  Ref<ValueA> b(MInternUHashItem(new ValueA(2), 55));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(TheHashPackage().ChainHead(HashPackage::ChainOf(55)), b.get());
  EXPECT_EQ(b->chain, a.get());
}

TEST(HashPackage, CollidingClassesAreNeverCompared) {
  comparisons = 0;
  Ref<ValueA> a(MInternUHashItem(new ValueA(1), 77));
  Ref<ValueB> b(MInternUHashItem(new ValueB(1), 77));
  EXPECT_NE(static_cast<Item*>(a.get()), static_cast<Item*>(b.get()));
  EXPECT_EQ(comparisons, 0);
}

TEST(HashPackage, FoundItemMovesToTheFrontOfItsChain) {
  Ref<ValueA> a(MInternUHashItem(new ValueA(1), 9));
  Ref<ValueA> b(MInternUHashItem(new ValueA(2), 9));
  Ref<ValueA> again(MInternUHashItem(new ValueA(1), 9));
  EXPECT_EQ(again.get(), a.get());
  EXPECT_EQ(TheHashPackage().ChainHead(HashPackage::ChainOf(9)), a.get());
}

TEST(HashPackage, NegativeHashKeepsFifteenBits) {
  Ref<ValueA> a(MInternUHashItem(new ValueA(3), -5));
  EXPECT_EQ(a->hash, 32763);
  EXPECT_EQ(HashPackage::ChainOf(-5), 507);
  EXPECT_EQ(TheHashPackage().ChainHead(507), a.get());
}

// An item entered in a package of the test's own, so the table's life can be watched
// whatever the global package holds.
class LocalValue : public HashItem {
 public:
  LocalValue(HashPackage& package, int v) : package(package), value(v) {}
  ~LocalValue() override {
    if (hash >= 0) package.MDeleteV(this);
  }
  static int Unequal(Item* a, Item* b) {
    return static_cast<LocalValue*>(a)->value != static_cast<LocalValue*>(b)->value;
  }
  UnequalFunction MGetUnequalPFI() override { return Unequal; }
  HashPackage& package;
  int value;
};

TEST(HashPackage, TableLivesWhileAnItemIsEntered) {
  HashPackage package;
  ASSERT_FALSE(package.HasTable());
  uint32_t blocks = TheHeap().BlocksInUse();
  {
    Ref<HashItem> a(package.MInternUHashItem(new LocalValue(package, 1), 1));
    EXPECT_TRUE(package.HasTable());
    EXPECT_EQ(package.UserCount(), 1);
  }
  EXPECT_FALSE(package.HasTable());
  EXPECT_EQ(TheHeap().BlocksInUse(), blocks);
  Ref<HashItem> b(package.MInternUHashItem(new LocalValue(package, 1), 1));
  EXPECT_TRUE(package.HasTable());
}

// The longest chain of the package's table as it is.
int LongestChain(const HashPackage& package) {
  int longest = 0;
  for (uint32_t c = 0; c < package.ChainCount(); ++c) {
    int n = 0;
    for (HashItem* h = package.ChainHead(int(c)); h != nullptr; h = h->chain) ++n;
    longest = n > longest ? n : longest;
  }
  return longest;
}

// Values whose 15-bit hash values crowd together, as byte sums of names do: 200,000 of them
// over 300 hash values, each with a wide hash of its own.
TEST(HashPackage, TheTableGrowsSoChainsStayShortAndStartsAgainWhenEmptied) {
  HashPackage package;
  constexpr int kItems = 200000;
  std::vector<HashItem*> held;
  auto enter = [&](int v) {
    return package.MInternUHashItem(new LocalValue(package, v), 1000 + v % 300,
                                    WideHashOf(&v, sizeof v));
  };
  for (int v = 0; v < kItems; ++v) held.push_back(enter(v));
  EXPECT_EQ(package.ItemCount(), uint32_t(kItems));
  EXPECT_GE(package.ChainCount(), uint32_t(kItems / 2));
  EXPECT_LE(LongestChain(package), 16);
  // Every item is found again and keeps its place in its chain.
  for (int v = 0; v < kItems; v += 997) {
    HashItem* again = enter(v);
    EXPECT_EQ(again, held[std::size_t(v)]);
    EXPECT_EQ(package.ChainHead(int(package.ChainOfItem(again))), again);
    again->MReleaseV();
  }
  // Deleting finds each item in its grown chain; the last one gives the table back.
  uint32_t blocks = TheHeap().BlocksInUse();
  for (int v = kItems - 1; v >= 0; --v) held[std::size_t(v)]->MReleaseV();
  EXPECT_FALSE(package.HasTable());
  EXPECT_EQ(package.ItemCount(), 0u);
  EXPECT_LT(TheHeap().BlocksInUse(), blocks);
  // A new table starts with the designed 512 chains.
  Ref<HashItem> first(package.MInternUHashItem(new LocalValue(package, 1), -5));
  EXPECT_EQ(package.ChainCount(), uint32_t(HashPackage::kChains));
  EXPECT_EQ(package.ChainHead(507), first.get());
}

// Makers that give only the 15-bit value still get a table that grows: their items spread
// over the chains as far as their values differ.
TEST(HashPackage, NarrowHashValuesSpreadOverAGrownTable) {
  HashPackage package;
  std::vector<Ref<HashItem>> held;
  for (int v = 0; v < 32768; ++v) {
    held.emplace_back(package.MInternUHashItem(new LocalValue(package, v), v));
  }
  EXPECT_GT(package.ChainCount(), uint32_t(HashPackage::kChains));
  EXPECT_LE(LongestChain(package), 12);
  Ref<HashItem> again(package.MInternUHashItem(new LocalValue(package, 12345), 12345));
  EXPECT_EQ(again.get(), held[12345].get());
}

// A pair entered by its key, holding a user of another entered item (an item of content
// made of other items).
class LocalPair : public HashItem {
 public:
  LocalPair(HashPackage& package, int key, HashItem* part) : package(package), key(key), part(part) {}
  ~LocalPair() override {
    if (hash >= 0) package.MDeleteV(this);
    part->MReleaseV();
  }
  static int Unequal(Item* a, Item* b) {
    return static_cast<LocalPair*>(a)->key != static_cast<LocalPair*>(b)->key;
  }
  UnequalFunction MGetUnequalPFI() override { return Unequal; }
  HashPackage& package;
  int key;
  HashItem* part;
};

// A cache drained after a large reading leaves a few items in a large table: the table
// halves as they leave, so the items that stay are found in a few chains. It may halve while
// an equal item is being found (the new item's parts leave with it): the item found stays
// entered at the head of its chain.
TEST(HashPackage, ASparseTableHalvesAndItsItemsStayFound) {
  HashPackage package;
  auto enter = [&](int v) {
    return package.MInternUHashItem(new LocalValue(package, v), v & 32767,
                                    WideHashOf(&v, sizeof v));
  };
  std::vector<HashItem*> held;
  for (int v = 0; v < 100000; ++v) held.push_back(enter(v));
  EXPECT_GE(package.ChainCount(), 50000u);
  HashItem* pair = package.MInternUHashItem(new LocalPair(package, 7, enter(-1)), 7);
  // Items leave until the table has halved once; then until one more leaving halves it.
  const uint32_t grown = package.ChainCount();
  while (package.ChainCount() == grown) {
    held.back()->MReleaseV();
    held.pop_back();
  }
  const uint32_t chains = package.ChainCount();
  while (package.ItemCount() > chains / 8) {
    held.back()->MReleaseV();
    held.pop_back();
  }
  // The new pair's part is the item whose leaving halves the table.
  HashItem* part = enter(-2);
  held.back()->MReleaseV();
  held.pop_back();
  ASSERT_EQ(package.ChainCount(), chains);
  HashItem* found = package.MInternUHashItem(new LocalPair(package, 7, part), 7);
  EXPECT_EQ(found, pair);
  EXPECT_EQ(package.ChainCount(), chains / 2);
  EXPECT_EQ(package.ChainHead(int(package.ChainOfItem(pair))), pair);
  found->MReleaseV();
  // Every item left is found again; the last to leave gives the table back.
  for (std::size_t i = 0; i < held.size(); i += 97) {
    const int v = static_cast<LocalValue*>(held[i])->value;
    HashItem* again = enter(v);
    EXPECT_EQ(again, held[i]) << v;
    again->MReleaseV();
  }
  for (HashItem* item : held) item->MReleaseV();
  EXPECT_LE(package.ChainCount(), uint32_t(2 * HashPackage::kChains));
  pair->MReleaseV();
  EXPECT_FALSE(package.HasTable());
}

TEST(HashPackage, ItemsNeverEnteredOrRemovedLeaveThePackageAlone) {
  int32_t before = TheHashPackage().UserCount();
  Ref<ValueA> a(new ValueA(1));
  EXPECT_EQ(a->hash, -2);
  a.Reset();
  EXPECT_EQ(TheHashPackage().UserCount(), before);
}

TEST(HashPackage, EmptyItemIsOneSharedPlaceholder) {
  int32_t before = TheHashPackage().UserCount();
  HashItem* e1 = EmptyItem();
  int32_t users = e1->users;
  HashItem* e2 = EmptyItem();
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(e1->hash, 0);
  EXPECT_TRUE(IsEmptyItem(e1));
  EXPECT_EQ(e2->users, users + 1);
  Release(e1);
  Release(e2);
  EXPECT_EQ(TheHashPackage().UserCount(), before);  // never entered
}

TEST(HashPackage, UnlinkItemFromAPrivateList) {
  Ref<ValueA> a(new ValueA(1)), b(new ValueA(2)), c(new ValueA(3));
  HashItem* head = a.get();
  a->chain = b.get();
  b->chain = c.get();
  UnlinkItem(b.get(), &head);
  EXPECT_EQ(head, a.get());
  EXPECT_EQ(a->chain, c.get());
  UnlinkItem(a.get(), &head);
  EXPECT_EQ(head, c.get());
}

TEST(HashPackageFatal, MisuseEndsTheProgram) {
  struct Case { const char* name; void (*body)(); const char* message; };
  const Case cases[] = {
      {"entered at exit", [] {
         auto* package = new HashPackage;
         package->MInternUHashItem(new LocalValue(*package, 1), 1);
         package->~HashPackage();
       }, "~HashPackage(), user count"},
      {"removed twice", [] {
         HashPackage package;
         auto* a = package.MInternUHashItem(new LocalValue(package, 1), 1);
         int16_t h = a->hash;
         package.MDeleteV(a);
         a->hash = h;
         package.MDeleteV(a);
       }, "HashPackage::MDeleteV(), user miscount"},
      {"not in its chain", [] {
         HashPackage package;
         Ref<HashItem> keep(package.MInternUHashItem(new LocalValue(package, 1), 1));
         auto* a = package.MInternUHashItem(new LocalValue(package, 2), 1);
         package.MDeleteV(a);
         a->hash = 1;
         package.MDeleteV(a);
       }, "HashPackage::MDeleteV(), item not in its chain"},
      {"no inequality", [] {
         MInternUHashItem(new HashItem, 3);
         MInternUHashItem(new HashItem, 3);
       }, "HashItem::MUnequalI()"},
  };
  for (const Case& c : cases) ExpectFatal(c.body, c.message, c.name);
}

}  // namespace
