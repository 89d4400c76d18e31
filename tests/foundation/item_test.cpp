// User counting, disposal and the cross-class order of items.
#include "foundation/item.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/block_heap.h"
#include "foundation/hash_package.h"
#include "foundation/ref.h"
#include "tests/support/child_process.h"

namespace {

// Checks when items are disposed, how items and addresses compare, and what the default output and
// fatal methods produce. The lifetime tests set this shared counter to zero first, because a
// Counted destroyed by an earlier test has already added to it. Methods that end the program run
// in a child process, where the exit code and error text can still be examined.
int disposed = 0;

class Counted : public HashItem {
 public:
  ~Counted() override { ++disposed; }
};

class OrderedA : public HashItem {
 public:
  explicit OrderedA(int v) : value(v) {}
  // The casts are unchecked, so both arguments must be OrderedA. Values 1 and 2 give 1 - 2 = -1,
  // and the reverse gives 1.
  static int Compare(Item* a, Item* b) {
    return static_cast<OrderedA*>(a)->value - static_cast<OrderedA*>(b)->value;
  }
  CompareFunction MGetComparePFI() override { return Compare; }
  int value;
};

class OrderedB : public HashItem {
 public:
  // Calls all pairs equal, so a nonzero result between an OrderedA and an OrderedB cannot come
  // from here.
  static int Compare(Item*, Item*) { return 0; }
  CompareFunction MGetComparePFI() override { return Compare; }
};

TEST(ItemUsers, OneReleaseDisposesAFreshItemAndReturnsItsBlock) {
  disposed = 0;
  uint32_t before = TheHeap().BlocksInUse();
  Item* item = new Counted;
  EXPECT_EQ(TheHeap().BlocksInUse(), before + 1);
  Release(item);
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(TheHeap().BlocksInUse(), before);
}

TEST(ItemUsers, ObligatedTwiceNeedsThreeReleases) {
  disposed = 0;
  Item* item = new Counted;
  // A fresh item starts with users at 0, so the count goes 0, 1, 2; two releases bring it back to
  // 0 and only the third disposes.
  Obligate(item);
  Obligate(item);
  Release(item);
  Release(item);
  EXPECT_EQ(disposed, 0);
  Release(item);
  EXPECT_EQ(disposed, 1);
}

TEST(ItemUsers, NullIsPassedOver) {
  EXPECT_EQ(Obligate<Item>(nullptr), nullptr);
  Release(nullptr);
}

TEST(ItemUsers, RefHoldsOneUserWithoutChangingCounts) {
  disposed = 0;
  {
    Ref<Counted> held(new Counted);
    EXPECT_EQ(held->users, 0);
    Ref<Counted> copy = held;
    EXPECT_EQ(held->users, 1);
    Ref<Counted> moved = std::move(copy);
    EXPECT_EQ(held->users, 1);
    // Take hands over the user that moved held, leaving the count at 1, so the explicit Release
    // below is what gives it back.
    Item* handed = moved.Take();
    EXPECT_EQ(held->users, 1);
    Release(handed);
    EXPECT_EQ(held->users, 0);
  }
  EXPECT_EQ(disposed, 1);
}

TEST(ItemOrder, SameObjectIsZeroAndClassesStayInAFixedOrder) {
  Ref<OrderedA> a1(new OrderedA(1)), a2(new OrderedA(2));
  Ref<OrderedB> b(new OrderedB);
  EXPECT_EQ(CompareItems(a1.get(), a1.get()), 0);
  EXPECT_LT(CompareItems(a1.get(), a2.get()), 0);
  EXPECT_GT(CompareItems(a2.get(), a1.get()), 0);
  // Only the stability of this sign is tested, not which class comes first.
  int ab = CompareItems(a1.get(), b.get());
  EXPECT_NE(ab, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CompareItems(a1.get(), b.get()), ab);
    EXPECT_EQ(CompareItems(a2.get(), b.get()), ab);  // grouped by class, not by value
    EXPECT_EQ(CompareItems(b.get(), a1.get()), -ab);
  }
}

TEST(ItemOrder, CompareAddressesOrdersByStorage) {
  Ref<Counted> x(new Counted), y(new Counted);
  int xy = CompareAddresses(x.get(), y.get());
  // Compares the addresses as integers, since < on pointers to unrelated objects has no specified
  // result.
  EXPECT_EQ(xy, reinterpret_cast<uintptr_t>(x.get()) < reinterpret_cast<uintptr_t>(y.get()) ? -1 : 1);
  EXPECT_EQ(CompareAddresses(y.get(), x.get()), -xy);
  EXPECT_EQ(CompareAddresses(x.get(), x.get()), 0);
}

TEST(ItemOutput, DefaultTextFormsAreNotFatal) {
  Ref<Counted> item(new Counted);
  std::ostringstream out;
  out << *item;
  EXPECT_EQ(out.str(), "Item::MOutToV(&ostream) called!");
  std::ostringstream dump;
  item->MDumpToV(dump);
  EXPECT_EQ(dump.str(), "DFStream*Item::MOutToV(&ostream) called!");
}

struct FatalDefault {
  const char* name;
  void (*call)(Item*);
  const char* report;
};

class ItemFatalDefaults : public ::testing::TestWithParam<FatalDefault> {};

TEST_P(ItemFatalDefaults, EndTheProgramWithTheirMessage) {
  ChildResult r = RunInChild([] {
    Item* item = new Counted;
    GetParam().call(item);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardError, std::string("\n\aFatal Error: ") + GetParam().report +
                                 "\nAbnormal program termination\r\n");
}

// Item::MGetUnequalPFI() is called with its class name to bypass virtual dispatch; the HashUnequal
// case dispatches normally, then calls the function it gets back, which is where the program ends.
INSTANTIATE_TEST_SUITE_P(
    Defaults, ItemFatalDefaults,
    ::testing::Values(
        FatalDefault{"Copy", [](Item* i) { i->MCopyUHashItem(); }, "ItemMCopyUHashItem()!"},
        FatalDefault{"Unequal", [](Item* i) { i->Item::MGetUnequalPFI(); },
                     "Item::MGetUnequalPFI()"},
        FatalDefault{"Replace", [](Item* i) { i->MReplaceUItem(nullptr, nullptr, nullptr); },
                     "Item::MReplaceUItem()"},
        FatalDefault{"HashUnequal",
                     [](Item* i) { i->MGetUnequalPFI()(i, i); }, "HashItem::MUnequalI()"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
