/*
 * Runs the story screens on a simulated stage and checks them through what a player would see or
 * tap. A fixture first writes chapters, scripts and profile values, then runs a scene, lets time
 * pass in frames or seconds, and finds nodes by name, text or picture. Screens read the profile
 * and the manager's flags when they are entered, so the order is to set the state, run the scene
 * and then look. Covered are a chapter's section list, the chapter map, the prologue with its
 * skip, and the list of lines already seen.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SectionStage.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionTimeline.h"
#include "platform/engine/Label.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "story/ChapterDetailsListLayer.h"
#include "story/ChapterReminiscenceScene.h"
#include "story/ChaptersList.h"
#include "story/MapCloudLayer.h"
#include "story/guideMovie.h"
#include "ui/BoScrollview.h"

using namespace qoru;

namespace {

// The section list of a chapter of the test's own, entered with the curtain already open.
class SectionList : public SectionStage {
protected:
    void SetUp() override {
        SectionStage::SetUp();
        // A section plays a long event first, so the runner can be seen.
        script(700, {"1,wait,0,0,30", "2,fin,0,0"});
        // Each section plays event 700 and then ends. The event waits for 30 seconds, far longer
        // than any test here looks at it.
        ValueVector steps{Value("story|700"), Value("end|0")};
        chapter(3, {steps, steps, steps, steps});
        open(3, 4);
        // Enough stamina for several entries, as one takes 5, so a tap fails for lack of it only
        // where a test lowers it.
        profile().player.power = 20;
        // Marks the curtain as open already, so the list can be tapped without waiting for it.
        manager()->setLoaded(true);
    }
    // Builds a new scene on each call. Tests rely on this: they change a record, call it again,
    // and the screen applies its entry rules to the changed record.
    ChapterDetailsListLayer* show(int number = 3) {
        stage.run(ChapterDetailsListLayer::createSceneWithID(number));
        stage.advance(1);
        return stage.find<ChapterDetailsListLayer>();
    }
    // Returns whether the tap was made, not whether the section started; a locked section can be
    // tapped too and answers with a message.
    bool tapSection(int section) { return stage.tap(stage.findByName("section" + std::to_string(section))); }
};

TEST_F(SectionList, ShowsEverySectionFromTheTopAndStartsTheOneTapped) {
    ChapterDetailsListLayer* list = show();
    ASSERT_NE(list, nullptr);
    auto* table = dynamic_cast<TableView*>(stage.findByName("sections"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(list->numberOfCellsInTableView(table), 4);
    Node* first = stage.findByName("section1");
    Node* second = stage.findByName("section2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A larger y is higher on the screen, so this catches a table that fills from the bottom.
    EXPECT_GT(Stage::centreOf(first).y, Stage::centreOf(second).y) << "section 1 stands at the top";

    ASSERT_TRUE(tapSection(1));
    stage.frames(2);
    EXPECT_NE(stage.find<sectionGameMain>(), nullptr);
}

TEST_F(SectionList, EntryChecksStopTheSectionWithTheirMessage) {
    struct Case {
        const char* what;
        int unlock;
        int attempts;
        int power;
        // Null where the refusal is a prompt recognised by its picture, or where nothing is
        // refused.
        const char* shows;
        bool starts;
    };
    // Every refused row breaks just one condition, so the message must come from that check. The
    // last two rows differ by a single point: 4 is refused and 5 starts the section, which puts
    // the cost of an entry at 5.
    for (const Case& c : std::vector<Case>{{"locked", -1, 5, 20, "关卡未解锁", false},
                                           {"used up", 0, 0, 20, "已用完挑战次数", false},
                                           {"too little stamina", 0, 5, 4, nullptr, false},
                                           {"just enough stamina", 0, 5, 5, nullptr, true}}) {
        SCOPED_TRACE(c.what);
        setMember(3, 2, "unlock", c.unlock);
        setMember(3, 2, "challengeNum", c.attempts);
        // Dates the record today. With an older date, entering the list would refill the attempts
        // to 5 and the "used up" row would start its section.
        setMember(3, 2, "timeLine", VeyClass::getTodayTime());
        profile().player.power = c.power;
        show();
        ASSERT_TRUE(tapSection(2));
        stage.frames(2);
        if (c.shows) {
            EXPECT_TRUE(stage.showsText(c.shows));
        }
        EXPECT_EQ(stage.find<sectionGameMain>() != nullptr, c.starts);
        if (!c.starts && !c.shows) {
            EXPECT_NE(stage.findByPicture("w_lessItem2.png"), nullptr) << "the stamina prompt";
        }
    }
}

TEST_F(SectionList, ANewDayRefillsTheAttemptsExceptOfASingleAttemptSection) {
    // Lists section 4 of chapter 3 as one that can be played a single time; section 3 is left out
    // of it and serves as the ordinary case.
    manager()->foreverLockSectionVec = {Value(ValueMap{{"map", Value(3)}, {"section", Value(4)}})};
    // One day of 86400 seconds before today's value, the smallest whole-day step that must count
    // as a new day.
    int yesterday = static_cast<int>(VeyClass::getTodayTime()) - 86400;
    for (int section : {3, 4}) {
        setMember(3, section, "unlock", 0);
        setMember(3, section, "challengeNum", 0);
        setMember(3, section, "timeLine", yesterday);
    }
    show();
    EXPECT_EQ(member(3, 3, "challengeNum"), 5);
    EXPECT_EQ(member(3, 3, "timeLine"), VeyClass::getTodayTime());
    // The attempts stay at 0, but the date still moves on to today, so the two updates do not
    // depend on each other.
    EXPECT_EQ(member(3, 4, "challengeNum"), 0);
    EXPECT_EQ(member(3, 4, "timeLine"), VeyClass::getTodayTime());
    ASSERT_TRUE(tapSection(4));
    EXPECT_TRUE(stage.showsText("已用完挑战次数"));
}

TEST_F(SectionList, In2040SpentAttemptsStayUntilTheNextDay) {
    // 2040-03-14 12:00 at UTC+8: its midnight lies beyond the 32-bit range of seconds.
    setDeviceTime(2215310400);
    // Kept in 64 bits, because this midnight is 2215267200 while a 32-bit signed integer ends at
    // 2147483647. A truncated date would never equal today, and the attempts would be refilled on
    // every visit.
    int64_t today = VeyClass::getTodayTime();
    setMember(3, 2, "unlock", 0);
    setMember(3, 2, "challengeNum", 0);
    setMember(3, 2, "timeLine", today - 86400);
    show();
    EXPECT_EQ(member(3, 2, "challengeNum"), 5);
    EXPECT_EQ(member(3, 2, "timeLine"), today);

    // Three attempts are spent and saved; the game record is read back from the save file.
    setMember(3, 2, "challengeNum", 2);
    profile().saveProfile();
    // Drops the store held in memory after the save, so that the load below has to take the date
    // from the file.
    VeyUserDefault::purgeShared();
    profile().loadProfile();
    show();
    // Still 2 after the reload on the same day. A refill here would mean that the date was damaged
    // on its way through the file.
    EXPECT_EQ(member(3, 2, "challengeNum"), 2);
    setDeviceTime(2215310400 + 86400);
    show();
    EXPECT_EQ(member(3, 2, "challengeNum"), 5);
}

TEST_F(SectionList, AListedSectionWithoutARecordGetsAFreshOne) {
    // Removes the record while the chapter still lists the section, so the list has a cell with
    // nothing behind it until entering makes a new record.
    profile().player.WorldMap3.erase("3");
    show();
    EXPECT_EQ(member(3, 3, "unlock"), -1) << "locked, as opening the chapter makes it";
    EXPECT_EQ(member(3, 3, "challengeNum"), 5);
    ASSERT_TRUE(tapSection(3));
    EXPECT_TRUE(stage.showsText("关卡未解锁"));
}

TEST_F(SectionList, EnteringBeforeTheCurtainHasOpenedPlaysItAndBackLeadsToTheMap) {
    manager()->setLoaded(false);
    // Runs the scene directly, because show lets a second pass and the state right after the first
    // frame is wanted here.
    stage.run(ChapterDetailsListLayer::createSceneWithID(3));
    stage.frames(1);
    EXPECT_FALSE(manager()->getLoaded());
    stage.advance(4);
    EXPECT_TRUE(manager()->getLoaded()) << "the curtain has opened";
    ASSERT_TRUE(stage.tap(stage.findByName("back")));
    stage.frames(2);
    EXPECT_NE(stage.find<ChaptersList>(), nullptr);
}

TEST_F(SectionList, TheHandOverFlagsShowTheirPrompts) {
    manager()->setNeedShowTreat(true);
    manager()->setNeedShowGift(true);
    show();
    EXPECT_NE(stage.findByName("needTreat"), nullptr);
    // The flag alone is not enough: no companion qualifies, so no prompt appears, yet the flag is
    // cleared all the same.
    EXPECT_EQ(stage.findByName("clothGift"), nullptr) << "no companion is liked enough for a cloth";
    EXPECT_FALSE(manager()->getNeedShowGift());

    // Companion 2 at the top of affection with a special cloth not owned.
    profile().teammateAttributeWithId("2", "like", 200);
    manager()->otherEventMap["2"] = Value(ValueMap{{"cpClothID", Value(30)}});
    // Has to be set again, since the first visit used it up.
    manager()->setNeedShowGift(true);
    show();
    EXPECT_NE(stage.findByName("clothGift"), nullptr);
    EXPECT_TRUE(stage.showsText("同伴界面有特殊礼物未领取，快去看看吧！"));
}

TEST_F(SectionList, ChapterElevenHasNoCells) {
    // Chapter 11 has a list screen like the others, but its table must report no cells.
    ChapterDetailsListLayer* list = show(11);
    auto* table = dynamic_cast<TableView*>(stage.findByName("sections"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numberOfCellsInTableView(table), 0);
}

// The chapter map on a profile of the test's own.
class ChapterMap : public SectionStage {
protected:
    void SetUp() override {
        SectionStage::SetUp();
        // Clears chapter 1 before it is opened below, so that the star totals come from this
        // test's records alone.
        profile().player.WorldMap1.clear();
        open(1, 3);
        open(2, 2);
        open(3, 1);
    }
    // Gives null both when no node has the name and when the node is no menu item, so tests use it
    // also to show that a button is absent.
    MenuItem* button(int chapter) {
        return dynamic_cast<MenuItem*>(stage.findByName("chapter" + std::to_string(chapter)));
    }
};

TEST_F(ChapterMap, OpenedChaptersShowTheirStarsAndTheOthersAreLocked) {
    // Chapter 1 earns 3 + 2 = 5 stars, shown as "X 5". In chapter 2 the record of section 1 is
    // removed, and the single star of section 2 still has to be found, shown as "X 1".
    setMember(1, 1, "star", 3);
    setMember(1, 2, "star", 2);
    // A gap in the records counts the ones that exist.
    profile().player.WorldMap2.erase("1");
    setMember(2, 2, "star", 1);
    stage.run(ChaptersList::createScene());
    stage.frames(2);
    // All ten buttons exist; the locked ones are disabled, not left out.
    for (int chapter = 1; chapter <= 10; ++chapter) {
        ASSERT_NE(button(chapter), nullptr) << chapter;
        EXPECT_EQ(button(chapter)->isEnabled(), chapter <= 3) << chapter;
    }
    EXPECT_TRUE(stage.showsText("X 5"));
    EXPECT_TRUE(stage.showsText("X 1"));
    EXPECT_TRUE(stage.showsText("南朝旧迹"));
    EXPECT_FALSE(stage.showsText("归去来兮"));
}

TEST_F(ChapterMap, TheFirstVisitInTheTutorialEndsIt) {
    manager()->setisGuide(true);
    stage.run(ChaptersList::createScene());
    stage.frames(1);
    // Merely entering the map ends the tutorial, before anything is tapped.
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_TRUE(manager()->getInitedNowPower());
}

TEST_F(ChapterMap, ANewChapterIsRevealedBeforeTheButtonsRespond) {
    manager()->setIsNewWorld(true);
    stage.run(ChaptersList::createScene());
    stage.frames(1);
    // The flag is cleared in the first frame, while the reveal still plays, so a later visit does
    // not repeat it.
    EXPECT_FALSE(manager()->getIsNewWorld());
    EXPECT_EQ(button(1), nullptr) << "the reveal holds no buttons";
    EXPECT_NE(stage.findByName("revealed"), nullptr);
    // Lets the reveal run out, after which the map comes with its buttons, the newest chapter's
    // among them.
    stage.advance(3.5f);
    ASSERT_NE(button(3), nullptr);
    EXPECT_TRUE(button(3)->isEnabled());
}

TEST_F(ChapterMap, TappingAChapterBringsItsSectionListBehindTheCurtain) {
    stage.run(ChaptersList::createScene());
    stage.frames(2);
    ASSERT_TRUE(stage.tap(button(1)));
    stage.advance(5);
    EXPECT_NE(stage.find<ChapterDetailsListLayer>(), nullptr);
    EXPECT_EQ(stage.find<ChapterDetailsListLayer>()->getChapterID(), 1);
}

TEST_F(ChapterMap, CloudsDriftAndFollowAFastScroll) {
    stage.run(ChaptersList::createScene());
    stage.frames(2);
    MapCloudLayer* clouds = stage.find<MapCloudLayer>();
    ASSERT_NE(clouds, nullptr);
    float before = clouds->getTopCloud(0)->getPositionX();
    stage.advance(1);
    EXPECT_LT(clouds->getTopCloud(0)->getPositionX(), before) << "the clouds drift left";

    auto* map = dynamic_cast<BoScrollview*>(stage.findByName("map"));
    ASSERT_NE(map, nullptr);
    // Taken right before the scroll, with no frame run until the comparison, so the drift checked
    // above cannot add to the distance and exactly half of the 100 points can be expected.
    float x = clouds->getBottomCloud(0)->getPositionX();
    map->setContentOffset(Vec2(-100, 0));
    EXPECT_FALSE(clouds->getIsMoving());
    EXPECT_FLOAT_EQ(clouds->getBottomCloud(0)->getPositionX(), x - 50) << "half the map's movement";
}

// The prologue of a new game.
class Prologue : public SectionStage {
protected:
    void SetUp() override {
        SectionStage::SetUp();
        // Makes event 98, which plays before the animation, short enough to be over within the
        // second that startsAnimation waits.
        shortEvent(98);
        manager()->setisGuide(true);
    }
    // The node named "prologue" exists once event 98 has ended, so finding it is the sign that the
    // animation runs.
    bool startsAnimation() {
        stage.run(guideMovie::createScene());
        stage.advance(1);
        return stage.findByName("prologue") != nullptr;
    }
};

TEST_F(Prologue, TheSkipIsOfferedOnlyAboveFiftyAndOnlyDuringTheAnimation) {
    profile().forever.limitPower = 50;
    ASSERT_TRUE(startsAnimation());
    EXPECT_EQ(stage.findByName("skip"), nullptr);

    profile().forever.limitPower = 60;
    stage.run(guideMovie::createScene());
    // Two frames are too few even for the short event, so the screen is still in event 98 here.
    stage.frames(2);
    EXPECT_EQ(stage.findByName("skip"), nullptr) << "not during event 98";
    stage.advance(1);
    ASSERT_NE(stage.findByName("skip"), nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("skip")));
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "SetName");
}

// No skip picture of any screen shows while event 98 plays, whatever the endings reached; the prologue's
// own skip follows with the animation once more than 50 is reached.
struct PrologueSkipCase {
    // The skip needs more than 50, so 50 itself gets none and 51 is the first value that does.
    int limitPower;
    bool skipDuringAnimation;
};

class PrologueSkip : public Prologue, public testing::WithParamInterface<PrologueSkipCase> {};

TEST_P(PrologueSkip, NoSkipShowsWhileEventNinetyEightPlays) {
    // Replaces the short event from SetUp by one that waits 2 seconds. The look after 1 second
    // then falls into the event, and the one after 3 seconds into the animation.
    script(98, {"1,wait,0,0,2", "2,fin,0,0"});
    profile().forever.limitPower = GetParam().limitPower;
    stage.run(guideMovie::createScene());
    stage.advance(1);
    ASSERT_EQ(stage.findByName("prologue"), nullptr) << "event 98 still plays";
    // Searched by picture and not by the name "skip", so a skip button that the event's own screen
    // put up would be found as well.
    EXPECT_EQ(stage.findByPicture("btn_skip.png"), nullptr);
    stage.advance(2);
    ASSERT_NE(stage.findByName("prologue"), nullptr);
    EXPECT_EQ(stage.findByPicture("btn_skip.png") != nullptr, GetParam().skipDuringAnimation);
}

INSTANTIATE_TEST_SUITE_P(EndingsReached, PrologueSkip,
                         testing::Values(PrologueSkipCase{50, false}, PrologueSkipCase{51, true},
                                         PrologueSkipCase{99, true}),
                         [](const auto& info) { return "LimitPower" + std::to_string(info.param.limitPower); });

TEST_F(Prologue, TheAnimationEndsInTheNamingSceneOnce) {
    profile().forever.limitPower = 60;
    ASSERT_TRUE(startsAnimation());
    // The animation is 1160 frames long, about 19.3 seconds at 60 frames a second; the extra
    // second leaves room for the change of scene.
    stage.advance(1160.0f / 60 + 1);
    EXPECT_EQ(stage.scene()->getName(), "SetName");
}

TEST_F(SectionStage, ReminiscenceListsTheSeenLinesWithTheirSpeakers) {
    // Two of the four rows are complete spoken lines, the wait is no speech, and the last row has
    // neither speaker nor text. With the one line of event 702 that makes the three rows expected
    // below.
    script(701, {"1,say,0,0,1,我来了。,,left", "2,wait,0,0,0.1", "3,say,0,0,2,欢迎。,,left", "4,say,0,0"});
    script(702, {"1,say,0,0,41,谁在说话？,,left"});
    // Both events are recorded as seen under the same section; writing their scripts alone would
    // not put them into the list.
    profile().addEventIDToChapter(1, 3, 701);
    profile().addEventIDToChapter(1, 3, 702);
    LogCapture log;
    stage.run(ChapterReminiscenceScene::createScene());
    stage.frames(1);
    auto* history = stage.find<ChapterReminiscenceScene>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->getSayRows().size(), 3u);
    EXPECT_TRUE(log.contains("left out")) << "the row without its speaker and text";
    EXPECT_TRUE(stage.showsText("小满："));
    EXPECT_TRUE(stage.showsText("麒麟："));
    EXPECT_TRUE(stage.showsText("欢迎。"));
    // Speaker 41 has no known name. The line is kept and its label holds just the colon, where a
    // missing name could have dropped the row.
    EXPECT_NE(stage.findByText("："), nullptr) << "an unknown speaker has an empty name";
    EXPECT_GT(history->getContentHeight(), 0);
}

// No event is recorded as seen, so the scene must open without rows and with a height of 0.
TEST_F(SectionStage, ReminiscenceOfASectionWithNothingSeenIsEmpty) {
    stage.run(ChapterReminiscenceScene::createScene());
    stage.frames(1);
    auto* history = stage.find<ChapterReminiscenceScene>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->getSayRows().empty());
    EXPECT_FLOAT_EQ(history->getContentHeight(), 0);
}

} // namespace
