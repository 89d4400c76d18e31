// The diff browser: the differences of two copies in the file browser, with keys that go
// from change to change.
//
// What Compare two copies shows (the rows of the side-by-side view, or diff -u's output) is
// a file like any other, so the browser's search, go-to and keys all work in it. Besides
// them, Alt-G goes down to the next change and Alt-O up to the previous one: the cursor
// stands on the change's first row. The offsets of the changes' first rows come with the
// file.
#pragma once
#include <cstdint>
#include <vector>

#include "viewer/file_browser.h"

class DiffBrowser : public FileBrowser {
 public:
  DiffBrowser(LineCursor* cursor, const char* title);

  int MHandleMoreKeysI() override;  // Alt-G, Alt-O
  // Goes to the first change below the cursor's line (direction 1) or above it (-1); says
  // so and stays when there is none.
  void GoToChange(int direction);

  std::vector<int64_t> changes;  // the byte offset of each change's first row, ascending
};

// Shows the file of the differences behind the path (borrowed) under the title, with the
// heading over its rows, read in the character form given (a CharacterForm). 0 when it was
// shown, 1 when it could not be opened (after a message) or the opening was abandoned.
int BrowseDifferences(PathName* path, const char* title, const char* heading, int characters,
                      std::vector<int64_t> changes);
