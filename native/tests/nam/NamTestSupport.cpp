/*
 * Supports the model-file tests. It finds the `.nam` fixtures, reads and writes raw files, builds
 * small JSON models, and checks that both the renderer and the exported converter refuse a model.
 * Each `ScratchFolder` is a private directory under gtest's temporary folder and is deleted with
 * everything in it when the object goes. The refusal helpers write the model into such a folder,
 * so the converter's output and its log lines can be checked there. The constant in the anonymous
 * namespace runs during static initialisation, so this process picks its own cache folder before
 * anything logs. `logText` then reads that log back whole.
 */
#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "ZrUSBTools.h"
#include "audio/nam/NamModel.h"
#include "link/ZrFileLog.h"
#include "support/ProcessCacheFolder.h"

namespace nam::test {

namespace {
// Tests read the log: each process keeps its own, before anything logs.
const bool kOwnLog = (zr::test::useProcessOwnCacheFolder(), true);
}  // namespace

// Reads the whole log file on every call. Callers that want only new lines record the size first
// and take the substring after it.
std::string logText() { return zr::ZrFileLog::instance().file().loadFileAsString().toStdString(); }

// `probe_in.f32` serves as a marker file. Throwing here names the searched folder instead of
// letting every fixture read fail separately.
std::filesystem::path fixtureDir() {
  const std::filesystem::path dir(ZR_NAM_FIXTURES);
  if (!std::filesystem::exists(dir / "probe_in.f32"))
    throw std::runtime_error("the .nam fixtures were not found (looked in '" + dir.string() + "')");
  return dir;
}

std::filesystem::path fixture(const std::string& name) { return fixtureDir() / name; }

nam::Json fixtureJson(const std::string& name) {
  std::ifstream file(fixture(name), std::ios::binary);
  // `fixture(name)` is called a second time here only to build the error message.
  if (!file) throw std::runtime_error("cannot read " + fixture(name).string());
  return nam::Json::parse(file);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // `istreambuf_iterator` reads every byte, whitespace included, into the vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> readFloats(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = readBytes(file);
  // Trailing bytes that do not make a whole float are dropped. For example, a 10-byte file gives 2
  // floats and the last 2 bytes are ignored.
  std::vector<float> samples(bytes.size() / sizeof(float));
  // The bytes are copied in the machine's own order, so the samples come out little-endian only on
  // a little-endian host.
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // The stream is checked after writing, so a failure to open the file and a failed write both
  // throw.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

Json with(Json model, const std::string& pointer, const Json& value) {
  // `model` is taken by value, so the caller's document stays unchanged. A pointer such as
  // "/config/submodels/0/max_value" selects the value to replace.
  model[Json::json_pointer(pointer)] = value;
  return model;
}

Json waveNetOf(const Json& arrays) {
  // The config holds only "layers", with no head or other keys.
  return {{"version", "0.7.0"}, {"architecture", "WaveNet"}, {"config", {{"layers", arrays}}}, {"weights", Json::array()}};
}

Json slimmableContainer(const Json& first, const Json& last) {
  // The `max_value`s 0.5 and 1.0 make slim 0 choose the first submodel and the renderer's default
  // choose the last.
  return {{"version", "0.7.0"},
          {"architecture", "SlimmableContainer"},
          {"config", {{"submodels", {{{"max_value", 0.5}, {"model", first}}, {{"max_value", 1.0}, {"model", last}}}}}}};
}

void expectRenderRefusal(const Json& model, const std::string& message) {
  ScratchFolder folder;
  writeText(folder / "amp.nam", model.dump());
  // Both entry points are tried, and each must throw an exception whose message contains
  // `message`.
  for (const bool fromFile : {true, false}) {
    try {
      if (fromFile)
        NamModel::load((folder / "amp.nam").string());
      else
        NamModel::fromDocument(model);
      // Reached only when loading did not throw.
      ADD_FAILURE() << "loaded " << (fromFile ? "from the file" : "from the document");
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

void expectConversionRefusal(const Json& model, const std::string& message) {
  ScratchFolder folder;
  writeText(folder / "amp.nam", model.dump());
  // The size is taken before converting, so only lines this conversion adds are searched.
  const std::size_t logged = logText().size();
  ::testing::internal::CaptureStderr();  // the post-stack head's warning
  EXPECT_EQ(convertNamToNamb((folder / "amp.nam").string().c_str()), nullptr);
  ::testing::internal::GetCapturedStderr();
  const std::string log = logText().substr(logged);
  EXPECT_NE(log.find("[NAMB] convertNamToNamb failed: "), std::string::npos) << log;
  EXPECT_NE(log.find(message), std::string::npos) << log;
  // The folder must hold just `amp.nam`: no `.namb` and no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "a file was written";
}

ScratchFolder::ScratchFolder() {
  std::random_device random;
  // Two draws from `random_device` are joined to make name clashes between concurrent test
  // processes unlikely.
  path_ = std::filesystem::path(::testing::TempDir()) / ("nam-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The `error_code` overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace nam::test
