// The installed program: `cmake --install --strip` and the Debian package lay TEV out where
// Linux expects it, and tev run from there on the PATH, with a clean environment, finds its
// archivers (libexec/tev) and its manual (share/doc/tev).
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/tmux_harness.h"
#include "tests/support/tree_fixture.h"
#include "viewer_screen.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

const char* const kDosNames[] = {"PKUNPAK.EXE", "LHA.EXE", "PKUNZIP.EXE", "ZOO.EXE", "UNPACK.EXE"};

// The output of a shell command, and whether it succeeded.
bool RunCommand(const std::string& command, std::string* output = nullptr) {
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return status == 0;
}

// A fresh directory, removed with the object.
struct ScratchDir {
  ScratchDir() {
    char templ[] = "/tmp/tev-inst-XXXXXX";
    if (mkdtemp(templ) != nullptr) path = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

// Every entry below root, relative, directories left out; links shown as "name -> target".
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string relative = e.path().lexically_relative(root).string();
    if (e.is_symlink())
      files.insert(relative + " -> " + fs::read_symlink(e.path()).string());
    else if (!e.is_directory())
      files.insert(relative);
  }
  return files;
}

// What an installation under the prefix holds; `usr` is the prefix's path below the root.
std::set<std::string> ExpectedFiles(const std::string& usr) {
  std::set<std::string> files = {usr + "bin/tev", usr + "libexec/tev/dosarc",
                                 usr + "share/doc/tev/TEV.DOC", usr + "share/man/man1/tev.1",
                                 usr + "share/tev/tevcd.bash", usr + "share/tev/tevcd.zsh",
                                 usr + "share/tev/tevcd.fish"};
  for (const char* name : kDosNames) files.insert(usr + "libexec/tev/" + name + " -> dosarc");
  return files;
}

// A program without its symbol table (what --strip and the package's stripping remove).
bool Stripped(const std::string& program) {
  std::string sections;
  if (!RunCommand("readelf -S '" + program + "'", &sections)) return false;
  return sections.find(".symtab") == std::string::npos;
}

// Runs `tev` found on a PATH that holds only the installed bin directory and the system's,
// in a clean environment: it lists a ZIP archive (through the archivers of libexec/tev) and
// F1 shows the manual of share/doc/tev.
void ExpectTheInstalledProgramWorks(const std::string& bin) {
  tevtest::TreeFixture tree("installed");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  tree.Zip("d/ARCH.ZIP", {{"INSIDE.TXT", "0123456789", "1994-05-01 12:30:44"}}, "1994-07-01 00:00:00");
  ASSERT_TRUE(tree.Ok()) << tree.Error();
  std::vector<std::string> argv = {"env", "-i", "PATH=" + bin + ":/usr/bin:/bin", "TERM=tmux-256color",
                                   "TMPDIR=" + tree.TempDir(), "HOME=" + tree.Root(), "TZ=UTC"};
  // What the test run sets for the sanitizers and for a slow program stays.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "ESCDELAY"})
    if (const char* value = getenv(name)) argv.push_back(std::string(name) + "=" + value);
  argv.insert(argv.end(), {"tev", "ARCH.ZIP"});
  tevtest::TmuxSession tev(argv, tevtest::TmuxOptions().Size(kWidth, kHeight).Cwd(tree.Host("d")));
  ASSERT_TRUE(tev.Started()) << tev.Error();
  ASSERT_TRUE(tev.WaitFor("INSIDE.TXT", 10000)) << Dump(tev);
  tev.Keys({"F1"});
  ASSERT_TRUE(tev.WaitFor("Help (View User Manual)")) << Dump(tev);
  EXPECT_TRUE(tev.WaitFor("TEV - USER MANUAL")) << Dump(tev);
  tev.Keys({"Escape"});
  ASSERT_TRUE(WaitGone(tev, "Help (View User Manual)")) << Dump(tev);
  ASSERT_TRUE(Quit(tev)) << Dump(tev);
  EXPECT_EQ(tev.ExitStatus(), 0) << tev.Stderr();
}

TEST(InstalledTree, InstallPutsEachFileWhereLinuxExpectsItAndStrips) {
  ScratchDir prefix;
  ASSERT_FALSE(prefix.path.empty());
  std::string log;
  ASSERT_TRUE(RunCommand(std::string("'") + TEV_CMAKE_COMMAND + "' --install '" TEV_BINARY_DIR "' --strip --prefix '" +
                      prefix.path + "'",
                  &log))
      << log;
  EXPECT_EQ(FilesBelow(prefix.path), ExpectedFiles(""));
  EXPECT_TRUE(Stripped(prefix.path + "/bin/tev"));
  EXPECT_TRUE(Stripped(prefix.path + "/libexec/tev/dosarc"));
  ExpectTheInstalledProgramWorks(prefix.path + "/bin");
}

TEST(InstalledTree, TheDebianPackageHoldsTheInstallationAndNamesItsRunTimePackages) {
  ScratchDir out;
  ASSERT_FALSE(out.path.empty());
  std::string log;
  ASSERT_TRUE(RunCommand(std::string("cd '" TEV_BINARY_DIR "' && '") + TEV_CPACK_COMMAND + "' -G DEB -B '" + out.path + "'",
                  &log))
      << log;
  std::string deb;
  for (const fs::directory_entry& e : fs::directory_iterator(out.path))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << log;

  std::string depends;
  ASSERT_TRUE(RunCommand("dpkg-deb -f '" + deb + "' Depends", &depends)) << depends;
  for (const char* package : {"libarchive13", "libncursesw6", "libxxhash0", "unar"})
    EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;

  const std::string unpacked = out.path + "/root";
  ASSERT_TRUE(RunCommand("dpkg-deb -x '" + deb + "' '" + unpacked + "'", &log)) << log;
  EXPECT_EQ(FilesBelow(unpacked), ExpectedFiles("usr/"));
  EXPECT_TRUE(Stripped(unpacked + "/usr/bin/tev"));
  ExpectTheInstalledProgramWorks(unpacked + "/usr/bin");
}

}  // namespace
}  // namespace viewertest
