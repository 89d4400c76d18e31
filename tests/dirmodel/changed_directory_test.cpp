// Views of a changed directory through another path: a link, a second drive on the same host
// directory, or a link to a directory above it are forgotten and read again; views of other
// directories stay cached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dirmodel/changed_directory.h"
#include "dirmodel/file_dir.h"
#include "names/path_name.h"
#include "foundation/collection.h"
#include "foundation/cursor.h"
#include "foundation/ref.h"
#include "model_fixture.h"
#include "platform/dos/dos.h"

namespace {

class ChangedDirectory : public ModelTest {
 protected:
  static Ref<FileDir> DirOf(const char* text) {
    CollectionCursor cursor(EmptyCollection(), MakePathTool().Take());
    cursor.Insert(ParsePath(text).Take(), 1);
    return FileDirFor(Adopt(cursor.Result()), 0, nullptr);
  }
};

TEST_F(ChangedDirectory, EveryPathThatLeadsThereIsReadAgain) {
  MakeDir(HostD("REAL"));
  MakeDir(HostD("REAL/SUB"));
  MakeDir(HostD("OTHER"));
  MakeFile(HostD("REAL/SUB/OLD.TXT"), 3, "1995-01-01 00:00:00");
  ASSERT_EQ(symlink(HostD("REAL").c_str(), HostD("VIA").c_str()), 0);
  ASSERT_EQ(dos::SetDrive('F', HostD("REAL")), 0);  // the same directory as a drive of its own
  struct Shown {
    const char* path;
    bool changed;
  } shown[] = {{"D:\\VIA\\SUB", true}, {"F:\\SUB", true}, {"D:\\VIA", false}, {"D:\\OTHER", false}};
  Ref<FileDir> before[4];
  for (int i = 0; i < 4; ++i) before[i] = DirOf(shown[i].path);
  // A copy wrote into D:\REAL\SUB, which none of the views names by that path.
  MakeFile(HostD("REAL/SUB/NEW.TXT"), 5, "1995-01-01 00:00:00");
  Ref<PathName> changed(ParsePath("D:\\REAL\\SUB"));
  EXPECT_TRUE(InvalidateWhereverShown(changed.get(), before[0].get()));
  EXPECT_FALSE(InvalidateWhereverShown(changed.get(), before[3].get()));
  for (int i = 0; i < 4; ++i) {
    Ref<FileDir> now(DirOf(shown[i].path));
    EXPECT_EQ(now.get() != before[i].get(), shown[i].changed) << shown[i].path;
    if (shown[i].changed) {
      EXPECT_EQ(now->names->count, before[i]->names->count + 1) << shown[i].path;
    }
  }
  dos::SetDrive('F', "");
}

}  // namespace
