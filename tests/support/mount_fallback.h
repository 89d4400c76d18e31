// Tests that must mount (a bind mount into a tree, a small tmpfs for a full disk) where the
// tests may not: the test is run again in a user and mount namespace of its own, and the run
// says how many such tests could not run at all.
//
// A test whose mount was refused calls TEV_RUN_WHERE_MOUNTING_IS_ALLOWED in place of its
// skip. Its test program is started again in a child that has made a user namespace (the
// user mapped to root there) and a mount namespace, as `unshare -Urm` does, running only
// that test; the child's result is the test's (its failures are this test's failures). Where
// the kernel refuses those namespaces too, or mounting is refused even inside them, the test
// is skipped, and when the test program ends it prints how many of its tests did not run and
// why, so a run that skipped protection tests never looks like a run that passed them.
//
//   SmallDisk disk(path, "4k");
//   if (!disk.mounted()) TEV_RUN_WHERE_MOUNTING_IS_ALLOWED("cannot mount a 4 KB tmpfs here");
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tevtest {

// Runs the current test again in a child with a user and mount namespace of its own; true
// when it ran there (its failures were added to this test). False when it could not, after
// noting the test as not run; `why` (what was refused) then gets the reason added.
bool RanWhereMountingIsAllowed(std::string& why);

}  // namespace tevtest

// In a test body, where its mount was refused: the test runs again where mounting is allowed,
// or is skipped and counted.
#define TEV_RUN_WHERE_MOUNTING_IS_ALLOWED(why)                     \
  do {                                                             \
    std::string tevMountWhy = (why);                               \
    if (::tevtest::RanWhereMountingIsAllowed(tevMountWhy)) return; \
    GTEST_SKIP() << tevMountWhy;                                   \
  } while (0)
