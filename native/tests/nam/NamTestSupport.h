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

// `model` with the value at a JSON pointer set.
Json with(Json model, const std::string& pointer, const Json& value);

// A WaveNet of these layer arrays (the older keys), its weights empty.
Json waveNetOf(const Json& arrays);

// A SlimmableContainer of two submodels: the renderer's default is the
// last, the converter's (slim 0) the first.
Json slimmableContainer(const Json& first, const Json& last);

// A model the renderer refuses, read from a file and handed the document
// alike, with a reason that holds `message`.
void expectRenderRefusal(const Json& model, const std::string& message);
// A model the exported conversion refuses, logging a reason that holds
// `message`, without writing a file.
void expectConversionRefusal(const Json& model, const std::string& message);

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
