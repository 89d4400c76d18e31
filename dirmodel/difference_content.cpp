// Content digests of the copies of difference rows: read for moves, looked up for marks.
#include "dirmodel/difference_content.h"

#include "names/path_name.h"
#include "digests/content_digest.h"
#include "foundation/ref.h"

// Goes down from root one component at a time; only the last gets lastType. For "SUB\A.TXT", SUB
// is cut at 3 with an empty type, then A.TXT ends at 9 with lastType, and from becomes 10, past
// the size, which ends the loop.
Ref<PathName> CopyPath(PathName* root, const std::string& aliasPath, const char* lastType) {
  Ref<PathName> path = Ref<PathName>::Obligated(root);
  std::size_t from = 0;
  while (from <= aliasPath.size()) {
    std::size_t to = aliasPath.find('\\', from);
    const bool last = to == std::string::npos;
    if (last) to = aliasPath.size();
    const std::string name = aliasPath.substr(from, to - from);
    path = ChildOrParent(path.get(), name.c_str(), last ? lastType : "");
    from = to + 1;
  }
  return path;
}

std::optional<digest::Digest> ReadDigestOfCopy(PathName* root, const std::string& aliasPath, bool& stopped) {
  Ref<PathName> copy(CopyPath(root, aliasPath, "DATA"));
  digest::Digest d;
  if (!DigestOfCopy(copy.get(), d, stopped)) return std::nullopt;
  return d;
}

bool MayKnowContent(const std::string& alias) { return AnyContentKnown() && MayKnowContentOf(alias.c_str()); }

CopiesContent ContentOfCopies(const std::vector<PathName*>& roots, const std::vector<std::string>& aliasPaths,
                            const std::string& alias) {
  // A name never read costs nothing: most rows of a large walk.
  if (!MayKnowContent(alias)) return CopiesContent::kUnknown;
  std::optional<digest::Digest> first;
  bool differs = false;
  int copies = 0;
  // The two lists are parallel: entry i of aliasPaths is taken below root i, and surplus entries
  // of the longer list are ignored.
  for (std::size_t i = 0; i < roots.size() && i < aliasPaths.size(); ++i) {
    // An empty path is neither looked up nor counted as a copy.
    if (aliasPaths[i].empty()) continue;
    Ref<PathName> copy(CopyPath(roots[i], aliasPaths[i], "DATA"));
    std::optional<digest::Digest> d = KnownDigestOfCopy(copy.get());
    // A single unknown digest leaves the whole row unknown, even if earlier copies already
    // differed.
    if (!d) return CopiesContent::kUnknown;
    if (!first) first = d;
    // Comparing with the first is enough, and a difference sticks: digests X, X, Y give false,
    // false, true.
    differs = differs || !(*first == *d);
    ++copies;
  }
  // One copy alone has nothing to be compared with.
  if (copies < 2) return CopiesContent::kUnknown;
  return differs ? CopiesContent::kDiffers : CopiesContent::kSame;
}
