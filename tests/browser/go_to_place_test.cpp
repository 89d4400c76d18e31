// What the go-to dialog accepts: line numbers, byte offsets in decimal or hex, percentages;
// anything else is refused rather than read as a wrong place.
#include <gtest/gtest.h>

#include <cstdint>

#include "viewer/browser_search.h"

namespace {

TEST(GoToPlace, ParsesEachKindAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    int kind;
    int64_t value;
  } cases[] = {
      {"120", true, 0, 120},        {" 7 ", true, 0, 7},         {"4096b", true, 1, 4096},
      {"0x1F", true, 1, 31},        {"0X10", true, 1, 16},       {"0b", true, 1, 0},
      {"50%", true, 2, 50},         {"0%", true, 2, 0},          {"100%", true, 2, 100},
      {"0", false, 0, 0},           {"101%", false, 0, 0},       {"-5", false, 0, 0},
      {"", false, 0, 0},            {"   ", false, 0, 0},        {"0x", false, 0, 0},
      {"12ab", false, 0, 0},        {"half", false, 0, 0},       {"1e9", false, 0, 0},
      {"9999999999999999999", false, 0, 0},  // past 64 bits: refused, not wrapped
  };
  for (const Case& c : cases) {
    int kind = -1;
    int64_t value = -1;
    EXPECT_EQ(ParsePlace(c.text, &kind, &value), c.ok) << '"' << c.text << '"';
    if (!c.ok) continue;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
