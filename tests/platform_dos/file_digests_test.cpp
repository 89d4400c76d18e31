// Digests of many files at once: every file gets the digest of exactly its bytes, whatever its
// size against the reads; each failure stays with its own file and the rest are read; a file
// whose identity is known is not read again; a file that changes while it is read gets no
// digest; a stopped batch leaves what it did not finish unfinished.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/digest/digest.h"
#include "platform/digest/file_digests.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

constexpr std::size_t kRead = std::size_t(1) << 20;  // the size of the batch's reads

std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 17 + i / 509) & 0xFF);
  return s;
}

digest::Digest DigestOf(const std::string& bytes) {
  digest::DigestStream s;
  s.Add(bytes.data(), bytes.size());
  return s.Value();
}

class FileDigestsTest : public DosDriveTest {
 protected:
  void TearDown() override {
    digest::SetDigestReadSeam("", nullptr);
    DosDriveTest::TearDown();
  }
  std::vector<digest::FileDigest> Digest(const std::vector<std::string>& names) {
    std::vector<digest::FileToDigest> files;
    for (const std::string& n : names) files.push_back({Host(n), std::nullopt});
    std::vector<digest::FileDigest> results;
    EXPECT_TRUE(digest::DigestFiles(files, results, nullptr));
    return results;
  }
};

TEST_F(FileDigestsTest, EachFileGetsTheDigestOfItsBytesWhereverItsSizeFalls) {
  const std::vector<std::size_t> sizes = {0, 1, 4095, kRead - 1, kRead, kRead + 1, 5 * kRead / 2};
  std::vector<std::string> names, contents;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    names.push_back("F" + std::to_string(i));
    contents.push_back(Bytes(sizes[i], unsigned(i)));
    MakeFile(names.back(), contents.back());
  }
  std::vector<digest::FileDigest> results = Digest(names);
  ASSERT_EQ(results.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_TRUE(results[i].finished) << sizes[i];
    EXPECT_EQ(results[i].error, 0) << sizes[i];
    EXPECT_EQ(results[i].bytes, DigestOf(contents[i])) << sizes[i];
    EXPECT_EQ(results[i].identity.size, sizes[i]);
  }
  // Two sizes that differ by one byte never share a digest (the last byte counts).
  EXPECT_FALSE(results[3].bytes == results[4].bytes);
}

TEST_F(FileDigestsTest, FailuresStayWithTheirFilesAndTheRestIsRead) {
  MakeFile("GOOD1", "first");
  ASSERT_EQ(mkfifo(Host("FIFO").c_str(), 0644), 0);
  MakeDir("DIR");
  ASSERT_EQ(symlink("nowhere", Host("DANGLING").c_str()), 0);
  MakeFile("GOOD2", "second");
  MakeFile("BROKEN", Bytes(3 * kRead, 5));
  // A read error part way through BROKEN.
  digest::SetDigestReadSeam("/BROKEN", nullptr, kRead + 7, EIO);
  std::vector<digest::FileDigest> r = Digest({"GOOD1", "MISSING", "FIFO", "DIR", "DANGLING", "BROKEN", "GOOD2"});
  const std::vector<int> errors = {0, ENOENT, EACCES, EACCES, ENOENT, EIO, 0};
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_TRUE(r[i].finished) << i;
    EXPECT_EQ(r[i].error, errors[i]) << i;
  }
  EXPECT_EQ(r[0].bytes, DigestOf("first"));
  EXPECT_EQ(r[6].bytes, DigestOf("second"));
}

TEST_F(FileDigestsTest, AFileWithItsKnownIdentityIsNotReadAgain) {
  MakeFile("F", "old bytes");
  SetMtime("F", 800000000, 5);
  std::vector<digest::FileDigest> first = Digest({"F"});
  ASSERT_EQ(first[0].error, 0);
  int reads = 0;
  digest::SetDigestReadSeam("/F", [&](std::int64_t) { ++reads; });
  std::vector<digest::FileToDigest> files = {{Host("F"), first[0].identity}};
  std::vector<digest::FileDigest> again;
  ASSERT_TRUE(digest::DigestFiles(files, again, nullptr));
  EXPECT_TRUE(again[0].unchanged);
  EXPECT_EQ(reads, 0);
  // Other bytes of the same length, the same second: the nanoseconds tell.
  MakeFile("F", "new bytes");
  SetMtime("F", 800000000, 6);
  ASSERT_TRUE(digest::DigestFiles(files, again, nullptr));
  EXPECT_FALSE(again[0].unchanged);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(again[0].bytes, DigestOf("new bytes"));
}

// Whatever the change during the reading (grown, cut, rewritten in place with its stamp put
// back), the file gets no digest, and a file beside it is read as ever.
TEST_F(FileDigestsTest, AFileThatChangesWhileItIsReadGetsNoDigest) {
  struct Change {
    const char* what;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"grown", [](const std::string& p) {
         int fd = open(p.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(write(fd, "x", 1), 1);
         close(fd);
       }},
      {"cut", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 10), 0); }},
      {"rewritten, stamp kept", [](const std::string& p) {
         struct stat st;
         ASSERT_EQ(stat(p.c_str(), &st), 0);
         int fd = open(p.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(fd, "zzzz", 4, 0), 4);
         close(fd);
         struct timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       }},
  };
  for (const Change& change : changes) {
    MakeFile("CHANGING", Bytes(3 * kRead, 1));
    MakeFile("STEADY", "steady");
    const std::string path = Host("CHANGING");
    bool changed = false;
    digest::SetDigestReadSeam("/CHANGING", [&](std::int64_t) {
      if (!changed) change.apply(path);
      changed = true;
    });
    std::vector<digest::FileDigest> r = Digest({"CHANGING", "STEADY"});
    EXPECT_TRUE(changed) << change.what;
    EXPECT_EQ(r[0].error, digest::kChangedWhileRead) << change.what;
    EXPECT_EQ(r[1].error, 0) << change.what;
    EXPECT_EQ(r[1].bytes, DigestOf("steady")) << change.what;
  }
}

TEST_F(FileDigestsTest, AStoppedBatchLeavesWhatItDidNotFinishUnfinished) {
  // Two sparse files of 64 GiB: long to read, nothing on the disk.
  for (const char* name : {"BIG1", "BIG2"}) {
    int fd = open(Host(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(64) << 30), 0);
    close(fd);
  }
  std::vector<digest::FileToDigest> files = {{Host("BIG1"), std::nullopt}, {Host("BIG2"), std::nullopt}};
  std::vector<digest::FileDigest> results;
  int calls = 0;
  EXPECT_FALSE(digest::DigestFiles(files, results, [&](std::int64_t, std::size_t) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
  for (const digest::FileDigest& r : results) EXPECT_FALSE(r.finished);
}

// Many paths looked at at once (enough for several workers, a count that no share divides):
// each gets what a look of its own gives, missing files and a FIFO included.
TEST_F(FileDigestsTest, ManyPathsLookedAtOnceEachGetTheirOwnIdentity) {
  std::vector<std::string> paths;
  for (int i = 0; i < 1237; ++i) {
    const std::string name = "F" + std::to_string(i);
    if (i % 97 != 5) MakeFile(name, std::string(std::size_t(i % 13), 'x'));
    paths.push_back(Host(name));
  }
  ASSERT_EQ(mkfifo(Host("FIFO").c_str(), 0644), 0);
  paths.push_back(Host("FIFO"));
  std::vector<digest::PathIdentity> found;
  digest::IdentitiesOfPaths(paths, found);
  ASSERT_EQ(found.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    digest::FileIdentity alone;
    EXPECT_EQ(found[i].error, digest::IdentityOfPath(paths[i], alone)) << paths[i];
    if (found[i].error == 0) EXPECT_EQ(found[i].identity, alone) << paths[i];
  }
  EXPECT_EQ(found[5].error, ENOENT);
  EXPECT_EQ(found.back().error, EACCES);
}

}  // namespace
