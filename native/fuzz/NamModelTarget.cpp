// Entry point of a ".nam" model file the user picks: the document reader,
// the renderer's model building and a short render, and the ".namb" writer
// (everything but reading and writing files).

#include <array>
#include <cstring>
#include <exception>
#include <string_view>

#include "audio/nam/NamModel.h"
#include "audio/nam/NamModelFile.h"
#include "audio/nam/NambWriter.h"
#include "fuzz/FuzzInput.h"

namespace zr::fuzz {

namespace {

constexpr int kRenderFrames = 64;

void requireReason(const std::exception& error) { require(std::strlen(error.what()) > 0, "a refusal says why"); }

void render(const nam::Json& document) {
  try {
    auto model = nam::NamModel::fromDocument(document);
    model->reset(48000.0, kRenderFrames);
    std::array<float, kRenderFrames> block{};
    for (int i = 0; i < kRenderFrames; ++i) block[static_cast<std::size_t>(i)] = (i % 8 < 4) ? 0.25f : -0.25f;
    model->process(block.data(), block.data(), kRenderFrames);
  } catch (const std::exception& error) {
    requireReason(error);
  }
}

void convert(const nam::Json& document) {
  try {
    const bool container = document.is_object() && document.value("architecture", nam::Json()) == "SlimmableContainer";
    const auto bytes = nam::namb::build_namb(container ? nam::chooseSubmodel(document, 1.0).model : document);
    require(!bytes.empty(), "a written file is never empty");
  } catch (const std::exception& error) {
    requireReason(error);
  }
}

}  // namespace

void namModels(Input bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  nam::Json document;
  try {
    document = nam::parseModelDocument(text);
  } catch (const std::exception& error) {
    requireReason(error);
    return;
  }
  render(document);
  convert(document);
}

}  // namespace zr::fuzz
