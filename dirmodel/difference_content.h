// The content digests the difference list reads and asks for, in one place: the moves found by
// content read copies, the marks of the rows ask what is known already.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/digest/digest.h"

#include "foundation/ref.h"

class PathName;

// The path of a tree's copy of a row: the root (borrowed) followed by the alias path, the last
// step with `lastType` (null: its default type).
Ref<PathName> CopyPath(PathName* root, const std::string& aliasPath, const char* lastType);

// The digest of one tree's copy (root borrowed, then the alias path). Nothing when it could not
// be read (said to the user) or the work was stopped (`stopped` set).
std::optional<digest::Digest> ReadDigestOfCopy(PathName* root, const std::string& aliasPath, bool& stopped);

// Whether content identity may have read a file of this 8.3 name: false costs nothing and
// means ContentOfCopies would say nothing.
bool MayKnowContent(const std::string& alias);

// What the memo of content digests knows of a file's copies, without reading: the copies are
// the roots' (borrowed) alias paths that are not empty; `alias` is the file's 8.3 name.
enum class CopiesContent { kUnknown, kSame, kDiffers };
CopiesContent ContentOfCopies(const std::vector<PathName*>& roots, const std::vector<std::string>& aliasPaths,
                            const std::string& alias);
