// `tev --help`, the man page, the manual and the README give the same facts: every option
// and every environment variable named in one is named in the others.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/command_line.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(TEV_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The man page's text with roff's escaped hyphens made plain.
std::string ManPage() { return std::regex_replace(ReadSource("doc/tev.1"), std::regex(R"(\\-)"), "-"); }

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

// The long options: "--name" with at least two letters.
std::set<std::string> LongOptions(const std::string& text) {
  return Matches(text, std::regex(R"((--[a-z][a-z-]+))"));
}

// The variables of the help's Environment list: the first word of each of its lines.
std::set<std::string> HelpVariables() {
  const std::string help = kUsageText;
  const std::size_t from = help.find("Environment:\n");
  const std::size_t to = help.find("\n\n", from);
  const std::string list = help.substr(from, to - from);
  std::set<std::string> names = Matches(list, std::regex(R"(\n  ([A-Z_]+)[ ,])"));
  for (const char* locale : {"LC_ALL", "LC_CTYPE"}) names.insert(locale);
  return names;
}

TEST(HelpAgrees, TheManPageAndTheReadmeNameEveryOptionOfTheHelp) {
  const std::set<std::string> help = LongOptions(kUsageText);
  ASSERT_TRUE(help.count("--choose-dir") && help.count("--no-mouse")) << kUsageText;
  const std::string man = ManPage(), readme = ReadSource("README.md"), manual = ReadSource("doc/TEV.DOC");
  for (const std::string& option : help) {
    EXPECT_NE(man.find(option), std::string::npos) << option << " is not in doc/tev.1";
    EXPECT_NE(readme.find(option), std::string::npos) << option << " is not in README.md";
    EXPECT_NE(manual.find(option), std::string::npos) << option << " is not in doc/TEV.DOC";
  }
  // And the man page's options section offers no option the program lacks.
  const std::size_t options = man.find(".SH OPTIONS"), settings = man.find(".SH SETTINGS");
  for (const std::string& option : LongOptions(man.substr(options, settings - options)))
    EXPECT_TRUE(help.count(option)) << option << " is in doc/tev.1 but not in --help";
}

TEST(HelpAgrees, TheManPageAndTheReadmeNameEveryVariableOfTheHelp) {
  const std::set<std::string> variables = HelpVariables();
  ASSERT_TRUE(variables.count("DOSDRIVES") && variables.count("ESCDELAY")) << kUsageText;
  const std::string man = ManPage(), readme = ReadSource("README.md"), manual = ReadSource("doc/TEV.DOC");
  const std::size_t from = man.find(".SH ENVIRONMENT"), to = man.find(".SH EXIT STATUS");
  const std::size_t manualFrom = manual.find("\nENVIRONMENT\n");
  ASSERT_NE(manualFrom, std::string::npos) << "doc/TEV.DOC has no ENVIRONMENT section";
  const std::string manualEnvironment = manual.substr(manualFrom, manual.find("\n\n\n", manualFrom) - manualFrom);
  const std::string environment = man.substr(from, to - from);
  for (const std::string& name : variables) {
    EXPECT_TRUE(std::regex_search(environment, std::regex("\\b" + name + "\\b")))
        << name << " is not in doc/tev.1's ENVIRONMENT";
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name << " is not in README.md";
    EXPECT_TRUE(std::regex_search(manualEnvironment, std::regex("\\b" + name + "\\b")))
        << name << " is not in doc/TEV.DOC's ENVIRONMENT";
  }
}

}  // namespace
