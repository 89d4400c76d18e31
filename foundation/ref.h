// Ref<T>: one user of an item, held.
//
// The program's ownership model is user counting; Ref only makes a forgotten Release
// impossible without changing a single count. Building a Ref from a pointer takes over the
// user that pointer carried (as a function result hands one over); Ref::Obligated adds a
// user instead. Moving hands the user on; Take() gives it back to a plain pointer, for a
// callee that takes over one user. A plain T* is always borrowed.
//
//   Ref<TextItem> name(InternText("README.TXT"));  // takes the user InternText handed over
//   Consume(name.Take());                          // hands it on
#pragma once
#include <utility>

#include "foundation/item.h"

template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* handedOver) : item_(handedOver) {}
  static Ref Obligated(T* borrowed) { return Ref(Obligate(borrowed)); }

  Ref(const Ref& other) : item_(Obligate(other.item_)) {}
  Ref(Ref&& other) noexcept : item_(other.item_) { other.item_ = nullptr; }
  template <typename U>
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
