#include "RandomInput.h"

#include "link/ZrMIDIDevice.h"

namespace zr::test {

namespace {

// What the device is asked most while the windows are used: the requests a
// fault may spoil.
const std::vector<MessageMatch> kFaultableRequests{
    {Control::kPresetValueAddress, std::nullopt}, {Control::kPresetDataAddress, std::nullopt},
    {Control::kGlobalValueAddress, std::nullopt}, {Control::kGlobalDataAddress, std::nullopt},
    {ZrGlobalEQModel::kValueAddress, std::nullopt}, {ZrGlobalEQModel::kSwitchAddress, std::nullopt},
    {Control::kSaveAddress, std::nullopt},     {Control::kMoveAddress, std::nullopt},
};

// The window's writes that change what the device plays or stores, which a
// fault may lose on their way in: a switch, a save, a paste, a rename and a
// style.
const MessageMatch kSwitch{Control::kPresetValueAddress, static_cast<std::uint32_t>(Control::kCurrentPreset)};
const MessageMatch kSave{Control::kSaveAddress, std::nullopt};
const MessageMatch kPaste{Control::kCopyAddress, std::nullopt};
const MessageMatch kRename{Control::kPresetValueAddress, static_cast<std::uint32_t>(Control::kPresetRename)};
const MessageMatch kStyle{Control::kPresetValueAddress, static_cast<std::uint32_t>(Control::kPresetStyle)};
const std::vector<MessageMatch> kLosableWrites{kSwitch, kSave, kPaste, kRename, kStyle};

}  // namespace

void RandomInput::maybeSpoilAnswers() {
  if ((GetParam().faults != DeviceFaults::Late && GetParam().faults != DeviceFaults::Some) || chance() >= 2) return;
  const MessageMatch request =
      kFaultableRequests[std::uniform_int_distribution<std::size_t>(0, kFaultableRequests.size() - 1)(rng)];
  const int times = std::uniform_int_distribution<int>(1, 3)(rng);
  const int kind = GetParam().faults == DeviceFaults::Late ? 0 : chance();
  if (kind < 35) {
    server->addFault(ScriptedFault::late(request, std::uniform_int_distribution<int>(200, 4000)(rng)).repeated(times));
  } else if (kind < 70) {
    server->addFault(ScriptedFault::silent(request).repeated(times));
  } else if (kind < 85) {
    server->addFault(ScriptedFault::truncated(request, 4).repeated(times));
  } else {
    // The next such write of the window never reaches the device.
    server->addFault(ScriptedFault::unheard(
        kLosableWrites[std::uniform_int_distribution<std::size_t>(0, kLosableWrites.size() - 1)(rng)]));
  }
}

// Now and then, with the list in step, in the seeds that lose answers
// about the list: two of them go missing in a row (a list answer and a
// move's echo, in either order), or a move, the click's switch or Save As's
// save never reaches the device; the user drags a row, clicks another
// (whose switch may then wait) and turns the device's own knob, as a
// guitarist would.
void RandomInput::maybeLoseAnswersAboutTheList() {
  if (GetParam().faults != DeviceFaults::LostListAndEchoes || chance() >= 2) return;
  auto* panel = content->findChild<ZrPresetListWidget*>();
  if (panel == nullptr || !panel->isVisible() || !control().listInStep()) return;
  // A fault of the last round whose message never came (no drag took).
  server->clearFaults();
  const MessageMatch list{Control::kPresetValueAddress, static_cast<uint32_t>(Control::kPresetList)};
  const MessageMatch move{Control::kMoveAddress, std::nullopt};
  const int round = std::uniform_int_distribution<int>(0, 4)(rng);
  switch (round) {
    case 0:
      // The read a flow makes after a timed-out delete, then a drag.
      server->addFault(ScriptedFault::silent(list));
      server->addFault(ScriptedFault::silent(move));
      static_cast<void>(control().startLoadPresetList());
      break;
    case 1:
      // A drag, then the read that its lost echo brings.
      server->addFault(ScriptedFault::silent(move));
      server->addFault(ScriptedFault::silent(list));
      break;
    case 2:
      server->addFault(ScriptedFault::unheard(move));
      break;
    case 3:
      server->addFault(ScriptedFault::unheard(kSwitch));
      break;
    default:
      server->addFault(ScriptedFault::unheard(kSave));
      break;
  }
  advance(std::uniform_int_distribution<int>(10, 3000)(rng));
  dragListRow(*panel);
  advance(std::uniform_int_distribution<int>(10, 300)(rng));
  clickListRow(*panel);
  advance(std::uniform_int_distribution<int>(10, 300)(rng));
  turnTheDevicesKnob();
  // The guitarist steps to another preset on the unit, between the
  // window's commands and the answers they wait for; the user saves.
  if (chance() < 50) {
    advance(std::uniform_int_distribution<int>(10, 3000)(rng));
    stepOnTheUnit();
  }
  if (chance() < 50 || round == 4) saveAsOnTheOfferedSlot();
}

// Now and then, in every seed, the unit changes preset by itself (its
// footswitch), whatever the window is doing.
void RandomInput::maybeStepOnTheUnit() {
  if (chance() != 0) return;
  stepOnTheUnit();
  // The device's word of it reaches the window within a tick of the
  // cable, before the user's next gesture. A save answered in the very
  // instant of the step could not know, whatever the window did: the save
  // names only a slot, and the device would store the copy the unit just
  // started into the preset the user saved.
  advance(10);
}

void RandomInput::stepOnTheUnit() {
  server->select(std::uniform_int_distribution<int>(0, VirtualDeviceState::kPresetCount - 1)(rng));
  if (ledger) ledger->unitStepped();
}

// Save As, on the slot it offers, through the preset strip's button and
// its sheet (nothing when the strip cannot be reached).
void RandomInput::saveAsOnTheOfferedSlot() {
  if (!openSaveAs()) return;
  advance(300);
  answerTopDialog(Answer::Continue);
}

// Opens Save As's sheet by its button; false when the strip cannot be
// reached or the sheet did not open.
bool RandomInput::openSaveAs() {
  ZrPresetSettingWidget* strip = presetStrip();
  if (strip == nullptr || !strip->saveAsButton().isVisible() || !strip->saveAsButton().isEnabled() ||
      strip->saveDialog() != nullptr)
    return false;
  leftClick(strip->saveAsButton(), 10);
  return strip->saveDialog() != nullptr;
}

// Chooses a random slot in the open Save As sheet's dropdown.
void RandomInput::chooseASlot() {
  ZrPresetSettingWidget* strip = presetStrip();
  zr::Route* sheet = strip ? strip->saveDialog() : nullptr;
  auto* field = sheet ? sheet->content()->findChild<DropdownSearchField*>() : nullptr;
  if (field == nullptr) return;
  field->openMenu();
  advance(400);
  if (clickARowOf(*field)) advance(400);
}

bool RandomInput::clickARowOf(DropdownSearchField& field) {
  PopupMenuPanel* menu = field.menu();
  auto* rows = menu ? qobject_cast<SelectionWidget*>(menu->content()) : nullptr;
  if (rows == nullptr) return false;
  // A row in view of the menu, where its window shows it.
  const QRect shown = rows->viewport()->visibleRegion().boundingRect();
  if (shown.isEmpty()) return false;
  const QPoint at = randomPointIn(shown);
  QWidget* window = rows->viewport()->window();
  const QPoint inWindow = rows->viewport()->mapTo(window, at);
  notePointer(window, inWindow, Qt::LeftButton);
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
  return true;
}


// Answers the dialog on top (its "Continue" is "confirm", "ok" or "save"),
// through the pointer or the keyboard as a user would; Escape when the
// button asked for is not there.
void RandomInput::answerTopDialog(Answer answer) {
  const auto routes = openRoutes(shownWindows);
  zr::Route* top = routes.empty() ? nullptr : routes.back().data();
  if (top == nullptr || top->content() == nullptr) return;
  std::vector<const char*> names;
  switch (answer) {
    case Answer::Continue:
      names = {"confirm", "ok", "save", "import"};
      break;
    case Answer::Cancel:
      names = {"cancel"};
      break;
    case Answer::CloseCross:
      names = {"close"};
      break;
    case Answer::Escape:
      break;
  }
  for (const char* name : names) {
    auto* button = top->content()->findChild<QAbstractButton*>(QLatin1String(name));
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) continue;
    leftClick(*button, 10);
    return;
  }
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr && focus->isVisible() ? focus : static_cast<QWidget*>(top), Qt::Key_Escape);
  advance(10);
}

// While a sheet or question is held open (or a row held by the pointer),
// time passes, the unit may step to another preset by itself and the
// list may be read again under it.
void RandomInput::holdOpen(int unitSteps) {
  for (int round = std::uniform_int_distribution<int>(1, 3)(rng); round > 0; --round) {
    advance(std::uniform_int_distribution<int>(10, 3000)(rng));
    const int what = chance();
    if (what < unitSteps) {
      stepOnTheUnit();
    } else if (what < 70 && control().listInStep()) {
      static_cast<void>(control().startLoadPresetList());
    }
  }
  advance(std::uniform_int_distribution<int>(10, 3000)(rng));
}

void RandomInput::maybeHoldAGesture() {
  ZrPresetListWidget* panel = listPanel();
  if (chance() >= kHoldPercent || panel == nullptr || !panel->isVisible()) return;
  closeOpenDialogs(3);
  if (!openRoutes(shownWindows).empty()) return;
  if (chance() < 50) {
    dragListRow(*panel);
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    if (!openRoutes(shownWindows).empty()) return;
  }
  using Held = RandomInputCounts::Held;
  const auto held = static_cast<Held>(std::uniform_int_distribution<int>(0, static_cast<int>(Held::Count) - 1)(rng));
  counts.tried(held);
  maybeLoseTheHeldWrite(held);
  switch (held) {
    case Held::SaveAs:
      holdSaveAs();
      break;
    case Held::ArrowsQuestion:
      holdTheArrowsQuestion(*panel);
      break;
    case Held::ClicksQuestion:
      holdTheClicksQuestion(*panel);
      break;
    case Held::Delete:
    case Held::Paste:
      holdARowMenusQuestion(*panel, held);
      break;
    case Held::Import:
      holdAnImport(*panel);
      break;
    case Held::Export:
      holdAnExport(*panel);
      break;
    case Held::Rename:
      holdARenameSheet(*panel);
      break;
    case Held::Style:
      holdAStylePopup(*panel);
      break;
    default:
      holdADrag(*panel);
      break;
  }
  advance(std::uniform_int_distribution<int>(10, 300)(rng));
}

void RandomInput::maybeLoseTheHeldWrite(RandomInputCounts::Held held) {
  using Held = RandomInputCounts::Held;
  if ((GetParam().faults != DeviceFaults::Some && GetParam().faults != DeviceFaults::LostListAndEchoes) ||
      chance() >= 25)
    return;
  // The write the gesture leads to: the save of Save As or of a save
  // question, a paste, a rename (its style after it), a style.
  std::optional<MessageMatch> write;
  if (held == Held::SaveAs || held == Held::ArrowsQuestion || held == Held::ClicksQuestion || held == Held::Export)
    write = kSave;
  if (held == Held::Paste) write = kPaste;
  if (held == Held::Rename) write = kRename;
  if (held == Held::Style) write = kStyle;
  if (write) server->addFault(ScriptedFault::unheard(*write));
}

zr::Route* RandomInput::topRoute() {
  const auto routes = openRoutes(shownWindows);
  return routes.empty() ? nullptr : routes.back().data();
}

RandomInput::Answer RandomInput::answerHeld(RandomInputCounts::Held held, zr::Route* route) {
  const Answer answer = someAnswer();
  if (route != nullptr && route->isActive() && topRoute() == route) {
    counts.answered(held, answer == Answer::Continue ? GestureLedger::Answer::Continue
                          : answer == Answer::Cancel ? GestureLedger::Answer::Cancel
                                                     : GestureLedger::Answer::Closed);
  }
  answerTopDialog(answer);
  return answer;
}

// What a gesture just opened and held open: the route on top, counted as
// opened, held, then answered.
void RandomInput::holdTheTopRoute(RandomInputCounts::Held held) {
  const QPointer<zr::Route> route = topRoute();
  if (!route) return;
  counts.opened(held);
  holdOpen();
  answerHeld(held, route);
}

void RandomInput::holdSaveAs() {
  if (chance() < 50) makeTheCurrentPresetEdited();
  if (!openSaveAs()) return;
  const QPointer<zr::Route> sheet = topRoute();
  counts.opened(RandomInputCounts::Held::SaveAs);
  // The unit steps less often under it: a step drops the copy it saves.
  holdOpen(kFewUnitSteps);
  if (chance() < 40) {
    chooseASlot();
    holdOpen(kFewUnitSteps);
  }
  answerHeld(RandomInputCounts::Held::SaveAs, sheet);
}

void RandomInput::holdTheArrowsQuestion(ZrPresetListWidget& panel) {
  if (!makeTheCurrentPresetEdited()) return;
  const Qt::Key key = chance() < 50 ? Qt::Key_Down : Qt::Key_Up;
  QWidget* list = panel.listView();
  noteKey(*list, key);
  QTest::keyClick(list, key);
  advance(10);
  if (topRoute() != nullptr && asksToSave(*topRoute())) holdTheTopRoute(RandomInputCounts::Held::ArrowsQuestion);
}

void RandomInput::holdTheClicksQuestion(ZrPresetListWidget& panel) {
  if (!makeTheCurrentPresetEdited()) return;
  clickListRow(panel);
  advance(10);
  if (topRoute() != nullptr && asksToSave(*topRoute())) holdTheTopRoute(RandomInputCounts::Held::ClicksQuestion);
}

void RandomInput::maybeTickRows(ZrPresetListWidget& panel) {
  if (chance() >= 50) return;
  for (int ticks = std::uniform_int_distribution<int>(1, 3)(rng); ticks > 0; --ticks) {
    if (clickListRow(panel, Qt::ControlModifier)) advance(10);
  }
}

void RandomInput::holdARowMenusQuestion(ZrPresetListWidget& panel, RandomInputCounts::Held held) {
  const bool paste = held == RandomInputCounts::Held::Paste;
  showTheRowMenus(panel);
  maybeTickRows(panel);
  if (paste && !chooseFromRowMenu(panel, "Copy")) return;
  if (!chooseFromRowMenu(panel, paste ? "Paste" : "Delete")) return;
  const QPointer<zr::Route> question = topRoute();
  if (!question) return;
  counts.opened(held);
  holdOpen();
  const Answer answer = answerHeld(held, question);
  // The question closes (it slides away) before the next gesture.
  for (int waited = 0; waited < 1000 && question && question->isActive(); waited += 50) advance(50);
  if (question && question->isActive()) return;
  // A question not answered with Continue leaves nothing behind for the
  // next menu: most times another row's Delete follows, confirmed.
  if (answer == Answer::Continue || chance() >= 80) return;
  if (!openRoutes(shownWindows).empty() || !chooseFromRowMenu(panel, "Delete")) return;
  if (!openRoutes(shownWindows).empty()) answerTopDialog(Answer::Continue);
}

void RandomInput::holdAnImport(ZrPresetListWidget& panel) {
  showTheRowMenus(panel);
  maybeTickRows(panel);
  if (!chooseFromRowMenu(panel, "Import")) return;
  // A question about the user IRs a preset uses may come first.
  zr::Route* top = topRoute();
  if (top != nullptr && qobject_cast<ImportAlertSheet*>(top->content()) == nullptr) {
    answerTopDialog(chance() < 50 ? Answer::Continue : Answer::Cancel);
    advance(100);
    top = topRoute();
  }
  if (top != nullptr && qobject_cast<ImportAlertSheet*>(top->content()) != nullptr)
    holdTheTopRoute(RandomInputCounts::Held::Import);
}

void RandomInput::holdAnExport(ZrPresetListWidget& panel) {
  if (chance() < 50) makeTheCurrentPresetEdited();
  showTheRowMenus(panel);
  if (!chooseFromRowMenu(panel, "Export")) return;
  zr::Route* top = topRoute();
  if (top == nullptr) return;
  if (asksToSave(*top)) {
    holdTheTopRoute(RandomInputCounts::Held::Export);
    return;
  }
  // No question: the folder was chosen at once, and the export runs.
  counts.opened(RandomInputCounts::Held::Export);
  counts.answered(RandomInputCounts::Held::Export, GestureLedger::Answer::Continue);
  holdOpen();
}

void RandomInput::holdARenameSheet(ZrPresetListWidget& panel) {
  showTheRowMenus(panel);
  if (!chooseFromRowMenu(panel, "Rename")) return;
  zr::Route* top = topRoute();
  if (top != nullptr && top->content() != nullptr && top->content()->findChild<QWidget*>(QStringLiteral("name")))
    holdTheTopRoute(RandomInputCounts::Held::Rename);
}

void RandomInput::holdAStylePopup(ZrPresetListWidget& panel) {
  showTheRowMenus(panel);
  const int i = someBuiltRow(panel);
  ZrPresetItem* row = i < 0 ? nullptr : panel.rowAt(i);
  QPointer<DropdownSearchField> field =
      row != nullptr && row->styleBox() != nullptr ? row->styleBox()->findChild<DropdownSearchField*>() : nullptr;
  if (!field || !field->isVisible()) return;
  leftClick(*field, 400);
  if (!field || !field->isMenuOpen()) return;
  counts.opened(RandomInputCounts::Held::Style);
  holdOpen();
  // The list drawn again under it took the row and its popup away.
  if (!field || !field->isMenuOpen()) return;
  if (chance() < 50 && clickARowOf(*field)) {
    counts.answered(RandomInputCounts::Held::Style, GestureLedger::Answer::Continue);
  } else {
    counts.answered(RandomInputCounts::Held::Style, GestureLedger::Answer::Closed);
    answerTopDialog(Answer::Escape);
  }
  advance(100);
}

// The rows' menus are there on the presets tab out of manage mode, where
// a guitarist goes first.
void RandomInput::showTheRowMenus(ZrPresetListWidget& panel) {
  if (panel.tabIndex() != 0) {
    for (ZrToggleButton* tab : panel.findChildren<ZrToggleButton*>()) {
      if (tab->index() == 0 && tab->isVisible()) leftClick(*tab, 100);
    }
  }
  auto* manage = panel.findChild<QWidget*>(QStringLiteral("manageButton"));
  if (manage != nullptr && manage->isVisible() && h.instance().controllers().isRegistered<PresetListSourceController>() &&
      h.instance().controllers().find<PresetListSourceController>().manageMode.value()) {
    leftClick(*manage, 100);
  }
}

// Right-clicks a built row and chooses `entry` in its menu; false when
// no menu opened or the entry is not there.
bool RandomInput::chooseFromRowMenu(ZrPresetListWidget& panel, const char* entry) {
  QWidget* window = nullptr;
  const std::optional<QPoint> at = someRowsName(panel, window);
  if (!at) return false;
  notePointer(window, *at, Qt::RightButton);
  QTest::mouseClick(window, Qt::RightButton, {}, *at);
  advance(static_cast<int>(ContextMenu::kOpeningMs));
  const auto routes = openRoutes(shownWindows);
  auto* menu = routes.empty() || !routes.back() ? nullptr : qobject_cast<ContextMenu*>(routes.back()->content());
  QWidget* item = menu ? menu->findChild<QWidget*>(QLatin1String(entry)) : nullptr;
  if (item == nullptr || !item->isVisible()) {
    if (menu != nullptr) answerTopDialog(Answer::Escape);
    return false;
  }
  QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
  advance(100);
  return true;
}

// A row pressed by its handle, moved a little, held while the list may be
// drawn again, then moved and released.
void RandomInput::holdADrag(ZrPresetListWidget& panel) {
  QWidget* handleWindow = nullptr;
  const std::optional<QPoint> at = someRowsHandle(panel, handleWindow);
  if (!at) return;
  QPointer<QWidget> window = handleWindow;
  const QPoint start = *at;
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, QPoint(start.x(), std::min(start.y() + 5, window->height() - 1)));
  counts.opened(RandomInputCounts::Held::Drag);
  holdOpen();
  if (!window) return;
  const int by = std::uniform_int_distribution<int>(-4, 4)(rng) * PresetListSourceController::kRowHeight;
  const QPoint end(start.x(), std::clamp(start.y() + by, 0, window->height() - 1));
  QTest::mouseMove(window, end);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  counts.answered(RandomInputCounts::Held::Drag, GestureLedger::Answer::Continue);
}

// Edits the preset the device plays on the device itself, when the window
// knows which it is; whether the window shows it edited now.
bool RandomInput::makeTheCurrentPresetEdited() {
  turnTheDevicesKnob();
  advance(200);
  return control().currentPreset && control().currentPreset->edited == 1;
}

void RandomInput::turnTheDevicesKnob() {
  if (messageOnItsWay()) return;
  const VirtualDeviceState state = server->snapshot();
  const int playing = control().playingIndex().value_or(-1);
  if (playing < 0 || playing >= static_cast<int>(control().presetList.size()) ||
      control().presetList[static_cast<std::size_t>(playing)].number != state.presetNumber(state.currentIndex()))
    return;
  server->turn(0, std::uniform_int_distribution<int>(0, 3)(rng), std::uniform_real_distribution<float>(0, 1)(rng));
  if (ledger) ledger->unitTurned();
}

bool RandomInput::messageOnItsWay() {
  const std::shared_ptr<ZrDevice> device = ZrDeviceManager::of(h.instance()).getCurrentDevice();
  const std::shared_ptr<zr::ZrMIDIDevice> link = device ? h.nativeDevice(device) : nullptr;
  return link != nullptr && link->queuedMessageCount() > 0;
}

void RandomInput::closeOpenDialogs(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const auto routes = openRoutes(shownWindows);
    if (routes.empty()) return;
    zr::Route* top = routes.back();
    if (top == nullptr) continue;
    QAbstractButton* button = nullptr;
    for (const char* name : {"cancel", "close", "confirm", "ok"}) {
      button = top->content() ? top->content()->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
      // Clicked where its window shows it (a sheet taller than the window
      // shows only part of it).
      if (button != nullptr && button->isVisible() && button->isEnabled() && shownMiddle(*button)) break;
      button = nullptr;
    }
    if (button != nullptr) {
      leftClick(*button, 500);
    } else {
      QTest::keyClick(top, Qt::Key_Escape);
      advance(500);
    }
  }
}

}  // namespace zr::test
