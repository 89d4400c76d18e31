// The fixture trees the viewer's screen tests run on, with the rows the viewer must show.
//
// Drive D: is the fixture's directory "d"; tev runs in D:\ (or below), so the paths on screen
// are short and fixed: D:\A and D:\B.
#pragma once

#include <string>

#include "tests/support/tree_fixture.h"

namespace viewertest {

// The lines of README.TXT in tree `which` ("one" or "two"): "README one line 001\n" ...
// (20 bytes a line).
std::string ReadmeLines(const std::string& which, int count);

// Two copies of a tree that differ:
//   d/A: README.TXT (1234 bytes, 1994-05-01 12:30:44), SAME.DAT, SUB/INNER.TXT,
//        ONLY/NOTE.TXT (ONLY exists in A alone)
//   d/B: README.TXT (1200 bytes, 1994-01-01 10:00:00), SAME.DAT, SUB/INNER.TXT, SUB/EXTRA.DAT
void BuildTwoTrees(tevtest::TreeFixture& tree);

// Archives and odd files:
//   d/A: ARCH.ZIP (M1.TXT), DATA.BIN (a ZIP under another name, member INSIDE.TXT),
//        SOLO.TXT, PIPE.TXT (a named pipe)
//   d/B: ARCH.ZIP (M1.TXT as in A, and M2.TXT)
void BuildArchiveTrees(tevtest::TreeFixture& tree);

}  // namespace viewertest
