// Package: the base of the program's global service objects.
//
// A package carries a ready mark that its constructor sets and its destructor clears.
// Every service checks the packages it relies on from its own constructor, so a service
// used before it is built (or after it is gone) ends the program instead of misbehaving.
#pragma once
#include <cstdint>

class Package {
 public:
  static constexpr uint16_t kReadyMark = 23456;  // hexadecimal 5BA0

  Package() : ready_(kReadyMark) {}
  ~Package() { ready_ = 0; }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool IsReady() const { return ready_ == kReadyMark; }

 private:
  volatile uint16_t ready_;  // all-zero static storage reads as not ready
};

// Ends the program with "Package not ready!\n" when the package is not ready.
void CheckReady(const Package& package);
