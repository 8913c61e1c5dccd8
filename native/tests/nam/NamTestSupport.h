#pragma once
// Model fixtures and scratch folders for the model-file tests.

#include <filesystem>
#include <string>
#include <vector>

#include "audio/nam/NamModelFile.h"

namespace nam::test {

// The shared folder of ".nam" fixtures and reference renders.
std::filesystem::path fixtureDir();
std::filesystem::path fixture(const std::string& name);
// A fixture as plain JSON, its weights JSON arrays that a test may edit.
nam::Json fixtureJson(const std::string& name);

// Little-endian float32 samples of a file.
std::vector<float> readFloats(const std::filesystem::path& file);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

// The library's log, which each process of these programs keeps for itself.
std::string logText();

// A fresh folder, removed with its contents when the object goes.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

}  // namespace nam::test
