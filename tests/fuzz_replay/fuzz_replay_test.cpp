// Every fuzz target replays its seed corpus and the findings kept under fuzz/regressions, so
// a fault that fuzzing once found stays mended in every test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Replays stored inputs through the fuzz targets held in the list behind Targets(). One test
// compares that list with the fuzz_*.cpp sources on disk, so a target left out of the replay is
// noticed. The other feeds each stored file to its target and reports an exception as a failure.
#define TEV_FUZZ_REPLAY 1
#include "fuzz/fuzz_target.h"

namespace fuzz {
// The local static is built on the first call, so the list is ready even when that call comes from
// another file's global initializer.
std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;
const fs::path kFuzzDir = fs::path(TEV_SOURCE_DIR) / "fuzz";

std::vector<fs::path> InputsOf(const std::string& name) {
  std::vector<fs::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    fs::path dir = kFuzzDir / kind / name;
    // A target without kept findings has no such directory, and that is allowed.
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes each run take the inputs in the same order.
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(FuzzReplay, EveryTargetIsReplayedAndHasSeeds) {
  std::set<std::string> registered;
  for (const auto& t : fuzz::Targets()) registered.insert(t.name);
  for (const auto& entry : fs::directory_iterator(kFuzzDir)) {
    std::string file = entry.path().filename().string();
    if (file.rfind("fuzz_", 0) != 0 || entry.path().extension() != ".cpp") continue;
    // Cuts the 5 characters of "fuzz_" and the 4 of ".cpp": fuzz_names83.cpp has 16, leaving the 7
    // of "names83".
    std::string name = file.substr(5, file.size() - 9);
    EXPECT_EQ(registered.count(name), 1u) << name << ": add tests/fuzz_replay/replay_" << name << ".cpp";
    EXPECT_TRUE(fs::is_directory(kFuzzDir / "corpus" / name)) << name << " has no seed corpus";
  }
}

TEST(FuzzReplay, SeedsAndKeptFindingsHoldEveryInvariant) {
  // With an empty list the loops below would pass without testing anything.
  ASSERT_FALSE(fuzz::Targets().empty());
  for (const auto& target : fuzz::Targets()) {
    for (const fs::path& input : InputsOf(target.name)) {
      std::ifstream in(input, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      try {
        target.function(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      } catch (const std::exception& broken) {
        // Records the failure and goes on, so one run reports all the inputs that throw.
        ADD_FAILURE() << target.name << " on " << input.string() << ": " << broken.what();
      }
    }
  }
}

}  // namespace
