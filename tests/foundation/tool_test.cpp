// Tools: the defaults, the shared plain tool, writing EmptyItem, and merging collections.
#include "foundation/tool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/memo.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "tests/support/child_process.h"

namespace {

// A text that compares by its first character only, so "A1" and "A2" are the same key
// held in two objects.
class Keyed : public HashItem {
 public:
  explicit Keyed(const char* t) : text(t) {}
  // Both items are cast unchecked, so a collection compared this way may hold only Keyed objects.
  // An empty text reads as '\0', which std::string guarantees at index 0.
  static int Compare(Item* a, Item* b) {
    char x = static_cast<Keyed*>(a)->text[0], y = static_cast<Keyed*>(b)->text[0];
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  CompareFunction MGetComparePFI() override { return Compare; }
  void MOutToV(std::ostream& stream) override { stream << text; }
  using Item::MOutToV;
  std::string text;
};

// Appends at the end without comparing, so the order of the list is the order of the collection.
// Tests that merge the result therefore give their keys in ascending order. InsertAt takes the
// collection over and returns the one to go on with.
Collection* FromKeys(std::initializer_list<const char*> texts) {
  Collection* c = EmptyCollection();
  for (const char* t : texts) c = InsertAt(new Keyed(t), c, c->count);
  return c;
}

std::string Written(Collection* c) {
  std::ostringstream out;
  out << c;
  return out.str();
}

// Counts the tool operations a merge calls.
class CountingTool : public Tool {
 public:
  // Counts, then passes the call on to the base class, so the merge result is the same as with a
  // plain Tool.
  Item* MMergeUHashItem(Item* incoming, Item* existing, int sign) override {
    ++merges;
    return Tool::MMergeUHashItem(incoming, existing, sign);
  }
  CompareFunction MGetSearchPFI() override {
    ++searches;
    return Tool::MGetSearchPFI();
  }
  int merges = 0;
  int searches = 0;
};

TEST(Tool, DefaultsOfTheBaseClass) {
  Tool tool;
  EXPECT_EQ(tool.mode, 0);
  EXPECT_EQ(tool.principal, nullptr);
  // With no principal set, a tool answers with itself instead of null.
  EXPECT_EQ(tool.MPrincipalUTool(), &tool);
  EXPECT_EQ(tool.MGetOrderPFI(), CompareFunction(CompareItems));
  EXPECT_EQ(tool.MGetSearchPFI(), CompareFunction(CompareItems));
  EXPECT_EQ(tool.MKeepsOrderI(), 1);
  Ref<TextItem> text(MakeText("A"));
  EXPECT_EQ(tool.MMatchUHashItem(text.get(), "A"), nullptr);
  EXPECT_EQ(tool.MActUTool(nullptr, text.get()), nullptr);
  Ref<Tool> plain(tool.MGetPlainUTool());
  Ref<Tool> again(PlainTool());
  EXPECT_EQ(plain.get(), again.get());
  EXPECT_EQ(TheInsertionOrderTool().MKeepsOrderI(), 0);
}

TEST(Tool, MergeAndPreferDefaults) {
  Tool tool;
  Ref<TextItem> incoming(MakeText("new")), existing(MakeText("old"));
  int32_t incomingUsers = incoming->users, existingUsers = existing->users;
  // Share adds a user to each argument and the call uses both up. With sign 1 the incoming item's
  // user passes to the result, and the existing item's is released, so its count is back where it
  // began.
  Ref<Item> added(tool.MMergeUHashItem(incoming.Share(), existing.Share(), 1));
  EXPECT_EQ(added.get(), incoming.get());
  EXPECT_EQ(existing->users, existingUsers);  // the existing item's user was released
  // With sign -1 both users are released and null comes back, so there is nothing to hold or
  // release here.
  Item* removed = tool.MMergeUHashItem(incoming.Share(), existing.Share(), -1);
  EXPECT_EQ(removed, nullptr);
  EXPECT_EQ(incoming->users, incomingUsers + 1);  // only `added` holds one more

  // The existing item wins when there is one. The incoming item is returned only when null stands
  // in its place, as in the next call.
  Ref<Item> second(tool.MPreferUHashItem(incoming.Share(), existing.Share()));
  EXPECT_EQ(second.get(), existing.get());
  Ref<Item> first(tool.MPreferUHashItem(incoming.Share(), nullptr));
  EXPECT_EQ(first.get(), incoming.get());
}

TEST(Tool, PrincipalIsHeldAndBorrowed) {
  Ref<Tool> principal(PlainTool());
  int32_t users = principal->users;
  {
    // Share gives the tool a user of its own, which its destructor releases at the end of the
    // block. MPrincipalUTool lends the pointer without adding a user, so its result must not be
    // released.
    Tool tool(principal.Share());
    EXPECT_EQ(tool.MPrincipalUTool(), principal.get());
    EXPECT_EQ(principal->users, users + 1);
  }
  EXPECT_EQ(principal->users, users);
}

TEST(PlainTool, TwoRequestsAreOneObjectWithTwoMoreUsers) {
  // This user keeps the object alive until the end, so the count can be read before and after.
  // Other holders may exist, hence the check of a difference, before + 2, and not of a fixed
  // number.
  Tool* held = PlainTool();  // whatever else holds it
  int32_t before = held->users;
  Tool* a = PlainTool();
  Tool* b = PlainTool();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->users, before + 2);
  EXPECT_TRUE(a->IsEntered());
  EXPECT_EQ(a->mode, 0);
  Release(a);
  Release(b);
  Release(held);
}

TEST(PlainTool, EveryPlainToolIsAMemoClient) {
  // Other clients may already be registered, so the counts are compared with this starting value.
  int32_t clients = TheMemoPackage().Clients();
  {
    SharedPlainTool* tool = new SharedPlainTool;
    EXPECT_EQ(TheMemoPackage().Clients(), clients + 1);
    // The new tool has a single user, so this release destroys it, and its destruction takes the
    // client off the count again.
    Release(tool);
  }
  EXPECT_EQ(TheMemoPackage().Clients(), clients);
}

TEST(WriteItem, EmptyItemIsWrittenOnlyWithAMode) {
  Ref<HashItem> nothing(EmptyItem());
  Ref<TextItem> text(MakeText("abc"));
  struct Case {
    int16_t mode;
    Item* item;
    const char* expected;
  } cases[] = {
      {0, nothing.get(), ""},
      {1, nothing.get(), "Item::MOutToV(&ostream) called!"},  // the placeholder's own text
      {0, text.get(), "abc"},
      {1, text.get(), "abc"},
  };
  for (const Case& k : cases) {
    Tool tool;
    // The mode decides only about EmptyItem: 0 suppresses it and 1 lets it write itself. The text
    // item is written the same in both modes.
    tool.mode = k.mode;
    std::ostringstream out;
    WriteItem(&tool, k.item, out);
    EXPECT_EQ(out.str(), k.expected) << "mode " << k.mode;
  }
}

TEST(ToolFatal, UnprovidedOperationsEndTheProgram) {
  struct Case {
    const char* message;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*body)();
  } cases[] = {
      {"Tool::MURectImage", [] { Tool().MURectImage(MakeText("a"), MakeText("b")); }},
      {"Tool::MMakeSearchUHashItem()", [] { Tool().MMakeSearchUHashItem("A"); }},
  };
  for (const Case& k : cases) {
    // The fatal error ends the process that hits it, so each body runs in a child and the test
    // reads its exit code and error text.
    ChildResult r = RunInChild(k.body);
    EXPECT_EQ(r.exitCode, 3) << k.message;
    EXPECT_EQ(r.standardError,
              std::string("\n\aFatal Error: ") + k.message + "\nAbnormal program termination\r\n");
  }
}

TEST(MergeCollectionInto, TheSameCollectionComesBackUntouched) {
  CountingTool tool;
  Ref<Collection> c(FromKeys({"A", "B"}));
  // The call is given two users of the same object and hands one back in the result. Both counters
  // staying at 0 shows that identity is tested before any search or merge.
  Ref<Collection> result(MergeCollectionInto(&tool, c.Share(), c.Share(), 1));
  EXPECT_EQ(result.get(), c.get());
  EXPECT_EQ(tool.merges, 0);
  EXPECT_EQ(tool.searches, 0);
}

TEST(MergeCollectionInto, SignMinusOneRemovesEveryItemOfTheSource) {
  Tool tool;
  // B and D are found and removed. X has no equal in the target and is passed over, which leaves A
  // and C.
  Ref<Collection> result(
      MergeCollectionInto(&tool, FromKeys({"B", "D", "X"}), FromKeys({"A", "B", "C", "D"}), -1));
  EXPECT_EQ(Written(result.get()), "(A, C)");
}

TEST(MergeCollectionInto, SignOneAddsMissingAndReplacesEqualByTheSourcesObjects) {
  Tool tool;
  Ref<Collection> source(FromKeys({"A2", "C2", "E2"}));
  // A2 replaces A1, C2 and E2 are inserted at their sorted places, and B1 and D1 stay. The pointer
  // checks below prove that the source's own objects were put in, not copies: C2 is item 1 of the
  // source and item 2 of the result.
  Ref<Collection> result(
      MergeCollectionInto(&tool, source.Share(), FromKeys({"A1", "B1", "D1"}), 1));
  EXPECT_EQ(Written(result.get()), "(A2, B1, C2, D1, E2)");
  EXPECT_EQ(ItemAt(result.get(), 0), ItemAt(source.get(), 0));
  EXPECT_EQ(ItemAt(result.get(), 2), ItemAt(source.get(), 1));
}

TEST(MergeItemInto, AddsReplacesAndRemovesOneItem) {
  Tool tool;
  Ref<Collection> c(FromKeys({"B1"}));
  // Take empties the Ref while the merge owns the collection, and Reset stores the collection that
  // comes back.
  c.Reset(MergeItemInto(&tool, new Keyed("A1"), c.Take(), 1));
  c.Reset(MergeItemInto(&tool, new Keyed("B2"), c.Take(), 1));
  EXPECT_EQ(Written(c.get()), "(A1, B2)");
  // A9 removes A1 because keys compare by first character only, so the item passed in need not be
  // the one held.
  c.Reset(MergeItemInto(&tool, new Keyed("A9"), c.Take(), -1));
  EXPECT_EQ(Written(c.get()), "(B2)");
  c.Reset(MergeItemInto(&tool, new Keyed("Z"), c.Take(), -1));  // nothing to remove
  EXPECT_EQ(Written(c.get()), "(B2)");
}

}  // namespace
