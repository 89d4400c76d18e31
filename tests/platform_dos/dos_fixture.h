// A private drive for each test: a fresh host directory mounted as D: (and E: on request).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/dos.h"

class DosDriveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path of a name under the test's D: root.
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  void MakeFile(const std::string& relative, const std::string& content = "x");
  void MakeDir(const std::string& relative);
  std::string ReadHost(const std::string& hostPath);
  // Reads a file through the DOS layer; "" with a failure flagged when it cannot be opened.
  std::string ReadDos(const std::string& dosPath);
  void SetMtime(const std::string& relative, time_t seconds, long nanoseconds = 0);

  std::string root_;   // D:
  std::string root2_;  // E:
};

// Host directory made fresh under $TMPDIR (or /tmp).
std::string MakeTempDir(const char* tag);
// Removes a host tree (for test cleanup; never follows links).
void RemoveTree(const std::string& path);
