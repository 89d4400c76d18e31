// Remote trees: the REMOTE:path form through the path services, the parse of rclone's JSON
// listing, the messages of failed runs, and levels read from servers of the test's own
// (rclone serve sftp and webdav on 127.0.0.1) beside the same tree on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>
#include <optional>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "files/archive_listing_index.h"
#include "files/local_file.h"
#include "files/remote_tree.h"
#include "foundation/block_heap.h"
#include "foundation/collection.h"
#include "foundation/ref.h"
#include "listings/list_directory.h"
#include "model_fixture.h"
#include "names/name_entry.h"
#include "names/path_name.h"
#include "names/path_text.h"
#include "names/remote_path.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_environment.h"
#include "platform/names83/names83.h"
#include "tests/support/rclone_server.h"

namespace {

std::string TakeText(char* text) {
  std::string result(text);
  FreeBlock(text);
  return result;
}

class RemoteTreeTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ForgetRemoteListing(nullptr);
  }
  void TearDown() override {
    ForgetRemoteListing(nullptr);
    dos::SetEnvironmentValue("RCLONE_CONFIG", "");
    ModelTest::TearDown();
  }
  // Every entry of a listing as "NAME  versions" (directories by name alone: a remote
  // folder has no stamp of its own, as an archive's has none), one a line.
  static std::string Rows(Item* listing) {
    if (IsEmptyItem(listing)) return "(unreadable)";
    std::ostringstream out;
    ForEachItem(static_cast<Collection*>(listing), [&](Item* item) {
      auto* entry = static_cast<NameEntry*>(item);
      if ((entry->attributes & 0x10) != 0) {
        out << entry->name << " <DIR>\n";
      } else {
        entry->MOutToV(out);
        out << "\n";
      }
    });
    return out.str();
  }
  std::string Listed(const std::string& text) {
    Ref<PathName> path(ParsePath(text));
    Ref<Item> listing(ListDirectory(Adopt(path.Share()), 0, "*.*"));
    return Rows(listing.get());
  }
  // A small tree in D:\TREE: files at two levels, a long name, a hidden file.
  void MakeTree() {
    MakeDir(HostD("tree"));
    MakeDir(HostD("tree/sub"));
    MakeFile(HostD("tree/a.txt"), 5, "2024-03-01 10:00:00");
    MakeFile(HostD("tree/.hidden"), 3, "2024-03-01 10:00:02");
    MakeFile(HostD("tree/sub/Long File Name.txt"), 1234, "2024-03-02 11:30:44");
  }
  void UseServer(const tevtest::RcloneServer& server) {
    dos::SetEnvironmentValue("RCLONE_CONFIG", server.ConfigPath());
  }
};

TEST_F(RemoteTreeTest, RemoteTextsAreToldFromDrivesAndPaths) {
  struct Case {
    const char* text;
    bool remote;
  } cases[] = {
      {"srv:", true},         {"srv:tree/sub", true}, {":sftp,host=127.0.0.1:tree", true},
      {"my-remote.2:x", true}, {"C:", false},          {"c:\\work", false},
      {"C:x", false},         {"dir/srv:x", false},   {"a\\b:c", false},
      {"plain", false},       {":", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRemoteText(c.text), c.remote) << c.text;
}

TEST_F(RemoteTreeTest, RemoteRootKeepsItsTextAndNamesBelowFollowThePathRules) {
  Ref<PathName> root(ParsePath(ArgumentToPathText("Srv:Tree/Sub/")));
  EXPECT_EQ(root->depth, 1);
  EXPECT_EQ(DosPath(root.get()), "Srv:Tree/Sub");
  EXPECT_EQ(DisplayPath(root.get()), "Srv:Tree/Sub");
  EXPECT_EQ(RemoteRootOf(root.get()), root.get());

  Ref<PathName> below(ParsePath("Srv:Tree/Sub\\a\\.\\b\\..\\c.txt"));
  EXPECT_EQ(below->depth, 3);
  EXPECT_EQ(DosPath(below.get()), "Srv:Tree/Sub\\A\\C.TXT");
  EXPECT_EQ(DisplayPath(below.get()), "Srv:Tree/Sub\\A\\C.TXT");
  EXPECT_EQ(RemoteInnerPath(below.get()), "A\\C.TXT");
  EXPECT_EQ(RemoteRootOf(below.get()), root.get());
  // ".." never climbs above the remote's root, and the root of the store keeps its form.
  EXPECT_EQ(TakeText(JoinPath("Srv:Tree/Sub\\A", "..\\..\\..")), "Srv:Tree/Sub");
  Ref<PathName> store(ParsePath("srv:"));
  Ref<PathName> child(ChildOrParent(store.get(), "X", nullptr));
  EXPECT_EQ(DisplayPath(child.get()), "srv:\\X");
  EXPECT_EQ(DosPath(store.get()), "srv:");
  // A local path is untouched and on no remote.
  Ref<PathName> local(ParsePath("C:\\WORK\\SRV"));
  EXPECT_EQ(RemoteRootOf(local.get()), nullptr);
  EXPECT_EQ(DisplayPath(local.get()), "C:\\WORK\\SRV");
}

TEST_F(RemoteTreeTest, ListingParseNamesMembersAsOnDisk) {
  // A notice before the array, an escaped name, case twins, an unsafe name, hashes.
  const std::string json =
      "2024/01/01 NOTICE: something\n"
      "[\n"
      "{\"Path\":\"a.txt\",\"Name\":\"a.txt\",\"Size\":5,\"ModTime\":\"2024-03-01T10:00:00.5+01:00\","
      "\"IsDir\":false,\"Hashes\":{\"md5\":\"00\"}},\n"
      "{\"Path\":\"A.TXT\",\"Name\":\"A.TXT\",\"Size\":6,\"ModTime\":\"2024-03-01T09:00:00Z\",\"IsDir\":false},\n"
      "{\"Path\":\"sub\",\"Name\":\"sub\",\"Size\":-1,\"ModTime\":\"2024-03-01T09:00:00Z\",\"IsDir\":true},\n"
      "{\"Path\":\"sub/caf\\u00e9 \\\"x\\\".txt\",\"Size\":7,\"ModTime\":\"2024-03-01T09:00:00Z\",\"IsDir\":false},\n"
      "{\"Path\":\"sub/.dot\",\"Size\":1,\"ModTime\":\"2024-03-01T09:00:00Z\",\"IsDir\":false},\n"
      "{\"Path\":\"../escape\",\"Size\":1,\"ModTime\":\"2024-03-01T09:00:00Z\",\"IsDir\":false}\n"
      "]\n";
  ListingIndex index;
  ASSERT_TRUE(ParseRemoteListing(json, index));
  EXPECT_EQ(index.unsafeNames, 1u);
  ASSERT_EQ(index.members.size(), 5u);
  std::vector<std::string> names, stored;
  for (const ListedMember& m : index.members) {
    names.emplace_back(index.Name(m));
    stored.emplace_back(index.Stored(m));
  }
  // "A.TXT" sorts first among the twins and keeps the plain name; "a.txt" takes the next one.
  EXPECT_EQ(names[1], "A.TXT");
  EXPECT_NE(names[0], "A.TXT");
  EXPECT_NE(names[0].find('~'), std::string::npos) << names[0];
  EXPECT_EQ(names[2], "SUB");
  EXPECT_EQ(names[3].rfind("SUB\\CAF", 0), 0u) << names[3];
  EXPECT_EQ(stored[3], "sub/caf\xC3\xA9 \"x\".txt");
  EXPECT_EQ(names[4], "SUB\\" + names83::Alias(".dot"));
  EXPECT_EQ(index.members[4].attributes, 0x22);  // hidden, as a dot file on disk
  EXPECT_TRUE(index.members[2].directoryMember);
  EXPECT_EQ(index.members[2].length, 0);
  EXPECT_EQ(index.members[0].length, 5);
  // The stamp is the local time of the instant, whatever zone the listing wrote it in.
  uint16_t time = 0, date = 0;
  dos::DosStampFromTime(std::time_t(1709283600), time, date);  // 2024-03-01 09:00:00 UTC
  EXPECT_EQ(index.members[0].stamp.time, time);
  EXPECT_EQ(index.members[0].stamp.date, date);
  EXPECT_EQ(index.members[1].stamp.time, time);
}

TEST_F(RemoteTreeTest, ListingParseRefusesWhatIsNoListing) {
  for (const char* text : {"", "ERROR : directory not found\n", "[\n{\"Path\":\"a\",\n", "[{\"Path\":1}]",
                           "[{\"Path\":\"a\"} {\"Path\":\"b\"}]"}) {
    ListingIndex index;
    EXPECT_FALSE(ParseRemoteListing(text, index)) << text;
  }
  ListingIndex empty;
  EXPECT_TRUE(ParseRemoteListing("[\n]\n", empty));
  EXPECT_TRUE(empty.members.empty());
}

TEST_F(RemoteTreeTest, FailureTextsSayWhatWentWrong) {
  struct Case {
    const char* output;
    const char* says;
  } cases[] = {
      {"Failed to create file system: NewFs: couldn't connect SSH: ssh: handshake failed: ssh: unable to "
       "authenticate, attempted methods [none password]",
       "refused the login"},
      {"couldn't connect SSH: dial tcp 127.0.0.1:1: i/o timeout", "did not answer in time"},
      {"couldn't connect SSH: dial tcp 127.0.0.1:1: connect: connection refused", "cannot be reached"},
      {"Failed to create file system for \"nosuch:\": didn't find section in config file", "No such remote"},
      {"ERROR : : error listing: directory not found", "No such directory"},
  };
  for (const Case& c : cases) {
    std::string text = RcloneFailureText("srv:tree", c.output);
    EXPECT_NE(text.find("The remote tree srv:tree cannot be read."), std::string::npos) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_NE(text.find(c.output), std::string::npos) << text;  // rclone's own words follow
  }
}

TEST_F(RemoteTreeTest, ServedTreeListsAsItsCopyOnDiskAtEveryLevel) {
  MakeTree();
  for (auto kind : {tevtest::RcloneServer::kSftp, tevtest::RcloneServer::kWebdav}) {
    SCOPED_TRACE(kind == tevtest::RcloneServer::kSftp ? "sftp" : "webdav");
    ForgetRemoteListing(nullptr);
    log.entries.clear();
    tevtest::RcloneServer server(kind, HostD("tree"));
    ASSERT_TRUE(server.Ready());
    UseServer(server);
    const std::string top = Listed("D:\\TREE");
    EXPECT_NE(top.find("A.TXT"), std::string::npos) << top;
    EXPECT_EQ(Listed("srv:"), top);
    EXPECT_EQ(Listed("srv:\\SUB"), Listed("D:\\TREE\\SUB"));
    EXPECT_NE(Listed("srv:\\SUB").find("1234"), std::string::npos);
    // A name the tree does not hold is no directory; nothing was said about it.
    EXPECT_EQ(Listed("srv:\\NOSUCH"), "(unreadable)");
    EXPECT_TRUE(log.entries.empty()) << log.entries[0].text;
  }
}

TEST_F(RemoteTreeTest, UnreadableRemotesAreToldAndGiveNoListing) {
  MakeTree();
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, HostD("tree"));
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  struct Case {
    const char* path;
    const char* says;
  } cases[] = {
      {"badpw:", "refused the login"},
      {"nosuch:", "No such remote"},
      {"srv:missing/dir", "cannot be read"},
  };
  for (const Case& c : cases) {
    log.entries.clear();
    EXPECT_EQ(Listed(c.path), "(unreadable)") << c.path;
    ASSERT_EQ(log.entries.size(), 1u) << c.path;
    EXPECT_NE(log.entries[0].text.find(c.says), std::string::npos) << log.entries[0].text;
  }
}

TEST_F(RemoteTreeTest, ServerThatStopsAnsweringTimesOutOrIsStopped) {
  MakeTree();
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, HostD("tree"));
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  dos::SetEnvironmentValue("RCLONE_CONTIMEOUT", "2s");
  dos::SetEnvironmentValue("RCLONE_TIMEOUT", "2s");
  server.Pause();
  EXPECT_EQ(Listed("srv:"), "(unreadable)");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_NE(log.entries[0].text.find("did not answer in time"), std::string::npos) << log.entries[0].text;
  // Gone for good: the next reading is told so too, and a later one of a live server works.
  log.entries.clear();
  server.Stop();
  EXPECT_EQ(Listed("srv:"), "(unreadable)");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_NE(log.entries[0].text.find("cannot be reached"), std::string::npos) << log.entries[0].text;
  // rclone takes an empty variable for a wrong duration: back to the usual time-outs.
  dos::SetEnvironmentValue("RCLONE_CONTIMEOUT", "15s");
  dos::SetEnvironmentValue("RCLONE_TIMEOUT", "30s");
}

TEST_F(RemoteTreeTest, ServerStoppedMidListingGivesNoHalfListing) {
  // Enough directories that listing them takes the better part of a second on the loopback.
  MakeDir(HostD("many"));
  for (int i = 0; i < 3000; ++i) {
    MakeDir(HostD("many/d" + std::to_string(i)));
    MakeFile(HostD("many/d" + std::to_string(i) + "/f"), 1, "2024-03-01 10:00:00");
  }
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, HostD("many"));
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  std::thread stopper([&server] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    server.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string listed = Listed("srv:");
  const auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  ASSERT_GT(took, std::chrono::milliseconds(250)) << "the listing ended before the server was stopped";
  EXPECT_EQ(listed, "(unreadable)");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_NE(log.entries[0].text.find("The remote tree srv: cannot be read."), std::string::npos)
      << log.entries[0].text;
  // Nothing of the half listing was kept: the next reading asks again (and is told again).
  log.entries.clear();
  EXPECT_EQ(Listed("srv:\\D1"), "(unreadable)");
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(RemoteTreeTest, FetchedFilesHoldTheServedBytes) {
  MakeTree();
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += char('a' + i % 26);
  { std::ofstream(HostD("tree/sub/big name.bin"), std::ios::binary) << bytes; }
  tevtest::RcloneServer server(tevtest::RcloneServer::kSftp, HostD("tree"));
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  Ref<PathName> root(ParsePath("srv:"));
  Ref<Item> level(ListDirectory(ParsePath("srv:\\SUB"), 0, "*.*"));
  std::string alias;
  ForEachItem(static_cast<Collection*>(level.get()), [&](Item* item) {
    std::string name = static_cast<NameEntry*>(item)->name;
    if (name.rfind("BIG", 0) == 0) alias = name;
  });
  ASSERT_FALSE(alias.empty()) << Rows(level.get());
  Ref<PathName> file(ParsePath("srv:\\SUB\\" + alias));
  Ref<LocalFile> fetched(FetchRemoteFile(file.get()));
  ASSERT_TRUE(fetched) << (log.entries.empty() ? "" : log.entries[0].text);
  std::optional<std::string> host = dos::ToHostPath(fetched->Path());
  ASSERT_TRUE(host);
  std::ifstream in(*host, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(log.entries.empty());
  // No such file, and a file gone from the server since the listing: said, no bytes.
  Ref<PathName> missing(ParsePath("srv:\\NOSUCH.TXT"));
  EXPECT_FALSE(Ref<LocalFile>(FetchRemoteFile(missing.get())));
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_NE(log.entries[0].text.find("holds no file"), std::string::npos) << log.entries[0].text;
  ASSERT_EQ(unlink(HostD("tree/a.txt").c_str()), 0);
  Ref<PathName> gone(ParsePath("srv:\\A.TXT"));
  EXPECT_FALSE(Ref<LocalFile>(FetchRemoteFile(gone.get())));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_NE(log.entries[1].text.find("cannot be read"), std::string::npos) << log.entries[1].text;
}

}  // namespace
