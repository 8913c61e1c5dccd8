/*
 * Checks zr::ControllerRegistry using controllers that write to a shared journal when built and
 * when closed. A lazy registration is built at its first find and then kept, and a factory may
 * find other controllers while it builds. Each type-and-tag pair is a separate slot, and
 * registering an occupied slot again changes nothing. Removal runs onClose only for built
 * controllers, removeAll closes the latest first, and finding a missing controller, or one still
 * being built, throws ControllerNotFound.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ControllerRegistry.h"

using zr::ControllerNotFound;
using zr::ControllerRegistry;

namespace {

// The journal is shared by every constructor and close hook and cleared in SetUp, so each test
// sees only its own events, in order.
std::vector<std::string> journal;

struct AlgorithmController {
  AlgorithmController() { journal.push_back("build algorithm"); }
  void onClose() { journal.push_back("close algorithm"); }
  int currentIndex = 0;
};

struct EffectController {
  explicit EffectController(AlgorithmController& algorithms) : algorithms(algorithms) {
    journal.push_back("build effect");
  }
  void onClose() { journal.push_back("close effect"); }
  AlgorithmController& algorithms;
};

// Removing this type must work even though it has no onClose.
struct PlainController {  // no close hook
  int value = 0;
};

struct RegistryFixture : ::testing::Test {
  ControllerRegistry registry;
  void SetUp() override { journal.clear(); }
  void registerPageControllers() {
    // EffectController is registered first, but its factory finds AlgorithmController, so building
    // Effect builds Algorithm before it. The lambda uses registry only when it is called.
    registry.lazyPut<EffectController>(
        [this] { return std::make_unique<EffectController>(registry.find<AlgorithmController>()); });
    // No factory is given, yet find still builds AlgorithmController: the journal shows its
    // constructor ran.
    registry.lazyPut<AlgorithmController>();
  }
};

}  // namespace

TEST_F(RegistryFixture, LazyControllerIsBuiltAtItsFirstLookUpOnly) {
  registerPageControllers();
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(registry.isBuilt<EffectController>());
  EffectController& first = registry.find<EffectController>();
  EffectController& again = registry.find<EffectController>();
  EXPECT_EQ(&first, &again);
  // The factory's own look-up builds the other controller first.
  EXPECT_EQ(journal, (std::vector<std::string>{"build algorithm", "build effect"}));
  // The reference given to Effect is the same object find returns, not a second Algorithm.
  EXPECT_EQ(&first.algorithms, &registry.find<AlgorithmController>());
}

TEST_F(RegistryFixture, LookUpOfWhatIsNotRegisteredIsAnErrorNamingIt) {
  registry.lazyPut<PlainController>(QStringLiteral("left"));
  try {
    // Registered under left and looked up under right, so the message must name both the type and
    // the tag that was missing.
    registry.find<PlainController>(QStringLiteral("right"));
    FAIL() << "look-up succeeded";
  } catch (const ControllerNotFound& error) {
    EXPECT_NE(std::string(error.what()).find("PlainController"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("right"), std::string::npos) << error.what();
  }
  // The untagged slot is separate from left, so a find with no tag fails too.
  EXPECT_THROW(registry.find<PlainController>(), ControllerNotFound);
  EXPECT_THROW(registry.find<EffectController>(), ControllerNotFound);
}

TEST_F(RegistryFixture, TaggedRegistrationsOfOneTypeAreSeparate) {
  registry.put(std::make_unique<PlainController>(PlainController{1}));
  registry.put(std::make_unique<PlainController>(PlainController{2}), QStringLiteral("b"));
  EXPECT_EQ(registry.find<PlainController>().value, 1);
  EXPECT_EQ(registry.find<PlainController>(QStringLiteral("b")).value, 2);
  registry.remove<PlainController>(QStringLiteral("b"));
  EXPECT_EQ(registry.find<PlainController>().value, 1);
  EXPECT_FALSE(registry.isRegistered<PlainController>(QStringLiteral("b")));
}

TEST_F(RegistryFixture, RemovingRunsTheCloseHookOfABuiltControllerOnly) {
  registerPageControllers();
  registry.find<AlgorithmController>();
  journal.clear();
  EXPECT_TRUE(registry.remove<EffectController>());  // never built: no hook
  EXPECT_TRUE(registry.remove<AlgorithmController>());
  // A second removal finds nothing and returns false.
  EXPECT_FALSE(registry.remove<AlgorithmController>());
  EXPECT_EQ(journal, (std::vector<std::string>{"close algorithm"}));
  EXPECT_THROW(registry.find<AlgorithmController>(), ControllerNotFound);
}

TEST_F(RegistryFixture, RegisteringAgainAfterRemovalBuildsAFreshController) {
  registerPageControllers();
  registry.find<AlgorithmController>().currentIndex = 5;
  registry.remove<EffectController>();
  registry.remove<AlgorithmController>();
  registerPageControllers();
  // currentIndex is back to 0, so the removed controller's state did not carry into the new
  // registration.
  EXPECT_EQ(registry.find<AlgorithmController>().currentIndex, 0);
}

TEST_F(RegistryFixture, SecondRegistrationOfARegisteredTypeChangesNothing) {
  registry.put(std::make_unique<PlainController>(PlainController{1}));
  // lazyPut returns false when the slot is taken, and the later put of 3 is ignored as well, so
  // the first value, 1, stays.
  EXPECT_FALSE(registry.lazyPut<PlainController>([] { return std::make_unique<PlainController>(PlainController{2}); }));
  registry.put(std::make_unique<PlainController>(PlainController{3}));
  EXPECT_EQ(registry.find<PlainController>().value, 1);
}

TEST_F(RegistryFixture, RemoveAllClosesTheLatestRegistrationFirst) {
  registry.lazyPut<AlgorithmController>();
  registry.lazyPut<EffectController>(
      [this] { return std::make_unique<EffectController>(registry.find<AlgorithmController>()); });
  registry.find<EffectController>();
  journal.clear();
  registry.removeAll();
  // Effect was registered after Algorithm and closes first, while the Algorithm it refers to still
  // exists.
  EXPECT_EQ(journal, (std::vector<std::string>{"close effect", "close algorithm"}));
}

TEST_F(RegistryFixture, ControllerLookingItselfUpWhileBeingBuiltIsAnErrorNotAHang) {
  struct SelfSeeking {};
  registry.lazyPut<SelfSeeking>([this]() -> std::unique_ptr<SelfSeeking> {
    // The factory finds its own type while that type is being built. This must throw rather than
    // recurse or hang, and the error comes out of the outer find, leaving the type unbuilt.
    registry.find<SelfSeeking>();
    return std::make_unique<SelfSeeking>();
  });
  EXPECT_THROW(registry.find<SelfSeeking>(), ControllerNotFound);
  EXPECT_FALSE(registry.isBuilt<SelfSeeking>());
}
