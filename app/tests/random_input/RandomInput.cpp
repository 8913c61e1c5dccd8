#include "RandomInput.h"

namespace zr::test {

namespace {

// What a row's menu or the toolbar may do to the presets they act on (a
// rename sheet sets the style too), and what each of their entries does:
// an import goes where its location sheet says (see noteOpened), an export
// and a copy write nothing.
const std::vector<Change> kListWrites{Change::Delete, Change::Copy, Change::Rename, Change::Style};
const std::map<QString, std::vector<Change>> kEntryWrites{
    {QStringLiteral("Import"), {}},
    {QStringLiteral("Export"), {}},
    {QStringLiteral("Rename"), {Change::Rename, Change::Style}},
    {QStringLiteral("Copy"), {}},
    {QStringLiteral("Paste"), {Change::Copy}},
    {QStringLiteral("Delete"), {Change::Delete}},
};
// A click or a key on a row: its style, or a switch to it.
const std::vector<Change> kRowWrites{Change::Style, Change::Select};

// Keys a user presses in these windows; none of them leaves the program.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
const std::vector<Key> kKeys{
    {Qt::Key_Tab, Qt::NoModifier},        {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},      {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Up, Qt::ShiftModifier},      {Qt::Key_Down, Qt::ShiftModifier},    {Qt::Key_Return, Qt::NoModifier},
    {Qt::Key_Enter, Qt::NoModifier},      {Qt::Key_Escape, Qt::NoModifier},     {Qt::Key_Space, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},     {Qt::Key_Backspace, Qt::NoModifier},  {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},        {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_A, Qt::NoModifier},          {Qt::Key_Z, Qt::ShiftModifier},       {Qt::Key_5, Qt::NoModifier},
    {Qt::Key_Minus, Qt::NoModifier},      {Qt::Key_Period, Qt::NoModifier},     {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},     {Qt::Key_V, Qt::ControlModifier},     {Qt::Key_Z, Qt::ControlModifier},
};

}  // namespace

void RandomInputPicker::pickFiles(const Request& request, FilesChosen done) {
  const QStringList files = presetFiles();
  if (!request.extensions.contains(QStringLiteral("prst")) || files.isEmpty()) {
    done({});
    return;
  }
  done({files[std::uniform_int_distribution<qsizetype>(0, files.size() - 1)(rng)]});
}

void RandomInputPicker::pickFolder(const QString&, FolderChosen done) { done(folder.path()); }

QStringList RandomInputPicker::presetFiles() const {
  QStringList out;
  for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("*.prst")}, QDir::Files, QDir::Name))
    out << QDir(folder.path()).filePath(name);
  return out;
}

RandomInput::RandomInput() {
  // The run is about the pages, not the first-run tips over them.
  h.instance().preferences().setFirstInstallation(false);
  auto* layout = new QVBoxLayout(&mainWindow);
  layout->setContentsMargins(0, 0, 0, 0);
  service = zr::test::serveSettingsWindows(h, mainWindow, picker);
  content = zrMain(h.instance());
  layout->addWidget(content);
  mainWindow.resize(1400, 740);
  mainWindow.show();
}

RandomInput::~RandomInput() {
  service->closeAll();
  delete content;
  h.instance().close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Time passes for both sides and the window's posted events run, as the
// event loop would run them.
void RandomInput::advance(int ms) {
  watchOpenedDialogs();
  // Nobody ticks a row or copies a preset while only time passes: the
  // ticks after it are these, or fewer (a delete carried out takes its
  // presets' ticks away), and the copied preset is this one, if any.
  ZrPresetListWidget* panel = content != nullptr ? listPanel() : nullptr;
  const std::vector<int> ticked = panel != nullptr ? drawnTicks(*panel) : std::vector<int>{};
  const int copied = copiedPreset();
  listChanged = false;
  h.advance(ms);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  panel = content != nullptr ? listPanel() : nullptr;
  if (listChanged && panel != nullptr) {
    for (const int number : drawnTicks(*panel))
      if (std::find(ticked.begin(), ticked.end(), number) == ticked.end())
        ADD_FAILURE() << "the list, changed under the ticks, moved one onto preset " << number << ", which nobody ticked";
  }
  if (listChanged && copied >= 0 && copiedPreset() >= 0 && copiedPreset() != copied)
    ADD_FAILURE() << "the list, changed under the copied preset " << copied << ", now copies preset " << copiedPreset();
  watchOpenedDialogs();
}

int RandomInput::copiedPreset() {
  const int at = control().copyPresetIndex;
  return at >= 0 && at < static_cast<int>(control().presetList.size())
             ? control().presetList[static_cast<std::size_t>(at)].number
             : -1;
}

void RandomInput::watchTheList() {
  listWatch = control().onListChanged([this](const std::vector<int>&) { listChanged = true; });
}

bool RandomInput::connectAndLoad() {
  h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs));
  for (int t = 0; t < 10'000 && control().presetList.size() != VirtualDeviceState::kPresetCount; t += 100)
    advance(100);
  return control().presetList.size() == VirtualDeviceState::kPresetCount;
}

// The four settings windows, each opened as its menu entry opens it, unless open.
void RandomInput::openSettingsWindows() {
  auto& manager = ZrMultiWindowManager::of(h.instance());
  for (const WindowKey key : {WindowKey::globalSettings, WindowKey::globalEQ, WindowKey::globalFW,
                              WindowKey::globalAbout}) {
    const auto info = manager.windowInfos().find(key);
    if (info == manager.windowInfos().end() || service->window(info->second.windowId) == nullptr)
      menu_actions::showSettingsWindow(h.instance(), key);
  }
}

QPoint RandomInput::randomPointIn(const QRect& area) {
  std::uniform_int_distribution<int> x(area.left(), std::max(area.left(), area.right()));
  std::uniform_int_distribution<int> y(area.top(), std::max(area.top(), area.bottom()));
  return {x(rng), y(rng)};
}

// The preset the list draws at list position `position`: its row when
// built, else the list the rows are built from (a row scrolled away).
int RandomInput::drawnAt(int position) {
  if (ZrPresetListWidget* panel = listPanel()) {
    for (int i = 0; i < panel->listView()->itemCount(); ++i) {
      const ZrPresetItem* row = panel->rowAt(i);
      if (row != nullptr && row->props().index == position) return row->props().pick.number;
    }
  }
  return position >= 0 && position < static_cast<int>(control().presetList.size())
             ? control().presetList[static_cast<std::size_t>(position)].number
             : -1;
}

std::vector<int> RandomInput::drawnTicks(ZrPresetListWidget& panel) {
  std::vector<int> out;
  for (const int position : panel.selectedRows()) out.push_back(drawnAt(position));
  return out;
}

std::size_t RandomInput::noteSeen(GestureLedger::Seen seen) {
  seen.gesture = "event " + std::to_string(eventIndex) + ": " + seen.gesture;
  lastSeen = ledger->saw(std::move(seen));
  lastSeenEvent = eventIndex;
  return lastSeen;
}

void RandomInput::awaitChoice(std::size_t entry) { choices.push_back({entry, eventIndex, {}}); }

void RandomInput::notePointer(QWidget* window, QPoint at, Qt::MouseButton button) {
  if (!ledger || window == nullptr) return;
  noteSlotChosen(window, at);
  QWidget* under = window->childAt(at);
  ZrPresetListWidget* panel = listPanel();
  for (QWidget* w = under; w != nullptr && w != window; w = w->parentWidget()) {
    if (panel == nullptr) continue;
    if (auto* row = qobject_cast<ZrPresetItem*>(w)) {
      const int number = row->props().pick.number;
      const int current = drawnCurrent();
      if (button == Qt::RightButton) {
        // A menu acts on the ticked rows when opened on one, else on its row.
        const std::vector<int> ticked = drawnTicks(*panel);
        const bool onTicked = std::find(ticked.begin(), ticked.end(), number) != ticked.end();
        awaitChoice(noteSeen({"menu on preset " + std::to_string(number), "menu",
                              onTicked ? ticked : std::vector<int>{number}, kListWrites, -1, current}));
      } else {
        noteSeen({"click on preset " + std::to_string(number), "click", {number}, kRowWrites, -1, current});
      }
      return;
    }
    // An entry of a row's menu: the menu's writes are that entry's.
    if (const auto writes = kEntryWrites.find(w->objectName());
        button == Qt::LeftButton && writes != kEntryWrites.end() && w->parentWidget() != panel->toolbar()) {
      for (QWidget* menu = w; menu != nullptr; menu = menu->parentWidget()) {
        if (qobject_cast<ContextMenu*>(menu) == nullptr) continue;
        if (!choices.empty()) ledger->narrow(choices.back().entry, writes->second);
        return;
      }
    }
    if (noteToolbarButton(*panel, *w)) return;
  }
}

bool RandomInput::noteToolbarButton(ZrPresetListWidget& panel, QWidget& w) {
  if (panel.toolbar() == nullptr || w.parentWidget() != panel.toolbar() || !qobject_cast<QAbstractButton*>(&w))
    return false;
  const int current = drawnCurrent();
  const QString key = w.objectName();
  const auto writes = kEntryWrites.find(key.endsWith(QLatin1String(" Preset")) ? key.section(QLatin1Char(' '), 0, 0) : key);
  awaitChoice(noteSeen({"toolbar " + key.toStdString(), "toolbar", drawnTicks(panel),
                        writes != kEntryWrites.end() ? writes->second : kListWrites, -1, current}));
  return true;
}

// A slot of Save As's sheet under the pointer: the preset drawn there now.
void RandomInput::noteSlotChosen(QWidget* window, QPoint at) {
  ZrPresetSettingWidget* strip = presetStrip();
  zr::Route* sheet = strip ? strip->saveDialog() : nullptr;
  if (!ledger || sheet == nullptr || !answers.watched(sheet)) return;
  auto* field = sheet->content()->findChild<DropdownSearchField*>();
  PopupMenuPanel* menu = field ? field->menu() : nullptr;
  auto* rows = menu ? qobject_cast<SelectionWidget*>(menu->content()) : nullptr;
  if (rows == nullptr) return;
  const QPoint inRows = rows->viewport()->mapFromGlobal(window->mapToGlobal(at));
  if (!rows->viewport()->rect().contains(inRows)) return;
  const int slot = rows->rowAt(inRows);
  if (slot >= 0) ledger->slotChosen(saveAsOpening, drawnAt(slot));
}

// An arrow key to the list: the current preset, and the one drawn next to
// it. A key to a row's own widget (its style box) chooses that row; one
// to a toolbar button may press it.
void RandomInput::noteKey(QWidget& receiver, Qt::Key key) {
  ZrPresetListWidget* panel = listPanel();
  if (!ledger || panel == nullptr) return;
  if (noteToolbarButton(*panel, receiver)) return;
  for (QWidget* w = &receiver; w != nullptr; w = w->parentWidget()) {
    if (auto* row = qobject_cast<ZrPresetItem*>(w)) {
      const int number = row->props().pick.number;
      const int current = drawnCurrent();
      noteSeen({"key on preset " + std::to_string(number), "key", {number}, kRowWrites, -1, current});
      break;
    }
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down) return;
  QWidget* list = panel->listView();
  if (&receiver != list && !list->isAncestorOf(&receiver)) return;
  const int current = drawnCurrent();
  const int next = drawnNextTo(*panel, key == Qt::Key_Down);
  noteSeen({"arrow on preset " + std::to_string(current) + " towards preset " + std::to_string(next), "arrow",
            {next}, {Change::Select}, -1, current});
}

// The preset drawn below (or above) the current one, with wrap, or the
// first (last) row drawn when the current one is filtered out: its row
// when built, else the list the rows are built from (a row scrolled
// away); -1 when no row is drawn.
int RandomInput::drawnNextTo(ZrPresetListWidget& panel, bool down) {
  const int count = panel.listView()->itemCount();
  if (count == 0 || !h.instance().controllers().isRegistered<PresetListSourceController>()) return -1;
  const PresetListSourceController& c = h.instance().controllers().find<PresetListSourceController>();
  int current = -1;
  for (int i = 0; i < count && current < 0; ++i)
    if (const ZrPresetItem* row = panel.rowAt(i); row != nullptr && row->props().selected) current = i;
  if (current < 0) current = c.getFilteredItemsForListModelsIndex(c.selectedIndex.value());
  const int next = current < 0 ? (down ? 0 : count - 1) : (current + (down ? 1 : count - 1)) % count;
  if (const ZrPresetItem* row = panel.rowAt(next)) return row->props().pick.number;
  return drawnAt(c.getListModelsIndexForFilteredItems(next));
}

bool RandomInput::asksToSave(zr::Route& route) {
  const QString question =
      zrTr(h.instance().locale().value(), u"Previous preset has been changed, do you want to save the preset?");
  const QList<QLabel*> labels = route.findChildren<QLabel*>();
  return std::any_of(labels.begin(), labels.end(), [&question](QLabel* label) { return label->text() == question; });
}

void RandomInput::watchOpenedDialogs() {
  if (!ledger) return;
  answers.sweep();
  for (const QPointer<zr::Route>& route : openRoutes(shownWindows)) {
    if (!route || !route->isActive() || answers.watched(route)) continue;
    RouteAnswers::OnAnswer onAnswer = noteOpened(*route);
    // The last gesture awaiting a choice takes every dialog opened since.
    if (!choices.empty()) {
      choices.back().routes.emplace_back(route);
      onAnswer = [this, entry = choices.back().entry, then = std::move(onAnswer)](GestureLedger::Answer answer) {
        for (Choice& choice : choices)
          if (choice.entry == entry && answer == GestureLedger::Answer::Continue) choice.continued = true;
        if (then) then(answer);
      };
    }
    answers.watch(route, std::move(onAnswer));
  }
  endChoices();
}

RouteAnswers::OnAnswer RandomInput::noteOpened(zr::Route& route) {
  ZrPresetSettingWidget* strip = presetStrip();
  if (strip != nullptr && strip->saveDialog() == &route) {
    const int current = drawnCurrent();
    // Saved, the window switches to the slot saved into.
    saveAsOpening = noteSeen({"Save As", "Save As", {current}, {Change::Select}, current, current});
    return [this, opening = saveAsOpening](GestureLedger::Answer answer) { ledger->answered(opening, answer); };
  }
  if (asksToSave(route)) {
    // Opened by the gesture just made (a click or key on a row, an arrow, an
    // export), about the preset drawn as current when it was made (the list
    // may draw the clicked preset by now, its switch waiting for the
    // answer); or by a switch that waited, about the preset drawn as
    // current now.
    std::optional<std::size_t> opener;
    std::string kind = "waiting switch's question";
    if (lastSeenEvent == eventIndex) {
      const std::string& by = ledger->kindOf(lastSeen);
      if (by == "click" || by == "key") kind = "click's question";
      if (by == "arrow") kind = "arrows' question";
      if (by == "menu" || by == "toolbar") kind = "export's question";
      if (kind != "waiting switch's question") opener = lastSeen;
    }
    const int about = opener ? ledger->currentOf(*opener) : drawnCurrent();
    const std::size_t question = ledger->saveQuestionOpened(about, opener, kind);
    return [this, question](GestureLedger::Answer answer) { ledger->saveQuestionAnswered(question, answer); };
  }
  // (The IR and clone import sheets never open: their files' pick is
  // cancelled.)
  auto* sheet = qobject_cast<ImportAlertSheet*>(route.content());
  if (sheet != nullptr) {
    // Its rows are the list as drawn now: Import imports into the presets
    // drawn at the rows ticked as it is pressed.
    std::vector<int> listed;
    for (int i = 0; i < static_cast<int>(control().presetList.size()); ++i) listed.push_back(drawnAt(i));
    QPointer<ImportAlertSheet> shown = sheet;
    return [this, shown, listed](GestureLedger::Answer answer) {
      if (answer != GestureLedger::Answer::Continue || !shown) return;
      std::vector<int> chosen;
      for (const int row : shown->selection().getSelectLocation())
        if (row >= 0 && row < static_cast<int>(listed.size())) chosen.push_back(listed[static_cast<std::size_t>(row)]);
      noteSeen({"Import sheet", "Import sheet", chosen, {Change::Import}, -1, drawnCurrent()});
    };
  }
  return {};
}

void RandomInput::endChoices() {
  std::erase_if(choices, [this](const Choice& choice) {
    const bool open = std::any_of(choice.routes.begin(), choice.routes.end(),
                                  [](const QPointer<zr::Route>& r) { return r && r->isActive(); });
    if (open || (choice.routes.empty() && choice.event == eventIndex)) return false;
    if (!choice.continued) ledger->withdraw(choice.entry);
    return true;
  });
}

// One user action on a random reachable widget.
void RandomInput::randomEvent() {
  const auto widgets = reachableWidgets(shownWindows);
  if (widgets.empty()) return;
  QPointer<QWidget> target = widgets[std::uniform_int_distribution<std::size_t>(0, widgets.size() - 1)(rng)];
  if (!target) return;
  // Where a user can point: the part of the widget its window shows (a
  // row scrolled out of its list shows none).
  const QRect shown = target->visibleRegion().boundingRect();
  if (shown.isEmpty()) return;
  const QPoint at = randomPointIn(shown);
  const int kind = chance();
  QWidget* focus = QApplication::focusWidget();
  QWidget* receiver = kind < 75 ? widgetAt(*target, at) : (focus != nullptr && focus->isVisible() ? focus : target.data());
  // A click stays where the pointer is, in its window: a press that moves
  // the widget (a field that grows, a row that opens) does not move the
  // release with it.
  QWidget* window = target->window();
  const QPoint inWindow = target->mapTo(window, at);
  if (kind < 40) {
    notePointer(window, inWindow, Qt::LeftButton);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
  } else if (kind < 45) {
    notePointer(window, inWindow, Qt::LeftButton);
    // Its first click may close a popup over the list, or change what the
    // list draws (a style chosen in the filter's popup rebuilds the rows):
    // the second press reaches what is drawn when it comes, and is noted
    // then.
    const LaterPresses second(window, [this, window, inWindow] { notePointer(window, inWindow, Qt::LeftButton); });
    QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
  } else if (kind < 48) {
    if (!opensQtsOwnMenu(*target, at)) {
      notePointer(window, inWindow, Qt::RightButton);
      QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
    }
  } else if (kind < 63) {
    drag(target, at);
  } else if (kind < 75) {
    wheel(*target, at);
  } else {
    const Key& key = kKeys[std::uniform_int_distribution<std::size_t>(0, kKeys.size() - 1)(rng)];
    noteKey(*receiver, key.key);
    QTest::keyClick(receiver, key.key, key.modifiers);
  }
}

// A press, a few moves with time between them (so that hold timers run),
// and a release somewhere in the same window.
void RandomInput::drag(QPointer<QWidget> target, QPoint from) {
  QPointer<QWidget> window = target->window();
  const QPoint pressAt = target->mapTo(window, from);
  notePointer(window, pressAt, Qt::LeftButton);
  QTest::mousePress(target, Qt::LeftButton, {}, from);
  const QPoint end = randomPointIn(*window);
  const int steps = std::uniform_int_distribution<int>(1, 4)(rng);
  for (int i = 1; i <= steps && window; ++i) {
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    if (!window) break;
    const QPoint global = target ? target->mapToGlobal(from) : window->mapToGlobal(from);
    const QPoint endGlobal = window->mapToGlobal(end);
    const QPoint step = window->mapFromGlobal(global + (endGlobal - global) * i / steps);
    // The pointer stays over the window, wherever the pressed widget went.
    QTest::mouseMove(window, QPoint(std::clamp(step.x(), 0, window->width() - 1),
                                    std::clamp(step.y(), 0, window->height() - 1)));
  }
  // A release goes where the pointer is, whatever the press did to its
  // widget, inside the window as it is now (the drag may have resized it).
  QWidget* releaseOn = window ? window.data() : &mainWindow;
  const QPoint releaseAt = window ? QPoint(std::clamp(end.x(), 0, window->width() - 1),
                                           std::clamp(end.y(), 0, window->height() - 1))
                                  : QPoint(1, 1);
  noteSlotChosen(releaseOn, releaseAt);
  QTest::mouseRelease(releaseOn, Qt::LeftButton, {}, releaseAt);
}

void RandomInput::wheel(QWidget& target, QPoint at) {
  const int notches = std::uniform_int_distribution<int>(-3, 3)(rng);
  const Qt::KeyboardModifiers modifiers = chance() < 15 ? Qt::ControlModifier : Qt::NoModifier;
  QWheelEvent event(QPointF(at), QPointF(target.mapToGlobal(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&target, &event);
}

// A left click on `widget` where the user points at it, as the window
// system delivers it, then `thenMs` of time; nothing when none of it is
// shown.
void RandomInput::leftClick(QWidget& widget, int thenMs) {
  const std::optional<QPoint> at = shownMiddle(widget);
  if (!at) return;
  QWidget* window = widget.window();
  notePointer(window, *at, Qt::LeftButton);
  QTest::mouseClick(window, Qt::LeftButton, {}, *at);
  advance(thenMs);
}

// Where the user points on `area` of `widget` (all of it by default): the
// middle of the part its window shows, in the window's coordinates; none
// when none is shown (a row half scrolled out of its list shows only
// part of its name).
std::optional<QPoint> RandomInput::shownMiddle(QWidget& widget, QRect area) {
  const QRect shown = widget.visibleRegion().boundingRect() & (area.isNull() ? widget.rect() : area);
  if (shown.isEmpty()) return std::nullopt;
  return widget.mapTo(widget.window(), shown.center());
}

// The preset the librarian draws as current: its marked row, or, when
// that row is not built, its selection.
int RandomInput::drawnCurrent() {
  auto* panel = content->findChild<ZrPresetListWidget*>();
  if (panel == nullptr) return -1;
  for (int i = 0; i < panel->listView()->itemCount(); ++i) {
    const ZrPresetItem* row = panel->rowAt(i);
    if (row != nullptr && row->props().selected) return row->props().pick.number;
  }
  if (!h.instance().controllers().isRegistered<PresetListSourceController>()) return -1;
  return control().pickAt(h.instance().controllers().find<PresetListSourceController>().selectedIndex.value()).number;
}

// A built row of the list, by its filtered position; -1 when none is.
int RandomInput::someBuiltRow(ZrPresetListWidget& panel) {
  // One of the rows on show: a guess among all 240 missed most of the time.
  std::vector<int> shown;
  for (int i = 0; i < panel.listView()->itemCount(); ++i)
    if (panel.rowAt(i) != nullptr && !panel.rowAt(i)->visibleRegion().isEmpty()) shown.push_back(i);
  if (shown.empty()) return -1;
  return shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(rng)];
}

// Where the user points at a row on show, picked at random: its name, or
// its drag handle; with the row's `window`. None when no row's part is shown.
std::optional<QPoint> RandomInput::someRowsName(ZrPresetListWidget& panel, QWidget*& window) {
  const int i = someBuiltRow(panel);
  ZrPresetItem* row = i < 0 ? nullptr : panel.rowAt(i);
  if (row == nullptr) return std::nullopt;
  window = row->window();
  return shownMiddle(*row, row->nameRect());
}

std::optional<QPoint> RandomInput::someRowsHandle(ZrPresetListWidget& panel, QWidget*& window) {
  const int i = someBuiltRow(panel);
  QWidget* handle = i < 0 ? nullptr : panel.listView()->dragHandle(i);
  if (handle == nullptr) return std::nullopt;
  window = handle->window();
  return shownMiddle(*handle);
}

void RandomInput::dragListRow(ZrPresetListWidget& panel) {
  QWidget* window = nullptr;
  const std::optional<QPoint> at = someRowsHandle(panel, window);
  if (!at) return;
  const QPoint start = *at;
  const int by = std::uniform_int_distribution<int>(-4, 4)(rng) * PresetListSourceController::kRowHeight;
  const QPoint end(start.x(), std::clamp(start.y() + by, 0, window->height() - 1));
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, end);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

// Clicks a built row's name (with `modifiers`); false when none is built.
bool RandomInput::clickListRow(ZrPresetListWidget& panel, Qt::KeyboardModifiers modifiers) {
  QWidget* window = nullptr;
  const std::optional<QPoint> at = someRowsName(panel, window);
  if (!at) return false;
  notePointer(window, *at, Qt::LeftButton);
  QTest::mouseClick(window, Qt::LeftButton, modifiers, *at);
  return true;
}

}  // namespace zr::test
