// The page controllers a connection registers, and what cleanCache leaves:
// stand-in controllers record their construction and close hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestInstance.h"
#include "common/usb_tools/ZrDataModelLink.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPresetControl.h"

namespace {

// A shared log of constructions and close hooks, cleared in SetUp because it outlives each test.
std::vector<std::string> events;

// N picks the name, so three distinct controller types share one definition.
template <int N>
struct StandIn {
  static constexpr const char* kNames[] = {"presetList", "listSelected", "algorithm"};
  StandIn() { events.push_back(std::string("built ") + kNames[N]); }
  void onClose() { events.push_back(std::string("closed ") + kNames[N]); }
};
using PresetList = StandIn<0>;
using ListSelected = StandIn<1>;
using Algorithm = StandIn<2>;

// The effect controller looks the algorithm controller up as it is built.
struct EffectLookingUp {
  // The lookup inside the constructor makes building the effect controller build Algorithm first.
  // The log then reads "built algorithm" before "built effect".
  explicit EffectLookingUp(zr::Instance& instance) {
    instance.controllers().find<Algorithm>();
    events.push_back("built effect");
  }
  void onClose() { events.push_back("closed effect"); }
};

template <class T>
ZrPageControllerEntry entry() {
  // The factory ignores the instance and builds T with no arguments.
  return ZrPageControllerEntry::of<T>([](zr::Instance&) { return std::make_unique<T>(); });
}

struct ConnectionLifecycle : ::testing::Test {
  zr::test::TestInstance instance;
  zr::ControllerRegistry& registry() { return instance->controllers(); }

  // events is cleared so that logs from earlier tests do not carry over.
  void SetUp() override {
    events.clear();
    // Supplied out of order: the registrations keep their own.
    ZrPageControllers& controllers = instance->singletons().get<ZrPageControllers>();
    controllers.algorithmController = entry<Algorithm>();
    controllers.listSelectedController = entry<ListSelected>();
    controllers.presetListSourceController = entry<PresetList>();
    controllers.effectController = ZrPageControllerEntry::of<EffectLookingUp>(
        [](zr::Instance& owner) { return std::make_unique<EffectLookingUp>(owner); });
  }
};

TEST_F(ConnectionLifecycle, RegistersEveryControllerWithoutBuildingAny) {
  // Registration alone builds nothing. The later find builds the effect controller on demand,
  // together with the controller its constructor looks up.
  lazyPutGetxController(*instance);
  EXPECT_TRUE(registry().isRegistered<EffectLookingUp>());
  EXPECT_TRUE(registry().isRegistered<PresetList>());
  EXPECT_TRUE(registry().isRegistered<ListSelected>());
  EXPECT_TRUE(registry().isRegistered<Algorithm>());
  EXPECT_FALSE(registry().isBuilt<EffectLookingUp>());
  EXPECT_TRUE(events.empty());

  registry().find<EffectLookingUp>();
  EXPECT_EQ(events, (std::vector<std::string>{"built algorithm", "built effect"}));
}

TEST_F(ConnectionLifecycle, RegistersInTheFixedOrder) {
  lazyPutGetxController(*instance);
  registry().find<PresetList>();
  registry().find<ListSelected>();
  registry().find<EffectLookingUp>();
  events.clear();
  // The registry removes the latest registration first.
  registry().removeAll();
  EXPECT_EQ(events, (std::vector<std::string>{"closed algorithm", "closed listSelected", "closed presetList",
                                              "closed effect"}));
}

TEST_F(ConnectionLifecycle, CleanCacheLeavesFreshSingletonsAndClosesTheControllersInOrder) {
  lazyPutGetxController(*instance);
  registry().find<EffectLookingUp>();
  registry().find<PresetList>();
  registry().find<ListSelected>();
  ZrModelPresetControl* control = &instance->singletons().get<ZrModelPresetControl>();
  control->currentPresetIndex = 7;
  instance->singletons().get<ZrGlobalEQModel>().globalEQSwitch = 1;
  instance->singletons().get<GlobalDataStruct>().globalDataFS.globalBpm = 90;
  events.clear();

  // Through the device link, as the device manager calls it.
  installDataModel(*instance);
  instance->singletons().get<ZrDataModelLink>().cleanCache();

  // cleanCache closes in registration order, effect first, which is the reverse of removeAll. It
  // also drops the registrations.
  EXPECT_EQ(events, (std::vector<std::string>{"closed effect", "closed presetList", "closed listSelected",
                                              "closed algorithm"}));
  EXPECT_FALSE(registry().isRegistered<EffectLookingUp>());
  EXPECT_FALSE(registry().isRegistered<Algorithm>());
  // The singletons are removed, so find gives null and get builds fresh ones with their defaults:
  // preset index 0, EQ switch 0 and bpm 120.
  EXPECT_EQ(instance->singletons().find<ZrModelPresetControl>(), nullptr);
  EXPECT_EQ(instance->singletons().get<ZrModelPresetControl>().currentPresetIndex, 0);
  EXPECT_EQ(instance->singletons().get<ZrGlobalEQModel>().globalEQSwitch, 0);
  EXPECT_EQ(instance->singletons().get<GlobalDataStruct>().globalDataFS.globalBpm, 120);

  // The next connection registers them again.
  lazyPutGetxController(*instance);
  EXPECT_TRUE(registry().isRegistered<PresetList>());
}

TEST_F(ConnectionLifecycle, ControllersNotSuppliedAreSkipped) {
  // With no controllers supplied, nothing is registered, and cleanCache logs nothing.
  instance->singletons().get<ZrPageControllers>() = ZrPageControllers{};
  lazyPutGetxController(*instance);
  cleanCache(*instance);
  EXPECT_FALSE(registry().isRegistered<PresetList>());
  EXPECT_TRUE(events.empty());
}

}  // namespace
