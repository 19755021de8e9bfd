/*
 * Checks the settings pop-up against a simulated Java side: which items show for which switches,
 * what a tap on them does, and how the pop-up closes. A test first sets the Java answers, then
 * calls showSettings, which puts the layer over a screen and waits for it to open, and then taps
 * items by name or picture. Results are read from the places an item acts on: the Java call
 * counts, the played effects, the current music, the stored defaults and the running scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenStage.h"
#include "core/GameAudio.h"
#include "platform/engine/Layer.h"
#include "screens/SetLayer.h"
#include "screens/StartGame.h"

using namespace qoru;

namespace {

class SettingsPopUp : public ScreenStage {
protected:
    // Every item's switch on unless the test turns it off.
    void SetUp() override {
        // This has to come first, because the base setup resets the Java side and would wipe the
        // answers given below.
        ScreenStage::SetUp();
        for (int i = 0; i < 8; ++i)
            java("c2d_switch." + std::to_string(i), true);
        for (const char* key : {"c2d_canShowDuiHuanMa", "c2d_canShowMoreGame", "c2d_enableAnnounce"})
            java(key, true);
        JavaHost::shared().set("c2d_getMobileType", "0");
    }

    // Returns the pop-up after half a second, time enough for it to open and take taps. Answers
    // from the Java side that differ from the fixture's are set before this call.
    SetLayer* showSettings() {
        Layer* hub = showScreen();
        SetLayer* settings = SetLayer::createSetLayer();
        hub->addChild(settings, 10);
        stage.advance(0.5f);
        return settings;
    }
    Node* panel(SetLayer* settings) { return settings->getChildByTag(SetLayer::panelTag); }
    // Shown items by what they show, each with its place on the panel.
    std::vector<std::pair<std::string, Vec2>> shownItems() {
        std::vector<std::pair<std::string, Vec2>> shown;
        for (Node* node : stage.collect([](Node* n) {
                 auto* item = dynamic_cast<MenuItem*>(n);
                 // A toggle holds its states as menu items of its own; leaving out items inside
                 // another item keeps the sound switch to one entry in the list.
                 return item && item->isVisible() && dynamic_cast<MenuItem*>(n->getParent()) == nullptr;
             }))
            shown.emplace_back(node->getName(), node->getPosition());
        return shown;
    }
};

TEST_F(SettingsPopUp, WithEverySwitchOffOnlyTheSoundToggleAndCloseStay) {
    // The three c2d_canShow and c2d_enable answers stay true here, so the numbered switches alone
    // are enough to hide their items.
    for (int i = 0; i < 8; ++i)
        java("c2d_switch." + std::to_string(i), false);
    showSettings();
    EXPECT_EQ(shownItems(),
              (std::vector<std::pair<std::string, Vec2>>{{"sound", Vec2(216, 240)}, {"close", Vec2(540, 316)}}));
}

TEST_F(SettingsPopUp, OnMobileTypeOneTheAboutButtonTakesTheGiftCodePlace) {
    JavaHost::shared().set("c2d_getMobileType", "1");
    java("c2d_canShowMoreGame", false);
    showSettings();
    // Names, places and order are all compared. The grid has columns 128 apart, from x 88 to 472,
    // and rows at y 240 and 96; with c2d_canShowMoreGame off nothing stands at (344, 96).
    std::vector<std::pair<std::string, Vec2>> expected = {{"set_btn_backbegin.png", Vec2(88, 240)},
                                                          {"sound", Vec2(216, 240)},
                                                          {"set_btn_zan.png", Vec2(344, 240)},
                                                          {"set_btn_facebook.png", Vec2(472, 240)},
                                                          {"set_btn_us.png", Vec2(88, 96)},
                                                          {"set_btn_lipinma.png", Vec2(216, 96)},
                                                          {"set_btn_notice.png", Vec2(472, 96)},
                                                          {"about", Vec2(216, 96)},
                                                          {"close", Vec2(540, 316)}};
    EXPECT_EQ(shownItems(), expected);
}

TEST_F(SettingsPopUp, TheSoundToggleClicksBeforeItSwitchesAndTheSwitchIsWritten) {
    VeyUserDefault::shared()->saveBool("ismusic", true);
    manager()->getGameAudio()->playMusci(31);
    showSettings();
    auto* sound = dynamic_cast<MenuItemToggle*>(stage.findByName("sound"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getSelectedIndex(), 0u);

    // Forgets the effects played so far, so that the check below hears this tap alone.
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tap(sound));
    // The click comes while sound is still on, so it is heard as the music stops. On the second
    // tap the click again comes before the switch, with sound still off, and nothing is heard
    // while music 31 returns.
    EXPECT_TRUE(played(SetLayer::clickEffect));
    EXPECT_EQ(sound->getSelectedIndex(), 1u);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), 0);
    // Dropping the shared object makes the next load read what was stored. The default passed is
    // the opposite of the expected value, so a switch that was never written fails the check.
    VeyUserDefault::purgeShared();
    EXPECT_FALSE(VeyUserDefault::shared()->loadBool("ismusic", true));

    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tap(sound));
    EXPECT_FALSE(played(SetLayer::clickEffect));
    EXPECT_EQ(sound->getSelectedIndex(), 0u);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), 31);
    VeyUserDefault::purgeShared();
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic", false));
}

TEST_F(SettingsPopUp, TheToggleStartsOffWhileSoundIsOff) {
    VeyUserDefault::shared()->saveBool("ismusic", false);
    showSettings();
    // Index 0 is the state with sound on and index 1 the state with it off.
    EXPECT_EQ(dynamic_cast<MenuItemToggle*>(stage.findByName("sound"))->getSelectedIndex(), 1u);
}

TEST_F(SettingsPopUp, BackToTheTitleShowsItAtOnceAndSavesNothing) {
    profile().newGameFile();
    profile().player.name = Value("若雪");
    profile().saveProfile();
    // Changed in memory without a save. If going back to the title saved the profile, the stored
    // name would no longer be the old one.
    profile().player.name = Value("changed");
    showSettings();
    ASSERT_TRUE(stage.tapPicture("set_btn_backbegin.png"));
    stage.frames(1);
    auto* title = screen<StartGame>("StartGame");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isAnimated());
    EXPECT_EQ(VeyUserDefault::shared()->loadString("name"), "若雪");
}

// An item's picture and the Java method that a tap on it must call exactly once.
struct JavaCase {
    const char* item;
    const char* method;
};

class SettingsJava : public SettingsPopUp, public ::testing::WithParamInterface<JavaCase> {};

TEST_P(SettingsJava, ItemHandsItsActionToTheJavaSide) {
    // Any value but 0 would do: it lets the share case show that sharing sets the id back to 0.
    // The other cases don't look at it.
    manager()->setSharedCGID(12);
    showSettings();
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tapPicture(GetParam().item));
    EXPECT_TRUE(played(SetLayer::clickEffect));
    EXPECT_EQ(javaCalls(GetParam().method), 1);
    if (std::string(GetParam().method) == "c2d_shareLink") {
        EXPECT_EQ(manager()->getSharedCGID(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, SettingsJava,
                         ::testing::Values(JavaCase{"set_btn_zan.png", "c2d_showWeiBoView"},
                                           JavaCase{"set_btn_facebook.png", "c2d_shareLink"},
                                           JavaCase{"set_btn_lipinma.png", "c2d_egg"},
                                           JavaCase{"set_btn_more.png", "c2d_showMoreGames"}));

TEST_F(SettingsPopUp, TapsDuringTheClosingAnimationDoNothing) {
    SetLayer* settings = showSettings();
    // Closing takes the layer off its parent, which could free it; the guard holds a reference so
    // that getParent can still be asked afterwards.
    RefGuard<SetLayer> keep(settings);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    // A few frames in, the closing animation is running but not over. The panel found further down
    // proves that the ignored taps fell within it.
    stage.frames(3);
    SimpleAudioEngine::getInstance()->reset();
    // The results of these taps are not checked, since it doesn't matter whether an item took
    // them, just that nothing came of them.
    stage.tapPicture("btn_x.png");
    stage.tapPicture("set_btn_zan.png");
    stage.tapPicture("set_btn_us.png");
    EXPECT_EQ(javaCalls("c2d_showWeiBoView"), 0);
    EXPECT_FALSE(played(SetLayer::clickEffect));
    EXPECT_NE(panel(settings), nullptr);
    stage.advance(0.3f);
    EXPECT_EQ(settings->getParent(), nullptr);
}

TEST_F(SettingsPopUp, TheContactPanelReplacesTheGridAndOpensTheMail) {
    SetLayer* settings = showSettings();
    // The contact panel takes the place of the grid within the same layer, so its close button
    // ends the whole pop-up and does not lead back to the grid.
    ASSERT_TRUE(stage.tapPicture("set_btn_us.png"));
    stage.frames(1);
    EXPECT_EQ(stage.findByPicture("set_btn_zan.png"), nullptr);
    EXPECT_NE(stage.findByPicture("pop_3.png"), nullptr);
    EXPECT_NE(stage.findByPicture("w_maker.png"), nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_contact.png"));
    EXPECT_EQ(javaCalls("c2d_showMailView"), 1);
    RefGuard<SetLayer> keep(settings);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    stage.advance(0.3f);
    EXPECT_EQ(settings->getParent(), nullptr);
}

TEST_F(SettingsPopUp, TheAboutPanelShowsTheFactsKeptWithTheData) {
    JavaHost::shared().set("c2d_getMobileType", "1");
    // On mobile type 1 the about button is there to tap even with this switch off.
    java("c2d_switch.5", false);
    showSettings();
    ASSERT_TRUE(stage.tap(stage.findByName("about")));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText(SetLayer::aboutHeading));
    EXPECT_TRUE(stage.showsText("游戏名称："));
    EXPECT_TRUE(stage.showsText("游戏类型：角色扮演"));
    EXPECT_TRUE(stage.showsText("版本号：V1.3"));
    EXPECT_TRUE(stage.showsText("客服电话："));
    EXPECT_TRUE(stage.showsText("不承担法律责任"));
}

} // namespace
