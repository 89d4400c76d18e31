// Parsing the four dialects' command lines (see command_line.h).
//
// The dialects differ only in their option words and in how extraction names its members:
// a list file after "@" for three of them, the names themselves for ZOO.
#include "archivers/command_line.h"

#include <cctype>

namespace dosarc {
namespace {

// Turns the program name and its arguments into a Dialect and a Command. The dialect selects a row
// of option words; ParseCommandLine matches the leading arguments against that row, then checks
// how many arguments follow. Matching is strict: a missing or surplus argument yields no command,
// and the usage text goes back through `error`.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The option words are stored in upper case because StartsWithOptions upper-cases only the
// argument before comparing.
struct Syntax {
  std::vector<std::string> listOptions;
  std::vector<std::string> extractOptions;
  bool listFile;  // extraction names its members in "@LISTFILE"
  const char* usage;
};

const Syntax& SyntaxOf(Dialect dialect) {
  static const Syntax arc{{"-V"}, {"-R"}, true, "usage: PKUNPAK -v archive | PKUNPAK -r archive @listfile"};
  static const Syntax lzh{{"V"}, {"E", "/P"}, true, "usage: LHA v archive | LHA e /p archive @listfile"};
  static const Syntax zip{{"-V"}, {"-E", "-O"}, true, "usage: PKUNZIP -v archive | PKUNZIP -e -o archive @listfile"};
  static const Syntax zoo{{"L"}, {"X:OS"}, false, "usage: ZOO l archive | ZOO x:OS archive member..."};
  static const Syntax unpack{{"-V"}, {"-E", "-O"}, true,
                             "usage: UNPACK -v archive | UNPACK -e -o archive @listfile | UNPACK -c file | UNPACK -t file"};
  switch (dialect) {
    case Dialect::Arc: return arc;
    case Dialect::Lzh: return lzh;
    case Dialect::Zip: return zip;
    case Dialect::Zoo: return zoo;
    case Dialect::Unpack: return unpack;
  }
  return zip;
}

// Matches by position, so "-o -e" is not taken for "-e -o". Arguments beyond the options are left
// for the caller to check.
bool StartsWithOptions(const std::vector<std::string>& args, const std::vector<std::string>& options) {
  if (args.size() < options.size()) return false;
  for (std::size_t i = 0; i < options.size(); ++i)
    if (Upper(args[i]) != options[i]) return false;
  return true;
}

}  // namespace

std::optional<Dialect> DialectFromProgramName(std::string_view argv0) {
  std::size_t slash = argv0.find_last_of("/\\");
  if (slash != std::string_view::npos) argv0.remove_prefix(slash + 1);
  std::string name = Upper(argv0);
  // The length test keeps a bare ".EXE" from becoming an empty name. "C:\BIN\pkunzip.exe" has
  // become "PKUNZIP.EXE" by now and is cut to "PKUNZIP".
  if (name.size() > 4 && name.ends_with(".EXE")) name.resize(name.size() - 4);
  if (name == "PKUNPAK") return Dialect::Arc;
  if (name == "LHA") return Dialect::Lzh;
  if (name == "PKUNZIP") return Dialect::Zip;
  if (name == "ZOO") return Dialect::Zoo;
  if (name == "UNPACK") return Dialect::Unpack;
  return std::nullopt;
}

const char* ProgramName(Dialect dialect) {
  switch (dialect) {
    case Dialect::Arc: return "PKUNPAK";
    case Dialect::Lzh: return "LHA";
    case Dialect::Zip: return "PKUNZIP";
    case Dialect::Zoo: return "ZOO";
    case Dialect::Unpack: return "UNPACK";
  }
  return "dosarc";
}

std::optional<Command> ParseCommandLine(Dialect dialect, const std::vector<std::string>& args, std::string& error) {
  const Syntax& syntax = SyntaxOf(dialect);
  // Set in advance so that every early return below carries the usage text; the successful returns
  // must clear it.
  error = syntax.usage;
  Command command;
  std::size_t next = 0;
  // With any other argument count, -c and -t fall through, match neither option list and end as a
  // usage error.
  if (dialect == Dialect::Unpack && args.size() == 2 && !args[1].empty() &&
      (Upper(args[0]) == "-C" || Upper(args[0]) == "-T")) {
    command.decompress = Upper(args[0]) == "-C";
    command.identify = !command.decompress;
    command.archive = args[1];
    error.clear();
    return command;
  }
  if (StartsWithOptions(args, syntax.listOptions)) {
    command.list = true;
    next = syntax.listOptions.size();
  } else if (StartsWithOptions(args, syntax.extractOptions)) {
    next = syntax.extractOptions.size();
  } else {
    return std::nullopt;
  }
  if (next >= args.size() || args[next].empty()) return std::nullopt;
  command.archive = args[next++];
  if (command.list) {
    if (next != args.size()) return std::nullopt;
  } else if (syntax.listFile) {
    // Exactly one argument may follow the archive, and a lone "@" is refused because it names no
    // file.
    if (next + 1 != args.size() || args[next].size() < 2 || args[next][0] != '@') return std::nullopt;
    command.listFile = args[next].substr(1);
  } else {
    // At least one member is required here; the names are passed on unchecked, empty ones
    // included.
    if (next == args.size()) return std::nullopt;
    command.members.assign(args.begin() + static_cast<long>(next), args.end());
  }
  error.clear();
  return command;
}

}  // namespace dosarc
