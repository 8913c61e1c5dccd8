#include "RandomInput.h"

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

}  // namespace

void RandomInput::maybeSpoilAnswers() {
  if ((GetParam().faults != DeviceFaults::Late && GetParam().faults != DeviceFaults::Some) || chance() >= 2) return;
  const MessageMatch request =
      kFaultableRequests[std::uniform_int_distribution<std::size_t>(0, kFaultableRequests.size() - 1)(rng)];
  const int times = std::uniform_int_distribution<int>(1, 3)(rng);
  const int kind = GetParam().faults == DeviceFaults::Late ? 0 : chance();
  if (kind < 40) {
    server->addFault(ScriptedFault::late(request, std::uniform_int_distribution<int>(200, 4000)(rng)).repeated(times));
  } else if (kind < 80) {
    server->addFault(ScriptedFault::silent(request).repeated(times));
  } else {
    server->addFault(ScriptedFault::truncated(request, 4).repeated(times));
  }
}

// Now and then, with the list in step, in the seeds that lose answers
// about the list: two of them go missing in a row (a list answer and a
// move's echo, in either order) or a move never reaches the device; the
// user drags a row, clicks another (whose switch may then wait) and turns
// the device's own knob, as a guitarist would.
void RandomInput::maybeLoseAnswersAboutTheList() {
  if (GetParam().faults != DeviceFaults::LostListAndEchoes || chance() >= 2) return;
  auto* panel = content->findChild<ZrPresetListWidget*>();
  if (panel == nullptr || !panel->isVisible() || !control().listInStep()) return;
  // A fault of the last round whose message never came (no drag took).
  server->clearFaults();
  const MessageMatch list{Control::kPresetValueAddress, static_cast<uint32_t>(Control::kPresetList)};
  const MessageMatch move{Control::kMoveAddress, std::nullopt};
  switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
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
    default:
      server->addFault(ScriptedFault::unheard(move));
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
  if (chance() < 50) saveAsOnTheOfferedSlot();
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
  PopupMenuPanel* menu = field->menu();
  auto* rows = menu ? qobject_cast<SelectionWidget*>(menu->content()) : nullptr;
  if (rows == nullptr) return;
  // A row in view of the menu.
  const QPoint at = randomPointIn(rows->viewport()->rect());
  QWidget* window = rows->viewport()->window();
  const QPoint inWindow = rows->viewport()->mapTo(window, at);
  notePointer(window, inWindow, Qt::LeftButton);
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
  advance(400);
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
      names = {"confirm", "ok", "save"};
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
void RandomInput::holdOpen() {
  for (int round = std::uniform_int_distribution<int>(1, 3)(rng); round > 0; --round) {
    advance(std::uniform_int_distribution<int>(10, 3000)(rng));
    const int what = chance();
    if (what < 35) {
      stepOnTheUnit();
    } else if (what < 70 && control().listInStep()) {
      static_cast<void>(control().startLoadPresetList());
    }
  }
  advance(std::uniform_int_distribution<int>(10, 3000)(rng));
}

// Now and then a gesture held open across the unit's own switches and the
// list read again: Save As's sheet, the arrows' and the click's save
// questions, a row menu's question, a row held by the pointer. Half the
// time a drag goes first: with lost echoes, its move is read again
// under what is held.
void RandomInput::maybeHoldAGesture() {
  ZrPresetListWidget* panel = listPanel();
  if (chance() >= 2 || panel == nullptr || !panel->isVisible() || !openRoutes(shownWindows).empty()) return;
  if (chance() < 50) {
    dragListRow(*panel);
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    if (!openRoutes(shownWindows).empty()) return;
  }
  // A row menu's question twice as often as each other: its Import asks
  // nothing here (no file is chosen), and only its Delete's question can
  // leave a choice behind.
  switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
      holdSaveAs();
      break;
    case 1:
      holdTheArrowsQuestion(*panel);
      break;
    case 2:
      holdTheClicksQuestion(*panel);
      break;
    case 3:
    case 4:
      holdARowMenusQuestion(*panel);
      break;
    default:
      holdADrag(*panel);
      break;
  }
  advance(std::uniform_int_distribution<int>(10, 300)(rng));
}

void RandomInput::holdSaveAs() {
  if (chance() < 50) makeTheCurrentPresetEdited();
  if (!openSaveAs()) return;
  holdOpen();
  if (chance() < 40) {
    chooseASlot();
    holdOpen();
  }
  answerTopDialog(someAnswer());
}

void RandomInput::holdTheArrowsQuestion(ZrPresetListWidget& panel) {
  if (!makeTheCurrentPresetEdited()) return;
  const Qt::Key key = chance() < 50 ? Qt::Key_Down : Qt::Key_Up;
  QWidget* list = panel.listView();
  noteKey(*list, key);
  QTest::keyClick(list, key);
  advance(10);
  if (openRoutes(shownWindows).empty()) return;
  holdOpen();
  answerTopDialog(someAnswer());
}

void RandomInput::holdTheClicksQuestion(ZrPresetListWidget& panel) {
  if (!makeTheCurrentPresetEdited()) return;
  clickListRow(panel);
  advance(10);
  if (openRoutes(shownWindows).empty()) return;
  holdOpen();
  answerTopDialog(someAnswer());
}

// Delete, Paste (of a preset copied first) or Import from a row's menu,
// half the time with a few rows ticked first (the menu may be opened on
// one of them or elsewhere).
void RandomInput::holdARowMenusQuestion(ZrPresetListWidget& panel) {
  // Delete twice as often: its question is the one a left-over choice
  // would empty a preset through.
  static const std::vector<const char*> kEntries{"Delete", "Delete", "Paste", "Import"};
  showTheRowMenus(panel);
  if (chance() < 50) {
    for (int ticks = std::uniform_int_distribution<int>(1, 3)(rng); ticks > 0; --ticks) {
      if (clickListRow(panel, Qt::ControlModifier)) advance(10);
    }
  }
  const char* entry = kEntries[std::uniform_int_distribution<std::size_t>(0, kEntries.size() - 1)(rng)];
  if (QLatin1String(entry) == QLatin1String("Paste") && !chooseFromRowMenu(panel, "Copy")) return;
  if (!chooseFromRowMenu(panel, entry)) return;
  const std::size_t menu = lastSeen;
  const auto routes = openRoutes(shownWindows);
  if (routes.empty()) return;
  holdOpen();
  const QPointer<zr::Route> question = routes.back();
  const Answer answer = someAnswer();
  answerTopDialog(answer);
  // The question closes (it slides away) before the next gesture.
  for (int waited = 0; waited < 1000 && question && question->isActive(); waited += 50) advance(50);
  if (question && question->isActive()) return;
  // Cancelled or closed, the question takes its menu's choice back.
  if (answer != Answer::Continue) ledger->withdraw(menu);
  // A question not answered with Continue leaves nothing behind for the
  // next menu: most times another row's Delete follows, confirmed.
  if (answer == Answer::Continue || chance() >= 80) return;
  if (!openRoutes(shownWindows).empty() || !chooseFromRowMenu(panel, "Delete")) return;
  if (!openRoutes(shownWindows).empty()) answerTopDialog(Answer::Continue);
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
  holdOpen();
  if (!window) return;
  const int by = std::uniform_int_distribution<int>(-4, 4)(rng) * PresetListSourceController::kRowHeight;
  const QPoint end(start.x(), std::clamp(start.y() + by, 0, window->height() - 1));
  QTest::mouseMove(window, end);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

// Edits the preset the device plays on the device itself, when the window
// knows which it is; whether the window shows it edited now.
bool RandomInput::makeTheCurrentPresetEdited() {
  turnTheDevicesKnob();
  advance(200);
  return control().currentPreset && control().currentPreset->edited == 1;
}

// On the preset the device plays, when the window knows which: a switch
// the window sent may still be on its way, and then the turn would race it.
void RandomInput::turnTheDevicesKnob() {
  const VirtualDeviceState state = server->snapshot();
  const int playing = control().playingIndex();
  if (playing < 0 || playing >= static_cast<int>(control().presetList.size()) ||
      control().presetList[static_cast<std::size_t>(playing)].number != state.presetNumber(state.currentIndex()))
    return;
  server->turn(0, std::uniform_int_distribution<int>(0, 3)(rng), std::uniform_real_distribution<float>(0, 1)(rng));
}

// Closes what the run opened and may leave open: each dialog by its own
// cancel or close button (a warning by its only button), a popup by
// Escape. Dialogs that show progress close themselves.
void RandomInput::closeOpenDialogs() {
  for (int round = 0; round < 20; ++round) {
    const auto routes = openRoutes(shownWindows);
    if (routes.empty()) return;
    zr::Route* top = routes.back();
    if (top == nullptr) continue;
    QAbstractButton* button = nullptr;
    for (const char* name : {"cancel", "close", "confirm", "ok"}) {
      button = top->content() ? top->content()->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
      if (button != nullptr && button->isVisible() && button->isEnabled()) break;
      button = nullptr;
    }
    if (button != nullptr) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      QTest::keyClick(top, Qt::Key_Escape);
    }
    advance(500);
  }
}

}  // namespace zr::test
