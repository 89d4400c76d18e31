// Collections: building by position, balance, sharing of equal collections, the empty
// collection, concatenation, order and text form.
#include "foundation/collection.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/block_heap.h"
#include "foundation/ref.h"
#include "foundation/text_item.h"
#include "tests/foundation/collection_checks.h"

namespace {

// The texts of a collection of text items, in order.
std::string Texts(Collection* c) {
  std::string out;
  ForEachItem(c, [&](Item* item) { out += static_cast<TextItem*>(item)->View(); });
  return out;
}

// The make function decides whether the items are entered (InternText) or not (MakeText). Each
// item goes in at the current count, so "ABC" is inserted at 0, 1 and 2. InsertAt takes over both
// the item and the old collection, and the caller owns the result.
Collection* FromTexts(const char* letters, TextItem* (*make)(const char*)) {
  Collection* c = EmptyCollection();
  for (const char* p = letters; *p != '\0'; ++p) {
    char one[2] = {*p, '\0'};
    c = InsertAt(make(one), c, c->count);
  }
  return c;
}

// With nothing to be placed among, even -3 and 7 are accepted.
TEST(Collection, InsertIntoEmptyGivesOneItemWhateverThePosition) {
  for (int32_t position : {-3, 0, 1, 7}) {
    Ref<Collection> c(InsertAt(MakeText("A"), EmptyCollection(), position));
    EXPECT_EQ(c->count, 1);
    EXPECT_EQ(Texts(c.get()), "A");
  }
}

// Anything at or below zero counts as first and anything from one up as last, so neither -1 nor 5
// is an error.
TEST(Collection, InsertIntoOneItemGoesFirstAtZeroAndLastOtherwise) {
  struct Case {
    int32_t position;
    const char* expected;
  } cases[] = {{0, "NA"}, {-1, "NA"}, {1, "AN"}, {5, "AN"}};
  for (const Case& k : cases) {
    Ref<Collection> c(InsertAt(MakeText("N"), Single(MakeText("A")), k.position));
    EXPECT_EQ(Texts(c.get()), k.expected) << "position " << k.position;
  }
}

TEST(Collection, InsertAtAnyPositionOfALargerCollection) {
  // Position 6 equals the count and appends; the lower ones insert before the item now at that
  // place.
  for (int32_t at = 0; at <= 6; ++at) {
    Ref<Collection> c(InsertAt(MakeText("x"), FromTexts("ABCDEF", MakeText), at));
    std::string expected = "ABCDEF";
    expected.insert(std::size_t(at), "x");
    EXPECT_EQ(Texts(c.get()), expected);
    EXPECT_TRUE(IsBalanced(c.get()));
  }
}

TEST(Collection, RemovingTheOnlyItemGivesTheEmptyCollectionItself) {
  Ref<Collection> empty(EmptyCollection());
  Ref<Collection> c(RemoveAt(Single(MakeText("A")), 0));
  // Compares pointers, not contents: removal has to return the one shared empty object, not a new
  // node with count 0.
  EXPECT_EQ(c.get(), empty.get());
  EXPECT_EQ(c->count, 0);
}

TEST(Collection, RemoveAtEveryPosition) {
  for (int32_t at = 0; at < 7; ++at) {
    Ref<Collection> c(RemoveAt(FromTexts("ABCDEFG", MakeText), at));
    std::string expected = "ABCDEFG";
    expected.erase(std::size_t(at), 1);
    EXPECT_EQ(Texts(c.get()), expected);
    EXPECT_TRUE(IsBalanced(c.get()));
  }
  // Two items: either one can go.
  EXPECT_EQ(Texts(Ref<Collection>(RemoveAt(FromTexts("AB", MakeText), 0)).get()), "B");
  EXPECT_EQ(Texts(Ref<Collection>(RemoveAt(FromTexts("AB", MakeText), 1)).get()), "A");
}

TEST(Collection, HundredSequentialInsertsStayBalancedAndInOrder) {
  // These pointers hold no users of their own; they stay valid because the collection keeps the
  // items.
  std::vector<TextItem*> inserted;
  Ref<Collection> c(EmptyCollection());
  for (int k = 1; k <= 100; ++k) {
    TextItem* text = MakeText(std::to_string(k));
    inserted.push_back(text);
    c.Reset(InsertAt(text, c.Take(), c->count));
    ASSERT_TRUE(IsBalanced(c.get())) << "after inserting " << k;
  }
  ASSERT_EQ(c->count, 100);
  for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(ItemAt(c.get(), k), inserted[std::size_t(k)]);
}

// A collection built in one pass from items in order is balanced, holds them in that order,
// and (of interned items) is the very collection that insertions one by one give.
TEST(Collection, BuiltInOnePassEqualsBuiltByInsertions) {
  // Includes sizes that fill a binary tree completely (1, 3, 7, 31) and sizes that do not, where
  // the sides of some node must differ.
  for (int n : {0, 1, 2, 3, 7, 8, 31, 100}) {
    std::vector<Item*> items;
    Ref<Collection> inserted(EmptyCollection());
    for (int k = 0; k < n; ++k) {
      items.push_back(InternText(std::to_string(1000 + k)));
      inserted.Reset(InsertAt(Obligate(items.back()), inserted.Take(), inserted->count));
    }
    // Takes over the users that InternText returned; the insertions above were given their own
    // through Obligate.
    Ref<Collection> built(CollectionOfItems(items.data(), items.size()));
    ASSERT_EQ(built->count, n);
    EXPECT_TRUE(IsBalanced(built.get())) << n;
    for (int32_t k = 0; k < n; ++k) EXPECT_EQ(ItemAt(built.get(), k), items[std::size_t(k)]) << n;
    // Entered collections with equal contents are one object, so comparing pointers is enough. For
    // n = 0 both are the shared empty collection.
    EXPECT_EQ(built.get(), inserted.get()) << n;
  }
}

// Consuming hands every item over in order; a collection somebody else holds stays whole.
TEST(Collection, ConsumingHandsOverEveryItemInOrderAndSparesASharedCollection) {
  Ref<Collection> kept(FromTexts("ABCDEFGHIJ", MakeText));
  for (bool shared : {true, false}) {
    // Share adds a user, so in the first round kept still holds the nodes while they are consumed;
    // in the second the collection has no other holder.
    Collection* c = shared ? kept.Share() : FromTexts("ABCDEFGHIJ", MakeText);
    std::string seen;
    ConsumeItems(c, [&](Item* item) {
      seen += static_cast<TextItem*>(item)->View();
      // The callback receives a user with each item and has to give it back, in the shared case
      // too.
      Release(item);
    });
    EXPECT_EQ(seen, "ABCDEFGHIJ") << shared;
  }
  EXPECT_EQ(Texts(kept.get()), "ABCDEFGHIJ");
  EXPECT_TRUE(IsBalanced(kept.get()));
}

TEST(Collection, TwoInsertionOrdersGiveEqualCollections) {
  // Unentered items: equal under the collection's inequality function, different objects.
  std::vector<Ref<TextItem>> items;
  for (const char* t : {"A", "B", "C", "D", "E", "F", "G"}) items.emplace_back(MakeText(t));
  auto build = [&](std::vector<int> order) {
    // Insert the items in the given order, each at its place in A..G.
    Collection* c = EmptyCollection();
    std::vector<int> present;
    for (int k : order) {
      int32_t at = 0;
      // The place is the number of smaller items already in. For 6, 3, 0, 5, 1, 4, 2 the places
      // are 0, 0, 0, 2, 1, 3, 2, which ends in A to G again.
      for (int p : present) at += p < k ? 1 : 0;
      present.push_back(k);
      // Share, because both builds use the same seven items and each insertion consumes a user.
      c = InsertAt(items[std::size_t(k)].Share(), c, at);
    }
    return c;
  };
  Ref<Collection> a(build({0, 1, 2, 3, 4, 5, 6}));
  Ref<Collection> b(build({6, 3, 0, 5, 1, 4, 2}));
  EXPECT_EQ(CollectionsUnequal(a.get(), b.get()), 0);
  EXPECT_EQ(CompareItems(a.get(), b.get()), 0);
}

TEST(Collection, TwoInsertionOrdersOfEnteredItemsGiveOneObject) {
  Ref<Collection> a(FromTexts("ABCDEFGHIJ", InternText));
  Collection* b = EmptyCollection();
  // Going backwards and always inserting at 0 gives the same final order as appending A to J,
  // through different intermediate collections.
  for (const char* p = "JIHGFEDCBA"; *p != '\0'; ++p) {
    char one[2] = {*p, '\0'};
    b = InsertAt(InternText(one), b, 0);
  }
  Ref<Collection> second(b);
  EXPECT_EQ(a.get(), second.get());
  EXPECT_TRUE(a->IsEntered());
  // The hash value is the sum of the items' hash values (15 bits kept).
  int sum = 0;
  ForEachItem(a.get(), [&](Item* item) { sum += static_cast<HashItem*>(item)->hash; });
  // The mask keeps the value within 0 to 32767; a sum of 40000, for example, would become 7232.
  EXPECT_EQ(a->hash, sum & 32767);
}

TEST(Collection, NotEnteredWhenAnyItemIsNot) {
  // One unentered item among entered ones is enough to keep the whole collection out of the hash
  // package.
  Ref<Collection> c(InsertAt(MakeText("B"), FromTexts("AC", InternText), 1));
  EXPECT_FALSE(c->IsEntered());
}

TEST(Collection, EmptyCollectionIsSharedNeverEnteredAndSelfLinked) {
  Ref<Collection> a(EmptyCollection());
  Ref<Collection> b(EmptyCollection());
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->hash, 0);
  // The links lead back to the object itself and are not null, so a walk down the tree must stop
  // at count 0, as IsBalanced does.
  EXPECT_EQ(static_cast<Item*>(a->left), a.get());
  EXPECT_EQ(a->item, a.get());
  EXPECT_EQ(a->count, 0);
  // Its hash value is 0, so chain 0 is where it would be found if it had been entered.
  for (HashItem* h = TheHashPackage().ChainHead(0); h != nullptr; h = h->chain) {
    EXPECT_NE(static_cast<Item*>(h), a.get());
  }
}

TEST(Collection, AsCollectionAndConcat) {
  Ref<Collection> abc(FromTexts("ABC", MakeText));
  // A collection passes through unchanged, while any other item, such as the text below, is
  // wrapped as a collection of one.
  Ref<Collection> same(AsCollection(abc.Share()));
  EXPECT_EQ(same.get(), abc.get());
  Ref<Collection> single(AsCollection(MakeText("Z")));
  EXPECT_EQ(Texts(single.get()), "Z");

  Ref<Collection> two(Concat(abc.Share(), FromTexts("DE", MakeText)));
  EXPECT_EQ(Texts(two.get()), "ABCDE");
  // The outer arguments are plain items, which Concat3 accepts beside a collection.
  Ref<Collection> three(Concat3(MakeText("x"), abc.Share(), MakeText("y")));
  EXPECT_EQ(Texts(three.get()), "xABCy");
  Ref<Collection> withEmpty(Concat(EmptyCollection(), abc.Share()));
  // Joining with the empty collection builds nothing new: the other operand itself comes back.
  EXPECT_EQ(withEmpty.get(), abc.get());
  EXPECT_TRUE(IsBalanced(three.get()));
}

TEST(Collection, ContainsByIdentity) {
  Ref<TextItem> b(MakeText("B"));
  Ref<Collection> c(InsertAt(b.Share(), FromTexts("AC", MakeText), 1));
  // Contains consumes the user it is passed, hence the Share; the user count checked below would
  // be higher otherwise.
  EXPECT_EQ(Contains(c.get(), b.Share()), 1);
  EXPECT_EQ(Contains(c.get(), MakeText("B")), 0);  // equal text, other object
  // The field counts users beyond the first, so two holders read as 1.
  EXPECT_EQ(b->users, 1);                          // c's user and ours
}

TEST(Collection, OrderItemByItemThenShorterFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"ABC", "ABC", 0}, {"ABC", "ABD", -1}, {"ABD", "ABC", 1},
               {"AB", "ABC", -1}, {"", "A", -1},      {"B", "AZZ", 1}};
  // In "B" against "AZZ" the first items already differ, so length plays no part; it decides only
  // when one collection is the beginning of the other, as with "AB" and "ABC".
  for (const Case& k : cases) {
    Ref<Collection> a(FromTexts(k.a, MakeText));
    Ref<Collection> b(FromTexts(k.b, MakeText));
    EXPECT_EQ(CompareItems(a.get(), b.get()), k.expected) << k.a << " vs " << k.b;
    EXPECT_EQ(CollectionsUnequal(a.get(), b.get()) != 0, k.expected != 0);
  }
}

TEST(Collection, CopyIsEqualButNotEntered) {
  Ref<Collection> c(EmptyCollection());
  // Numbers are used here because their copy is a new, unentered object, which lets the test tell
  // copied items from shared ones.
  for (int v = 1; v <= 5; ++v) c.Reset(InsertAt(InternNumber(v), c.Take(), v));
  ASSERT_TRUE(c->IsEntered());
  Ref<Collection> copy(static_cast<Collection*>(c->MCopyUHashItem()));
  EXPECT_NE(copy.get(), c.get());
  EXPECT_FALSE(copy->IsEntered());
  EXPECT_EQ(CollectionsUnequal(copy.get(), c.get()), 0);
  EXPECT_NE(ItemAt(copy.get(), 0), ItemAt(c.get(), 0));  // the items are copies too
  Ref<Collection> empty(EmptyCollection());
  Ref<HashItem> emptyCopy(empty->MCopyUHashItem());
  // The empty collection is the exception: its copy is the shared object again.
  EXPECT_EQ(static_cast<Item*>(emptyCopy.get()), empty.get());
}

TEST(Collection, ReplaceItemKeepsPlaceUnderInsertionOrder) {
  Ref<Collection> c(FromTexts("ABC", MakeText));
  // Borrowed from c without a user of its own, so c must stay alive until the replacement is done.
  Item* b = ItemAt(c.get(), 1);
  Ref<Item> replaced(c->MReplaceUItem(b, MakeText("x"), nullptr));
  EXPECT_EQ(Texts(static_cast<Collection*>(replaced.get())), "AxC");
  EXPECT_EQ(Texts(c.get()), "ABC");  // the original is untouched
}

// InsertAt puts a collection in as a single item, so the nested case has two items and keeps the
// inner brackets; Concat would have joined them into three.
TEST(Collection, WritesAsBracketedList) {
  struct Case {
    const char* letters;
    const char* expected;
  } cases[] = {{"", "()"}, {"A", "(A)"}, {"ABC", "(A, B, C)"}};
  for (const Case& k : cases) {
    Ref<Collection> c(FromTexts(k.letters, MakeText));
    std::ostringstream out;
    out << c.get();
    EXPECT_EQ(out.str(), k.expected);
  }
  // Nested collections write themselves in turn.
  Ref<Collection> nested(InsertAt(FromTexts("BC", MakeText), Single(MakeText("A")), 1));
  std::ostringstream out;
  out << nested.get();
  EXPECT_EQ(out.str(), "(A, (B, C))");
}

TEST(Collection, NodesGoBackToThePoolAndThePoolEmpties) {
  RecyclePool& pool = TheCollectionPackage().nodePool;
  {
    Ref<Collection> c(FromTexts("ABCDEFGH", MakeText));
    // One node per item: the empty collection that the building started from is not counted.
    EXPECT_EQ(pool.LiveCount(), 8);
    c.Reset(RemoveAt(c.Take(), 3));
    EXPECT_EQ(pool.LiveCount(), 7);
  }
  EXPECT_EQ(pool.LiveCount(), 0);
  // Freed nodes are not kept for reuse once the last live one is gone. Both zeros also require
  // that no earlier test left a collection alive, since the pool is shared by the whole process.
  EXPECT_EQ(pool.FreeCount(), 0);
}

}  // namespace
