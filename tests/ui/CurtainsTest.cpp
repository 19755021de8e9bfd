/*
 * Plays the curtains that cover a change of screen and checks them at chosen moments of simulated
 * time. A curtain is started through GameManager on a screen that has one button; taps on that
 * button show whether the curtain keeps touches from what lies below. Closing curtains end in a
 * new scene or layer, opening ones remove themselves and set the loaded flag. Since times are
 * checked by advancing to just before and just after an event, the advances in a test add up and
 * their order matters.
 */
#include <gtest/gtest.h>

#include "UiStage.h"
#include "core/GameManager.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ChapterTransitionLayer.h"
#include "ui/cloudLayer.h"

using namespace qoru;

namespace {

class Curtains : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        screen = showScreen();
        // The button sits at (100, 100), where the tests tap. A click counted while a curtain is
        // up would mean that the touch went through.
        MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(
            Sprite::createWithSpriteFrameName("main_btn_1.png"), nullptr, nullptr, [this](Ref*) { ++belowClicks; });
        item->setPosition(100, 100);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(0, 0);
        screen->addChild(menu);
    }

    // The next screen, not kept by the test: only the curtain holds it until the switch.
    static Scene* nextScene() {
        Scene* scene = Scene::create();
        scene->setName("next");
        return scene;
    }
    bool loaded() { return manager()->getLoaded(); }
    // Searches the direct children of the screen by type. Null also serves as the sign that a
    // curtain has removed itself.
    template <class T> T* curtain() {
        for (Node* child : screen->getChildren())
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }

    Layer* screen = nullptr;
    int belowClicks = 0;
};

TEST_F(Curtains, CloudsCloseThenSwitchToTheSceneOnceAtSixTenths) {
    manager()->setLoaded(true);
    Scene* first = running();
    manager()->addCloudWithScene(screen, nextScene());
    // The flag drops as soon as the curtain starts, not when the scene changes.
    EXPECT_FALSE(loaded());
    ASSERT_NE(curtain<cloudLayer>(), nullptr);
    EXPECT_EQ(curtain<cloudLayer>()->getLocalZOrder(), GameManager::overlayZ);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(belowClicks, 0);
    // The two advances stop at 0.55 and 0.65 seconds, on either side of the switch at 0.6.
    stage.advance(0.55f);
    EXPECT_EQ(running(), first);
    stage.advance(0.1f);
    ASSERT_EQ(running()->getName(), "next");
    Scene* next = running();
    // Another full second shows that the switch is not repeated, and that closing clouds leave the
    // flag false for the new screen to set.
    stage.advance(1.0f);
    EXPECT_EQ(running(), next);
    EXPECT_FALSE(loaded());
}

TEST_F(Curtains, CloudsCloseThenShowTheLayerOnTheRunningSceneAndGo) {
    Layer* battle = Layer::create();
    battle->setName("battle");
    manager()->addCloudwithLayer(screen, battle);
    stage.advance(0.55f);
    EXPECT_EQ(running()->getChildByName("battle"), nullptr);
    stage.advance(0.1f);
    // The layer is looked for on the running scene, not on the screen that was handed in. By now
    // the clouds have gone from that screen.
    Node* shown = running()->getChildByName("battle");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getLocalZOrder(), cloudLayer::targetLayerZ);
    EXPECT_EQ(curtain<cloudLayer>(), nullptr);
    EXPECT_FALSE(loaded());
}

TEST_F(Curtains, CloudsOpenOverTheNewScreenAndThenSetLoaded) {
    manager()->setLoaded(false);
    manager()->addCloudBegan(screen);
    cloudLayer* clouds = curtain<cloudLayer>();
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(clouds->cloudLowerLeft->getOpacity(), 255);
    // At 0.35 seconds the clouds still take touches. The flag is still false at 0.65 and true at
    // 0.75, by which time the curtain is gone and the same tap reaches the button.
    stage.advance(0.35f);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(belowClicks, 0);
    stage.advance(0.3f);
    EXPECT_FALSE(loaded());
    EXPECT_NE(curtain<cloudLayer>(), nullptr);
    stage.advance(0.1f);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(curtain<cloudLayer>(), nullptr);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(Curtains, ChapterCurtainClosesRevealsTheTitleAndSwitches) {
    manager()->setLoaded(true);
    Scene* first = running();
    manager()->addChapterTransitionAnimationWithScene(screen, nextScene(), 2);
    EXPECT_FALSE(loaded());
    auto* chapter = curtain<ChapterTransitionLayer>();
    ASSERT_NE(chapter, nullptr);
    ProgressTimer* title = chapter->titleTimer;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->getSprite()->getPicturePath().ends_with("zh-cn/levelname_2.png"));
    // With the midpoint at the top edge and change along y alone, the title is uncovered from top
    // to bottom at its full width.
    EXPECT_EQ(title->getMidpoint(), Vec2(0.5f, 1));
    EXPECT_EQ(title->getBarChangeRate(), Vec2(0, 1));
    // Both halves share the position (320, 480) once closed, and the title is still hidden. At 0.9
    // seconds it is about half uncovered, by 1.35 wholly, and the scene changes between 1.75 and
    // 1.85.
    stage.advance(0.35f);
    EXPECT_EQ(chapter->leftHalf->getPosition(), Vec2(320, 480));
    EXPECT_EQ(chapter->rightHalf->getPosition(), Vec2(320, 480));
    EXPECT_FLOAT_EQ(title->getPercentage(), 0);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(belowClicks, 0);
    stage.advance(0.55f);
    EXPECT_NEAR(title->getPercentage(), 50, 3);
    stage.advance(0.45f);
    EXPECT_FLOAT_EQ(title->getPercentage(), 100);
    stage.advance(0.4f);
    EXPECT_EQ(running(), first);
    stage.advance(0.1f);
    EXPECT_EQ(running()->getName(), "next");
    EXPECT_FALSE(loaded());
}

// The finale takes a path of its own. The halves are still moving at 0.5 seconds and closed by
// 1.05, the title is complete by 1.95, and the picture and its sound come between 4.85 and 4.95.
// The halves then open over that picture, and the next scene follows between 6.65 and 6.75. Unlike
// the ordinary chapter curtain, it leaves the loaded flag true.
TEST_F(Curtains, FinaleClosesSlowlyOpensOnTheFinalePictureAndKeepsLoaded) {
    manager()->setLoaded(true);
    manager()->addChapterTransitionAnimationWithScene(screen, nextScene(), ChapterTransitionLayer::finaleChapter);
    auto* chapter = curtain<ChapterTransitionLayer>();
    ASSERT_NE(chapter, nullptr);
    stage.advance(0.5f);
    EXPECT_NE(chapter->leftHalf->getPosition(), Vec2(320, 480));
    stage.advance(0.55f);
    EXPECT_EQ(chapter->leftHalf->getPosition(), Vec2(320, 480));
    EXPECT_FLOAT_EQ(chapter->titleTimer->getPercentage(), 0);
    stage.advance(0.9f);
    EXPECT_FLOAT_EQ(chapter->titleTimer->getPercentage(), 100);
    stage.advance(2.9f);
    EXPECT_EQ(stage.findByPicture("cg_301.jpg"), nullptr);
    EXPECT_FALSE(played(ChapterTransitionLayer::finaleEffect));
    stage.advance(0.1f);
    EXPECT_NE(stage.findByPicture("cg_301.jpg"), nullptr);
    EXPECT_TRUE(played(ChapterTransitionLayer::finaleEffect));
    stage.advance(1.7f);
    // The left half has moved back from x = 320 to 0 while the old scene is still running, so the
    // opening shows the picture and not the next screen.
    EXPECT_EQ(chapter->leftHalf->getPosition(), Vec2(0, 480));
    EXPECT_NE(running()->getName(), "next");
    stage.advance(0.1f);
    EXPECT_EQ(running()->getName(), "next");
    EXPECT_TRUE(loaded());
}

struct OpeningCase {
    int chapter;
    const char* title;
};

class ChapterCurtainOpening : public Curtains, public ::testing::WithParamInterface<OpeningCase> {};

// The curtain starts out closed over the new screen. Its title has faded by 0.65 seconds while
// touches are still blocked; between 0.85 and 0.95 the flag is set and the curtain removes itself.
TEST_P(ChapterCurtainOpening, FadesTheTitleOpensAndSetsLoaded) {
    manager()->setLoaded(false);
    manager()->addChapterTransitionAnimationBegan(screen, GetParam().chapter);
    auto* chapter = curtain<ChapterTransitionLayer>();
    ASSERT_NE(chapter, nullptr);
    Node* title = stage.findByPicture(GetParam().title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(chapter->leftHalf->getPosition(), Vec2(320, 480));
    stage.advance(0.65f);
    EXPECT_EQ(title->getOpacity(), 0);
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(belowClicks, 0);
    stage.advance(0.2f);
    EXPECT_FALSE(loaded());
    stage.advance(0.1f);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(curtain<ChapterTransitionLayer>(), nullptr);
}

// One chapter with a single digit and one with two, so that the picture's name is checked for both
// lengths of number.
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterCurtainOpening,
                         ::testing::Values(OpeningCase{2, "levelname_2.png"}, OpeningCase{11, "levelname_11.png"}));

} // namespace
