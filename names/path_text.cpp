// Path texts: JoinPath's normalisation, FullPath, and the default directory switch.
#include "names/path_text.h"

#include <cstring>
#include <string>

#include "names/remote_path.h"
#include "foundation/block_heap.h"
#include "platform/dos/dos.h"

namespace {

char* NewText(const std::string& s) {
  auto* text = static_cast<char*>(AllocText(s.size() + 1));
  std::memcpy(text, s.c_str(), s.size() + 1);
  return text;
}

char Upper(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? char(u - 'a' + 'A') : c;
}

// True when a component made of `dots` starts at the backslash at i (it ends at a backslash
// or at the end), so names that merely begin with dots stay as they are.
bool DotComponentAt(const std::string& s, std::size_t i, std::size_t dots) {
  if (s[i] != '\\' || i + dots >= s.size()) return false;
  for (std::size_t k = 1; k <= dots; ++k)
    if (s[i + k] != '.') return false;
  std::size_t after = i + 1 + dots;
  return after == s.size() || s[after] == '\\';
}

// Whether the text starts with a drive: a letter and a colon. Anything else before a colon
// is part of a relative name, so every full path starts with a letter and a colon.
bool HasDrive(const char* text) {
  char c = text != nullptr ? Upper(text[0]) : '\0';
  return c >= 'A' && c <= 'Z' && text[1] == ':';
}

// The drive number (0 = A) a path text names, or the current drive.
int DriveOf(const char* text) {
  if (HasDrive(text)) return Upper(text[0]) - 'A';
  return dos::GetDrive();
}

}  // namespace

namespace {
char* JoinLocalPath(const char* directory, const char* relative);
}  // namespace

char* JoinPath(const char* directory, const char* relative) {
  // A remote root stands as typed: the names below it are joined and normalised as below a
  // drive, and ".." stops at the root.
  const std::string_view text(directory != nullptr ? directory : "");
  if (!IsRemoteText(text)) return JoinLocalPath(directory, relative);
  const std::size_t rootLength = RemoteRootLength(text);
  std::string below = "R:" + std::string(text.substr(rootLength));
  char* joined = JoinLocalPath(below.c_str(), relative);
  std::string result = std::string(text.substr(0, rootLength)) + (joined + 2);
  FreeBlock(joined);
  return NewText(result);
}

namespace {

char* JoinLocalPath(const char* directory, const char* relative) {
  std::string s = directory != nullptr ? directory : "";
  std::string rel = relative != nullptr ? relative : "";
  if (!s.empty() && !rel.empty() && s.back() != '\\') s += '\\';
  s.append(rel, (!rel.empty() && rel[0] == '\\') ? 1 : 0, std::string::npos);

  // Empty components ("\\" inside the text) name nothing: one backslash stands for a run,
  // so one place has one text. "\." components go next, before any "\..", so that a ".."
  // takes the named component before it and never a "." or an empty one.
  for (std::size_t i = 0; i + 1 < s.size();) {
    if (s[i] == '\\' && s[i + 1] == '\\') {
      s.erase(i + 1, 1);
    } else {
      ++i;
    }
  }
  for (std::size_t i = 0; i < s.size();) {
    if (DotComponentAt(s, i, 1)) {
      s.erase(i, 2);
    } else {
      ++i;
    }
  }
  // "\.." takes the component before it along, but never the drive and its colon; the
  // root's own backslash may go, leaving the two-character root ("C:\A\.." gives "C:").
  for (std::size_t i = 0; i < s.size();) {
    if (!DotComponentAt(s, i, 2)) {
      ++i;
      continue;
    }
    std::size_t from = i;
    for (std::size_t k = i; k-- > 2;) {
      if (s[k] == '\\') {
        from = k;
        break;
      }
    }
    s.erase(from, i + 3 - from);
    i = from;
  }
  for (char& c : s) c = Upper(c);
  return NewText(s);
}

}  // namespace

char* CurrentDirectoryOf(const char* text) {
  int drive = (text != nullptr && text[0] != '\0') ? Upper(text[0]) - 'A' : dos::GetDrive();
  std::string directory;
  if (drive < 0 || drive >= 26 || dos::GetCurrentDirectory(drive + 1, directory) != 0) {
    directory.clear();
  }
  std::string result;
  result += char('A' + (drive >= 0 && drive < 26 ? drive : dos::GetDrive()));
  result += ":\\";
  result += directory;
  return NewText(result);
}

char* FullPath(const char* text) {
  if (text == nullptr) text = "";
  if (IsRemoteText(text)) {
    char* result = JoinPath(text, "");
    std::size_t n = std::strlen(result);
    if (n > RemoteRootLength(result) && result[n - 1] == '\\') result[n - 1] = '\0';
    return result;
  }
  int drive = DriveOf(text);
  const char* rest = HasDrive(text) ? text + 2 : text;
  char root[3] = {char('A' + drive), ':', '\0'};
  char* result;
  if (*rest == '\0') {
    result = JoinPath(root, "");
  } else if (*rest == '\\') {
    result = JoinPath(root, rest + 1);
  } else {
    char* base = CurrentDirectoryOf(root);
    result = JoinPath(base, rest);
    FreeBlock(base);
  }
  // A trailing backslash names no further component: "C:\A\" is C:\A, "C:\" is C:.
  std::size_t n = std::strlen(result);
  if (n > 2 && result[n - 1] == '\\') result[n - 1] = '\0';
  return result;
}

