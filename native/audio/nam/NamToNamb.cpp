#include "audio/nam/NamToNamb.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "audio/nam/NamModelFile.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NambWriter.h"
#include "link/Utf8Text.h"
#include "link/ZrFileLog.h"

namespace nam {

namespace {

std::filesystem::path pathFromUtf8(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string randomSuffix() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string suffix;
  for (int i = 0; i < 4; ++i) {
    const unsigned bits = device();
    for (int nibble = 0; nibble < 8; ++nibble) suffix += kHex[(bits >> (4 * nibble)) & 0xF];
  }
  return suffix;
}

// Creates a file of this name that did not exist before ("x": exclusive), so
// that another process's file is never written through.
std::FILE* createTemporaryBeside(const std::string& output, std::string& temporary) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = output + "." + randomSuffix() + ".tmp";
    if (std::FILE* file = std::fopen(temporary.c_str(), "wbx")) return file;
    std::error_code ignored;
    if (!std::filesystem::exists(pathFromUtf8(temporary), ignored)) break;
  }
  throw std::runtime_error("cannot create " + output);
}

// Writes the whole file beside the target and renames it over the target,
// so a failure leaves the target as it was.
void replaceFile(const std::string& output, std::span<const std::uint8_t> bytes) {
  std::string temporary;
  std::FILE* file = createTemporaryBeside(output, temporary);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  if (!written || !closed) {
    std::filesystem::remove(pathFromUtf8(temporary), error);
    throw std::runtime_error("cannot write " + output);
  }
  std::filesystem::rename(pathFromUtf8(temporary), pathFromUtf8(output), error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(pathFromUtf8(temporary), ignored);
    throw std::runtime_error("cannot write " + output);
  }
}

// The reason may quote the file's bytes (a JSON reader's error does).
void logFailure(const std::string& reason) {
  zr::ZrFileLog::instance().Log("[NAMB] convertNamToNamb failed: " + zr::textFromOutside(reason));
}

}  // namespace

std::string nambPathFor(const std::string& input) {
  const std::size_t separator = input.find_last_of("/\\");
  const std::size_t dot = input.find_last_of('.');
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    return input.substr(0, dot) + ".namb";
  return input + ".namb";
}

std::string convertNamFileToNambFile(const std::string& input, const std::string& output, double slim) {
  if (input.empty()) throw std::runtime_error("input path is empty");
  const std::string target = output.empty() ? nambPathFor(input) : output;

  Json document = readModelDocument(input);
  // The device runs what the renderer runs: a model the renderer refuses
  // (sizes that do not match the weights, a cap crossed, in any submodel of
  // a container) is refused here with the renderer's reason, on the same
  // reading. The format writer's own failures come first, in its words; the
  // reading's held weights are let go before the writer copies them.
  std::optional<std::string> refusal;
  try {
    readModelLayout(document, slim);
  } catch (const std::exception& e) {
    refusal = e.what();
  }
  // A missing key reads as null and fails as a text of the wrong type.
  static_cast<void>((document.contains("architecture") ? document.at("architecture") : Json()).get<std::string>());
  std::vector<std::uint8_t> bytes;
  if (isContainer(document)) {
    // The document is not needed after this: the submodel leaves it with its
    // weights, so that the writer's copy is the only other one.
    const SubmodelChoice choice = chooseSubmodel(std::move(document), slim);
    std::cerr << "SlimmableContainer: slim=" << slim << " -> submodel[" << choice.index << "]"
              << " (max_value=" << choice.maxValue << ")\n";
    bytes = namb::build_namb(choice.model);
  } else {
    bytes = namb::build_namb(document);
  }
  if (refusal) throw std::runtime_error(*refusal);
  replaceFile(target, bytes);
  return target;
}

const char* convertNamToNambInternal(const char* path, double slim) {
  static constexpr char kSuffix[] = ".namb";
  if (path == nullptr) {
    logFailure("null path");
    return nullptr;
  }
  // The interface's paths are UTF-8: other bytes are refused, not guessed at.
  if (!zr::isCheckedUtf8(path)) {
    logFailure(std::string(path) + " is not UTF-8");
    return nullptr;
  }
  try {
    convertNamFileToNambFile(path, std::string(), slim);
    return kSuffix;
  } catch (const std::exception& e) {
    logFailure(e.what());
  } catch (...) {
    logFailure("unknown exception");
  }
  return nullptr;
}

}  // namespace nam
