// Fixture of the directory-model tests: fresh host directories mounted as D: and E:, files of
// chosen sizes and local modification times, a message log answering the boxes, and a drain
// of the caches at the end so every test leaves the heap as it found it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "interaction/message_box.h"

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string HostD(const std::string& relative) const { return rootD_ + "/" + relative; }
  std::string HostE(const std::string& relative) const { return rootE_ + "/" + relative; }
  // A file of `size` bytes at a host path, dated "YYYY-MM-DD HH:MM:SS" local time.
  static void MakeFile(const std::string& hostPath, long size, const char* stamp);
  static void MakeDir(const std::string& hostPath);
  static void SetStamp(const std::string& hostPath, const char* stamp);

  MessageLog log;
  std::string rootD_;
  std::string rootE_;
};

// Drops every cached entry (FileDir values, images) so their objects go back to the heap.
void DrainCaches();
// The rows of what a tool writes for an item in a box of the given width, blanks at the
// ends of rows removed, rows joined with "\n".
class Tool;
class Item;
std::string RowText(Tool* tool, Item* item, int width = 100, int height = 10);
