/*
 * Tests that each Instance keeps its own event bus, controller registry, singletons, locale, text
 * scale and task queue, and what closing an Instance drops or still runs. The fixture builds every
 * InstanceConfig over one temporary directory and one VirtualClock. Two instances from it
 * therefore share the clock, but none of the state the tests check. Queued work runs only when a
 * test calls clock.runPending or clock.advance.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "common/EventBus/ZrEvents.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

using zr::Instance;
using zr::InstanceConfig;
using zr::VirtualClock;

namespace {

// Singleton type that the singleton store builds with the owning Instance. A fresh one has
// copyPresetIndex -1, which lets tests tell a new instance from a used one.
struct PresetControl {
  explicit PresetControl(Instance& owner) : owner(owner) {}
  Instance& owner;
  int copyPresetIndex = -1;
};

// Controller whose onClose writes to the shared log. The closing test expects this to be the log's
// only entry.
struct Closing {
  explicit Closing(std::vector<std::string>& log) : log(log) {}
  void onClose() { log.push_back("controller closed"); }
  std::vector<std::string>& log;
};

struct InstanceFixture : ::testing::Test {
  QTemporaryDir dir;
  VirtualClock clock;

  // Each call gives a fresh config; the arguments come back from arguments(), as the settings
  // instance's first value shows.
  InstanceConfig config(QStringList arguments = {}) {
    InstanceConfig c;
    c.arguments = std::move(arguments);
    c.clock = &clock;
    c.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    c.assets = zr::AssetLoader({dir.filePath("assets")});
    c.preferencesFile = dir.filePath("preferences.ini");
    return c;
  }
};

}  // namespace

TEST_F(InstanceFixture, TwoInstancesShareNoBusRegistrySingletonLocaleOrQueue) {
  Instance main(config({}));
  Instance settings(config({"multi_window", "1", "{}"}));
  EXPECT_EQ(settings.arguments().value(0), "multi_window");

  std::vector<int64_t> mainNotices, settingsNotices;
  auto a = main.eventBus().on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent& e) { mainNotices.push_back(e.cmd); });
  auto b = settings.eventBus().on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent& e) { settingsNotices.push_back(e.cmd); });
  main.eventBus().fire(ZrMessageNoticeEvent(0x10000000));
  // The bus delivers through the clock's queue, so notices arrive only once runPending runs, and
  // only to main's handler.
  clock.runPending();
  EXPECT_EQ(mainNotices, (std::vector<int64_t>{0x10000000}));
  EXPECT_TRUE(settingsNotices.empty());

  main.controllers().put(std::make_unique<int>(7));
  EXPECT_THROW(settings.controllers().find<int>(), zr::ControllerNotFound);

  main.singletons().get<PresetControl>().copyPresetIndex = 3;
  EXPECT_EQ(settings.singletons().get<PresetControl>().copyPresetIndex, -1);
  EXPECT_EQ(&main.singletons().get<PresetControl>().owner, &main);

  main.locale().set(QStringLiteral("zh_CN"));
  main.textSizeScale().applyFontSizePreference(0);
  EXPECT_EQ(settings.locale().value(), "en_US");
  EXPECT_EQ(settings.textSizeScale().offset(), 0);

  // Once main is closed, its queue refuses posts and the task never runs; the settings queue still
  // accepts one, so ran ends at 1.
  main.close();
  int ran = 0;
  EXPECT_FALSE(main.tasks().post([&] { ++ran; }));
  EXPECT_TRUE(settings.tasks().post([&] { ++ran; }));
  clock.runPending();
  EXPECT_EQ(ran, 1);
}

TEST_F(InstanceFixture, ClosingDropsWorkClosesPortsRunsCloseHooksAndDropsSingletons) {
  std::vector<std::string> log;
  auto instance = std::make_unique<Instance>(config());
  const ZrPort port = instance->ports().open([&](const zr::PortMessage&) { log.push_back("message"); });
  instance->controllers().put(std::make_unique<Closing>(log));
  instance->tasks().post([&] { log.push_back("task"); });
  zr::Timer timer = instance->timers().periodic(100, [&] { log.push_back("tick"); });
  instance->singletons().get<PresetControl>();

  // After close, the queued task, the timer ticks over the next 1000 clock units and the port
  // message must not run. Only the controller's onClose entry reaches the log, and the singleton
  // is gone.
  instance->close();
  ZrCObject message{};
  message.type = ZrCObject_kInt32;
  EXPECT_FALSE(zr::MessagePorts::post(port, &message));
  clock.advance(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"controller closed"}));
  EXPECT_EQ(instance->singletons().find<PresetControl>(), nullptr);
  EXPECT_FALSE(timer.isActive());
  // Destroying the instance first, then cancelling the timer handle, is expected to be allowed.
  instance.reset();  // a timer handle may outlive its instance
  timer.cancel();
}

TEST_F(InstanceFixture, DroppedSingletonIsBuiltAfreshAtItsNextUse) {
  Instance instance(config());
  instance.singletons().get<PresetControl>().copyPresetIndex = 9;
  // drop discards the built singleton, so the next get builds a new one with copyPresetIndex -1
  // rather than 9.
  instance.singletons().drop<PresetControl>();
  EXPECT_EQ(instance.singletons().get<PresetControl>().copyPresetIndex, -1);
}

// The fixture's config sets no file picker, and asking the Instance for one throws
// std::logic_error.
TEST_F(InstanceFixture, WindowWithoutAFilePickerReportsItAsAnError) {
  Instance instance(config());
  EXPECT_THROW(instance.filePicker(), std::logic_error);
}
