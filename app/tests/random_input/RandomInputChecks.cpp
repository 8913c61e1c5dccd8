#include "RandomInput.h"

namespace zr::test {

namespace {

// What the application holds that an answer may tell it.
enum class Part { Presets, Globals, Eq, UserSlots };

// The part of the models a device's answer brings news of: the edited
// flag, though pushed among the global values, is the current preset's.
Part partOf(const zr::virt::Reply& answer) {
  const uint32_t group = answer.address >> 24;
  const bool editedFlag = answer.address == Control::kGlobalValueAddress && answer.body.size() >= 4 &&
                          zr::virt::readLe32(answer.body, 0) == Control::kEditedType;
  if (editedFlag) return Part::Presets;
  if (group == (Control::kGlobalDataAddress >> 24) || group == (Control::kDrumDataAddress >> 24)) return Part::Globals;
  if (group == (Control::kGlobalEQAddress >> 24)) return Part::Eq;
  if (group == (Control::kUserIRListAddress >> 24) || group == (Control::kUserCloneListAddress >> 24))
    return Part::UserSlots;
  return Part::Presets;
}

// The list shows an empty style as "-" after reading the list, and as empty
// after a push: both mean no style.
QString listedStyle(const QString& style) { return style == QStringLiteral("-") ? QString() : style; }

// A preset's record as JSON, so that a difference reads as one. A chain
// change's push leaves the added slot's id as it was: only a whole read has it.
nlohmann::ordered_json comparable(ZrModelPreset preset) {
  preset.slot.effectAddedSlotId.reset();
  return preset.toJson();
}

QString fieldText(const zr::virt::Bytes& field) { return getDataString(ZrBytes(field)); }

}  // namespace

Unknown unknownAfter(const std::vector<zr::virt::Reply>& lost) {
  Unknown out;
  for (const zr::virt::Reply& answer : lost) {
    // A move's echo only confirms what the window did itself, and a list
    // answer that goes missing is asked for again: without either the
    // window reads the list again, and must then know it all.
    if (answer.address == Control::kMoveAddress) continue;
    if (answer.address == Control::kPresetValueAddress && answer.body.size() >= 4 &&
        zr::virt::readLe32(answer.body, 0) == Control::kPresetList)
      continue;
    switch (partOf(answer)) {
      case Part::Presets:
        out.presets = true;
        break;
      case Part::Globals:
        out.globals = true;
        break;
      case Part::Eq:
        out.eq = true;
        break;
      case Part::UserSlots:
        out.userSlots = true;
        break;
    }
  }
  return out;
}

Models RandomInput::models() {
  Models m;
  m.presetList = control().presetList;
  m.currentPresetIndex = control().currentPresetIndex;
  if (control().currentPreset) {
    m.currentPreset = comparable(*control().currentPreset);
    m.edited = control().currentPreset->edited;
  }
  m.globals = h.instance().singletons().get<GlobalDataStruct>().toJson().dump();
  m.eq = nlohmann::ordered_json(h.instance().singletons().get<ZrGlobalEQModel>().toJson()).dump();
  const auto& center = h.instance().singletons().get<ZrModelManagerCenter>();
  m.irs = center.userIRList;
  m.clones = center.userCloneList;
  return m;
}

// The models shown before the last load against those it read, in every
// part the window could know.
void RandomInput::expectSameModels(const Models& shown, const Models& loaded, const Unknown& unknown) {
  if (!unknown.presets) {
    SCOPED_TRACE("presets");
    ASSERT_EQ(shown.presetList.size(), loaded.presetList.size());
    for (std::size_t i = 0; i < shown.presetList.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown.presetList[i].name, loaded.presetList[i].name);
      EXPECT_EQ(shown.presetList[i].number, loaded.presetList[i].number);
      EXPECT_EQ(listedStyle(shown.presetList[i].style), listedStyle(loaded.presetList[i].style));
    }
    EXPECT_EQ(shown.currentPresetIndex, loaded.currentPresetIndex);
    EXPECT_EQ(shown.currentPreset, loaded.currentPreset);
    EXPECT_EQ(shown.edited, loaded.edited);
  }
  if (!unknown.globals) {
    EXPECT_EQ(shown.globals, loaded.globals);
  }
  if (!unknown.eq) {
    EXPECT_EQ(shown.eq, loaded.eq);
  }
  if (!unknown.userSlots) {
    EXPECT_EQ(shown.irs, loaded.irs);
    EXPECT_EQ(shown.clones, loaded.clones);
  }
}

// Each open settings window holds what the main window holds: Global
// Settings its globals, Global EQ its EQ, Preset Settings its current
// preset, and every one its language.
void RandomInput::expectSettingsWindowsFollowTheMainWindow(const Unknown& unknown) {
  const auto& manager = ZrMultiWindowManager::of(h.instance());
  for (const auto& [key, info] : manager.windowInfos()) {
    QWidget* top = service->window(info.windowId);
    zr::Instance* instance = service->instance(info.windowId);
    if (top == nullptr || instance == nullptr) continue;
    auto* window = top->findChild<ZrGlobalSettingWindow*>();
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE("settings window " + std::to_string(static_cast<int>(key)));
    EXPECT_EQ(instance->locale().value(), h.instance().locale().value());
    if (key == WindowKey::globalSettings && !unknown.globals) {
      ASSERT_TRUE(window->globalData().has_value());
      EXPECT_EQ(window->globalData()->toJson().dump(),
                h.instance().singletons().get<GlobalDataStruct>().toJson().dump());
    }
    if (key == WindowKey::globalEQ && !unknown.eq) {
      ASSERT_TRUE(window->eqModel().has_value());
      EXPECT_EQ(window->eqModel()->toJson(), h.instance().singletons().get<ZrGlobalEQModel>().toJson());
    }
    if (key == WindowKey::patchSettings && !unknown.presets && control().currentPreset) {
      ASSERT_NE(window->preset(), nullptr);
      EXPECT_EQ(comparable(*window->preset()), comparable(*control().currentPreset));
    }
  }
}

// The preset list and the current preset as the device holds them.
void RandomInput::expectPresetsMatchDevice() {
  const VirtualDeviceState state = server->snapshot();
  ASSERT_EQ(control().presetList.size(), static_cast<std::size_t>(VirtualDeviceState::kPresetCount));
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    SCOPED_TRACE(i);
    const ZrPresetListModel& row = control().presetList[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.name, fieldText(state.storedPreset(i).nameField()));
    EXPECT_EQ(listedStyle(row.style), fieldText(state.storedPreset(i).styleField()));
    EXPECT_EQ(row.number, state.presetNumber(i));
  }
  EXPECT_EQ(control().currentPresetIndex, state.currentIndex());
  ASSERT_NE(control().currentPreset, nullptr);
  ZrModelPreset onDevice;
  ASSERT_TRUE(onDevice.readData(ZrBytes(state.currentPreset().bytes())));
  onDevice.edited = state.edited() ? 1 : 0;
  EXPECT_EQ(comparable(*control().currentPreset), comparable(onDevice));
  EXPECT_EQ(control().currentPreset->edited, onDevice.edited);
}

bool RandomInput::finalLoad() {
  const auto run = zrRunLoadSequence(zrDeviceStateSteps(h.instance()));
  for (int t = 0; t < 20'000 && !run.isDone(); t += 100) advance(100);
  return run.isDone() && run.outcome()->ok();
}

}  // namespace zr::test
