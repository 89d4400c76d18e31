// What a copy keeps besides the bytes, measured against `cp -a` on the same tree in the same
// test: modes with the setuid, setgid and sticky bits (whatever the umask), owners and groups
// as root, extended attributes and ACLs (as an ordinary user what the host lets one keep, and
// never more than the source granted), the owner and attributes of links, and holes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../support/child_process.h"
#include "writes/copy_tree.h"
#include "platform/dos/dos.h"
#include "tree_ops_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using CopyKeeps = TreeOpsTest;

constexpr uid_t kUser = 1234;
constexpr gid_t kGroup = 5678;
constexpr uid_t kNobody = 65534;

struct AclEntry {
  unsigned tag;
  unsigned perm;
  unsigned id = ACL_UNDEFINED_ID;
};

// The value of a POSIX ACL extended attribute (version 2, little-endian entries in the order
// the kernel wants: owner, users, owning group, groups, mask, others).
std::string AclValue(std::initializer_list<AclEntry> entries) {
  std::string value;
  auto put = [&](unsigned v, int bytes) {
    for (int i = 0; i < bytes; ++i) value += char((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return value;
}

// An ACL that gives one more user more than the owning group has: the group entry r--,
// the user kUser and the mask rwx (so the mode's group bits show rwx).
const std::string kWideAcl = AclValue({{ACL_USER_OBJ, 6},
                                       {ACL_USER, 7, kUser},
                                       {ACL_GROUP_OBJ, 4},
                                       {ACL_MASK, 7},
                                       {ACL_OTHER, 0}});
// A default ACL for directories: new entries inside give kUser rwx.
const std::string kDefaultAcl = AclValue({{ACL_USER_OBJ, 7},
                                          {ACL_USER, 7, kUser},
                                          {ACL_GROUP_OBJ, 5},
                                          {ACL_MASK, 7},
                                          {ACL_OTHER, 5}});

void SetXattr(const std::string& path, const char* name, const std::string& value) {
  ASSERT_EQ(lsetxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path << " " << name << ": "
                                                                           << std::strerror(errno);
}

void Own(const std::string& path, uid_t uid, gid_t gid) { ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path; }

void Mode(const std::string& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0) << path; }

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

void CpA(const std::string& from, const std::string& to) {
  std::string command = "cp -a '" + from + "/.' '" + to + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}


TEST_F(CopyKeeps, EverythingCpAKeepsAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "owners are given by root only";
  MakeDir("SRC");
  MakeFile("SRC/setuid", "#!/bin/sh\n");
  Own(Host("SRC/setuid"), kUser, kGroup);
  Mode(Host("SRC/setuid"), 04755);
  MakeFile("SRC/setgid", "#!/bin/sh\n");
  Own(Host("SRC/setgid"), kUser, kGroup);
  Mode(Host("SRC/setgid"), 02711);
  MakeFile("SRC/plain.txt", "plain");
  Mode(Host("SRC/plain.txt"), 0664);
  SetXattr(Host("SRC/plain.txt"), "user.comment", "kept by cp -a");
  SetXattr(Host("SRC/plain.txt"), "trusted.tev", "root's own namespace");
  MakeFile("SRC/acl.txt", "the owning group may only read");
  Mode(Host("SRC/acl.txt"), 0640);
  SetXattr(Host("SRC/acl.txt"), "system.posix_acl_access", kWideAcl);
  MakeDir("SRC/sticky");
  Mode(Host("SRC/sticky"), 01777);
  MakeFile("SRC/sticky/f", "in a sticky directory");
  MakeDir("SRC/shared");
  Own(Host("SRC/shared"), kUser, kGroup);
  Mode(Host("SRC/shared"), 02770);
  SetXattr(Host("SRC/shared"), "system.posix_acl_default", kDefaultAcl);
  MakeFile("SRC/shared/inner", "owned by another user");
  Own(Host("SRC/shared/inner"), kUser, kGroup);
  Link("plain.txt", "SRC/link");
  Own(Host("SRC/link"), kUser, kGroup);
  SetXattr(Host("SRC/link"), "trusted.link", "on the link itself");
  // Both destinations hand a default ACL down: what the source lacks must not be inherited.
  for (const char* to : {"DST", "CPA"}) {
    MakeDir(to);
    SetXattr(Host(to), "system.posix_acl_default", kDefaultAcl);
  }
  EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
  EXPECT_EQ(Shown(), Texts{});
  CpA(Host("SRC"), Host("CPA"));
  EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("CPA")));
  EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("SRC")));
}

TEST_F(CopyKeeps, ModesWhateverTheUmask) {
  MakeDir("SRC");
  MakeFile("SRC/f664", "group may write");
  Mode(Host("SRC/f664"), 0664);
  MakeFile("SRC/f775", "group may run");
  Mode(Host("SRC/f775"), 0775);
  MakeFile("SRC/setuid", "setuid");
  Mode(Host("SRC/setuid"), 04755);
  MakeDir("SRC/sticky");
  Mode(Host("SRC/sticky"), 01777);
  MakeFile("SRC/sticky/g664", "inside");
  Mode(Host("SRC/sticky/g664"), 0664);
  MakeDir("SRC/d775");
  Mode(Host("SRC/d775"), 0775);
  const std::string source = Snapshot(Host("SRC"));
  for (mode_t mask : {mode_t(077), mode_t(027)}) {
    const std::string dst = "DST" + std::to_string(mask), cpa = "CPA" + std::to_string(mask);
    MakeDir(dst);
    MakeDir(cpa);
    ChildResult r = RunInChild([&] {
      umask(mask);
      MessageLog log;
      std::printf("%d %zu", (CopyTree(Path("D:\\SRC").get(), Path("D:\\" + dst).get(), "*.*", 1).ok() ? 0 : 1), log.entries.size());
      if (std::system(("cp -a '" + Host("SRC") + "/.' '" + Host(cpa) + "'").c_str()) != 0) std::printf(" cp failed");
    });
    EXPECT_EQ(r.standardOutput, "0 0") << "umask " << std::oct << mask;
    EXPECT_EQ(Snapshot(Host(dst)), Snapshot(Host(cpa))) << "umask " << std::oct << mask;
    EXPECT_EQ(Snapshot(Host(dst)), source) << "umask " << std::oct << mask;
  }
}

// An ordinary user keeps what the host lets one keep (user.* attributes, ACLs on one's own
// files) and the copy does not fail over what it refuses (security.*, which root put there).
TEST_F(CopyKeeps, AnOrdinaryUserKeepsWhatTheHostAllowsAndTheCopyGoesOn) {
  MakeDir("SRC");
  MakeFile("SRC/notes.txt", "notes");
  SetXattr(Host("SRC/notes.txt"), "user.comment", "kept");
  SetXattr(Host("SRC/notes.txt"), "security.tev", "only root may set it");
  MakeFile("SRC/acl.txt", "acl");
  Mode(Host("SRC/acl.txt"), 0640);
  SetXattr(Host("SRC/acl.txt"), "system.posix_acl_access", kWideAcl);
  MakeDir("SRC/shared");
  SetXattr(Host("SRC/shared"), "system.posix_acl_default", kDefaultAcl);
  MakeFile("SRC/shared/inner", "inner");
  MakeDir("DST");
  MakeDir("CPA");
  std::string out = RunUnprivileged([&] {
    MessageLog log;
    int r = (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok() ? 0 : 1);
    std::printf("%d %zu|", r, log.entries.size());
    (void)std::system(("cp -a '" + Host("SRC") + "/.' '" + Host("CPA") + "' 2>/dev/null").c_str());
    std::printf("%s", Snapshot(Host("DST")) == Snapshot(Host("CPA")) ? "as cp -a" : "NOT AS CP -A");
  });
  EXPECT_EQ(out, "0 0|as cp -a");
  char value[64];
  EXPECT_EQ(getxattr(Host("DST/notes.txt").c_str(), "user.comment", value, sizeof value), 4);
  EXPECT_LT(getxattr(Host("DST/notes.txt").c_str(), "security.tev", value, sizeof value), 0);
  EXPECT_GT(getxattr(Host("DST/acl.txt").c_str(), "system.posix_acl_access", value, sizeof value), 0);
}

// Runs body as the user nobody without handing the tree over first, so what root owns stays
// root's: a copy by nobody cannot give it root's owner.
std::string RunAsNobody(const std::function<void()>& body) {
  ChildResult r = RunInChild([&] {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(70);
    body();
  });
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  return r.standardOutput;
}

// A setuid or setgid bit belongs with its owner or group: a copy made by another user runs
// as that user, so it loses the bit (as with cp -a); the sticky bit stays.
TEST_F(CopyKeeps, ACopyByAnotherUserLosesTheSetuidAndSetgidBits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's files";
  Mode(root_, 0755);
  MakeDir("SRC");
  Mode(Host("SRC"), 0755);
  MakeFile("SRC/setuid", "root's setuid program");
  Mode(Host("SRC/setuid"), 04755);
  MakeFile("SRC/setgid", "root's setgid program");
  Mode(Host("SRC/setgid"), 02755);
  MakeDir("SRC/sticky");
  Mode(Host("SRC/sticky"), 01777);
  for (const char* to : {"DST", "CPA"}) {
    MakeDir(to);
    Own(Host(to), kNobody, kNobody);
  }
  std::string out = RunAsNobody([&] {
    MessageLog log;
    std::printf("%d %zu", (CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok() ? 0 : 1), log.entries.size());
    (void)std::system(("cp -a '" + Host("SRC") + "/.' '" + Host("CPA") + "' 2>/dev/null").c_str());
  });
  EXPECT_EQ(out, "0 0");
  EXPECT_EQ(ModeOf(Host("DST/setuid")), 0755u);
  EXPECT_EQ(ModeOf(Host("DST/setgid")), 0755u);
  EXPECT_EQ(ModeOf(Host("DST/sticky")), 01777u);
  EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("CPA")));
}

// A file system without extended attributes (ramfs) takes no ACL: the copy's group bits are
// then what the ACL gave the owning group, never its mask (which the group bits show while
// the ACL is there).
TEST_F(CopyKeeps, AnAclTheDestinationRefusesNarrowsTheGroupBits) {
  MakeDir("SRC");
  MakeFile("SRC/acl.txt", "the owning group may only read");
  Mode(Host("SRC/acl.txt"), 0640);
  SetXattr(Host("SRC/acl.txt"), "system.posix_acl_access", kWideAcl);  // the mode shows 0670 now
  MakeFile("SRC/plain.txt", "plain");
  SetXattr(Host("SRC/plain.txt"), "user.comment", "refused there, and no reason to fail");
  MakeDir("SRC/shared");
  Mode(Host("SRC/shared"), 0750);
  SetXattr(Host("SRC/shared"), "system.posix_acl_default", kDefaultAcl);
  MakeDir("RAM");
  std::string out = InMountNamespace([&] {
    if (mount("tevtest", Host("RAM").c_str(), "ramfs", 0, nullptr) != 0) {
      std::printf("SKIP ramfs refused (%s)", std::strerror(errno));
      return;
    }
    MessageLog log;
    int r = (CopyTree(Path("D:\\SRC").get(), Path("D:\\RAM").get(), "*.*", 1).ok() ? 0 : 1);
    std::printf("%d %zu %o %o %o", r, log.entries.size(), ModeOf(Host("RAM/acl.txt")), ModeOf(Host("RAM/plain.txt")),
                ModeOf(Host("RAM/shared")));
    umount(Host("RAM").c_str());
  });
  if (out.rfind("SKIP", 0) == 0) GTEST_SKIP() << out;
  EXPECT_EQ(ModeOf(Host("SRC/acl.txt")), 0670u);
  EXPECT_EQ(out, "0 0 640 644 750");
}

// Writes `length` bytes of a pattern at `offset` of a file (the rest stays holes).
void WriteAt(const std::string& path, off_t offset, std::size_t length, char seed) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0) << path;
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = char(seed + i * 7 + i / 509);
  ASSERT_EQ(pwrite(fd, bytes.data(), length, offset), ssize_t(length));
  close(fd);
}

void SizeTo(const std::string& path, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

long long BlocksOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_blocks;
}

TEST_F(CopyKeeps, HolesStayHolesOnEitherWayOfCopying) {
  constexpr off_t kUnit = 256 << 10;
  MakeDir("SRC");
  // A hole first and last; data first and last; nothing but a hole.
  WriteAt(Host("SRC/hole-first"), kUnit, 4096, 1);
  WriteAt(Host("SRC/hole-first"), 3 * kUnit, 65536, 2);
  SizeTo(Host("SRC/hole-first"), 4 * kUnit);
  WriteAt(Host("SRC/data-first"), 0, 8192, 3);
  WriteAt(Host("SRC/data-first"), 3 * kUnit - 4096, 4096, 4);
  SizeTo(Host("SRC/only-hole"), 2 * kUnit);
  MakeDir("CPA");
  CpA(Host("SRC"), Host("CPA"));
  const std::string source = Snapshot(Host("SRC"));
  ASSERT_NE(source.find("hole-first mode=644 owner=0:0 size=1048576"), std::string::npos) << source;
  for (bool throughBuffer : {false, true}) {
    RemoveHostTree(Host("DST"));
    MakeDir("DST");
    // A read fault that never comes keeps the host from copying: the bytes go through the buffer.
    if (throughBuffer) dos::SetReadFault(std::int64_t(1) << 40, EIO);
    EXPECT_TRUE(CopyTree(Path("D:\\SRC").get(), Path("D:\\DST").get(), "*.*", 1).ok());
    dos::SetReadFault(-1, 0);
    EXPECT_EQ(Snapshot(Host("DST")), Snapshot(Host("CPA"))) << throughBuffer;
    EXPECT_EQ(Snapshot(Host("DST")), source) << throughBuffer;
    for (const char* name : {"hole-first", "data-first", "only-hole"})
      EXPECT_LE(BlocksOf(Host("DST/") + name), BlocksOf(Host("CPA/") + name) + 8) << name << " " << throughBuffer;
  }
}

// A file that says it is empty may give bytes all the same (the files of /proc): the copy
// reads it to its end, as before holes were kept.
TEST_F(CopyKeeps, AFileThatSaysItIsEmptyIsReadToItsEnd) {
  struct stat st {};
  ASSERT_EQ(stat("/proc/version", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  const std::string bytes = ReadHost("/proc/version");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(CopyFileI("C:\\PROC\\VERSION", "D:\\VERSION"), 0);
  EXPECT_EQ(Shown(), Texts{});
  EXPECT_EQ(ReadHost(Host("VERSION")), bytes);
}

// The case of the report: a 5 GiB file of a few blocks stays a few blocks (and so copies at
// once; bench/ times it beside cp -a).
TEST_F(CopyKeeps, AFiveGigabyteSparseFileKeepsItsFewBlocks) {
  constexpr off_t kGiB = off_t(1) << 30;
  MakeDir("SRC");
  const std::string big = Host("SRC/disk.img");
  WriteAt(big, 0, 4096, 5);
  WriteAt(big, 3 * kGiB + 12345, 5000, 6);  // past 4 GiB's 32-bit offsets, not block-aligned
  WriteAt(big, 5 * kGiB - 4096, 4096, 7);
  MakeDir("DST");
  EXPECT_EQ(CopyFileI("D:\\SRC\\DISK.IMG", "D:\\DST\\DISK.IMG"), 0);
  struct stat a {}, b {};
  ASSERT_EQ(stat(big.c_str(), &a), 0);
  ASSERT_EQ(stat(Host("DST/DISK.IMG").c_str(), &b), 0);
  EXPECT_EQ(b.st_size, a.st_size);
  EXPECT_LE(b.st_blocks, a.st_blocks + 8);
  EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec);
  EXPECT_EQ(b.st_mtim.tv_nsec, a.st_mtim.tv_nsec);
  int from = open(big.c_str(), O_RDONLY), to = open(Host("DST/DISK.IMG").c_str(), O_RDONLY);
  for (off_t at : {off_t(0), 3 * kGiB + 12000, 5 * kGiB - 8192}) {
    char x[8192], y[8192];
    ASSERT_EQ(pread(from, x, sizeof x, at), ssize_t(sizeof x));
    ASSERT_EQ(pread(to, y, sizeof y, at), ssize_t(sizeof y));
    EXPECT_EQ(std::memcmp(x, y, sizeof x), 0) << at;
  }
  close(from);
  close(to);
}

}  // namespace
