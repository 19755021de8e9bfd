/*
 * Tests GoldLayer, which shows stamina, diamonds, gold and level along the top of a screen and
 * navigation buttons along the bottom. A test writes the profile, creates the layer through the
 * fixture, then posts custom events or taps, and steps the stage clock so that animations and
 * timers run. Results are read from the layer's own nodes, from the texts and pictures on the
 * stage, from the recorded sounds and from the profile. Profile values have to be written before
 * the layer is created or before a refresh event is posted, since the layer shows what it finds at
 * that moment.
 */
#include <gtest/gtest.h>

#include "UiStage.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "leisure/ShopMainLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"

using namespace qoru;

namespace {

class ResourceBar : public UiStage {
protected:
    // Starts from a new game at level 1 with no experience and with stamina at its cap, 60 of 60.
    // A full stamina keeps the countdown hidden, so tests about the countdown must lower it first.
    void SetUp() override {
        UiStage::SetUp();
        profile().newGameFile();
        setProfile(1, 0, 60, 60);
        profile().forever.gold = Value(1200);
        profile().forever.diamond = Value(35);
        screen = showScreen();
    }

    // Writes straight into the profile and posts no event, so a bar already on the stage keeps its
    // old numbers until "ResourcesToModify" arrives. Level and experience are stored without any
    // check against each other, which lets tests store levels such as 0 or -4. The experience is
    // the total since level 1, not the part gained within the level.
    void setProfile(int level, int exp, int power, int limitPower) {
        profile().player.level = Value(level);
        profile().player.exp = Value(exp);
        profile().player.power = Value(power);
        profile().forever.limitPower = Value(limitPower);
    }

    // The screen holds the layer once it is added. A test that removes the layer or may leave the
    // screen has to take its own reference before it uses the returned pointer again.
    GoldLayer* bar(bool top = true, bool bottom = true) {
        GoldLayer* layer = GoldLayer::create(top, bottom);
        screen->addChild(layer);
        return layer;
    }

    // Listeners run before dispatchCustomEvent returns, so the payload may point to a local
    // variable, as it does in useExperience.
    void post(const char* name, void* data = nullptr) {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, data);
    }
    // An experience item used on the screen; returns what is left of the gain in the payload.
    int useExperience(int gain) {
        post("useExpPropsSuccess", &gain);
        return gain;
    }

    Layer* screen = nullptr;
};

// Experience totals and the ring percentage expected for them. The ring uses the range from 50 to
// 75 percent for one level. Level 1 spans 0 to 30, so 15 gives 50 + 25 * 15 / 30 = 62.5. Level 2
// spans 30 to 110, so 70 gives 50 + 25 * 40 / 80 = 62.5, and 110 at level 3 is back at 50.
struct RingCase {
    int level;
    int exp;
    float percent;
};

class RingValue : public ResourceBar, public ::testing::WithParamInterface<RingCase> {};

// Checks the ring on the stage and the static ringPercentOf against the same number, so the drawn
// value and the calculation can't drift apart.
TEST_P(RingValue, ShowsTheShareOfTheCurrentLevel) {
    const RingCase& c = GetParam();
    setProfile(c.level, c.exp, 60, 60);
    GoldLayer* layer = bar();
    ASSERT_NE(layer->levelRing, nullptr);
    EXPECT_FLOAT_EQ(layer->levelRing->getPercentage(), c.percent);
    EXPECT_FLOAT_EQ(GoldLayer::ringPercentOf(c.level, c.exp), c.percent);
}

// A stored level below 1 counts as level 1.
INSTANTIATE_TEST_SUITE_P(Levels, RingValue,
                         ::testing::Values(RingCase{1, 0, 50}, RingCase{1, 15, 62.5f}, RingCase{2, 70, 62.5f},
                                           RingCase{3, 110, 50}, RingCase{0, 15, 62.5f}, RingCase{-4, 0, 50}));

TEST_F(ResourceBar, TopBarShowsStaminaDiamondsGoldAndLevel) {
    setProfile(4, 250, 42, 60);
    bar();
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("42/60"));
    EXPECT_TRUE(stage.showsText("35"));
    EXPECT_TRUE(stage.showsText("1200"));
    ASSERT_NE(stage.findByText("4"), nullptr);
    // The level label sits 40 from the left edge and 52 below the top of the 960 high screen.
    EXPECT_EQ(stage.findByText("4")->getPosition(), Vec2(40, 960 - 52));
}

// The profile takes the final level and experience as soon as the event is handled, while the
// label and ring catch up over time. Here 20 + 30 = 50 passes the 30 needed for level 2. The saved
// copy is read back before the clock moves, which proves that saving doesn't wait for the
// animation.
TEST_F(ResourceBar, ExperienceGainLevelsUpWhenTheRingIsFullAndIsSavedAtOnce) {
    setProfile(1, 20, 60, 60);
    GoldLayer* layer = bar();
    SimpleAudioEngine::getInstance()->reset();
    useExperience(30);
    EXPECT_EQ(profile().player.level.asInt(), 2);
    EXPECT_EQ(profile().player.exp.asInt(), 50);
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("level"), 2);
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("exp"), 50);

    // A whole level takes the ring one second. It starts at 50 + 25 * 20 / 30, about 66.7, and has
    // a third of the way left, so level 2 appears after about 0.33 s. At 0.3 s the label must
    // still show 1, and at 0.35 s it must show 2 with the ring restarted near 50.
    stage.advance(0.3f);
    EXPECT_EQ(layer->levelLabel->getString(), "1");
    EXPECT_GT(layer->levelRing->getPercentage(), 72.0f);
    EXPECT_FALSE(played(GoldLayer::levelUpEffect));
    stage.advance(0.05f);
    EXPECT_EQ(layer->levelLabel->getString(), "2");
    EXPECT_TRUE(played(GoldLayer::levelUpEffect));
    EXPECT_LT(layer->levelRing->getPercentage(), 56.25f);
    // The remaining 20 of the 80 points in level 2 end the ring at 50 + 25 * 20 / 80 = 56.25,
    // about 0.25 s after the restart.
    stage.advance(0.3f);
    EXPECT_FLOAT_EQ(layer->levelRing->getPercentage(), 56.25f);
}

// A gain of 150 passes both 30 and 110 and ends 40 points into level 3, which is 130 points long.
// The profile jumps to level 3 at once, but the label must pass through 2, with one level-up sound
// for each step.
TEST_F(ResourceBar, GainAcrossTwoLevelsRaisesTheLabelTwice) {
    GoldLayer* layer = bar();
    SimpleAudioEngine::getInstance()->reset();
    useExperience(150);
    EXPECT_EQ(profile().player.level.asInt(), 3);
    // The checks fall at 0.98 s, 1.03 s and 2.03 s, just around the one-second fills of levels 1
    // and 2. The last second lets the ring settle inside level 3.
    stage.advance(0.98f);
    EXPECT_EQ(layer->levelLabel->getString(), "1");
    stage.advance(0.05f);
    EXPECT_EQ(layer->levelLabel->getString(), "2");
    stage.advance(1.0f);
    EXPECT_EQ(layer->levelLabel->getString(), "3");
    stage.advance(1.0f);
    std::vector<int> sounds = effects();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), GoldLayer::levelUpEffect), 2);
    EXPECT_FLOAT_EQ(layer->levelRing->getPercentage(), 50 + 25 * 40 / 130.0f);
}

// A stored level below 1, the gain applied to it and the level that must result. The start counts
// as level 1, so 10 stays below the 30 needed and gives 1, 40 gives 2, and 150 passes 110 and
// gives 3.
struct LowLevelCase {
    int stored;
    int gain;
    int reached;
};

class GainFromALevelBelowOne : public ResourceBar, public ::testing::WithParamInterface<LowLevelCase> {};

TEST_P(GainFromALevelBelowOne, EndsWithTheLabelShowingTheLevelStored) {
    setProfile(GetParam().stored, 0, 60, 60);
    GoldLayer* layer = bar();
    useExperience(GetParam().gain);
    EXPECT_EQ(profile().player.level.asInt(), GetParam().reached);
    // Three seconds cover the longest case, two full ring fills and a partial one, so the label
    // must have stopped at the stored level by then.
    stage.advance(3.0f);
    EXPECT_EQ(layer->levelLabel->getString(), std::to_string(GetParam().reached));
}

INSTANTIATE_TEST_SUITE_P(Levels, GainFromALevelBelowOne,
                         ::testing::Values(LowLevelCase{0, 40, 2}, LowLevelCase{-5, 40, 2}, LowLevelCase{0, 10, 1},
                                           LowLevelCase{0, 150, 3}));

// Checks where the ring comes to rest after starting from level 0. The gain of 40 leaves 10 of the
// 80 points of level 2, so it must stop at 50 + 25 * 10 / 80 = 53.125.
TEST_F(ResourceBar, GainFromALevelBelowOneEnds) {
    setProfile(0, 0, 60, 60);
    GoldLayer* layer = bar();
    useExperience(40);
    EXPECT_EQ(profile().player.level.asInt(), 2);
    stage.advance(2.0f);
    EXPECT_FLOAT_EQ(layer->levelRing->getPercentage(), 50 + 25 * 10 / 80.0f);
}

// Hiding both bars must not cut the layer off from experience events: 35 points still raise the
// profile to level 2. With the bars gone, the level-up must leave no particle effect on the stage.
TEST_F(ResourceBar, ExperienceAfterTheBarsAreHiddenStillReachesTheProfile) {
    GoldLayer* layer = bar();
    layer->hideFrame(false, false);
    useExperience(35);
    EXPECT_EQ(profile().player.exp.asInt(), 35);
    EXPECT_EQ(profile().player.level.asInt(), 2);
    stage.advance(2.0f);
    EXPECT_EQ(stage.collect([](Node* node) { return dynamic_cast<ParticleSystemQuad*>(node) != nullptr; }).size(), 0u);
}

// Several layers can hear the same event. The one that applies the gain sets the payload to 0, so
// the others find nothing left to add and the profile gets 10 rather than 20. The third layer is
// created but never put on the stage, so it must not add a share either.
TEST_F(ResourceBar, ItemExperienceReachesTheProfileOnceWhateverTheNumberOfBars) {
    bar();
    bar(false, false);
    GoldLayer* third = GoldLayer::create(true, false);
    third->retain();
    EXPECT_EQ(useExperience(10), 0);
    EXPECT_EQ(profile().player.exp.asInt(), 10);
    third->release();
}

// Without the top bar there is no ring to animate, so levelRing is null and the gain has to reach
// the profile without touching it. The tip background is on the stage in this form of the layer.
TEST_F(ResourceBar, BarWithoutBarsStillAppliesExperience) {
    GoldLayer* layer = bar(false, false);
    EXPECT_EQ(layer->levelRing, nullptr);
    useExperience(35);
    EXPECT_EQ(profile().player.exp.asInt(), 35);
    EXPECT_EQ(profile().player.level.asInt(), 2);
    stage.advance(2.0f);
    EXPECT_NE(stage.findByPicture("tip_bg.png"), nullptr);
}

// The countdown shows the time left to the next stamina point: the period set by setPerPowerTime
// minus the seconds already counted. It must be visible below the cap and hidden at it.
TEST_F(ResourceBar, CountdownShowsOnlyBelowTheCapAndTicksEachSecond) {
    GameManager* clocks = manager();
    clocks->setPerPowerTime(300);
    clocks->setPowerSecond(0);
    GoldLayer* layer = bar();
    EXPECT_FALSE(layer->powerTimeLabel->isVisible());

    profile().player.power = Value(59);
    clocks->setPowerSecond(10);
    post("ResourcesToModify");
    EXPECT_TRUE(layer->powerTimeLabel->isVisible());
    EXPECT_TRUE(stage.showsText("59/60"));
    // The text is checked after a second has passed, when the layer has redrawn it: 300 - 10 = 290
    // s, shown as 04:50. With 239 counted, 61 s are left and the text is 01:01.
    stage.advance(1.0f);
    EXPECT_EQ(layer->powerTimeLabel->getString(), "04:50");
    clocks->setPowerSecond(239);
    stage.advance(1.0f);
    EXPECT_EQ(layer->powerTimeLabel->getString(), "01:01");
}

// Runs the countdown on the real stamina clock instead of on values set by hand. The last point is
// dated 290 s back, so 10 s of the 300 are left when the bar is created.
TEST_F(ResourceBar, CountdownFollowsTheStaminaClockUntilThePointArrives) {
    setProfile(1, 0, 59, 60);
    profile().player.powerTimeLine = Value(static_cast<int>(now) - 290);
    manager()->initNowPower();
    GoldLayer* layer = bar();
    EXPECT_TRUE(layer->powerTimeLabel->isVisible());
    EXPECT_EQ(layer->powerTimeLabel->getString(), "00:10");
    stage.advance(1.0f);
    EXPECT_EQ(layer->powerTimeLabel->getString(), "00:09");
    stage.advance(3.0f);
    EXPECT_EQ(layer->powerTimeLabel->getString(), "00:06");
    // Ten seconds have now passed in total, so the point arrives, stamina reaches its cap of 60
    // and the countdown must disappear.
    stage.advance(6.0f);
    EXPECT_EQ(profile().player.power.asInt(), 60);
    EXPECT_FALSE(layer->powerTimeLabel->isVisible());
    EXPECT_TRUE(stage.showsText("60/60"));
}

// The second event finds nothing changed, yet it must sound gold and diamonds again, in that
// order. The sounds made while the bar was created are cleared first so that the list holds just
// the two refreshes.
TEST_F(ResourceBar, EveryRefreshRedrawsAndSoundsGoldAndDiamonds) {
    bar();
    SimpleAudioEngine::getInstance()->reset();
    profile().forever.gold = Value(1300);
    post("ResourcesToModify");
    post("ResourcesToModify");
    EXPECT_TRUE(stage.showsText("1300"));
    EXPECT_EQ(effects(), (std::vector<int>{GoldLayer::goldEffect, GoldLayer::diamondEffect, GoldLayer::goldEffect,
                                           GoldLayer::diamondEffect}));
}

// Once removed from its parent, the layer must react neither to a refresh nor to experience. The
// payload comes back as 10, which shows that no listener consumed it.
TEST_F(ResourceBar, BarOffTheStageHearsNothing) {
    GoldLayer* layer = bar();
    // Without this reference, removing the layer from its parent could free it before the label is
    // read below.
    layer->retain();
    layer->removeFromParent();
    profile().forever.gold = Value(5);
    post("ResourcesToModify");
    EXPECT_EQ(useExperience(10), 10);
    EXPECT_EQ(layer->goldLabel->getString(), "1200");
    EXPECT_EQ(profile().player.exp.asInt(), 0);
    layer->release();
}

// One press of a button with a given scene tag set. The tag tells the bar which screen counts as
// showing. A shopPage of -1 means that no shop page is checked.
struct NavigationCase {
    const char* button;
    int sceneTag;
    const char* scene; // null: the screen stays
    int shopPage;
};

class BottomBar : public ResourceBar, public ::testing::WithParamInterface<NavigationCase> {};

// The click sound must play in both outcomes. When the button's own screen is already showing, the
// running scene must stay the same object, and with tag 1 the press sends "removeGiftLayer"
// exactly once instead.
TEST_P(BottomBar, ButtonOpensItsScreenUnlessItIsShowing) {
    const NavigationCase& c = GetParam();
    manager()->setsceneTag(c.sceneTag);
    bar();
    int giftLayerRemovals = 0;
    EventListenerCustom* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "removeGiftLayer", [&](EventCustom*) { ++giftLayerRemovals; });
    Scene* before = running();
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tapPicture(c.button));
    stage.frames(1);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_TRUE(played(GoldLayer::clickEffect));
    if (!c.scene) {
        EXPECT_EQ(running(), before);
        EXPECT_EQ(giftLayerRemovals, c.sceneTag == 1 ? 1 : 0);
        return;
    }
    EXPECT_EQ(running()->getName(), c.scene);
    if (c.shopPage >= 0) {
        EXPECT_EQ(dynamic_cast<ShopMainLayer*>(running()->getChildByName("ShopMainLayer"))->getPage(), c.shopPage);
    }
}

// The five navigation buttons are tried with their own tag, where nothing opens, and with another.
// The stamina, diamond and gold buttons open their shop page even with tag 5, the tag that keeps
// main_btn_5.png from opening the shop.
INSTANTIATE_TEST_SUITE_P(Buttons, BottomBar,
                         ::testing::Values(NavigationCase{"main_btn_1.png", 1, nullptr, -1},
                                           NavigationCase{"main_btn_1.png", 3, "MainLayer", -1},
                                           NavigationCase{"main_btn_2.png", 2, nullptr, -1},
                                           NavigationCase{"main_btn_2.png", 1, "CompanionList", -1},
                                           NavigationCase{"main_btn_3.png", 3, nullptr, -1},
                                           NavigationCase{"main_btn_3.png", 4, "ChaptersList", -1},
                                           NavigationCase{"main_btn_4.png", 4, nullptr, -1},
                                           NavigationCase{"main_btn_4.png", 5, "Knapsack", -1},
                                           NavigationCase{"main_btn_5.png", 5, nullptr, -1},
                                           NavigationCase{"main_btn_5.png", 1, "ShopMainLayer", 3},
                                           NavigationCase{"main_zhenqi.png", 5, "ShopMainLayer", 0},
                                           NavigationCase{"main_jingyu.png", 5, "ShopMainLayer", 2},
                                           NavigationCase{"main_money.png", 5, "ShopMainLayer", 1}));

// The button is put on the screen before the bar, so the bar lies above it. A tap on the strip
// must stop there and not reach what is underneath.
TEST_F(ResourceBar, BottomStripTakesTheTouchesOnIt) {
    int clicks = 0;
    MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(Sprite::createWithSpriteFrameName("btn_x.png"),
                                                                 nullptr, nullptr, [&](Ref*) { ++clicks; });
    item->setPosition(620, 100);
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(0, 0);
    screen->addChild(menu);
    bar();
    stage.tap(Vec2(620, 100));
    EXPECT_EQ(clicks, 0);
}

// Hiding moves the bottom layer down by 200 and showing brings it back to the origin. 0.55 s is
// long enough for either slide to finish.
TEST_F(ResourceBar, BottomBarSlidesOutAndBack) {
    GoldLayer* layer = bar();
    layer->hiddenBottomLayer();
    stage.advance(0.55f);
    EXPECT_EQ(layer->bottomLayer->getPosition(), Vec2(0, -200));
    layer->showBottomLayer();
    stage.advance(0.55f);
    EXPECT_EQ(layer->bottomLayer->getPosition(), Vec2(0, 0));
}

TEST_F(ResourceBar, TheBottomBarTakesNoTapWhileItSlidesAwayAndTakesThemBackWhenShown) {
    GoldLayer* layer = bar();
    // Held: a tap that went through would leave for another screen.
    RefGuard<GoldLayer> keep(layer);
    stage.advance(0.1f);
    layer->hiddenBottomLayer();
    // A few frames leave the bar in mid-slide, where the button can still be hit but must not
    // respond. The sounds are cleared after this, so a click effect could come only from the tap
    // below.
    stage.frames(3);
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tapPicture("main_btn_5.png")) << "the button is still on screen";
    EXPECT_FALSE(played(GoldLayer::clickEffect));
    stage.advance(0.55f);
    layer->showBottomLayer();
    stage.advance(0.55f);
    ASSERT_TRUE(stage.tapPicture("main_btn_5.png"));
    EXPECT_TRUE(played(GoldLayer::clickEffect));
}

// The first tip fades in over about a second, and at 8 s and 16 s it fades out and the next one
// fades in. Which tip is shown isn't fixed, so the test checks just that the text is one of the
// list.
TEST_F(ResourceBar, TipFadesInAndChangesEveryEightSeconds) {
    GoldLayer* layer = bar(false, false);
    ASSERT_NE(layer->tipsLabel, nullptr);
    auto isTip = [&](const std::string& text) {
        for (const Value& tip : layer->tips)
            if (tip.asString() == text)
                return true;
        return false;
    };
    EXPECT_EQ(layer->tips.size(), 3u);
    EXPECT_TRUE(isTip(layer->tipsLabel->getString()));
    EXPECT_EQ(layer->tipsLabel->getOpacity(), 0);
    stage.advance(1.05f);
    EXPECT_EQ(layer->tipsLabel->getOpacity(), 255);
    // Now at 7.95 s, just before the first change. The steps that follow reach 8.55 s in the
    // middle of the fade and 10.15 s after the new tip is fully visible.
    stage.advance(6.9f);
    EXPECT_EQ(layer->tipsLabel->getOpacity(), 255);
    stage.advance(0.6f);
    EXPECT_LT(layer->tipsLabel->getOpacity(), 255);
    stage.advance(1.6f);
    EXPECT_EQ(layer->tipsLabel->getOpacity(), 255);
    EXPECT_TRUE(isTip(layer->tipsLabel->getString()));
    // At 17.15 s the second change is under way, which shows that the timer repeats.
    stage.advance(7.0f);
    EXPECT_LT(layer->tipsLabel->getOpacity(), 255);
}

// The empty list must be written before the layer is created, because the tips are read then. The
// log capture also starts earlier so that it catches the message.
TEST_F(ResourceBar, EmptyTipsListShowsNoTip) {
    pictures.write("zh-tw/data/tipstrings.plist", propertyListText(Value(ValueVector())));
    LogCapture logs;
    GoldLayer* layer = bar(false, false);
    EXPECT_EQ(layer->tipsLabel, nullptr);
    EXPECT_TRUE(logs.contains("no tips"));
    // Seventeen seconds pass both change times, 8 s and 16 s, so a change that used the missing
    // label would show up here.
    stage.advance(17.0f);
    EXPECT_NE(stage.findByPicture("tip_bg.png"), nullptr);
}

} // namespace
