/*
 * Checks the hub screen: the button columns on both sides, the wardrobe, the treatment of
 * companions, the guide mode, the gift centre and the screens that the buttons open. A test sets
 * the platform switches and the profile first and then calls showHub(), which builds the hub from
 * that state and waits until it has settled. Calling it again builds a second hub over the first,
 * which is how changes to the profile are made to show. Taps are followed by a step of stage time
 * long enough for the slide or scene change they start, or deliberately shorter to catch it
 * halfway.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenStage.h"
#include "core/GameAudio.h"
#include "core/VeyClass.h"
#include "leisure/GiftMainLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Menu.h"
#include "screens/MainLayer.h"
#include "screens/SetLayer.h"
#include "story/EventLayer.h"
#include "story/PlayerSprite.h"
#include "ui/GoldLayer.h"
#include "ui/MaskLayer.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// Turns the names into plain strings, so whole columns can be compared at once and a failure
// prints both.
std::vector<std::string> namesOf(const ValueVector& names) {
    std::vector<std::string> result;
    for (const Value& name : names)
        result.push_back(name.asString());
    return result;
}

class Hub : public ScreenStage {
protected:
    // The saved game is put in place after the base set-up and before a test makes its own
    // changes.
    void SetUp() override {
        ScreenStage::SetUp();
        savedGame();
    }

    // Runs a new hub and waits 1.1 s for its entrance, so positions and opacity are final. The hub
    // is looked up by name on the running stage.
    MainLayer* showHub() {
        stage.run(MainLayer::createScene());
        stage.advance(1.1f);
        return screen<MainLayer>("MainLayer");
    }
    // Writes through a reference into the stored record, so its other fields stay as they are.
    void setCompanion(const std::string& id, int hp, int maxHp, int death) {
        ValueMap& record = profile().player.teammatesMap["teammate" + id].asValueMap();
        record["hp"] = Value(hp);
        record["maxHp"] = Value(maxHp);
        record["death"] = Value(death);
    }
    // Looks at all event layers on the stage, since more than one may be there.
    bool hasEvent(int id) {
        for (Node* node : stage.collect([](Node* n) { return dynamic_cast<EventLayer*>(n) != nullptr; }))
            if (static_cast<EventLayer*>(node)->geteventId() == id)
                return true;
        return false;
    }
};

// Three platform switches, and the button names expected from top to bottom in each column.
struct ColumnCase {
    bool daily;
    bool friends;
    bool videos;
    std::vector<std::string> left;
    std::vector<std::string> right;
};

class HubColumns : public Hub, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(HubColumns, SwitchedOffButtonsLeaveNoGap) {
    const ColumnCase& c = GetParam();
    // The switches are answered before the hub is built, so its columns can take them into
    // account.
    java("c2d_canGetDailReward", c.daily);
    java("c2d_canShowFriendsSystem", c.friends);
    java("c2d_canShowTVAd", c.videos);
    MainLayer* hub = showHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(namesOf(hub->getLeftNames()), c.left);
    EXPECT_EQ(namesOf(hub->getRightNames()), c.right);
    for (size_t i = 0; i < c.left.size(); ++i) {
        std::vector<MenuItem*> items = itemsNamed(c.left[i]);
        ASSERT_FALSE(items.empty()) << c.left[i];
        // Places count from the top in steps of 128: y 820, 692, 564, 436. Without the task
        // button, friends moves up from 436 to 564.
        EXPECT_EQ(items.front()->getPosition(), Vec2(72, 960 - 140 - 128.0f * i)) << c.left[i];
        EXPECT_EQ(items.front()->getOpacity(), 255);
    }
    for (size_t i = 0; i < c.right.size(); ++i) {
        std::vector<MenuItem*> items = itemsNamed(c.right[i]);
        ASSERT_FALSE(items.empty()) << c.right[i];
        EXPECT_EQ(items.front()->getPosition(), Vec2(640 - 72, 960 - 140 - 128.0f * i)) << c.right[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, HubColumns,
    ::testing::Values(
        ColumnCase{
            true, true, true, {"option", "heal", "task", "friends"}, {"reloading", "hotspring", "practice", "tvAds"}},
        ColumnCase{false, true, false, {"option", "heal", "friends"}, {"reloading", "hotspring", "practice"}},
        ColumnCase{false, false, true, {"option", "heal"}, {"reloading", "hotspring", "practice", "tvAds"}}));

TEST_F(Hub, ShowsTheHeroineAndBothBarsUnderSceneTagOne) {
    // Starts from another tag, so the 1 below must have been set by the hub.
    manager()->setsceneTag(5);
    MainLayer* hub = showHub();
    EXPECT_EQ(manager()->getsceneTag(), 1);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), MainLayer::hubMusic);
    auto* bars = dynamic_cast<GoldLayer*>(hub->getChildByName("goldLayer"));
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(bars->showTop);
    EXPECT_TRUE(bars->showBottom);
    auto* heroine = dynamic_cast<PlayerSprite*>(hub->getChildByTag(MainLayer::heroineTag));
    ASSERT_NE(heroine, nullptr);
    EXPECT_EQ(heroine->getcharacter(), 1);
    EXPECT_EQ(heroine->getPosition(), Vec2(320, 112));
    ASSERT_NE(hub->getGiftMainLayer(), nullptr);
    // The gift centre waits one screen height below the visible area.
    EXPECT_EQ(hub->getGiftMainLayer()->getPosition(), Vec2(0, -960));
}

TEST_F(Hub, AsksForAnAccountOnlyWhileNoneIsKnown) {
    {
        // The block ends this capture before the second one starts, so lines from the first hub
        // cannot count against the second.
        LogCapture log;
        showHub();
        EXPECT_TRUE(log.contains("command 100001 not sent"));
    }
    manager()->uid = "10042";
    LogCapture log;
    showHub();
    // Searches for the command alone, without "not sent", so any line that names it fails the
    // test.
    EXPECT_FALSE(log.contains("command 100001"));
}

TEST_F(Hub, TappingFreeSpaceFoldsTheColumnsAwayAndBack) {
    MainLayer* hub = showHub();
    // A point with no button under it.
    stage.tap(Vec2(320, 600));
    stage.advance(0.6f);
    EXPECT_FALSE(hub->isColumnsShown());
    // Each column moves 200 outward, the left one to -200 and the right one to 200.
    EXPECT_EQ(hub->getLeftMenu()->getPosition(), Vec2(-200, 0));
    EXPECT_EQ(hub->getRightMenu()->getPosition(), Vec2(200, 0));
    stage.tap(Vec2(320, 600));
    stage.advance(0.6f);
    EXPECT_TRUE(hub->isColumnsShown());
    EXPECT_EQ(hub->getLeftMenu()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(hub->getRightMenu()->getPosition(), Vec2(0, 0));
}

TEST_F(Hub, TheWardrobeMovesTheColumnsAsideWithoutFoldingThem) {
    MainLayer* hub = showHub();
    ASSERT_TRUE(stage.tapPicture("main_btn_12.png"));
    // At 0.3 s the wardrobe must not exist yet. It is there and at rest 1.1 s after the tap.
    stage.advance(0.3f);
    EXPECT_EQ(stage.findByName("reloadingLayer"), nullptr);
    stage.advance(0.8f);
    Node* wardrobe = stage.findByName("reloadingLayer");
    ASSERT_NE(wardrobe, nullptr);
    EXPECT_EQ(wardrobe->getPosition(), Vec2(0, 0));
    EXPECT_EQ(wardrobe->getLocalZOrder(), 10);
    EXPECT_EQ(hub->getLeftMenu()->getPosition(), Vec2(-200, 0));
    // Moving aside for the wardrobe leaves the fold state alone, so closing it brings the columns
    // back without a tap on free space.
    EXPECT_TRUE(hub->isColumnsShown());
    hub->closeReoladingLayer();
    stage.advance(0.6f);
    EXPECT_EQ(hub->getLeftMenu()->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(hub->isColumnsShown());
}

TEST_F(Hub, OneWardrobeAtATimeWhateverTheHubIsTapped) {
    MainLayer* hub = showHub();
    ASSERT_TRUE(stage.tapPicture("main_btn_12.png"));
    stage.advance(0.1f);
    // These taps come while the columns are moving. If the hub took them, it could fold the
    // columns or open a second wardrobe, so the end state must look as if only the first tap had
    // happened.
    stage.tap(Vec2(320, 600));
    stage.tap(Vec2(320, 600));
    stage.tapPicture("main_btn_12.png");
    stage.advance(1.2f);
    EXPECT_EQ(stage.collect([](Node* n) { return n->getName() == "reloadingLayer"; }).size(), 1u);
    EXPECT_EQ(hub->getRightMenu()->getPosition(), Vec2(200, 0));
    EXPECT_TRUE(hub->isColumnsShown());
}

// A finger held on a button while its taps are stopped and given back leaves the button working.
struct HeldCase {
    const char* name;
    const char* held;
    // Stops the held button's taps with a second finger, lifts the first, and gives the taps back.
    void (*stopLiftAndResume)(Stage& stage, const Vec2& held);
    // Taps the button again and tells whether it did its work.
    bool (*worksAgain)(Stage& stage, MainLayer* hub);
};

// Finger 1 already rests on the button. Finger 2 folds the columns, finger 1 is lifted while they
// are away, and finger 2 unfolds them again. Each wait of 1 s is longer than the fold.
void foldLiftAndUnfold(Stage& stage, const Vec2& held) {
    stage.tap(Vec2(320, 600), 2);
    stage.advance(1);
    stage.touchEnded(held, 1);
    stage.tap(Vec2(320, 600), 2);
    stage.advance(1);
}

// One row for each group of buttons whose taps can be stopped. The functions capture nothing, so
// they fit into plain function pointers. Folding the columns stops the bottom bar as well, which
// is why the first two rows share one function.
const HeldCase heldCases[] = {
    {"column", "main_btn_12.png", foldLiftAndUnfold,
     [](Stage& stage, MainLayer*) {
         stage.tapPicture("main_btn_12.png");
         stage.advance(1.2f);
         return stage.findByName("reloadingLayer") != nullptr;
     }},
    {"bottomBar", "main_btn_4.png", foldLiftAndUnfold,
     [](Stage& stage, MainLayer*) {
         stage.tapPicture("main_btn_4.png");
         stage.advance(1);
         return Director::getInstance()->getRunningScene()->getName() == "Knapsack";
     }},
    {"giftCentre", "reword_btn_2_2.png",
     [](Stage& stage, const Vec2& held) {
         // The home button sends the panel down. The held finger is lifted 0.2 s into the slide,
         // and the task button then brings the panel back up.
         stage.tapPicture("main_btn_1.png", 2);
         stage.advance(0.2f);
         stage.touchEnded(held, 1);
         stage.tapPicture("main_btn_6.png", 2);
         stage.advance(1.2f);
     },
     [](Stage& stage, MainLayer* hub) {
         stage.tapPicture("reword_btn_2_2.png");
         stage.frames(1);
         return hub->getGiftMainLayer()->getCurrentTab() == GIFT_TASK;
     }},
};

class HubHeldTouches : public Hub, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HubHeldTouches, AButtonHeldWhileItsTapsStopStillWorks) {
    const HeldCase& c = GetParam();
    MainLayer* hub = showHub();
    // The held button lies on the gift panel, so the panel has to be up before the button can be
    // found and touched.
    if (std::string(c.name) == "giftCentre") {
        ASSERT_TRUE(stage.tapPicture("main_btn_6.png"));
        stage.advance(1.2f);
    }
    Node* button = stage.findByPicture(c.held);
    ASSERT_NE(button, nullptr);
    // Kept for the lift too: the finger ends where it began, even if the button has moved away by
    // then.
    Vec2 held = Stage::centreOf(button);
    stage.touchBegan(held, 1);
    c.stopLiftAndResume(stage, held);
    EXPECT_TRUE(c.worksAgain(stage, hub));
}

INSTANTIATE_TEST_SUITE_P(Users, HubHeldTouches, ::testing::ValuesIn(heldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The red point follows death and the treatment follows missing health, so the two expectations
// are independent of each other.
struct HealCase {
    int hp;
    int maxHp;
    int death;
    bool redPoint;
    bool treats;
};

class HubTreatment : public Hub, public ::testing::WithParamInterface<HealCase> {};

TEST_P(HubTreatment, RedPointForTheDeadTreatmentOnlyForTheHurt) {
    const HealCase& c = GetParam();
    // Without the task button, the only red point the hub can show is the treatment's.
    java("c2d_canGetDailReward", false);
    // Companion 2 is healthy in every case, so the outcome depends on companion 4 alone.
    setCompanion("2", 100, 100, 0);
    setCompanion("4", c.hp, c.maxHp, c.death);
    showHub();
    MenuItem* heal = itemsNamed("heal").front();
    // Without a red point the button has a single child.
    EXPECT_EQ(heal->getChildrenCount() > 1, c.redPoint);
    EXPECT_EQ(stage.findByPicture("mark_redpoint.png") != nullptr, c.redPoint);
    // Forgets earlier sounds, so the click effect found below comes from this tap.
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tap(heal));
    stage.frames(1);
    EXPECT_TRUE(played(MainLayer::clickEffect));
    EXPECT_EQ(stage.showsText(MainLayer::nobodyHurt), !c.treats);
    // Leaves time for the change of scene. When nobody is hurt, the hub must still be running
    // after it.
    stage.advance(3);
    EXPECT_EQ(running()->getName(), c.treats ? "WhackAMole" : "MainLayer");
}

// The second and last rows pull the two rules apart: 40 of 100 and alive is treated without a red
// point, while dead with full health has the red point but nobody to treat.
INSTANTIATE_TEST_SUITE_P(Companions, HubTreatment,
                         ::testing::Values(HealCase{100, 100, 0, false, false}, HealCase{40, 100, 0, false, true},
                                           HealCase{0, 100, 1, true, true}, HealCase{100, 100, 1, true, false}));

TEST_F(Hub, TheSevenDayClothIsGivenOnceAndSaved) {
    // All seven days are marked as taken, which is what makes the cloth due.
    profile().forever.haveSevenGiftVector = ValueVector(7, Value(1));
    showHub();
    EXPECT_TRUE(stage.showsText(PopUpLayer::rewardTitle));
    // Counts entries in storage, not in the profile. This shows that the cloth was saved, and a
    // second grant would show as 2.
    auto clothThirty = [] {
        int found = 0;
        for (const std::string& id : VeyUserDefault::shared()->loadVectorString("clothesArray"))
            found += id == "30" ? 1 : 0;
        return found;
    };
    EXPECT_EQ(clothThirty(), 1);
    showHub();
    EXPECT_EQ(clothThirty(), 1);
    EXPECT_FALSE(stage.showsText(PopUpLayer::rewardTitle));
}

TEST_F(Hub, GuideModeLetsOnlyThePulsingTreatmentThroughUnderEventSeven) {
    manager()->setisGuide(true);
    // With 50 there is no skip button. The next test uses 51, where it appears.
    profile().forever.limitPower = Value(50);
    MainLayer* hub = showHub();
    // Guide mode builds the hub without a gift centre.
    EXPECT_EQ(hub->getGiftMainLayer(), nullptr);
    EXPECT_TRUE(hasEvent(MainLayer::guideEvent));
    EXPECT_EQ(stage.findByName("guideSkip"), nullptr);
    // Without the event over it, the guide layer alone stands between the finger and the hub.
    stage.collect([](Node* n) { return dynamic_cast<EventLayer*>(n) != nullptr; }).front()->removeFromParent();
    stage.frames(1);

    // The tap lands on the settings button's picture, but the guide layer takes it and no settings
    // open.
    ASSERT_TRUE(stage.tapPicture("main_btn_7.png"));
    stage.frames(1);
    EXPECT_EQ(stage.findByName("SetLayer"), nullptr);
    std::vector<MenuItem*> heals = itemsNamed("heal");
    // The hub's own button and the one the guide lays over it. The guide's is the last and sits on
    // the same place, the second in the column: 960 - 268 = 692.
    ASSERT_EQ(heals.size(), 2u);
    EXPECT_EQ(heals.back()->getPosition(), Vec2(72, 960 - 268));
    EXPECT_NE(stage.findByPicture("button_finger.png"), nullptr);
    ASSERT_TRUE(stage.tapPicture("main_btn_10.png"));
    stage.advance(3);
    EXPECT_EQ(running()->getName(), "WhackAMole");
}

TEST_F(Hub, GuideSkipOnlyAfterAnEndingEndsTheGuideAndSaves) {
    manager()->setisGuide(true);
    profile().forever.limitPower = Value(51);
    // Set in memory only. Finding the name in storage below proves that skipping saved the
    // profile.
    profile().player.name = Value("映月");
    showHub();
    ASSERT_NE(stage.findByName("guideSkip"), nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("guideSkip")));
    stage.frames(2);
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_EQ(VeyUserDefault::shared()->loadString("name"), "映月");
    // Looks the hub up again after the skip. It now has a gift centre and no guide layer.
    MainLayer* again = screen<MainLayer>("MainLayer");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stage.findByName("guideLayer"), nullptr);
    EXPECT_NE(again->getGiftMainLayer(), nullptr);
}

TEST_F(Hub, TheGiftCentreComesUpFromTheTaskButtonAndGoesDownOnce) {
    MainLayer* hub = showHub();
    GiftMainLayer* gifts = hub->getGiftMainLayer();
    ASSERT_TRUE(stage.tapPicture("main_btn_6.png"));
    stage.advance(0.6f);
    EXPECT_EQ(gifts->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(hub->isGiftCentreShown());
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->dispatchCustomEvent("removeGiftLayer");
    stage.advance(0.6f);
    EXPECT_EQ(gifts->getPosition(), Vec2(0, -960));
    EXPECT_FALSE(hub->isGiftCentreShown());
    // A made-up place that no slide ends at. If the second event started another slide down, the
    // panel would leave it.
    gifts->setPosition(0, -123);
    events->dispatchCustomEvent("removeGiftLayer");
    stage.advance(0.6f);
    EXPECT_EQ(gifts->getPosition(), Vec2(0, -123));
}

TEST_F(Hub, WithoutTheTaskButtonTheGiftCentreStillCloses) {
    java("c2d_canGetDailReward", false);
    MainLayer* hub = showHub();
    // There is no task button to tap here, so its handler is called directly. Closing must work
    // without the button.
    hub->onTaskCallBack();
    stage.advance(0.6f);
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("removeGiftLayer");
    stage.advance(0.6f);
    EXPECT_EQ(hub->getGiftMainLayer()->getPosition(), Vec2(0, -960));
}

class HubGifts : public Hub {
protected:
    // Nothing to claim in the gift centre: the reachable tasks, today's login and the first sign-in day
    // are taken.
    void nothingToClaim() {
        // A reference, so the assignments below change the profile itself.
        boForever& account = profile().forever;
        // Today is taken from the game's own clock function, so the result does not depend on the
        // date of the run.
        auto today = Value(static_cast<int>(VeyClass::getTodayTime()));
        account.completeTask = {Value(1), Value(2), Value(3)};
        account.rewardDailyRepetTime = today;
        account.rewardDailyRepeatNumber = Value(1);
        account.haveSevenGiftVector = {Value(1)};
        account.rewardDailylTime = today;
    }
    // Needs the task button to be there, so the daily reward switch must be on.
    bool taskHasRedPoint() { return itemsNamed("task").front()->getChildByName("redpoint") != nullptr; }
    // Looks only at direct children of the panel.
    bool panelHasMask(GiftMainLayer* gifts) {
        for (Node* child : gifts->getChildren())
            if (dynamic_cast<MaskLayer*>(child))
                return true;
        return false;
    }
    // A failed assertion ends just this helper and not the test that called it. The wait covers
    // the slide up.
    void openGifts() {
        ASSERT_TRUE(stage.tapPicture("main_btn_6.png"));
        stage.advance(1.2f);
    }
    // The resource bar's home button, which closes the panel while the hub runs.
    void closeGifts() {
        ASSERT_TRUE(stage.tapPicture("main_btn_1.png"));
        stage.advance(0.7f);
    }
};

TEST_F(HubGifts, TheTaskButtonShowsARedPointOnlyWhileSomethingWaits) {
    nothingToClaim();
    showHub();
    EXPECT_FALSE(taskHasRedPoint());
    // Makes today's login claimable again. A new hub is then shown to judge the button afresh.
    profile().forever.rewardDailyRepetTime = Value(0);
    showHub();
    EXPECT_TRUE(taskHasRedPoint());
}

TEST_F(HubGifts, TheLastClaimTakesTheRedPointAwayWhenThePanelHasGoneDown) {
    nothingToClaim();
    profile().forever.rewardDailyRepetTime = Value(0);
    MainLayer* hub = showHub();
    GiftMainLayer* gifts = hub->getGiftMainLayer();
    openGifts();
    EXPECT_EQ(gifts->getPosition(), Vec2(0, 0));
    EXPECT_EQ(gifts->getCurrentTab(), GIFT_LOGIN);
    ASSERT_TRUE(stage.tapPicture("btn_get_2.png"));
    stage.frames(1);
    // Claiming alone does not remove the red point. It goes when the panel has been closed, as
    // checked at the end.
    EXPECT_TRUE(taskHasRedPoint());
    closeGifts();
    EXPECT_EQ(gifts->getPosition(), Vec2(0, -960));
    EXPECT_FALSE(hub->isGiftCentreShown());
    EXPECT_FALSE(panelHasMask(gifts));
    EXPECT_FALSE(taskHasRedPoint());
}

TEST_F(HubGifts, AHubBuiltOverAnotherStillShowsTheGiftPictures) {
    showHub();
    // The second hub is created while the first still runs, so pictures the first lets go when it
    // leaves must still be there for the second.
    showHub();
    openGifts();
    EXPECT_NE(stage.findByPicture("reword_btn_1_2.png"), nullptr);
    EXPECT_NE(stage.findByPicture("frame_day.png"), nullptr);
}

TEST_F(HubGifts, AClosingDuringTheSlideUpEndsBelowTheScreenWithoutATable) {
    MainLayer* hub = showHub();
    GiftMainLayer* gifts = hub->getGiftMainLayer();
    ASSERT_TRUE(stage.tapPicture("main_btn_6.png"));
    // Stops halfway through the slide up, so the closing event meets a panel that is still moving.
    stage.advance(0.2f);
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("removeGiftLayer");
    stage.advance(1.0f);
    EXPECT_EQ(gifts->getPosition(), Vec2(0, -960));
    // The end of the interrupted slide up must not build the table after all.
    EXPECT_EQ(gifts->getTable(), nullptr);
    EXPECT_FALSE(panelHasMask(gifts));
}

TEST_F(HubGifts, EachClosingReloadsWhatTheTasksAreJudgedBy) {
    MainLayer* hub = showHub();
    GiftMainLayer* gifts = hub->getGiftMainLayer();
    openGifts();
    // Changed while the panel is open. Task 13 stays incomplete because the panel still judges by
    // what it loaded earlier, and the closing below makes it read the new value.
    profile().teammateAttributeWithId("2", "like", 60);
    ASSERT_TRUE(stage.tapPicture("reword_btn_2_2.png"));
    stage.frames(1);
    EXPECT_FALSE(gifts->isTaskCanComplete(13));
    closeGifts();
    EXPECT_TRUE(gifts->isTaskCanComplete(13));
    openGifts();
    ASSERT_TRUE(stage.tapPicture("reword_btn_2_2.png"));
    stage.frames(1);
    const ValueVector& rows = gifts->getShownRows();
    ASSERT_FALSE(rows.empty());
    // The claimable tasks come first: 1 to 3, then 13.
    EXPECT_EQ(valueAt(rows[3].asValueMap(), "TaskID").asInt(), 13);
}

// A row names either a layer with its order or a scene. A null layer marks a scene row, where z is
// not used.
struct OpenCase {
    const char* button;
    const char* layer;
    int z;
    const char* scene;
};

class HubOpens : public Hub, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(HubOpens, ButtonOpensItsLayerOrScene) {
    const OpenCase& c = GetParam();
    MainLayer* hub = showHub();
    ASSERT_TRUE(stage.tapPicture(c.button));
    stage.frames(1);
    // A layer is on the hub one frame after the tap, so the test ends here for it. A scene needs
    // the longer wait below.
    if (c.layer) {
        Node* layer = hub->getChildByName(c.layer);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), c.z);
        return;
    }
    stage.advance(3);
    EXPECT_EQ(running()->getName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, HubOpens,
                         ::testing::Values(OpenCase{"main_btn_7.png", "SetLayer", 10, nullptr},
                                           OpenCase{"main_btn_11.png", "TreasureLayer", 100, nullptr},
                                           OpenCase{"main_btn_8.png", nullptr, 0, "HotSpring"},
                                           OpenCase{"main_btn_9.png", nullptr, 0, "PracticeLayer"},
                                           OpenCase{"main_btn_13.png", nullptr, 0, "FriendsLayer"}));

} // namespace
