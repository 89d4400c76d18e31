// The notices of a write, passed to the model's invalidations.
#include "dirmodel/tree_changes.h"

#include "dirmodel/changed_directory.h"
#include "dirmodel/file_dir.h"

void TreeChangedUnder(PathName* path) { InvalidateUnder(path); }

bool TreeChangedElsewhere(PathName* path, FileDir* shown) { return InvalidateWhereverShown(path, shown); }

void TreeFileDeleted(PathName* file, const char* host) { ForgetFile(file, host); }
