// Every file of every fuzz target's corpus goes through the target's entry
// point, so an input that once crashed, hung or read out of bounds stays
// fixed (under the sanitizer builds too). No libFuzzer needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace zr {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = ZR_FUZZ_CORPUS_DIR;

std::vector<fs::path> corpusFiles(std::string_view target) {
  std::vector<fs::path> files;
  const fs::path folder = kCorpus / target;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpus, EveryTargetHasASeedCorpusAndEveryCorpusATarget) {
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(kCorpus))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  std::set<std::string> targets;
  for (const auto& target : fuzz::fuzzTargets()) {
    targets.insert(std::string(target.name));
    EXPECT_FALSE(corpusFiles(target.name).empty()) << target.name;
  }
  EXPECT_EQ(folders, targets);
}

class FuzzCorpusReplay : public ::testing::TestWithParam<fuzz::FuzzTarget> {};

TEST_P(FuzzCorpusReplay, EveryFileRunsThroughTheEntryPoint) {
  for (const auto& file : corpusFiles(GetParam().name)) {
    SCOPED_TRACE(file.filename().string());
    const auto bytes = contents(file);
    GetParam().run(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusReplay, ::testing::ValuesIn(fuzz::fuzzTargets().begin(), fuzz::fuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zr
