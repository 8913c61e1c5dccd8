// Entry point of the exported ".nam" to ".namb" conversion as a host calls
// it: the bytes as a model file on disk, converted through the C interface,
// with its failure written to the library's log (whose reason may quote the
// file's own bytes).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ZrUSBTools.h"
#include "fuzz/FuzzInput.h"

namespace zr::fuzz {

namespace {

// One folder per process, so that parallel campaigns do not share files.
const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("zr-fuzz-nam-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

void namExport(Input bytes) {
  const std::filesystem::path model = scratchFolder() / "model.nam";
  {
    std::ofstream out(model, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(out), "the scratch model is written");
  }
  const char* result = convertNamToNamb(model.string().c_str());
  require(result == nullptr || std::string(result) == ".namb", "the conversion answers its suffix or nothing");
  std::error_code ignored;
  std::filesystem::remove(scratchFolder() / "model.namb", ignored);
}

}  // namespace zr::fuzz
