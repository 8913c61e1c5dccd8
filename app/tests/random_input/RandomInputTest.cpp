// The program's windows under random input: the main window as the program
// builds it, connected through the real library to its virtual device, and
// its four settings windows, given a thousand clicks, drags, wheel steps and
// key presses a seed on whatever is visible and enabled, in virtual time so
// that timers and the device's answers run between them. Some seeds let the
// device answer late (in order, as over its one cable), some also not at
// all or cut short or lose the window's writes on their way in, some lose
// every move's echo. Now and then a sheet, a question, a popup or a drag of
// the list is held open while the unit steps to another preset by itself
// and the list is read again (README.md says which and how often).
//
// Each seed must end with nothing crashed, no Qt warning and no uncaught
// error in a task (both fail the test where they happen), no dialog the run
// cannot close, no spinner left open, and no write the device took but one
// a gesture of the test's chose, in time, as it saw the list drawn then
// (GestureLedger), whatever answers went missing; no edits dropped without a
// question about them. Once every answer still due has come, before
// anything is read again, the main window's models must equal the device's
// state and each settings window's models the main window's, wherever no
// answer went missing or came cut short: the window could not know of
// those, so only a last full load must mend them. Each seed prints what it
// did (RandomInputCounts).
//
// More seeds: ZR_RANDOM_INPUT_SEEDS=<count> adds that many from 1000 on;
// ZR_RANDOM_INPUT_EVENTS=<count> sets the events per seed.

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "RandomInput.h"

namespace zr::test {

const char* faultsName(DeviceFaults faults) {
  switch (faults) {
    case DeviceFaults::None:
      return "";
    case DeviceFaults::Late:
      return "WithLateAnswers";
    case DeviceFaults::Some:
      return "WithFaults";
    case DeviceFaults::LostEchoes:
      return "WithLostMoveEchoes";
    case DeviceFaults::LostListAndEchoes:
      return "WithLostListAndEchoes";
  }
  return "";
}

std::ostream& operator<<(std::ostream& out, const Seed& seed) { return out << seed.value << faultsName(seed.faults); }

namespace {

// Run by default. A seed that once found a fault stays here, with what it found.
const std::vector<Seed> kFixedSeeds{
    // The model editor's category list deleted its dropdown while the row
    // click was still running in it (use after free).
    {1009, DeviceFaults::Some},
    // The main window showed the current preset unedited while the device
    // had it edited: a selection that only followed the device dropped the
    // flag, after a drag that moved the current preset or when a preset the
    // device switched to was edited before its data came (seen with 1000
    // too; it depends on when the device's answers come in).
    {1006, DeviceFaults::None},
    // Answers come late but every one comes: each model is compared with
    // the device before the last load, where a divergence still shows.
    {1002, DeviceFaults::Late},
    // Also: an arrow let go under the click's save question switched to the
    // preset the device played, dropping the edits that question was about
    // (1003 too).
    {1005, DeviceFaults::Late},
    // Style pushes held behind a late answer came after the user had moved
    // rows, and landed on the presets that took their places.
    {1149, DeviceFaults::Late},
    // A move's late echo came while the save question of a click was open,
    // and the list followed the clicked preset without the device switching.
    {1035, DeviceFaults::Late},
    // Every move's echo went missing, and later answers were carried
    // through moves the device had already made: a save question's answer
    // wrote the edited preset into another preset's slot (1047), the window
    // ended on another preset than the device (1003).
    {1047, DeviceFaults::LostEchoes},
    {1003, DeviceFaults::LostEchoes},
    // Two answers about the list lost in a row, or a move that never
    // reached the device: the window ended with another list than the
    // device's when commands went out on a guessed list (1094), or when a
    // move went out between a list read and its answer (1049); and (1049)
    // when a read of a preset the unit had left, held behind a move, went
    // after a newer read and made that preset current again.
    {1094, DeviceFaults::LostListAndEchoes},
    {1049, DeviceFaults::LostListAndEchoes},
};

// What the device does in the extra seeds, in turn from 1000 on.
const std::vector<DeviceFaults> kExtraSeedFaults{DeviceFaults::None, DeviceFaults::Some, DeviceFaults::Late,
                                                 DeviceFaults::LostEchoes, DeviceFaults::LostListAndEchoes};

int environmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::vector<Seed> seeds() {
  std::vector<Seed> out = kFixedSeeds;
  const int extra = environmentNumber("ZR_RANDOM_INPUT_SEEDS", 0);
  for (int i = 0; i < extra; ++i) {
    const unsigned value = 1000u + static_cast<unsigned>(i);
    if (std::none_of(kFixedSeeds.begin(), kFixedSeeds.end(), [value](const Seed& s) { return s.value == value; }))
      out.push_back({value, kExtraSeedFaults[static_cast<std::size_t>(i) % kExtraSeedFaults.size()]});
  }
  return out;
}


}  // namespace

TEST_P(RandomInput, LeavesNoDialogBehindAndTheModelsEqualToTheDevice) {
  std::ostringstream seed;
  seed << "seed " << GetParam();
  SCOPED_TRACE(seed.str());
  const int events = environmentNumber("ZR_RANDOM_INPUT_EVENTS", 1000);

  // Every spinner and busy cover the main window opened, until closed.
  int openSpinners = 0;
  auto& dialogs = h.instance().singletons().get<zr::DialogSeam>();
  const auto counted = [&openSpinners](std::function<zr::DialogSeam::DialogId(const QString&)> show) {
    return [&openSpinners, show = std::move(show)](const QString& text) {
      ++openSpinners;
      return show(text);
    };
  };
  dialogs.onShowLoading = counted(dialogs.onShowLoading);
  dialogs.onShowCover = counted(dialogs.onShowCover);
  dialogs.onDismiss = [&openSpinners, dismiss = dialogs.onDismiss](zr::DialogSeam::DialogId id) {
    --openSpinners;
    dismiss(id);
  };

  ASSERT_TRUE(connectAndLoad());
  watchTheList();
  // What the test chose at its gestures, held against what the device does.
  ledger = std::make_unique<GestureLedger>(*server);
  dialogs.onWarn = [this, warn = dialogs.onWarn](const QString& text) {
    ledger->userWarned();
    warn(text);
  };
  // A preset file to import, as one exported before would be.
  ASSERT_TRUE(exportPresetToFilePath(h.instance(), picker->folder.filePath(QStringLiteral("start.prst")),
                                     server->snapshot().storedPreset(0).bytes()));
  // What the seed did, printed whatever its end.
  const auto printCounts = qScopeGuard([this] {
    const auto isMove = [](const zr::virt::DeviceMessage& m) { return m.address == Control::kMoveAddress; };
    const std::vector<zr::virt::DeviceMessage> sent = h.midi.deviceMessages();
    const std::vector<zr::virt::DeviceMessage> unheard = server->unheard();
    const auto moves = std::count_if(sent.begin(), sent.end(), isMove) - std::count_if(unheard.begin(), unheard.end(), isMove);
    std::cout << std::flush;
    std::ostringstream seed;
    seed << GetParam();
    counts.print(std::cout, seed.str(), *server, *ledger, static_cast<int>(moves),
                 static_cast<int>(picker->presetFiles().size()) - 1);
  });
  if (GetParam().faults == DeviceFaults::LostEchoes)
    server->addFault(ScriptedFault::silent({Control::kMoveAddress, std::nullopt}).repeated(events));
  openSettingsWindows();
  advance(1000);

  for (int i = 0; i < events; ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    eventIndex = i;
    maybeSpoilAnswers();
    maybeLoseAnswersAboutTheList();
    maybeStepOnTheUnit();
    maybeHoldAGesture();
    {
      // A modal loop would wait for ever in virtual time; real time ends it.
      QTimer watchdog;
      watchdog.setSingleShot(true);
      QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "an event started a modal loop";
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
      watchdog.start(10'000);
      randomEvent();
    }
    advance(std::uniform_int_distribution<int>(10, 150)(rng));
    ledger->eventEnded();
    // Windows the run closed come back now and then, so that each keeps being used.
    if (i % 250 == 249) openSettingsWindows();
    if (HasFatalFailure()) return;
  }

  // Every answer still due arrives, every wait ends, and a list read again
  // after a lost answer (twice, after two) has come.
  server->clearFaults();
  advance(GetParam().faults == DeviceFaults::None || GetParam().faults == DeviceFaults::Late ? 15'000 : 60'000);
  closeOpenDialogs();
  for (const auto& route : openRoutes(shownWindows))
    if (route) ADD_FAILURE() << "left open: " << describe(*route);
  EXPECT_EQ(openSpinners, 0);

  ASSERT_NE(ZrDeviceManager::of(h.instance()).getCurrentDevice(), nullptr);
  // Whatever answers went missing, the device changed no preset but those
  // the test's gestures chose as it saw them drawn, and every edit the user
  // saved with Continue is stored.
  for (const std::string& fault : ledger->writesNotChosen()) ADD_FAILURE() << fault;
  for (const std::string& fault : ledger->editsNotStored()) ADD_FAILURE() << fault;
  // Late answers have all come: only a lost or cut one leaves the window
  // unable to know. Everything else must equal the device before any read.
  const Unknown unknown = unknownAfter(server->lost());
  if (GetParam().faults != DeviceFaults::Some) {
    ASSERT_FALSE(unknown.presets || unknown.globals || unknown.eq || unknown.userSlots);
  }
  const Models shown = models();
  if (!unknown.presets) {
    SCOPED_TRACE("before the last load");
    expectPresetsMatchDevice();
  }
  expectSettingsWindowsFollowTheMainWindow(unknown);
  ASSERT_TRUE(finalLoad());
  expectPresetsMatchDevice();
  expectSameModels(shown, models(), unknown);
  for (const auto& route : openRoutes(shownWindows))
    if (route) ADD_FAILURE() << "opened by the load: " << describe(*route);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                           return "Seed" + std::to_string(info.param.value) + faultsName(info.param.faults);
                         });

}  // namespace zr::test
