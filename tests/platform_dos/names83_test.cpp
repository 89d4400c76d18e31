// Tests of the 8.3 alias function: validity, the alias form, name-only stability, clashes.
#include "platform/names83/names83.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(Names83, Validity) {
  struct Case { const char* name; bool valid; };
  const Case cases[] = {
      {"README", true},      {"README.TXT", true}, {"TEVTMP.$$$", true}, {"A", true},
      {"ABCDEFGH.IJK", true}, {".", true},         {"..", true},         {"~1{}!#.@^`", true},
      {"ABCDEFGHI", false},  {"A.BCDE", false},    {"A.", false},        {".A", false},
      {"A.B.C", false},      {"", false},          {"MY DOC", false},    {"readme", false},
      {"A+B", false},        {"A[1]", false},      {"\xC3\x89T\xC3\x89", false}, {"A\x1B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names83::IsValid83(c.name), c.valid) << c.name;
}

// Every punctuation character that DOS names may hold, each in the name and in the extension
// (as a DOS user meets them: "$" in TEVTMP.$$$, "~" in aliases, "-" and "_" everywhere); and
// the printable ASCII ones they may not.
TEST(Names83, PunctuationInNames) {
  struct Case { const char* name; bool valid; };
  const Case cases[] = {
      {"A$B.$", true},     {"A%B.%", true},     {"A&B.&", true},     {"A'B.'", true},
      {"A(B.(", true},     {"A)B.)", true},     {"A-B.-", true},     {"A@B.@", true},
      {"A^B.^", true},     {"A_B._", true},     {"A`B.`", true},     {"A{B.{", true},
      {"A}B.}", true},     {"A~B.~", true},     {"A!B.!", true},     {"A#B.#", true},
      {"$%&'()-@", true},  {"^_`{}~!#", true},  {"X.$%&", true},     {"X.'()", true},
      {"X.-@^", true},     {"X._`{", true},     {"X.}~!", true},
      {"A\"B", false},     {"A*B", false},      {"A+B", false},      {"A,B", false},
      {"A/B", false},      {"A:B", false},      {"A;B", false},      {"A<B", false},
      {"A=B", false},      {"A>B", false},      {"A?B", false},      {"A[B", false},
      {"A\\B", false},    {"A]B", false},      {"A|B", false},      {"A B", false},
      {"X.A*", false},     {"X.A?", false},     {"X.A|", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names83::IsValid83(c.name), c.valid) << c.name;
  // The alias function keeps exactly these characters and turns the others into "_".
  for (const Case& c : cases) {
    if (c.name[0] != 'A') continue;
    EXPECT_EQ(names83::Alias(c.name).substr(0, 3),
              std::string(c.valid ? c.name : "A_B").substr(0, 3))
        << c.name;
  }
}

std::string Form(const std::string& alias) {
  // The alias with its hash digits replaced by '#', to compare the visible shape.
  std::string out = alias;
  std::size_t tilde = out.find('~');
  if (tilde == std::string::npos) return out;
  for (std::size_t i = tilde + 1; i < out.size() && out[i] != '.'; ++i) out[i] = '#';
  return out;
}

TEST(Names83, AliasForm) {
  struct Case { const char* host; const char* form; };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},          // valid when upper-cased: kept
      {"Makefile", "MAKEFILE"},
      {"longfilename.txt", "LON~####.TXT"},  // 20 bits of hash: four digits
      {"My Documents", "MY_~####"},
      {".bashrc", "BAS~####"},               // leading dot dropped
      {".config.old", "CON~####.OLD"},
      {"archive.tar.gz", "ARC~####.GZ"},     // last extension only
      {"a.b", "A.B"},
      {"x.html", "X~####.HTM"},
      {"\xC3\xA9t\xC3\xA9.txt", "_T_~####.TXT"},  // one "_" per UTF-8 sequence
      {"\x1B[31mred", "__3~####"},            // escape sequence: the control byte becomes "_"
      {"b\xFF\xFE", "B__~####"},             // invalid UTF-8: a "_" per stray byte
      {"...", "~####"},
  };
  for (const Case& c : cases) {
    std::string alias = names83::Alias(c.host);
    EXPECT_EQ(Form(alias), c.form) << c.host;
    EXPECT_TRUE(names83::IsValid83(alias)) << alias;
  }
}

TEST(Names83, AliasDependsOnTheNameAlone) {
  auto one = names83::AliasDirectory({"longfilename.txt", "b", "zzz"});
  auto two = names83::AliasDirectory({"longfilename.txt", "a long name", "Q.X.Y", "other"});
  auto find = [](const auto& table, const std::string& host) {
    for (const auto& [h, a] : table)
      if (h == host) return a;
    return std::string();
  };
  EXPECT_EQ(find(one, "longfilename.txt"), find(two, "longfilename.txt"));
  EXPECT_EQ(find(one, "longfilename.txt"), names83::Alias("longfilename.txt"));
}

TEST(Names83, CaseTwinsAndOddNamesStayDistinct) {
  std::vector<std::string> hosts = {"README", "readme", "ReadMe", "read me", "read\tme", "read\x1Bme",
                                    "read\xFFme", "readm\xC3\xA9", "README.TXT", "readme.txt", ""};
  hosts.pop_back();
  auto table = names83::AliasDirectory(hosts);
  ASSERT_EQ(table.size(), hosts.size());
  std::set<std::string> seen;
  for (const auto& [host, alias] : table) {
    EXPECT_TRUE(names83::IsValid83(alias)) << alias;
    for (unsigned char c : alias) EXPECT_TRUE(c > 32 && c < 127) << alias;
    EXPECT_TRUE(seen.insert(alias).second) << "duplicate " << alias;
  }
  // Sorted bytewise: "README" comes first and keeps its own name; its twins are hashed.
  EXPECT_EQ(table[0].first, "README");
  EXPECT_EQ(table[0].second, "README");
  for (const auto& [host, alias] : table)
    if (host == "readme") {
      EXPECT_EQ(Form(alias), "REA~####");
    }
}

TEST(Names83, ClashTakesTheNextHashValue) {
  // A valid 8.3 host name equal to another name's alias: the later name by sort order moves on.
  std::string alias = names83::Alias("longfilename.txt");
  auto table = names83::AliasDirectory({"longfilename.txt", alias});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].first, alias);  // upper case sorts first and keeps its name
  EXPECT_EQ(table[0].second, alias);
  EXPECT_EQ(table[1].second, names83::Alias("longfilename.txt", 1));
  EXPECT_NE(table[1].second, alias);
}

TEST(Names83, ManyNamesOfOnePrefixStayDistinct) {
  // Many names of one prefix and extension, crowding the hash values of the first form.
  std::vector<std::string> hosts;
  for (int i = 0; i < 40000; ++i) hosts.push_back("samefile" + std::to_string(i) + ".txt");
  auto table = names83::AliasDirectory(hosts);
  std::set<std::string> seen;
  for (const auto& [host, alias] : table) {
    ASSERT_TRUE(names83::IsValid83(alias)) << alias;
    ASSERT_TRUE(seen.insert(alias).second) << alias;
  }
}

// A name keeps its own alias unless a sibling took it first; with names of one prefix and
// extension that happens by hash alone, and the alias holds enough hash (20 bits) that
// 5000 such names leave nearly all (expected 12 moved; a 15-bit hash would move about 380)
// on their own alias: the same name then shows the same alias in trees whose siblings differ.
TEST(Names83, FewNamesOfOnePrefixLeaveTheirOwnAlias) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 5000; ++i) hosts.push_back("file4" + std::to_string(i * 7919) + ".txt");
  int moved = 0;
  for (const auto& [host, alias] : names83::AliasDirectory(hosts)) moved += alias != names83::Alias(host);
  EXPECT_LT(moved, 60);
}

// The settlement of a directory gives exactly the aliases of the one-name function: each
// name, in sorted order, takes the first step whose alias is free. Seeded random names with
// shared prefixes and extensions, valid 8.3 names that alias forms can collide with, dots,
// UTF-8 and case twins, in directories big enough to pass the 32 steps of a form.
TEST(Names83, DirectorySettlementMatchesTheOneNameAliases) {
  std::mt19937 random(1234);
  const char* pieces[] = {"holiday", "Holiday", "HOLI~", "report", ".hidden", "My Doc",
                          "\xC3\xA9t\xC3\xA9", "a", "x.y.z", "LONG", "data."};
  const char* exts[] = {"", ".txt", ".TXT", ".jpeg", ".tar.gz", ".c", "."};
  for (int size : {10, 500, 5000}) {
    std::set<std::string> unique;
    while (int(unique.size()) < size) {
      std::string name = pieces[random() % 11];
      if (random() % 3 != 0) name += std::to_string(random() % (size / 5 + 1));
      name += exts[random() % 7];
      unique.insert(name);
    }
    std::vector<std::string> names(unique.begin(), unique.end());
    std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<std::string> aliases;
    names83::AliasSortedNames(views, aliases);
    ASSERT_EQ(aliases.size(), names.size());
    std::set<std::string> taken;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string expected;
      for (unsigned step = 0;; ++step) {
        expected = names83::Alias(names[i], step);
        if (taken.insert(expected).second) break;
      }
      ASSERT_EQ(aliases[i], expected) << names[i] << " in " << size;
    }
  }
}

}  // namespace
