// Views that show a changed directory through another path.
//
// A copy, delete or rename tells the model what changed by the path it worked on
// (dirmodel/tree_changes.h); a view may show the same host directory through a link, a bind mount or
// another drive letter, and would stay stale. This finds every cached view whose paths lead,
// by (device, inode), to the changed directory or below it, and forgets it, so it is read
// again when next shown.
//
//   if (TreeChangedElsewhere(destination, viewer->fileDir)) InstallFileDir(viewer, nullptr);
#pragma once

class FileDir;
class PathName;

// Forgets every cached FileDir with a path that really leads to `changed` or below it (both
// borrowed). True when `shown` (may be null) is one of them.
bool InvalidateWhereverShown(PathName* changed, FileDir* shown);
