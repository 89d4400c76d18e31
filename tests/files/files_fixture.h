// A private drive D: for each test of the file-system services, a recording message log, and
// small host helpers for building fixture files.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "interaction/message_box.h"

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  void MakeFile(const std::string& relative, const std::string& content);
  void MakeDir(const std::string& relative);
  std::string ReadHost(const std::string& hostPath) const;

  std::string root_;  // host directory of D:
  MessageLog log_;
};

// A fresh host directory under $TMPDIR (or /tmp).
std::string MakeHostTempDir(const char* tag);
// Removes a host tree, never following links.
void RemoveHostTree(const std::string& path);
// Puts the build directory's archivers and test programs first on PATH.
void PutBuildProgramsOnPath();
// Drops every cached entry (open files, blocks, lines, listings).
void DrainCaches();
// A heap text handed over by the services, as a string (freed).
std::string TakeText(char* text);
