/*
 * Drives the section runner through step lists written by the tests and checks what the player's
 * profile, the stage and the saved data hold afterwards. A step that takes over the screen ends
 * with the "attackOver" event or, for a dialogue, by its script running out, and the runner then
 * takes the next step. The "end" step settles the section: it spends stamina and an attempt,
 * stores stars and opens what follows. Other tests leave a section early, replay it or feed it
 * broken steps, where the settlement must be partial or absent.
 */
#include <gtest/gtest.h>

#include <climits>

#include "SectionStage.h"
#include "battle/SettleMentLayer.h"
#include "minigames/DiceGame.h"
#include "minigames/LinkLayer.h"
#include "platform/base/Log.h"
#include "core/GameEntries.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/EventListener.h"
#include "story/ChapterDetailsListLayer.h"

using namespace qoru;

namespace {

class SectionRunner : public SectionStage {
protected:
    // Gives the dialogue ids scripts that end by themselves, so no test has to tap through them.
    // Chapter 1 starts with section 1 open (unlock 0) and sections 2 and 3 closed (-1); a cleared
    // section has 1.
    void SetUp() override {
        SectionStage::SetUp();
        for (int id : {701, 702, 703, 711, 712, 713, 721, 722, 731, 732, 799, 950})
            shortEvent(id);
        open(1, 3);
        // Companions are the test's own.
        profile().player.teammatesMap.clear();
    }
};

} // namespace

TEST_F(SectionRunner, EveryKindOfStepRunsInOrderAndTheEndSettlesTheSection) {
    // The second section is there so that the first one has a successor to open and its end
    // returns to the section list instead of going on to the next chapter.
    chapter(1, {{step("story|701"), step("stage|2"), step("game|2"), step("game|3"), step("movie|1"), step("end|0")},
                {step("end|0")}});
    // A companion liked enough for a cloth not owned: the section list shows the cloth gift the end hands over.
    ownCompanion(2, 120);
    manager()->otherEventMap["2"] = Value(ValueMap{{"cpClothID", Value(99)}});
    int refreshes = 0;
    auto* listener = EventListenerCustom::create("ResourcesToModify", [&](EventCustom*) { ++refreshes; });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The first step runs while the runner is made, before its scene shows.
    Scene* scene = sectionGameMain::createSceneWithSectionAndStage(1, 1);
    auto* made = dynamic_cast<sectionGameMain*>(scene->getChildByName("sectionGameMain"));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<EventLayer*>(made->getChildren().front()), nullptr);
    EXPECT_EQ(made->getChildren().front()->getLocalZOrder(), 10);
    stage.run(scene);
    EXPECT_EQ(events(), std::vector<int>{701});

    // The event waits 0.1 seconds and finishes, so half a second is enough for the runner to reach
    // "stage|2".
    stage.advance(0.5f);
    ASSERT_TRUE(lineupShows());
    EXPECT_EQ(stage.find<LineupLayer>()->getLocalZOrder(), 100);
    EXPECT_EQ(runner()->getAttackNum(), 2);
    // The battle's "attackOver" moves the runner to "game|2", so the dice game is already on the
    // stage when this returns.
    winBattle(3);
    auto* dice = stage.find<DiceGame>();
    ASSERT_NE(dice, nullptr);
    EXPECT_TRUE(dice->isStoryMode());
    EXPECT_EQ(dice->getLocalZOrder(), 100);
    EXPECT_EQ(dice->getmapNum(), 1);
    EXPECT_EQ(dice->getstageNum(), 1);
    endMiniGame(dice);
    auto* link = stage.find<LinkLayer>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getLocalZOrder(), 100);
    endMiniGame(link);
    ASSERT_TRUE(shows("storyMovie"));
    // The movie sends "attackOver" by itself within these five seconds, and the end step then runs
    // without any help from the test.
    stage.advance(5);

    EXPECT_EQ(sceneName(), "ChapterDetailsListLayer");
    // Stamina starts at 50 and a section costs 5; the attempts go from 5 to 4.
    EXPECT_EQ(profile().player.power.asInt(), 45);
    EXPECT_EQ(member(1, 1, "unlock"), 1);
    EXPECT_EQ(member(1, 1, "challengeNum"), 4);
    EXPECT_EQ(member(1, 1, "star"), 3);
    EXPECT_EQ(member(1, 2, "unlock"), 0);
    // The end moves the battle's stars into the record and sets the shared count back to 0, or the
    // next section without a fight would inherit them.
    EXPECT_EQ(manager()->getNumOfStar(), 0);
    EXPECT_NE(stage.findByName("clothGift"), nullptr) << "the list shows the cloth gift the end handed over";
    EXPECT_FALSE(manager()->getIsNewWorld());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().getEventIDsByChapterID(1, 1), Value(701)));

    // Reads the profile back from storage, to show that the settlement was saved and not just
    // changed in memory.
    Player* saved = reloaded();
    EXPECT_EQ(saved->player.power.asInt(), 45);
    EXPECT_EQ(valueAt(valueAt(saved->getBigWorldMap(1), "1").asValueMap(), "star").asInt(), 3);
    EXPECT_EQ(valueAt(valueAt(saved->getBigWorldMap(1), "2").asValueMap(), "unlock").asInt(), 0);
    // The listener refers to the local refreshes, and a listener with a fixed priority stays with
    // the dispatcher until it is removed, so it must go before the test returns.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// An unlock of 1 marks the section as cleared, which makes this run a replay: story, game and
// movie steps are skipped. It still costs the usual stamina and attempt.
TEST_F(SectionRunner, AReplayPlaysOnlyTheFightsAndTheEndAndKeepsTheBestStars) {
    chapter(1, {{step("story|701"), step("stage|1"), step("game|2"), step("movie|1"), step("stage|3"),
                 step("story|702"), step("end|0")}});
    setMember(1, 1, "unlock", 1);
    setMember(1, 1, "star", 3);
    play(1, 1);
    EXPECT_TRUE(events().empty());
    ASSERT_TRUE(lineupShows());
    EXPECT_EQ(runner()->getAttackNum(), 1);
    winBattle(2);
    ASSERT_TRUE(lineupShows());
    EXPECT_EQ(runner()->getAttackNum(), 3);
    EXPECT_EQ(stage.find<DiceGame>(), nullptr);
    EXPECT_FALSE(shows("storyMovie"));
    winBattle(2);
    stage.frames(2);

    EXPECT_EQ(sceneName(), "ChapterDetailsListLayer");
    // Two stars in the replay do not replace the three already stored. Section 2 stays at -1
    // because a replay opens nothing new.
    EXPECT_EQ(member(1, 1, "star"), 3);
    EXPECT_EQ(member(1, 1, "challengeNum"), 4);
    EXPECT_EQ(member(1, 2, "unlock"), -1);
    EXPECT_EQ(profile().player.power.asInt(), 45);
}

// The "over" step does not hold up a replay: its event 950 and the lineup of the following fight
// are on the stage together. The ending is also noted in lastEndID and raises limitPower by 10,
// from 95 to 105.
TEST_F(SectionRunner, AReplayedEndingStartsItsEventAndTheScanGoesOn) {
    chapter(1, {{step("story|701"), step("over|950"), step("stage|1"), step("end|0")}});
    setMember(1, 1, "unlock", 1);
    profile().forever.limitPower = Value(95);
    play(1, 1);
    EXPECT_EQ(events(), std::vector<int>{950});
    EXPECT_TRUE(lineupShows());
    EXPECT_EQ(profile().player.lastEndID.asInt(), 950);
    EXPECT_EQ(profile().forever.limitPower.asInt(), 105);
}

// One way to finish a chapter's last section; scene and route are the expected results, the fields
// before them the setup.
struct ChapterEndCase {
    const char* name;
    int chapter;
    bool successorOpen;
    int yingMoLike;
    const char* scene;
    int route;
};

class LastSection : public SectionRunner, public testing::WithParamInterface<ChapterEndCase> {};

TEST_P(LastSection, OpensTheNextChapterOrShowsItsList) {
    const ChapterEndCase& c = GetParam();
    chapter(c.chapter, {{step("end|0")}});
    // Chapter 10 reads its common list from a file name with "_0" added, so the chapter helper
    // would write the wrong file.
    if (c.chapter + 1 == 10)
        sections("sectionList_10_0.plist", {{step("end|0")}, {step("end|0")}});
    else
        chapter(c.chapter + 1, {{step("end|0")}, {step("end|0")}});
    open(c.chapter, 1);
    if (c.successorOpen)
        open(c.chapter + 1, 1);
    profile().player.yingMoLike = Value(c.yingMoLike);
    play(c.chapter, 1);
    stage.frames(2);

    EXPECT_EQ(sceneName(), c.scene);
    // The reveal appears exactly when the next chapter was still closed. With an open successor
    // the player lands on that chapter's section list instead.
    EXPECT_EQ(stage.findByName("revealMap") != nullptr, !c.successorOpen) << "a new chapter is revealed on the map";
    EXPECT_EQ(profile().player.endWordNum.asInt(), c.route);
    EXPECT_EQ(member(c.chapter, 1, "unlock"), 1);
    EXPECT_EQ(member(c.chapter + 1, 1, "unlock"), 0);
    // An open successor was given one record above, so it has no second section to look at.
    if (!c.successorOpen) {
        EXPECT_EQ(member(c.chapter + 1, 2, "unlock"), -1);
    }
}

// A yingMoLike of 80 at the end of chapter 9 sets route 5, but only as chapter 10 is being opened;
// if it is open already, the route stays 1.
INSTANTIATE_TEST_SUITE_P(Chapters, LastSection,
                         testing::Values(ChapterEndCase{"NewChapter", 1, false, 0, "ChaptersList", 1},
                                         ChapterEndCase{"OpenChapter", 1, true, 0, "ChapterDetailsListLayer", 1},
                                         ChapterEndCase{"FondOfTheKeeper", 9, false, 80, "ChaptersList", 5},
                                         ChapterEndCase{"FondButOpen", 9, true, 80, "ChapterDetailsListLayer", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionRunner, TheEndSetsTheTreatmentFlagForTheFirstHurtCompanionOfTheLineup) {
    chapter(1, {{step("end|0")}, {step("end|0")}});
    // Full hp but death 1: the death mark alone is enough for the companion to count as hurt.
    ownCompanion(4, 10, 100, 100, 1);
    // The search has to pass over an empty slot (0) and a companion who is not owned (99), and
    // must accept the id 4 stored as text.
    profile().player.teammatesList = {Value(0), Value(99), Value("4"), Value(0)};
    play(1, 1);
    stage.frames(2);
    // The section list takes the flag and shows its treatment prompt.
    EXPECT_NE(stage.findByName("needTreat"), nullptr);

    // With 51 of 100 hp and no death mark the companion is not hurt, so the second end must leave
    // the flag unset.
    ownCompanion(4, 10, 51, 100, 0);
    play(1, 2);
    stage.frames(2);
    EXPECT_EQ(stage.findByName("needTreat"), nullptr);
}

// The settlement has to stop at the integer limits instead of wrapping. Stamina of -2147483647
// less 5 would pass INT_MIN and stays there, and so do attempts already at INT_MIN. An hp of
// 2000000000 out of INT_MAX is not hurt, although doubling it as an int would overflow.
TEST_F(SectionRunner, TheEndStopsStaminaAttemptsAndTheHurtTestAtTheIntegerLimits) {
    struct Case {
        int power, attempts, hp;
        int powerAfter, attemptsAfter;
        bool treat;
    };
    chapter(1, {{step("end|0")}, {step("end|0")}});
    for (const Case& c : {Case{-2147483647, INT_MIN, INT_MIN, INT_MIN, INT_MIN, true},
                          Case{INT_MAX, INT_MAX, 2000000000, INT_MAX - 5, INT_MAX - 1, false}}) {
        SCOPED_TRACE(c.power);
        profile().player.power = Value(c.power);
        // Marks the section as cleared, so that both rounds run as replays under the same
        // conditions.
        setMember(1, 1, "unlock", 1);
        setMember(1, 1, "challengeNum", c.attempts);
        ownCompanion(4, 10, c.hp, INT_MAX);
        profile().player.teammatesList = {Value(4), Value(0), Value(0), Value(0)};
        play(1, 1);
        stage.frames(2);
        EXPECT_EQ(sceneName(), "ChapterDetailsListLayer");
        EXPECT_EQ(profile().player.power.asInt(), c.powerAfter);
        EXPECT_EQ(member(1, 1, "challengeNum"), c.attemptsAfter);
        EXPECT_EQ(stage.findByName("needTreat") != nullptr, c.treat);
    }
}

struct BrokenList {
    const char* name;
    std::vector<Value> steps;
    // The section counts as cleared before it is played, so story steps are skipped.
    bool replay;
    // Whether the section still ends settled (the broken step is passed over).
    bool settles;
};

class BrokenSection : public SectionRunner, public testing::WithParamInterface<BrokenList> {};

TEST_P(BrokenSection, NeverCrashesNorWaitsBehindABlankScreen) {
    const BrokenList& c = GetParam();
    // A second section, so that a settled first one leads back to the list; no steps, no section.
    if (c.steps.empty())
        chapter(1, {});
    else
        chapter(1, {c.steps, {step("end|0")}});
    if (c.replay)
        setMember(1, 1, "unlock", 1);
    // Has to exist before the section is played, because a broken list must leave at least one log
    // line.
    LogCapture logs;
    play(1, 1);
    stage.advance(2);

    EXPECT_EQ(sceneName(), "ChapterDetailsListLayer");
    // A section that is not settled costs nothing, so stamina stays at 50. Its unlock value also
    // stays as it was: 0 on a first run, 1 on a replay.
    EXPECT_EQ(profile().player.power.asInt(), c.settles ? 45 : 50);
    EXPECT_EQ(member(1, 1, "unlock"), c.settles || c.replay ? 1 : 0);
    EXPECT_FALSE(logs.lines().empty());
    EXPECT_EQ(profile().player.lastEndID.asInt(), 0);
}

// The split is whether an end step can be reached. Steps with an unknown kind, number or type are
// passed over and the section settles; a bare "end" without a value also counts. Kinds are
// case-sensitive, so "Story" is unknown. In PickWithoutWinner no companion is owned, so neither
// friend entry can win. Lists without an end lead back to the section list unsettled.
INSTANTIATE_TEST_SUITE_P(
    Steps, BrokenSection,
    testing::Values(
        BrokenList{"NoEnd", {step("story|701")}, false, false}, BrokenList{"NoStepsForTheSection", {}, false, false},
        BrokenList{"ReplayWithoutEnd", {step("story|701"), step("stage")}, true, false},
        BrokenList{"TextWithoutValue", {step("story"), step("stage|"), step("end")}, false, true},
        BrokenList{"UnknownKind", {step("dance|3"), step("end|0")}, false, true},
        BrokenList{"KindWithCapital", {step("Story|701"), step("end|0")}, false, true},
        BrokenList{"GameSeven", {step("game|7"), step("end|0")}, false, true},
        BrokenList{"MovieWithoutContent", {step("movie|99"), step("end|0")}, false, true},
        BrokenList{"MovieZero", {step("movie|0"), step("end|0")}, false, true},
        BrokenList{"NeitherChoicesNorPicks",
                   {dictionary({{"bg|2", Value("")}, {"701", Value(ValueVector{step("end|0")})}}), step("end|0")},
                   false,
                   true},
        BrokenList{"ChoiceWithoutTarget", {dictionary({{"choose|1", Value("x")}}), step("end|0")}, false, true},
        BrokenList{"PickWithoutWinner",
                   {dictionary({{"friend|2", Value("x|701")}, {"friend|77", Value("x|702")}}), step("end|0")},
                   false,
                   true},
        BrokenList{"NeitherTextNorDictionary", {Value(5), step("end|0")}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A won battle whose section is left before its end hands its stars to no other section.
struct LeftSectionCase {
    const char* name;
    // The second battle is fought and lost, rather than the second lineup left by its back button.
    bool secondBattleLost;
};

class LeftSection : public SectionRunner, public testing::WithParamInterface<LeftSectionCase> {};

TEST_P(LeftSection, GivesItsBattlesStarsToNoOtherSection) {
    // Section 2 has nothing but its end, so stars found there could come only from the battle in
    // section 1. Section 3 keeps section 2 from being the chapter's last.
    chapter(1, {{step("stage|1"), step("stage|2"), step("end|0")}, {step("end|0")}, {step("end|0")}});
    // Opened by hand, since section 1 is left without being settled and will not open it.
    setMember(1, 2, "unlock", 0);
    play(1, 1);
    ASSERT_TRUE(lineupShows());
    winBattle(3);
    ASSERT_TRUE(lineupShows()) << "the second fight's lineup";
    if (GetParam().secondBattleLost) {
        // Takes the same road into the battle as winBattle: the event asks for it, the lineup
        // leaves, and the battle layer is there within 0.8 seconds.
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackBegin");
        stage.find<LineupLayer>()->removeFromParent();
        stage.advance(0.8f);
        attackLayer* battle = stage.find<attackLayer>();
        ASSERT_NE(battle, nullptr);
        // Stops the battle's own actions before the result screen is put up by hand, so that the
        // fight cannot go on underneath it.
        battle->stopAllActions();
        battle->addChild(SettleMentLayer::createSettleMentLayer(1, 1, 2, 0), attackLayer::settlementZ,
                         attackLayer::settlementTag);
        stage.advance(0.8f);
        ASSERT_TRUE(stage.tap(stage.findByName("btn_sure_m.png")));
    } else {
        // The lineup's back button.
        Director::getInstance()->replaceScene(ChapterDetailsListLayer::createSceneWithID(1));
    }
    stage.frames(2);
    ASSERT_EQ(sceneName(), "ChapterDetailsListLayer");
    EXPECT_EQ(member(1, 1, "unlock"), 0) << "the section left is not settled";

    play(1, 2);
    stage.frames(2);
    EXPECT_EQ(sceneName(), "ChapterDetailsListLayer");
    EXPECT_EQ(member(1, 2, "unlock"), 1);
    EXPECT_EQ(member(1, 2, "star"), 0) << "a section without a battle earns no stars";
    EXPECT_EQ(valueAt(valueAt(reloaded()->getBigWorldMap(1), "2").asValueMap(), "star").asInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, LeftSection,
                         testing::Values(LeftSectionCase{"BackOnTheSecondLineup", false},
                                         LeftSectionCase{"SecondBattleLost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the runner's scene is replaced, "attackOver" must reach the test's listener but no longer
// the runner. If the runner still heard it, it would step on to the end and settle section 1,
// turning unlock from 0 to 1.
TEST_F(SectionRunner, LeavingRemovesOnlyTheRunnersOwnListeners) {
    chapter(1, {{step("stage|1"), step("end|0")}});
    int heard = 0;
    auto* other = EventListenerCustom::create("attackOver", [&](EventCustom*) { ++heard; });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(other, 1);
    play(1, 1);
    stage.run(Scene::create());
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackOver");
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackBegin");
    stage.frames(2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(member(1, 1, "unlock"), 0);
    Director::getInstance()->getEventDispatcher()->removeEventListener(other);
}

// Progress inside a section is not kept: the second entry shows event 701 again rather than the
// lineup that was reached before.
TEST_F(SectionRunner, ALostBattleLeavesAndTheNextEntryStartsAgainAtTheFirstStep) {
    chapter(1, {{step("story|701"), step("stage|1"), step("end|0")}});
    play(1, 1);
    stage.advance(0.5f);
    ASSERT_TRUE(lineupShows());
    // The lineup's back button, as the battle's own screens do it.
    Director::getInstance()->replaceScene(Scene::create());
    stage.frames(2);
    play(1, 1);
    EXPECT_EQ(events(), std::vector<int>{701});
}

// A list with the "_iap3" ending wins over the plain one, seen here by its two sections against
// one. For chapter 10 the route's entries replace or extend the common ones by key: common 1 and 2
// with route 2 and 3 give 701, 722 and 799. Route 7 has no file and gets the common list alone,
// and a chapter without a list gives an empty map.
TEST_F(SectionRunner, SectionListsPreferTheirIap3FormAndChapterTenLaysItsRouteOverTheCommonList) {
    chapter(3, {{step("end|0")}});
    EXPECT_EQ(sectionGameMain::readPlistOfChapter(3, 1).size(), 1u);
    sections("sectionList_3_iap3.plist", {{step("end|0")}, {step("end|0")}});
    EXPECT_EQ(sectionGameMain::readPlistOfChapter(3, 1).size(), 2u);

    sections("sectionList_10_0.plist", {{step("story|701")}, {step("story|702")}});
    ValueMap route{{"2", Value(ValueVector{step("story|722")})}, {"3", Value(ValueVector{step("story|799")})}};
    fixtures.write("zh-cn/data/sectionList_10_5.plist", propertyListText(Value(route)));
    ValueMap onRoute = sectionGameMain::readPlistOfChapter(10, 5);
    ASSERT_EQ(onRoute.size(), 3u);
    EXPECT_EQ(onRoute.at("1").asValueVector().front().asString(), "story|701");
    EXPECT_EQ(onRoute.at("2").asValueVector().front().asString(), "story|722");
    EXPECT_EQ(sectionGameMain::readPlistOfChapter(10, 7).size(), 2u);
    EXPECT_TRUE(sectionGameMain::readPlistOfChapter(11, 1).empty());
}

TEST_F(SectionRunner, TheSectionEntryPlaysASectionAndRefusesWhatIsNoSection) {
    chapter(1, {{step("story|701"), step("end|0")}});
    registerStoryEntries();
    EntryRegistry& entries = EntryRegistry::shared();
    // An entry answers with an empty text when it opened and with a message when it refused.
    // Refused here are a missing section, a section that is no number, and chapter 11.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{{"1"}, {"1", "x"}, {"11", "1"}})
        EXPECT_FALSE(entries.open("section", wrong).empty());
    EXPECT_EQ(entries.open("section", {"1", "1"}), "");
    stage.frames(2);
    EXPECT_EQ(sceneName(), "sectionGameMain");
    EXPECT_EQ(events(), std::vector<int>{701});
    EXPECT_FALSE(entries.open("movie", {"one"}).empty());
    EXPECT_EQ(entries.open("movie", {"1"}), "");
    EXPECT_NE(stage.findByName("storyMovie"), nullptr);
}
