/*
 * Checks the chain rules in Effect.h without any widget: which drop zone the dragged picture's
 * left edge falls in, which asset file each module type key maps to, and how positions in the
 * type-name table serve as module ids. The first two suites are value-parameterised. Each case
 * supplies its own name, so a failure names the edge or module type that broke.
 */
#include <gtest/gtest.h>

#include "pages/main_window/effect_chain/Effect.h"

namespace {

// One drop position and the zone it must give. Each case is named so that the test names say where
// the limits fall.
struct ZoneCase {
  const char* name;
  double offset;  // the dragged picture's left edge against the module's
  EffectOnWillAccptState zone;
};

class DropZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DropZone, FollowsTheDraggedPicturesLeftEdgeWithBothLimitsReplacing) {
  // Both edges start at 300, so only the offset decides the zone. For example, -10.1 puts the
  // picture's edge at 289.9, just outside the inclusive ±10 band that replaces, so the module is
  // inserted before.
  EXPECT_EQ(dropZone(300.0 + GetParam().offset, 300.0), GetParam().zone);
}

INSTANTIATE_TEST_SUITE_P(
    EffectRules, DropZone,
    ::testing::Values(ZoneCase{"FarLeftInsertsBefore", -40, EffectOnWillAccptState::left},
                      ZoneCase{"JustPastTheLeftLimitInsertsBefore", -10.1, EffectOnWillAccptState::left},
                      ZoneCase{"OnTheLeftLimitReplaces", -10, EffectOnWillAccptState::middle},
                      ZoneCase{"OnTheEdgeReplaces", 0, EffectOnWillAccptState::middle},
                      ZoneCase{"OnTheRightLimitReplaces", 10, EffectOnWillAccptState::middle},
                      ZoneCase{"JustPastTheRightLimitInsertsAfter", 10.1, EffectOnWillAccptState::right}),
    [](const auto& info) { return std::string(info.param.name); });

struct AssetCase {
  const char* type;
  const char* key;
  const char* pictureOn;
  const char* buttonOn;
  const char* barButton;
};

class ChainAssets : public ::testing::TestWithParam<AssetCase> {};

// Each type maps to its own picture and bar button. Only some types have an on-button of their
// own: FX SND and FX RTN reuse the FX LOOP one, and CAB and IR share one.
TEST_P(ChainAssets, ComeFromTheTypeKeyWithTheSharedButtons) {
  const AssetCase& c = GetParam();
  const QString key = effectTypeKey(QString::fromLatin1(c.type));
  const QString folder = QStringLiteral("assets/image/effect_chain/");
  EXPECT_EQ(key, QLatin1String(c.key));
  EXPECT_EQ(effect_assets::modulePicture(key, true), folder + QLatin1String(c.pictureOn));
  EXPECT_EQ(effect_assets::switchButton(key, true), folder + QLatin1String(c.buttonOn));
  // The off button is one shared file whatever the key.
  EXPECT_EQ(effect_assets::switchButton(key, false), folder + QStringLiteral("chain_btn_off.png"));
  EXPECT_EQ(effect_assets::barButton(key), folder + QLatin1String(c.barButton));
}

INSTANTIATE_TEST_SUITE_P(
    EffectRules, ChainAssets,
    ::testing::Values(
        AssetCase{"DYN", "dyn", "chain_img_dyn_on.png", "chain_btn_dyn_on.png", "module_btn_dyn.png"},
        AssetCase{"FX LOOP", "fxloop", "chain_img_fxloop_on.png", "chain_btn_fxloop_on.png", "module_btn_fxloop.png"},
        AssetCase{"FX SND", "fxsnd", "chain_img_fxsnd_on.png", "chain_btn_fxloop_on.png", "module_btn_fxsnd.png"},
        AssetCase{"FX RTN", "fxrtn", "chain_img_fxrtn_on.png", "chain_btn_fxloop_on.png", "module_btn_fxrtn.png"},
        AssetCase{"CAB", "cab", "chain_img_cab_on.png", "chain_btn_cab&ir_on.png", "module_btn_cab.png"},
        AssetCase{"IR", "ir", "chain_img_ir_on.png", "chain_btn_cab&ir_on.png", "module_btn_ir.png"}),
    [](const auto& info) { return effectTypeKey(QString::fromLatin1(info.param.type)).toStdString(); });

TEST(EffectRules, TypeTablePositionsAreTheModuleIds) {
  // Sixteen names, so valid ids run from 0 to 15.
  EXPECT_EQ(effectTypeNames().size(), 16);
  EXPECT_EQ(effectTypeId(QStringLiteral("DYN")), 0);
  EXPECT_EQ(effectTypeId(QStringLiteral("FX RTN")), 14);
  EXPECT_EQ(effectTypeId(QStringLiteral("VOL")), 15);
  // The lookup is exact: without its space "FX RTN" is unknown and gives -1.
  EXPECT_EQ(effectTypeId(QStringLiteral("FXRTN")), -1);
  // One past the last position gives an empty string rather than a name.
  EXPECT_EQ(effectTypeName(16), QString());
  EXPECT_EQ(effectOnWillAccptStateText(EffectOnWillAccptState::right), QStringLiteral("EffectOnWillAccptState.right"));
}

}  // namespace
