// The settings file's text: what each line sets, and the faults that name file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/settings.h"

namespace {

TEST(Settings, EachLineSetsItsEntryOrIsAFaultNamingFileAndLine) {
  const struct {
    const char* text;
    int view;
    const char* drives;  // null: not given
    int colours;
    std::vector<std::string> faults;
  } cases[] = {
      {"", -1, nullptr, -1, {}},
      {"# a comment\n\n   \n# view = host\n", -1, nullptr, -1, {}},
      {"view = host\n", 1, nullptr, -1, {}},
      {"view=dos\r\n", 0, nullptr, -1, {}},
      {"view = 8.3", 0, nullptr, -1, {}},
      {"  drives =  D=/srv/a;E=/mnt/b  \n", -1, "D=/srv/a;E=/mnt/b", -1, {}},
      {"drives =\n", -1, "", -1, {}},
      {"colours = no\ncolours = yes\n", -1, nullptr, 1, {}},  // the last one counts
      {"colors = off\n", -1, nullptr, 0, {}},
      {"view = Host\n", -1, nullptr, -1, {"F:1: view is dos or host, not \"Host\""}},
      {"\n\nmouse = no\n", -1, nullptr, -1, {"F:3: unknown setting \"mouse\" (there are view, drives and colours)"}},
      {"colours\nview = host\ncolours = 2\n", 1, nullptr, -1,
       {"F:1: \"colours\" is not NAME = VALUE", "F:3: colours is yes or no, not \"2\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Settings s = ParseSettings(c.text, "F");
    EXPECT_EQ(s.view, c.view);
    EXPECT_EQ(s.drivesGiven, c.drives != nullptr);
    if (c.drives != nullptr) EXPECT_EQ(s.drives, c.drives);
    EXPECT_EQ(s.colours, c.colours);
    EXPECT_EQ(s.faults, c.faults);
  }
}

// XDG_CONFIG_HOME when it is an absolute path, else ~/.config; nothing without either.
TEST(Settings, TheFileIsFoundTheXdgWay) {
  const struct {
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/cfg", "/home/ann", "/cfg/tev/settings"},
      {nullptr, "/home/ann", "/home/ann/.config/tev/settings"},
      {"", "/home/ann", "/home/ann/.config/tev/settings"},
      {"relative/cfg", "/home/ann", "/home/ann/.config/tev/settings"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsPath(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(unset)");
}

TEST(Settings, AMissingFileIsNoFaultAnUnreadableOneIs) {
  const Settings missing = ReadSettings(testing::TempDir() + "/no/such/settings");
  EXPECT_TRUE(missing.faults.empty());
  EXPECT_EQ(missing.view, -1);
  // A directory where the file should be cannot be read as one.
  const Settings directory = ReadSettings(testing::TempDir());
  ASSERT_EQ(directory.faults.size(), 1u);
  EXPECT_EQ(directory.faults[0], testing::TempDir() + ": Is a directory");
}

}  // namespace
