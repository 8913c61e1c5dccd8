/*
 * Gives the ListFaults fixture its probes for preset-list tests: preset numbers as the model holds
 * them, as the rows draw them and as device snapshots store them, plus counts of list reads, saves
 * and warnings. The polling helpers advance in 100 ms steps and recheck each step, returning once
 * the condition holds. countWarnings replaces the dialog seam's warn hook, so it must be called
 * before the warnings it should count. The save-question helpers find that dialog on the navigator
 * by its localized text and press its buttons by name.
 */
#include "ListFaultsFixture.h"

#include <QLabel>
#include <QTest>

#include <algorithm>

#include "common/l10n/localizations.h"
#include "model/ZrBaseDefine.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "runtime/DialogSeam.h"
#include "virtual/VirtualDeviceState.h"

namespace zr::test {

using Control = ZrModelPresetControl;
using zr::virt::VirtualDeviceState;

// kListAnswer matches only the kPresetList code at the preset-value address; kMove matches any
// message to the move address.
const zr::virt::MessageMatch ListFaults::kListAnswer{Control::kPresetValueAddress, Control::kPresetList};
const zr::virt::MessageMatch ListFaults::kMove{Control::kMoveAddress, std::nullopt};

std::vector<int32_t> ListFaults::windowNumbers() {
  std::vector<int32_t> out;
  for (const ZrPresetListModel& row : model().presetList) out.push_back(row.number);
  return out;
}

std::vector<int32_t> ListFaults::deviceNumbers() {
  const VirtualDeviceState state = device().snapshot();
  std::vector<int32_t> out;
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) out.push_back(state.presetNumber(i));
  return out;
}

std::map<int32_t, zr::virt::Bytes> ListFaults::storedByNumber() {
  const VirtualDeviceState state = device().snapshot();
  std::map<int32_t, zr::virt::Bytes> out;
  // Keyed by preset number; if two slots shared a number, the later slot's bytes would win.
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) out[state.presetNumber(i)] = state.storedPreset(i).bytes();
  return out;
}

std::size_t ListFaults::listReads() { return messagesTo(Control::kPresetValueAddress, Control::kPresetList).size(); }

int32_t ListFaults::devicePlays() {
  const VirtualDeviceState state = device().snapshot();
  return state.presetNumber(state.currentIndex());
}

const int& ListFaults::countWarnings() {
  auto& dialogs = instance().singletons().get<zr::DialogSeam>();
  // The previous handler is captured and still called, so the dialog still appears; any other text
  // fails the test. The returned reference lets the caller watch the count grow.
  dialogs.onWarn = [this, warn = dialogs.onWarn](const QString& text) {
    EXPECT_TRUE(text == QLatin1String(kTimeoutText) || text == QLatin1String(kNotSavedText)) << text.toStdString();
    warningTexts.push_back(text);
    ++warnings_;
    warn(text);
  };
  return warnings_;
}

bool ListFaults::untilInStep(int ms) {
  for (int t = 0; t < ms; t += 100) {
    // In step needs both the model's flag and an empty waiting queue; with ms = 1000 it checks ten
    // times, advancing 100 ms after each miss, and checks once more at the end.
    if (model().listInStep() && model().listSync().waiting().empty()) return true;
    advance(100);
  }
  return model().listInStep() && model().listSync().waiting().empty();
}

ZrPresetItem* ListFaults::drawnRow(int i) { return panel().rowAt(i); }

int32_t ListFaults::drawnNumber(int i) {
  ZrPresetItem* row = drawnRow(i);
  EXPECT_NE(row, nullptr) << "row " << i << " is not built";
  // Returns -1 for a row not built, after recording the failure.
  return row ? row->props().pick.number : -1;
}

int32_t ListFaults::markedNumber() {
  const int selected = controller().selectedIndex.value();
  return model().pickAt(selected).number;
}

zr::Route* ListFaults::saveQuestion() {
  // The question is matched by its text in the instance's current locale.
  const QString question =
      zrTr(instance().locale().value(), u"Previous preset has been changed, do you want to save the preset?");
  zr::Route* top = topDialog(*shown.navigator);
  if (top == nullptr) return nullptr;
  for (QLabel* label : top->findChildren<QLabel*>())
    if (label->text() == question) return top;
  return nullptr;
}

zr::Route* ListFaults::untilSaveQuestion(int ms) {
  for (int t = 0; t < ms && saveQuestion() == nullptr; t += 100) advance(100);
  return saveQuestion();
}

void ListFaults::menuOnRow(int i, const char* entry) {
  ZrPresetItem* row = drawnRow(i);
  ASSERT_NE(row, nullptr);
  chooseFromContextMenu(row, row->nameRect().center(), entry, 100);
}

void ListFaults::press(const char* name) {
  QAbstractButton* button = dialogButton(topDialog(*shown.navigator), name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
  advance(10);
}

std::vector<VirtualDeviceState::Write> ListFaults::saves() {
  std::vector<VirtualDeviceState::Write> out;
  const VirtualDeviceState state = device().snapshot();
  for (const auto& write : state.writesTaken())
    if (write.kind == zr::virt::Change::Save) out.push_back(write);
  return out;
}

void ListFaults::expectOnlyChanged(const std::map<int32_t, zr::virt::Bytes>& before,
                                   const std::vector<int32_t>& chosen) {
  for (const auto& [number, bytes] : storedByNumber()) {
    if (std::find(chosen.begin(), chosen.end(), number) != chosen.end()) continue;
    // before.at throws if a number that exists now was absent from the earlier map.
    EXPECT_EQ(bytes, before.at(number)) << "preset " << number << " changed";
  }
}

zr::virt::VirtualPreset ListFaults::storedPreset(int32_t number) {
  const VirtualDeviceState state = device().snapshot();
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i)
    if (state.presetNumber(i) == number) return state.storedPreset(i);
  ADD_FAILURE() << "no preset " << number;
  // After recording the failure, slot 0's preset is returned so the caller can carry on.
  return state.storedPreset(0);
}

QString ListFaults::nameOf(const zr::virt::VirtualPreset& preset) {
  return getDataString(ZrBytes(preset.nameField()));
}

void ListFaults::continueEveryQuestion(int ms) {
  for (int t = 0; t < ms; t += 100) {
    advance(100);
    zr::Route* question = saveQuestion();
    // dialogButton returns null when no question is shown, so such steps only advance time.
    QAbstractButton* confirm = dialogButton(question, "confirm");
    if (confirm != nullptr) {
      ++questionsAnswered;
      QTest::mouseClick(confirm, Qt::LeftButton);
    }
  }
}

}  // namespace zr::test
