#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "link/ZrFileLog.h"
#include "support/ProcessCacheFolder.h"

namespace nam::test {

namespace {
// Tests read the log: each process keeps its own, before anything logs.
const bool kOwnLog = (zr::test::useProcessOwnCacheFolder(), true);
}  // namespace

std::string logText() { return zr::ZrFileLog::instance().file().loadFileAsString().toStdString(); }

std::filesystem::path fixtureDir() {
  const std::filesystem::path dir(ZR_NAM_FIXTURES);
  if (!std::filesystem::exists(dir / "probe_in.f32"))
    throw std::runtime_error("the .nam fixtures were not found (looked in '" + dir.string() + "')");
  return dir;
}

std::filesystem::path fixture(const std::string& name) { return fixtureDir() / name; }

nam::Json fixtureJson(const std::string& name) {
  std::ifstream file(fixture(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + fixture(name).string());
  return nam::Json::parse(file);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> readFloats(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = readBytes(file);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

ScratchFolder::ScratchFolder() {
  std::random_device random;
  path_ = std::filesystem::path(::testing::TempDir()) / ("nam-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace nam::test
