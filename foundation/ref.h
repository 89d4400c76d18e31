// Ref<T>: one user of an item, held.
//
// The program's ownership model is user counting; Ref only makes a forgotten Release
// impossible without changing a single count. The one rule it carries (foundation/item.h and
// the README state the same): whatever hands over a user is a Ref<T>, and a plain T* is
// borrowed. A function that hands a user to its caller returns Ref<T>; a plain T* result is
// lent and the caller adds a user (Obligated) to keep it. A parameter that takes over a user
// is a Ref<T>, passed by value or by &&; a plain T* parameter is borrowed. Fields that hold a
// user are Refs too.
//
// Building a Ref from a pointer (or Adopt) takes over the user that pointer carried;
// Obligated adds a user instead. Passing a Ref by copy adds a user, std::move hands it on.
// The one exception is the core below this type, whose names say it instead of their types:
// the collection, cursor, tool, memo, hash, text, XY and image functions of foundation/ and
// the item classes' virtual members named M...U<Class> (MMergeUHashItem,
// MBestInRangeSizeUXY) hand over and take over plain pointers where their headers say so.
// Those are the only places a count is written by hand: a caller gives the core a user with
// Take(), Share() or Obligate(borrowed), and holds what the core hands over with Adopt.
//
//   Ref<PathName> path = ParsePath("C:\\WORK");   // a Ref result: held, nothing to write
//   Ref<TextItem> name(InternText("README.TXT"));  // takes the user the core handed over
//   Consume(std::move(name));                      // hands it on: void Consume(Ref<Item>)
//   Show(Obligated(pane->title));                  // a new user for a callee that keeps one
//   Adopt(Forget(key));                            // a core result nobody keeps, let go at once
#pragma once
#include <concepts>
#include <cstddef>
#include <utility>

#include "foundation/item.h"

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) noexcept {}  // an empty Ref where a callee takes an optional user
  explicit Ref(T* handedOver) : item_(handedOver) {}
  static Ref Obligated(T* borrowed) { return Ref(Obligate(borrowed)); }

  Ref(const Ref& other) : item_(Obligate(other.item_)) {}
  Ref(Ref&& other) noexcept : item_(other.item_) { other.item_ = nullptr; }
  template <typename U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& other) : item_(Obligate(other.get())) {}
  template <typename U>
    requires std::convertible_to<U*, T*>
  Ref(Ref<U>&& other) noexcept : item_(other.Take()) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(item_, other.item_);
    return *this;
  }
  ~Ref() { Release(item_); }

  T* get() const { return item_; }
  T* operator->() const { return item_; }
  T& operator*() const { return *item_; }
  explicit operator bool() const { return item_ != nullptr; }
  bool operator==(std::nullptr_t) const { return item_ == nullptr; }
  // Identity, as for plain pointers (hash-consed items are equal exactly when identical).
  template <typename U>
  bool operator==(const Ref<U>& other) const {
    return item_ == other.get();
  }

  // Gives the held user to the caller; the Ref is empty afterwards.
  T* Take() {
    T* item = item_;
    item_ = nullptr;
    return item;
  }
  // Releases the held user and holds the one handedOver carries.
  void Reset(T* handedOver = nullptr) {
    T* old = item_;
    item_ = handedOver;
    Release(old);
  }
  // A new user for a callee that takes one over, keeping ours.
  T* Share() const { return Obligate(item_); }

 private:
  T* item_ = nullptr;
};

// The user a function result handed over, held.
template <typename T>
Ref<T> Adopt(T* handedOver) {
  return Ref<T>(handedOver);
}
// A new user of a borrowed item, held (null stays null).
template <typename T>
Ref<T> Obligated(T* borrowed) {
  return Ref<T>::Obligated(borrowed);
}
