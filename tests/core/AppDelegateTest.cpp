/*
 * Takes the application delegate through launch, background and foreground and checks what each
 * step leaves in the view, the director, the resource decoder and the player's profile. The Launch
 * fixture adds a delegate to GameStart, which supplies the stage, the profile and the clock. Tests
 * prepare the state first and then launch, because launch reads the frame size and the resource
 * key. The start hook is tested without the fixture, since it needs a process in which no delegate
 * exists yet.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameStart.h"
#include "core/AppDelegate.h"
#include "core/GameAudio.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"

using namespace qoru;

namespace {

class Launch : public GameStart {
protected:
    void TearDown() override {
        // Settings are shared by all tests and one of them overwrites resource.key, so the packed
        // configuration is loaded again before the base class tears down.
        Settings::shared().load(packedAssets() + "/qoru.conf");
        GameStart::TearDown();
    }
    AppDelegate app;
};

// A frame size in pixels with the policy launch should choose for it and the design area that
// should then be visible.
struct PolicyCase {
    float width, height;
    ResolutionPolicy policy;
    Size visible;
};

class LaunchPolicy : public Launch, public ::testing::WithParamInterface<PolicyCase> {};

} // namespace

TEST_P(LaunchPolicy, TallScreensShowTheWholeWidthOthersTheWholeHeight) {
    GLView* view = stage.view();
    // Must come before launch, which chooses the policy from the frame size.
    view->setFrameSize(GetParam().width, GetParam().height);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), view);
    EXPECT_EQ(view->getResolutionPolicy(), GetParam().policy);
    EXPECT_FLOAT_EQ(view->getVisibleSize().width, GetParam().visible.width);
    EXPECT_FLOAT_EQ(view->getVisibleSize().height, GetParam().visible.height);
}

// The expected sizes follow from a 640 by 960 design. 1080x1920 is taller than 3:2, so the width
// stays 640 and the height becomes 640 * 1920 / 1080 = 1137.8, taken up to 1138. 1536x2048 is
// squatter, so the height stays 960 and the width becomes 960 * 1536 / 2048 = 720. 640x960 matches
// exactly and counts as fixed height.
INSTANTIATE_TEST_SUITE_P(Screens, LaunchPolicy,
                         ::testing::Values(PolicyCase{1080, 1920, ResolutionPolicy::FIXED_WIDTH, Size(640, 1138)},
                                           PolicyCase{1536, 2048, ResolutionPolicy::FIXED_HEIGHT, Size(720, 960)},
                                           PolicyCase{640, 960, ResolutionPolicy::FIXED_HEIGHT, Size(640, 960)}));

TEST_F(Launch, WithoutAViewLaunchMakesOne) {
    Director* director = Director::getInstance();
    // Removes the stage's view so that launch has to create and register its own.
    director->setOpenGLView(nullptr);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "qoru");
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(Launch, AsksForAFullSurface) {
    app.initGLContextAttrs();
    GLContextAttrs attrs = Application::getGLContextAttrs();
    // Only the sum of the colour bits is checked, so another split of the 32 bits would pass as
    // well.
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(Launch, LaunchRunsTheTitleWithEveryTableRead) {
    // Drops the manager and the decoder's key, so the tables checked below can only have been read
    // during this launch, with the key it set.
    GameManager::purgeGameManager();
    ResourcesDecode::sharedDecode()->setXXTeaKey(nullptr, 0, nullptr, 0);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(ResourcesDecode::sharedDecode()->isEnabled());
    Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(stage.findByName("StartGame"), nullptr);
    // Built while the title was: the enciphered tables read through the key launch gave.
    EXPECT_EQ(manager()->hotSpringsLevelMap.size(), 14u);
    EXPECT_FALSE(manager()->endMap.empty());
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic"));
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), 30);
}

TEST_F(Launch, AnEmptyKeyIsRefusedWithALogLine) {
    Settings::shared().set("resource.key", "");
    LogCapture log;
    // A refused key does not stop the launch; decoding stays off and the hot springs table, 14
    // entries long after a normal launch, stays empty.
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(log.contains("resource.key"));
    EXPECT_FALSE(ResourcesDecode::sharedDecode()->isEnabled());
    EXPECT_TRUE(manager()->hotSpringsLevelMap.empty());
}

TEST_F(Launch, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
}

// Nothing calls initNowPower here. Two hours pass in the background, yet stamina stays at 10 and
// the hot spring hours at 2, because the catch-up depends on that initialisation.
TEST_F(Launch, ForegroundBeforeStaminaWasInitialisedChangesNothing) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    profile().player.power = Value(10);
    profile().player.powerTimeLine = Value(static_cast<int>(now));
    profile().forever.hotSpringTimeLine = Value(static_cast<int>(now - 100));
    profile().forever.hotSpringTimeHour = Value(2);
    app.applicationDidEnterBackground();
    advanceDeviceTime(2 * 3600);
    app.applicationWillEnterForeground();
    EXPECT_EQ(profile().player.power.asInt(), 10);
    EXPECT_EQ(profile().forever.hotSpringTimeHour.asInt(), 2);
    EXPECT_FALSE(manager()->getInitedNowPower());
}

TEST_F(Launch, ForegroundAfterTwoHoursCreditsTheStamina) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    profile().player.power = Value(10);
    profile().player.powerTimeLine = Value(static_cast<int>(now));
    profile().forever.limitPower = Value(50);
    // The step the previous test leaves out; it follows the profile values and comes before the
    // trip to the background.
    manager()->initNowPower();
    int changes = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener("ResourcesToModify",
                                                                          [&changes](EventCustom*) { ++changes; });
    app.applicationDidEnterBackground();
    stage.advance(60); // the frame loop is stopped: no time passes for the game
    // Device time moves independently of the frame loop. The 7200 seconds bring 24 points, one per
    // 300 seconds, so 10 becomes 34 and the limit of 50 is not reached.
    advanceDeviceTime(2 * 3600);
    app.applicationWillEnterForeground();
    EXPECT_EQ(profile().player.power.asInt(), 34);
    // The whole catch-up is announced with one event, not one per point.
    EXPECT_EQ(changes, 1);
}

// A plain TEST, because the Launch fixture holds a delegate of its own and the first assertion
// needs there to be none.
TEST(StartHook, CreatesTheDelegateOnce) {
    ASSERT_EQ(Application::getInstance(), nullptr);
    LogCapture log;
    qoru_app_init(nullptr);
    Application* delegate = Application::getInstance();
    EXPECT_NE(delegate, nullptr);
    // A second call must keep the existing delegate; the pointer comparison below would expose a
    // replacement.
    qoru_app_init(nullptr);
    EXPECT_EQ(Application::getInstance(), delegate);
    EXPECT_TRUE(log.contains("main"));
}
