// The virtual device's module defaults against the catalogue asset they are
// made from: every parameter of every model, read here with a JSON reader
// rather than the build step's own.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "virtual/VirtualFactoryBank.h"
#include "virtual/VirtualModuleDefaults.h"

namespace zr::virt {
namespace {

// Reads the catalogue asset with nlohmann::json and rebuilds each model's parameter defaults
// independently, then compares them with moduleDefaults for every module index and fxid it lists.
// Further tests check that an unknown module, a negative index or a zero count yields zeros or an
// empty vector. They also check that each module and algorithm placed in the 240 factory-bank
// presets is one knowsModule accepts. Parameters a model's widget list leaves out are expected to
// be 0.
constexpr int kParameterCount = 16;

nlohmann::json catalogue() {
  std::ifstream file(ZR_CATALOGUE_ASSET);
  // EXPECT rather than ASSERT, because ASSERT macros return void and this function returns a
  // value; parse runs with exceptions off, so malformed text does not throw here.
  EXPECT_TRUE(file.good()) << ZR_CATALOGUE_ASSET;
  return nlohmann::json::parse(file, nullptr, false);
}

TEST(ModuleDefaults, EveryCatalogueModelStartsAtTheDefaultsOfItsAsset) {
  const nlohmann::json modules = catalogue().value("Modules", nlohmann::json::array());
  ASSERT_FALSE(modules.empty());
  int models = 0;
  for (const auto& module : modules) {
    // The index is any value whose text form is a decimal integer.
    const auto& indexValue = module.at("index");
    // A number dumps as its digits, so 7 and "7" both give index 7.
    const int index = std::stoi(indexValue.is_string() ? indexValue.get<std::string>() : indexValue.dump());
    for (const auto& model : module.at("alg")) {
      const auto fxid = model.at("fxid").get<std::int32_t>();
      std::vector<float> expected(kParameterCount, 0.0F);
      for (const auto& parameter : model.at("widget")) {
        // Parsing with stod and then truncating accepts "3" and "3.0" alike; the ASSERT_LT below
        // stops an ID of 16 or more from writing past the vector.
        const auto id = static_cast<std::size_t>(std::stod(parameter.at("ID").get<std::string>()));
        ASSERT_LT(id, expected.size());
        expected[id] = std::stof(parameter.at("defaultValue").get<std::string>());
      }
      EXPECT_EQ(moduleDefaults(index, fxid, kParameterCount), expected)
          << module.at("name").get<std::string>() << " / " << model.at("name").get<std::string>();
      ++models;
    }
  }
  // Guards against an asset that parses but lists few models, which would let the loop above pass
  // having checked almost nothing.
  EXPECT_GT(models, 100);
}

TEST(ModuleDefaults, AModelTheCatalogueDoesNotKnowStartsAtZero) {
  EXPECT_FALSE(knowsModule(4, 999));
  EXPECT_EQ(moduleDefaults(4, 999, 3), std::vector<float>(3, 0.0F));
  EXPECT_EQ(moduleDefaults(-1, 0, 2), std::vector<float>(2, 0.0F));
  EXPECT_TRUE(moduleDefaults(0, 0, 0).empty());
}

TEST(FactoryBank, EveryModelOfTheBankIsInTheCatalogueAndEveryNameFitsItsField) {
  for (int i = 0; i < 240; ++i) {
    const VirtualPreset preset = factoryBankPreset(i);
    const auto chain = preset.payload(kChainBlock);
    constexpr std::size_t kSlots = 12;
    // The chain payload holds 12 signed slot bytes where a negative value ends the chain, then 12
    // module bytes, then a little-endian 32-bit algorithm per slot from offset 24.
    for (std::size_t s = 0; s < kSlots && static_cast<std::int8_t>(chain[s]) >= 0; ++s) {
      const int module = static_cast<std::int8_t>(chain[kSlots + s]);
      const std::int32_t algorithm = readLe32(chain, 2 * kSlots + 4 * s);
      EXPECT_TRUE(knowsModule(module, algorithm)) << factoryBankName(i) << " slot " << s;
    }
    EXPECT_LE(factoryBankName(i).size(), kNameLength - 1) << factoryBankName(i);
  }
}

}  // namespace
}  // namespace zr::virt
