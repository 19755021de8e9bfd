/*
 * The tests here drive the treatment screen on a simulated stage: they hurt stored companions,
 * open the scene, tap by position or node name, and read back the profile, the saved account and
 * the nodes shown. The usual path is setCompanion(), then paidHealing(), then repeated tapWound()
 * calls, each queuing the roll its tap will draw. Companions and data files are set before the
 * scene opens, since the helpers work on the row that the open screen lists. Tables of cases cover
 * prices, heals and button clicks, while single tests cover saving, the tutorial, wound limits and
 * unusable data.
 */
#include <climits>
#include <set>

#include "MinigameStage.h"
#include "minigames/SmallGames.h"
#include "minigames/WhackAMole.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ProgressTimer.h"
#include "story/ChaptersList.h"

using namespace qoru;

namespace {

class WhackAMoleTest : public MinigameStage {
protected:
    void SetUp() override {
        MinigameStage::SetUp();
        // Most cases need the ordinary screen, so the tutorial flag is cleared once the base stage
        // is set up. A tutorial test switches it on itself before open().
        manager()->setisGuide(false);
    }
    void TearDown() override {
        // Cleared again before the base class tears down, so a tutorial test does not leave the
        // flag on.
        manager()->setisGuide(false);
        MinigameStage::TearDown();
    }
    // Sets a stored companion's fields.
    void setCompanion(const std::string& id, int maxHp, int hp, int level = 1) {
        ValueMap record = profile().getteammateWithId(id);
        // The profile call takes a difference, so the wanted value minus the stored one is passed.
        // With 300 stored and 150 wanted it receives -150.
        profile().teammateAttributeWithId(id, "maxHp", maxHp - valueAt(record, "maxHp").asInt());
        // Read again after the first change, so the hp difference starts from what is stored now.
        record = profile().getteammateWithId(id);
        profile().teammateAttributeWithId(id, "hp", hp - valueAt(record, "hp").asInt());
        profile().teammateAttributeWithId(id, "level", level - valueAt(record, "level").asInt());
    }
    int hpOf(const std::string& id) { return valueAt(profile().getteammateWithId(id), "hp").asInt(); }
    WhackAMole* open() {
        stage.run(WhackAMole::createScene());
        stage.advance(2);
        return stage.find<WhackAMole>();
    }
    // Cell k of the row of hurt companions.
    static Vec2 cell(int k) { return Vec2(20 + 75 + 150 * static_cast<float>(k), 352); }
    // The cell of the companion in the row.
    Vec2 cellOf(const std::string& id) {
        const ValueVector& ids = stage.find<WhackAMole>()->getHurtIds();
        for (size_t k = 0; k < ids.size(); ++k)
            if (ids[k].asString() == id)
                return cell(static_cast<int>(k));
        // The failure is recorded without stopping the test, and the point returned lies off the
        // screen, so the tap that follows cannot choose somebody else by accident.
        ADD_FAILURE() << "companion " << id << " is not listed";
        return Vec2(-100, -100);
    }
    std::string spend() { return static_cast<Label*>(stage.findByName("spend"))->getString(); }
    MenuItem* treatButton() { return static_cast<MenuItem*>(stage.findByName("btn_treat.png")); }
    // Chooses the first companion of the row and pays; with no hurt event the healing starts at once.
    WhackAMole* paidHealing() {
        // Without this entry no event comes between the payment and the healing, so the caller can
        // tap wounds at once. Companion 2 must already be hurt and the gold must cover the price,
        // or the second tap pays for nothing.
        manager()->otherEventMap.erase("2");
        WhackAMole* screen = open();
        stage.tap(cellOf("2"));
        stage.tap(treatButton());
        return screen;
    }
    // Lets a wound point show and taps it with the roll.
    void tapWound(int roll) {
        Node* wound = nullptr;
        // Wounds appear over time, so frames are played until one shows. The limit of 120 frames
        // keeps a screen that never shows a wound from hanging the test.
        for (int frame = 0; frame < 120 && !wound; ++frame) {
            stage.frames(1);
            wound = stage.findByName("wound");
        }
        // A failed assertion leaves only this helper; the calling test goes on, which is why loops
        // around tapWound() have their own limit.
        ASSERT_NE(wound, nullptr);
        // The queued draw counts from zero, so a roll of 10 is queued as 9. Queuing it after the
        // wound has appeared keeps draws made during the wait from using it up.
        Random::shared().queue({roll - 1});
        stage.tap(wound);
    }
    std::vector<Node*> wounds() {
        return stage.collect([](Node* node) { return node->getName() == "wound"; });
    }
};

// The band, the price and the list bar by the companion's hit points and level.
struct PriceCase {
    const char* name;
    int maxHp;
    int hp;
    int level;
    // Kept as text because it is compared with the label on the screen.
    std::string price;
    // True for zero hit points, where both the hurt mark and the second portrait picture are
    // expected; in the other cases neither may show.
    bool dead;
};

class WhackAMolePrices : public WhackAMoleTest, public testing::WithParamInterface<PriceCase> {};

TEST_P(WhackAMolePrices, FollowTheBandAndTheLevel) {
    const PriceCase& price = GetParam();
    // The data is changed before open(), and companion 2 is the only one hurt, so it stands in
    // cell 0.
    setCompanion("2", price.maxHp, price.hp, price.level);
    open();
    EXPECT_FALSE(treatButton()->isEnabled()) << "nobody is chosen yet";
    stage.tap(cell(0));
    EXPECT_EQ(spend(), price.price);
    EXPECT_TRUE(treatButton()->isEnabled());
    EXPECT_EQ(stage.findByPicture("companion/mark_hurt.png") != nullptr, price.dead);
    EXPECT_EQ(stage.findByPicture("portrait/fightportrait_2_2.png") != nullptr, price.dead);
}

// The sample bands: "0" 500, "50" 250, "80" 100, "90" 50.
INSTANTIATE_TEST_SUITE_P(
    Bands, WhackAMolePrices,
    testing::Values(PriceCase{"DeadInBandZero", 300, 0, 1, "500", true},
                    PriceCase{"NinetyFivePercent", 300, 285, 1, "50", false},
                    PriceCase{"HalfIsBandFifty", 300, 150, 1, "250", false},
                    PriceCase{"EightyPercent", 300, 240, 4, "100", false},
                    PriceCase{"LevelFiveDoubles", 300, 240, 5, "200", false},
                    PriceCase{"LevelTwelveTriples", 300, 240, 12, "300", false},
                    PriceCase{"HitPointsNearTheLargestInteger", INT_MAX, 2000000000, 1, "50", false},
                    PriceCase{"APriceBeyondTheLargestIntegerStopsThere", 300, 240, INT_MAX, "2147483647", false}),
    [](const testing::TestParamInfo<PriceCase>& info) { return info.param.name; });

TEST_F(WhackAMoleTest, ListBarsShowTheShareOfHitPointsInTheirColour) {
    EXPECT_EQ(WhackAMole::bandOf(95), "90");
    EXPECT_EQ(WhackAMole::bandOf(50), "50");
    // A maximum of zero gives 0 percent instead of a division by zero.
    EXPECT_EQ(WhackAMole::percentageOf({{"hp", Value(5)}, {"maxHp", Value(0)}}), 0);
    setCompanion("2", 300, 150);
    setCompanion("4", 300, 240);
    open();
    std::vector<std::string> bars;
    // Other progress timers may be on the stage, so only those whose picture path starts with the
    // screen's folder are kept. Sorting afterwards makes the comparison independent of the order
    // in which nodes are collected.
    for (Node* node : stage.collect([](Node* n) { return dynamic_cast<ProgressTimer*>(n) != nullptr; }))
        if (std::string picture = static_cast<ProgressTimer*>(node)->getSprite()->getPictureName();
            picture.rfind("WhackAMole/", 0) == 0)
            bars.push_back(picture);
    std::sort(bars.begin(), bars.end());
    EXPECT_EQ(bars, (std::vector<std::string>{"WhackAMole/treat_s_2.png", "WhackAMole/treat_s_3.png"}));
}

TEST_F(WhackAMoleTest, GoldEqualToThePricePaysAndOneShortShowsThePrompt) {
    // 240 of 300 is 80 percent, so at level 1 the price is exactly 100: 99 gold must be refused
    // and 100 accepted.
    setCompanion("2", 300, 240);
    setGold(99);
    // The hurt event stays in place here, unlike in paidHealing(), so the payment leads into event
    // 205 and the healing waits for its end.
    script(205, {"1,say,0,0,1,疼……,,", "2,fin,0,0"});
    WhackAMole* screen = open();
    stage.tap(cell(0));
    stage.tap(treatButton());
    EXPECT_TRUE(showsPrompt(0));
    EXPECT_EQ(profile().forever.gold.asInt(), 99);
    stage.advance(1);
    ASSERT_TRUE(stage.tapPicture("btn_x.png"));
    stage.advance(1);

    setGold(100);
    int announced = 0;
    // The listener holds a reference to a local counter, so it is removed right after the tap that
    // it watches.
    auto* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "ResourcesToModify", [&announced](EventCustom*) { ++announced; });
    stage.tap(treatButton());
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(profile().forever.gold.asInt(), 0);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(saved().gold.asInt(), 20000) << "nothing is saved before the healing completes";
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 205);
    EXPECT_EQ(event()->getLocalZOrder(), 10);
    EXPECT_NE(stage.findByPicture("WhackAMole/treat_cg_2_1.jpg"), nullptr);
    EXPECT_EQ(stage.findByName("btn_back_m.png"), nullptr) << "a paid treatment has no way back";
    // The bar exists only once the event has ended. It then starts from the companion's share of
    // hit points, here 80.
    EXPECT_EQ(screen->healingBar(), nullptr);
    ASSERT_TRUE(playEvents());
    ASSERT_NE(screen->healingBar(), nullptr);
    EXPECT_FLOAT_EQ(screen->healingBar()->getPercentage(), 80);
}

// A tap on a wound: the roll, the hit points before and after, the bar after.
struct HealCase {
    const char* name;
    int maxHp;
    int hp;
    int roll;
    int hpAfter;
    // The bar moves by the roll in whole points from the starting percentage; it is not worked out
    // again from the new hit points. 20 of 50 is 40, and a roll of 1 gives 41, although 21 of 50
    // would be 42.
    float bar;
    bool completes;
};

class WhackAMoleHeals : public WhackAMoleTest, public testing::WithParamInterface<HealCase> {};

TEST_P(WhackAMoleHeals, RaiseTheHitPointsByTheRoll) {
    const HealCase& heal = GetParam();
    setCompanion("2", heal.maxHp, heal.hp);
    WhackAMole* screen = paidHealing();
    tapWound(heal.roll);
    EXPECT_EQ(hpOf("2"), heal.hpAfter);
    EXPECT_FLOAT_EQ(screen->healingBar()->getPercentage(), heal.bar);
    EXPECT_EQ(screen->getTreatState(), heal.completes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Taps, WhackAMoleHeals,
                         testing::Values(HealCase{"ThreePercentOfHundredFifty", 150, 75, 3, 79, 53, false},
                                         HealCase{"AnOvershootCompletes", 150, 145, 10, 150, 100, true},
                                         HealCase{"ASmallCompanionGainsAtLeastOnePoint", 50, 20, 1, 21, 41, false},
                                         HealCase{"AHugeCompanionGainsTheRollsShare", INT_MAX, 2000000000, 10, INT_MAX,
                                                  100, true}),
                         [](const testing::TestParamInfo<HealCase>& info) { return info.param.name; });

TEST_F(WhackAMoleTest, ALevelAtTheSmallestIntegerPaysAndCountsWithinTheLimits) {
    setCompanion("2", 300, 240);
    // Written straight into the stored record, because setCompanion() would subtract the stored
    // level from INT_MIN and overflow.
    profile().player.teammatesMap["teammate2"].asValueMap()["level"] = Value(INT_MIN);
    profile().player.cureNum = Value(INT_MAX);
    setGold(INT_MAX);
    paidHealing();
    // Gold and the count of cures both start at the largest integer, so a price that turned
    // negative or a plain increment would show here as a wrapped value.
    EXPECT_EQ(profile().forever.gold.asInt(), INT_MAX);
    EXPECT_EQ(profile().player.cureNum.asInt(), INT_MAX);
    EXPECT_EQ(stage.find<WhackAMole>()->getTreatState(), 1);
}

TEST_F(WhackAMoleTest, ACompletedHealingIsSavedInOneGoAndTheListFollowsTheTreatEvent) {
    setCompanion("2", 150, 0);
    setCompanion("4", 300, 200);
    setGold(1000);
    WhackAMole* screen = paidHealing();
    // The cure is counted when it is paid for, before any wound is tapped.
    EXPECT_EQ(profile().player.cureNum.asInt(), 1);
    // Each roll of 10 adds 15 of 150 points, so ten taps are enough from zero. The bound of 40
    // only stops a healing that never completes.
    for (int tap = 0; tap < 40 && screen->getTreatState() == 1; ++tap)
        tapWound(10);
    ASSERT_EQ(screen->getTreatState(), 0);
    EXPECT_EQ(hpOf("2"), 150);
    boForever account = saved();
    // Band 0 costs 500 of the 1000 gold. The account is read from storage, so this shows that
    // completing the healing wrote the payment as well.
    EXPECT_EQ(account.gold.asInt(), 500);
    EXPECT_TRUE(played(WhackAMole::healedEffect));
    stage.advance(1.1f);
    EXPECT_NE(stage.findByPicture("WhackAMole/treat_cg_2.jpg"), nullptr);

    // No "treat" event is named: the screen goes on as if it had ended, and companion 4 is still hurt.
    stage.advance(1.5f);
    EXPECT_EQ(screen->getHurtIds().size(), 2u) << "the list is rebuilt a second later";
    stage.advance(1.1f);
    ASSERT_EQ(screen->getHurtIds().size(), 1u);
    EXPECT_EQ(screen->getHurtIds()[0].asString(), "4");
    // Rebuilding the list also drops the choice: the button is disabled and the selection frame is
    // gone until companion 4, now in the first cell, is tapped.
    EXPECT_FALSE(treatButton()->isEnabled());
    EXPECT_EQ(stage.findByPicture("WhackAMole/treat_cg_2.jpg"), nullptr);
    EXPECT_EQ(stage.findByPicture("portrait/fightportrait_kuang.png"), nullptr);
    stage.tap(cell(0));
    EXPECT_TRUE(treatButton()->isEnabled());
    EXPECT_NE(stage.findByPicture("portrait/fightportrait_kuang.png"), nullptr);
    EXPECT_EQ(screen->getSelectedId().asString(), "4");
}

TEST_F(WhackAMoleTest, AfterTheLastHurtCompanionTheHubFollows) {
    setCompanion("2", 150, 145);
    paidHealing();
    tapWound(10);
    // The waits are those of the list rebuild: after 2.6 seconds the screen is still there, and
    // the scene changes within the next 1.1 because the row would be empty.
    stage.advance(2.6f);
    EXPECT_EQ(runningName(), "WhackAMole");
    stage.advance(1.1f);
    EXPECT_EQ(runningName(), "MainLayer");
}

TEST_F(WhackAMoleTest, NoMoreWoundsShowThanThereArePositions) {
    setCompanion("2", 300, 30);
    WhackAMole* screen = paidHealing();
    ASSERT_EQ(screen->getHurtPositions().size(), 3u);
    size_t most = 0;
    // Six seconds are watched frame by frame, so that a short peak is not missed. By the timing
    // alone about five points would be alive together (2.5 / 0.5), so the three positions are what
    // sets the limit.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        stage.frames(1);
        most = std::max(most, wounds().size());
    }
    EXPECT_EQ(most, 3u) << "a point lives 2.5 s and one comes every 0.5 s";
}

TEST_F(WhackAMoleTest, APositionListedTwiceStillShowsOneWoundPerEntry) {
    files.write("zh-cn/data/hurtPosition.plist",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>2</key><array>"
                "<string>{300,400}</string><string>{300,400}</string></array></dict></plist>");
    setCompanion("2", 300, 30);
    WhackAMole* screen = paidHealing();
    ASSERT_EQ(screen->getHurtPositions().size(), 2u);
    size_t most = 0;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        stage.frames(1);
        std::vector<Node*> shown = wounds();
        most = std::max(most, shown.size());
        // A wound's tag tells which entry of the position list it uses. The set drops repeats, so
        // it is smaller than the list of wounds as soon as two of them share an entry, even where
        // their coordinates are equal.
        std::set<int> tags;
        for (Node* wound : shown)
            tags.insert(wound->getTag());
        ASSERT_EQ(tags.size(), shown.size()) << "each wound shown keeps its own entry";
    }
    EXPECT_EQ(most, 2u);
}

TEST_F(WhackAMoleTest, ACompanionWithoutWoundPositionsIsHealedAtOnce) {
    files.write("zh-cn/data/hurtPosition.plist",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>2</key><array/>"
                "</dict></plist>");
    setCompanion("2", 300, 30);
    setGold(1000);
    WhackAMole* screen = paidHealing();
    // With an empty position array there would be nothing to tap, so the payment itself completes
    // the healing, fills the hit points and saves. 30 of 300 is band 10, which takes 450 of the
    // 1000 gold.
    EXPECT_EQ(screen->getTreatState(), 0);
    EXPECT_EQ(hpOf("2"), 300);
    EXPECT_EQ(saved().gold.asInt(), 550) << "the price of band 10";
}

TEST_F(WhackAMoleTest, ABandWithoutAPriceCannotBePaidFor) {
    files.write("zh-cn/data/treat.plist",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>50</key>"
                "<string>broken</string></dict></plist>");
    setCompanion("2", 300, 150);
    open();
    stage.tap(cell(0));
    // 150 of 300 needs band 50, whose price is not a number here. Choosing the companion then
    // leaves the button disabled and the price at 0, so the treatment is not given away for
    // nothing.
    EXPECT_FALSE(treatButton()->isEnabled());
    EXPECT_EQ(spend(), "0");
    stage.tap(treatButton());
    EXPECT_EQ(profile().forever.gold.asInt(), 20000);
}

TEST_F(WhackAMoleTest, NobodyHurtLeavesOnlyTheWayBack) {
    WhackAMole* screen = open();
    EXPECT_TRUE(screen->getHurtIds().empty());
    stage.tap(cell(0));
    EXPECT_FALSE(treatButton()->isEnabled());
    ASSERT_TRUE(stage.tap(stage.findByName("btn_back_m.png")));
    EXPECT_EQ(runningName(), "MainLayer");
}

TEST_F(WhackAMoleTest, TheTutorialHealsCompanionFourWithoutChangingItAndGoesOnToTheChapterMap) {
    manager()->setisGuide(true);
    profile().forever.limitPower = Value(50);
    script(5, {"1,say,0,0,1,来疗伤吧。,,", "2,fin,0,0"});
    // Remembered because the tutorial only plays the healing: the bar starts at 0 whatever the
    // companion's own share is, and the stored value must be the same at the end.
    int hp = hpOf("4");
    WhackAMole* screen = open();
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 5);
    EXPECT_NE(stage.findByPicture("WhackAMole/treat_cg_4_1.jpg"), nullptr);
    ASSERT_TRUE(playEvents());
    ASSERT_NE(screen->healingBar(), nullptr);
    EXPECT_FLOAT_EQ(screen->healingBar()->getPercentage(), 0);
    EXPECT_EQ(stage.findByName("btn_skip.png"), nullptr) << "the skip button needs a stamina limit above 50";

    // Nine rolls of 10 reach 90, then 9 makes 99 and 1 makes 100. Stopping at 99 shows that the
    // healing ends at exactly 100 and not a point sooner.
    for (int tap = 0; tap < 9; ++tap)
        tapWound(10);
    EXPECT_FLOAT_EQ(screen->healingBar()->getPercentage(), 90);
    tapWound(9);
    EXPECT_FLOAT_EQ(screen->healingBar()->getPercentage(), 99);
    EXPECT_FALSE(played(WhackAMole::healedEffect));
    tapWound(1);
    EXPECT_FLOAT_EQ(screen->healingBar()->getPercentage(), 100);
    EXPECT_TRUE(played(WhackAMole::healedEffect));
    EXPECT_EQ(hpOf("4"), hp);

    // Event 21 follows the healing, then event 6, and the scene goes on to the chapter map.
    stage.advance(2.6f);
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), WhackAMole::tutorialHealed);
    ASSERT_TRUE(playEvents());
    EXPECT_EQ(runningName(), "ChaptersList");
}

TEST_F(WhackAMoleTest, TheTutorialSkipButtonEndsTheTutorialAtTheHub) {
    manager()->setisGuide(true);
    // Above the limit of 50, so the skip button is shown.
    profile().forever.limitPower = Value(60);
    open();
    ASSERT_TRUE(playEvents());
    ASSERT_TRUE(stage.tap(stage.findByName("btn_skip.png")));
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_EQ(runningName(), "MainLayer");
}

// Every button of the treatment clicks first, as every other button of the game does.
struct ClickCase {
    const char* button;
    bool tutorial;
};

class TreatmentClick : public WhackAMoleTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TreatmentClick, PlaysTheClick) {
    const ClickCase& c = GetParam();
    if (c.tutorial) {
        manager()->setisGuide(true);
        profile().forever.limitPower = Value(60);
    }
    // Companion 2 is hurt and the gold covers its price of 100, so the treat button is enabled
    // once the companion is chosen.
    setCompanion("2", 300, 240);
    setGold(1000);
    manager()->otherEventMap.erase("2");
    open();
    if (c.tutorial)
        ASSERT_TRUE(playEvents()) << "the tutorial's opening event plays before its buttons take taps";
    else
        stage.tap(cellOf("2"));
    // Forgets the sounds of opening and choosing, so the first one recorded afterwards belongs to
    // the button. Others may follow it, which is why only the front is compared.
    SimpleAudioEngine::getInstance()->reset();
    ASSERT_TRUE(stage.tap(stage.findByName(c.button)));
    std::vector<int> sounds = effects();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), SmallGames::clickEffect);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TreatmentClick,
                         ::testing::Values(ClickCase{"btn_back_m.png", false}, ClickCase{"btn_treat.png", false},
                                           ClickCase{"btn_skip.png", true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // prefix of four characters and the file ending are cut off:
                             // btn_back_m.png becomes back_m.
                             std::string name = info.param.button;
                             return name.substr(4, name.find('.') - 4);
                         });

} // namespace
