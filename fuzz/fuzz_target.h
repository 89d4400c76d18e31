// What every fuzz target shares: its entry point and its invariant checks.
//
// A target is written once as
//   TEV_FUZZ_TARGET(match)(const uint8_t* data, size_t size) { ... FUZZ_CHECK(ok, "what"); }
// In the fuzz build (fuzz/CMakeLists.txt) that is libFuzzer's entry point, and a broken
// invariant aborts, so libFuzzer keeps the input. In the unit tests (TEV_FUZZ_REPLAY) the
// same code is a function registered under the target's name, and a broken invariant throws,
// so the test that replays the seed corpus and the kept findings names the input and goes on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using TargetFunction = int (*)(const uint8_t* data, size_t size);

#ifdef TEV_FUZZ_REPLAY
struct Target {
  const char* name;
  TargetFunction function;
};
// Every target compiled into the replaying test program (defined there).
std::vector<Target>& Targets();
struct Registration {
  Registration(const char* name, TargetFunction function) { Targets().push_back({name, function}); }
};
#define TEV_FUZZ_TARGET(name)                                                  \
  static int FuzzOne_##name(const uint8_t* data, size_t size);                 \
  static ::fuzz::Registration fuzz_registration_##name(#name, FuzzOne_##name); \
  static int FuzzOne_##name
#else
#define TEV_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput
#endif

// A broken invariant: in the fuzz build the input is kept as a finding.
[[noreturn]] inline void Fail(const std::string& what) {
#ifdef TEV_FUZZ_REPLAY
  throw std::runtime_error(what);
#else
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
#endif
}

#define FUZZ_CHECK(condition, what)                                   \
  do {                                                                \
    if (!(condition)) ::fuzz::Fail(std::string(#condition ": ") + (what)); \
  } while (0)

// Takes the input apart: bytes and numbers from the front, texts up to a separator.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  bool Empty() const { return rest_.empty(); }
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }
  // The text up to the next `separator` (taken out, not returned), or the rest.
  std::string Text(char separator) {
    size_t end = rest_.find(separator);
    std::string text(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return text;
  }
  std::string_view Rest() {
    std::string_view all = rest_;
    rest_ = {};
    return all;
  }

 private:
  std::string_view rest_;
};

// A text with control bytes shown as \xNN, for messages.
inline std::string Shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace fuzz
