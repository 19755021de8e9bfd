/*
 * Checks when the Director changes scenes, what a frame does in which order, and how a design
 * resolution maps to the screen. The scene tests run Probe scenes that write their entering,
 * leaving and destruction into one log and compare it whole, so order and lifetime are checked
 * together. Replacing or pushing a scene takes effect at a later frame, so the tests step the
 * Stage before they look. The resolution tests build a Stage from a screen size, a 640 x 960
 * design and a policy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/FrameHooks.h"
#include "platform/base/TaskQueue.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// A scene that says when it enters, leaves and dies.
class Probe : public Scene {
public:
    // The log is borrowed and still written to by the destructor, so it must outlive the scene.
    // The tests declare it ahead of the Stage, which is therefore destroyed first.
    static Probe* create(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new Probe();
        scene->init();
        scene->setName(name);
        scene->log_ = log;
        scene->autorelease();
        return scene;
    }
    ~Probe() override { log_->push_back(name_ + " freed"); }
    // Writes its line after the base class has entered, and onExit writes before the base class
    // leaves, so both lines fall while the scene is on stage.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onExit() override {
        log_->push_back(name_ + " exit");
        Scene::onExit();
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST(DirectorTest, SceneReplacedInsideACallbackChangesAtTheNextFrameAndStaysAliveUntilThen) {
    std::vector<std::string> log;
    Stage stage;
    Director* director = Director::getInstance();
    stage.run(Probe::create("old", &log));
    stage.frames(1);
    Scene* old = director->getRunningScene();
    bool oldStillUsable = false;
    old->scheduleOnce(
        [&](float) {
            director->replaceScene(Probe::create("lost", &log));
            // The second request takes the place of the first before either is carried out. The
            // scene "lost" never enters, and the log knows it only as freed.
            director->replaceScene(Probe::create("new", &log));
            old->setTag(3); // the caller carries on with its own scene
            oldStillUsable = director->getRunningScene() == old;
        },
        0, "go");
    // The timer fires in this frame, after the point where scenes are changed, so the old scene is
    // still the running one when the frame ends.
    stage.frames(1);
    EXPECT_TRUE(oldStillUsable);
    EXPECT_EQ(director->getRunningScene(), old);
    stage.frames(1);
    EXPECT_EQ(director->getRunningScene()->getName(), "new");
    // The old scene leaves before the new one enters, but it is freed only after that.
    EXPECT_EQ(log, (std::vector<std::string>{"old enter", "lost freed", "old exit", "new enter", "old freed"}));
}

TEST(DirectorTest, PushedSceneCoversAndPopReturns) {
    std::vector<std::string> log;
    Stage stage;
    Director* director = Director::getInstance();
    stage.run(Probe::create("base", &log));
    director->pushScene(Probe::create("cover", &log));
    stage.frames(1);
    EXPECT_EQ(director->getRunningScene()->getName(), "cover");
    director->popScene();
    stage.frames(1);
    EXPECT_EQ(director->getRunningScene()->getName(), "base");
    // The base scene enters twice and is not freed: a push takes it off the stage but keeps it on
    // the stack. The pop returns to it and frees the cover alone.
    EXPECT_EQ(log, (std::vector<std::string>{"base enter", "base exit", "cover enter", "cover exit", "base enter",
                                             "cover freed"}));
}

TEST(DirectorTest, EndTakesTheScenesOffAndStopsTheLoop) {
    std::vector<std::string> log;
    Stage stage;
    Director* director = Director::getInstance();
    stage.run(Probe::create("game", &log));
    director->end();
    // The end is reported at once, before any frame has run. Two frames later the scene has left
    // and been freed.
    EXPECT_TRUE(director->hasEnded());
    stage.frames(2);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"game enter", "game exit", "game freed"}));
}

TEST(DirectorTest, ASceneReplacedAfterTheLastWasPoppedIsRefusedAndTheDirectorEnds) {
    std::vector<std::string> log;
    Stage stage;
    Director* director = Director::getInstance();
    stage.run(Probe::create("only", &log));
    // Popping the only scene leaves nothing to run, which ends the Director. The two scenes
    // offered afterwards are never entered; the log shows them only as freed.
    director->popScene();
    director->replaceScene(Probe::create("late", &log));
    director->runWithScene(Probe::create("later", &log));
    EXPECT_TRUE(director->hasEnded());
    stage.frames(2);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"only enter", "only exit", "only freed", "late freed", "later freed"}));
}

TEST(DirectorTest, FrameRunsTimersThenDeliveriesThenDrainsThePool) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    std::vector<std::string> order;
    scene->schedule([&](float) { order.push_back("timer"); }, "timer");
    TaskQueue::shared().post([&] { order.push_back("task"); });
    int hook = FrameHooks::add([&] { order.push_back("hook"); });
    long before = Ref::liveCount();
    // Nobody keeps this layer, so only the pool holds it. By the end of the frame it must be gone
    // and the count of live objects back at its earlier value.
    Layer::create();
    stage.frames(1);
    // Hooks are global and this one refers to the local list, so it has to go before the test
    // returns.
    FrameHooks::remove(hook);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "task", "hook"}));
    EXPECT_EQ(Ref::liveCount(), before);
}

// A screen and a policy for the 640 x 960 design, with the result expected. The visible size is in
// design points, and scale is the number of screen pixels to a point, the same on both axes.
struct ResolutionCase {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    float scale;
};

class DesignResolutionTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(DesignResolutionTest, VisibleSizeAndOriginFollowThePolicy) {
    const ResolutionCase& c = GetParam();
    Stage stage(c.frame, Size(640, 960), c.policy);
    Director* director = Director::getInstance();
    EXPECT_TRUE(director->getVisibleSize().equals(c.visible))
        << director->getVisibleSize().width << " x " << director->getVisibleSize().height;
    EXPECT_TRUE(director->getWinSize().equals(c.visible));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_NEAR(director->getOpenGLView()->getScaleX(), c.scale, 1e-4);
    EXPECT_NEAR(director->getOpenGLView()->getScaleY(), c.scale, 1e-4);
}

// FIXED_WIDTH takes the scale from the width: 1080 / 640 = 1.6875, and 1920 / 1.6875 = 1137.8 is
// rounded up to 1138. FIXED_HEIGHT takes it from the height: 1920 / 960 = 2, which leaves 1080 / 2
// = 540 across. On the tablet 2048 / 2.4 = 853.3 becomes 854 in the same way.
INSTANTIATE_TEST_SUITE_P(
    Phones, DesignResolutionTest,
    testing::Values(
        ResolutionCase{"Tall1080FixedWidth", {1080, 1920}, ResolutionPolicy::FIXED_WIDTH, {640, 1138}, 1.6875f},
        ResolutionCase{"Tall1080FixedHeight", {1080, 1920}, ResolutionPolicy::FIXED_HEIGHT, {540, 960}, 2},
        ResolutionCase{"Tablet1536FixedWidth", {1536, 2048}, ResolutionPolicy::FIXED_WIDTH, {640, 854}, 2.4f},
        ResolutionCase{
            "Tablet1536FixedHeight", {1536, 2048}, ResolutionPolicy::FIXED_HEIGHT, {720, 960}, 2048.0f / 960},
        ResolutionCase{"ExactFixedWidth", {640, 960}, ResolutionPolicy::FIXED_WIDTH, {640, 960}, 1},
        ResolutionCase{"ExactFixedHeight", {640, 960}, ResolutionPolicy::FIXED_HEIGHT, {640, 960}, 1}),
    [](const testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });

TEST(DesignResolutionBordersTest, NoBorderCropsAndShowAllKeepsTheDesign) {
    Stage crop(Size(1080, 1920), Size(640, 960), ResolutionPolicy::NO_BORDER);
    Director* director = Director::getInstance();
    EXPECT_TRUE(director->getVisibleSize().equals(Size(540, 960)));
    // NO_BORDER uses the larger of the scales 1.6875 and 2, so 1080 / 2 = 540 of the 640 points
    // fit across and (640 - 540) / 2 = 50 are cut off at either side.
    EXPECT_TRUE(director->getVisibleOrigin().equals(Vec2(50, 0)));
    // SHOW_ALL takes the smaller scale, 1.6875, so the whole design fits. The change applies to
    // the live view without a frame in between.
    crop.view()->setDesignResolutionSize(640, 960, ResolutionPolicy::SHOW_ALL);
    EXPECT_TRUE(director->getVisibleSize().equals(Size(640, 960)));
    EXPECT_NEAR(crop.view()->getScaleX(), 1.6875f, 1e-4);
}

TEST(DesignResolutionBordersTest, TouchesArriveInDesignSpace) {
    Stage stage(Size(1080, 1920), Size(640, 960), ResolutionPolicy::FIXED_WIDTH);
    GLView* view = stage.view();
    // Screen points count down from the top and design points up from the bottom, so the lowest
    // screen row becomes y 0. Across, 540 / 1.6875 = 320.
    Vec2 design = view->convertToDesignSpace(Vec2(540, 1920)); // bottom centre of the screen
    EXPECT_TRUE(design.equals(Vec2(320, 0), 0.2f));            // the design height is rounded up to whole points
    EXPECT_TRUE(view->convertToDesignSpace(view->convertToFrameSpace(Vec2(100, 700))).equals(Vec2(100, 700), 1e-3f));
}

} // namespace
