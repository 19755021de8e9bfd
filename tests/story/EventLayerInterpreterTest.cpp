#include <gtest/gtest.h>

#include <filesystem>

#include "EventStage.h"
#include "platform/base/Log.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"

using namespace qoru;

namespace {

class Interpreter : public EventStage {
protected:
    // The save file is taken away once the stage stands, so that any later save makes it again.
    void SetUp() override {
        EventStage::SetUp();
        std::filesystem::remove(saveFile());
    }
    static std::string saveFile() { return FileUtils::getInstance()->getWritablePath() + "VUD_Default.bin"; }
    bool saved() { return std::filesystem::exists(saveFile()); }
    size_t eventLayersOnStage() {
        return stage.collect([](Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; }).size();
    }
    // The naming intro's event in the guide, with endings enough for its skip, and a tap on that skip.
    bool tapGuideSkipOfTheNamingIntro() {
        manager()->setisGuide(true);
        profile().forever.limitPower = Value(60);
        start(1);
        stage.frames(1);
        bool tapped = stage.tapPicture("btn_skip.png");
        stage.frames(2);
        return tapped;
    }
};

} // namespace

TEST_F(Interpreter, RowsRunInFileOrderAndAJumpNamesTheRowThatFollows) {
    script(300, {"1,wait,0,101,0.1", "2,wait,4,102,0.1", "3,wait,0,103,0.1", "4,wait,0,104,0.1", "5,fin,0,105"});
    start(300);
    stage.advance(1);
    EXPECT_EQ(effects(), (std::vector<int>{101, 102, 104, 105}));
    EXPECT_EQ(host->ended, std::vector<int>{300});
    EXPECT_EQ(eventLayersOnStage(), 0u);
}

TEST_F(Interpreter, EveryWordPlaysItsSoundAnEmptyWordNone) {
    LogCapture logs;
    script(301, {"1,,0,77", "2,fin,0,78"});
    start(301);
    stage.advance(0.5f);
    EXPECT_EQ(effects(), std::vector<int>{78});
    EXPECT_EQ(host->ended, std::vector<int>{301});
}

TEST_F(Interpreter, TheFirstRowRunsBeforeTheHostAddsTheLayer) {
    script(302, {"1,say,0,0,2,早安。", "2,fin,0,0"});
    EventLayer* event = EventLayer::newLayer(302, false);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getEventPoint(), 1);
    EXPECT_FALSE(event->getisScene());
    host->addChild(event, 10);
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("早安。"));
}

TEST_F(Interpreter, TheLayerTakesEveryTouchBelowIt) {
    script(303, {"1,say,0,0,2,早安。", "2,fin,0,0"});
    int taps = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++taps;
        return true;
    };
    host->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, host);
    start(303);
    stage.frames(1);
    stage.tap(Vec2(320, 700));
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(stage.showsText("早安。"));
}

struct SkipCase {
    bool seen;
    bool allowSkip;
    bool guide;
    int limitPower;
    const char* offered; // "", "fin" or "guide"
};

class SkipButton : public Interpreter, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipButton, IsOfferedBySeenStateGuideAndLimitPower) {
    const SkipCase& c = GetParam();
    script(310, {"1,say,0,0,2,第一句。", "2,fin,0,0"});
    if (c.seen)
        profile().player.EventArray.push_back(Value("310"));
    manager()->setisGuide(c.guide);
    profile().forever.limitPower = Value(c.limitPower);
    RefGuard<EventHost> keep(host);
    start(310, c.allowSkip);
    stage.frames(1);
    Node* skip = stage.findByPicture("btn_skip.png");
    EXPECT_EQ(skip != nullptr, std::string(c.offered) != "");
    if (!skip)
        return;
    stage.tap(skip);
    stage.frames(2);
    if (std::string(c.offered) == "fin") {
        EXPECT_EQ(host->ended, std::vector<int>{310});
        EXPECT_FALSE(saved());
    } else {
        EXPECT_EQ(stage.scene()->getName(), "MainLayer");
        EXPECT_TRUE(host->ended.empty());
        EXPECT_FALSE(manager()->getisGuide());
        EXPECT_TRUE(saved());
        EXPECT_FALSE(seen(310));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipButton,
                         ::testing::Values(SkipCase{true, true, false, 0, "fin"}, SkipCase{true, false, false, 0, ""},
                                           SkipCase{false, true, false, 100, ""}, SkipCase{false, true, true, 50, ""},
                                           SkipCase{false, false, true, 60, "guide"},
                                           SkipCase{false, true, true, 51, "guide"},
                                           SkipCase{true, false, true, 100, ""},
                                           SkipCase{true, true, true, 100, "fin"}));

TEST_F(Interpreter, GuideSkipOfTheNamingIntroLeadsToNamingWithoutIntro) {
    Scene* hostScene = stage.scene();
    RefGuard<EventHost> keep(host);
    std::vector<bool> intros;
    EventLayer::setNamingScene([&](bool intro) {
        intros.push_back(intro);
        return Scene::create();
    });
    ASSERT_TRUE(tapGuideSkipOfTheNamingIntro());
    EXPECT_EQ(intros, std::vector<bool>{false});
    EXPECT_NE(stage.scene(), hostScene);
    EXPECT_TRUE(manager()->getisGuide());
    EXPECT_TRUE(host->ended.empty());
}

TEST_F(Interpreter, AFirstCompletionIsRecordedAndSavedOutsideTheGuide) {
    script(320, {"1,fin,0,0"});
    start(320);
    stage.frames(2);
    EXPECT_TRUE(seen(320));
    EXPECT_TRUE(saved());
}

TEST_F(Interpreter, AFirstCompletionDuringTheGuideIsRecordedButNotSaved) {
    script(321, {"1,fin,0,0"});
    manager()->setisGuide(true);
    start(321);
    stage.frames(2);
    EXPECT_TRUE(seen(321));
    EXPECT_FALSE(saved());
    EXPECT_EQ(host->ended, std::vector<int>{321});
}

TEST_F(Interpreter, ASeenEventIsNotRecordedAgainNorSaved) {
    script(322, {"1,fin,0,0"});
    profile().player.EventArray.push_back(Value(322));
    start(322);
    stage.frames(2);
    EXPECT_EQ(profile().player.EventArray.size(), 1u);
    EXPECT_FALSE(saved());
    EXPECT_EQ(host->ended, std::vector<int>{322});
}

TEST_F(Interpreter, Event208GivesCloth29Once) {
    auto cloth29 = [&] {
        int count = 0;
        for (const Value& cloth : profile().forever.clothesArray)
            count += cloth.asString() == "29";
        return count;
    };
    manager()->setisGuide(true);
    start(208);
    stage.tapText("这件衣服送给你。");
    stage.frames(2);
    EXPECT_EQ(cloth29(), 1);
    EXPECT_TRUE(saved());
    start(208);
    stage.tapText("这件衣服送给你。");
    stage.frames(2);
    EXPECT_EQ(cloth29(), 1);
    EXPECT_EQ(host->ended, (std::vector<int>{208, 208}));
}

TEST_F(Interpreter, FinWaitsForWhatIsLeftOfAPictureCountdown) {
    script(323, {"1,cgin,0,0,101", "2,cgmove,0,0,3.7", "3,fin,0,0"});
    start(323);
    stage.advance(1.1f);
    EventLayer* event = static_cast<EventLayer*>(
        stage.collect([](Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; })[0]);
    EXPECT_EQ(event->getCGMoveTime(), 3);
    stage.advance(2.8f);
    EXPECT_TRUE(host->ended.empty());
    stage.advance(0.3f);
    EXPECT_EQ(host->ended, std::vector<int>{323});
}

TEST_F(Interpreter, AHostThatRemovesTheLayerItselfIsToldOnce) {
    script(324, {"1,fin,0,0"});
    host->removeEvent = true;
    start(324);
    stage.frames(3);
    EXPECT_EQ(host->ended, std::vector<int>{324});
    EXPECT_EQ(eventLayersOnStage(), 0u);
}

TEST_F(Interpreter, AnEventEndsOnceWhateverIsTappedAfterTheSkip) {
    script(325, {"1,cgin,0,0,101", "2,cgmove,0,0,2.5", "3,say,0,0,2,还没完。", "4,fin,0,0"});
    profile().player.EventArray.push_back(Value(325));
    start(325, true);
    stage.advance(1.2f);
    ASSERT_TRUE(stage.showsText("还没完。"));
    Node* skip = stage.findByPicture("btn_skip.png");
    ASSERT_NE(skip, nullptr);
    Vec2 at = Stage::centreOf(skip);
    stage.tap(at);
    stage.tap(at);
    stage.tapText("还没完。");
    stage.advance(3);
    EXPECT_EQ(host->ended, std::vector<int>{325});
    EXPECT_EQ(profile().player.EventArray.size(), 1u);
}

TEST_F(Interpreter, ASkipDuringTheEndsDelayChangesNothing) {
    script(326, {"1,cgin,0,0,101", "2,cgmove,0,0,2.5", "3,fin,0,0"});
    profile().player.EventArray.push_back(Value(326));
    start(326, true);
    stage.frames(1);
    Node* skip = stage.findByPicture("btn_skip.png");
    ASSERT_NE(skip, nullptr);
    Vec2 at = Stage::centreOf(skip);
    stage.advance(1.2f);
    // The fin row has run and waits for the countdown; the skip is gone.
    EXPECT_EQ(stage.findByPicture("btn_skip.png"), nullptr);
    stage.tap(at);
    stage.advance(3);
    EXPECT_EQ(host->ended, std::vector<int>{326});
}

TEST_F(Interpreter, AddEventWithPersonKeyPlaysTheEventTheTableNames) {
    // An event without a script ends at once and the host hears it.
    manager()->otherEventMap["2"].asValueMap()["energy"] = Value(9201);
    EXPECT_NE(manager()->addEventWithPersonKey(2, "energy", host, 10, false), nullptr);
    stage.frames(2);
    EXPECT_EQ(host->ended, std::vector<int>{9201});
    LogCapture logs;
    EXPECT_EQ(manager()->addEventWithPersonKey(2, "nothing", host, 10, false), nullptr);
    EXPECT_EQ(manager()->addEventWithPersonKey(999, "energy", host, 10, false), nullptr);
}

TEST_F(Interpreter, AddEventPutsTheLayerOnTheHostAtTheZOrder) {
    EventLayer* event = manager()->addEvent(host, 500, 50, false);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getParent(), host);
    EXPECT_EQ(event->getLocalZOrder(), 50);
    EXPECT_EQ(event->geteventId(), 500);
}

struct BrokenCase {
    const char* name;
    int id;
    bool file;
    std::vector<std::string> rows;
    bool recorded;
};

class BrokenScript : public Interpreter, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScript, EndsWithoutCrashOrAStuckScreen) {
    const BrokenCase& c = GetParam();
    LogCapture logs;
    if (c.file)
        script(c.id, c.rows);
    start(c.id);
    stage.advance(2);
    EXPECT_EQ(host->ended, std::vector<int>{c.id});
    EXPECT_EQ(eventLayersOnStage(), 0u);
    EXPECT_EQ(seen(c.id), c.recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScript,
    ::testing::Values(
        BrokenCase{"EventZero", 0, false, {}, false}, BrokenCase{"MissingScript", 4040, false, {}, false},
        BrokenCase{"EmptyScript", 330, true, {}, false}, BrokenCase{"ShortRows", 331, true, {"1,wait", "2,fin"}, true},
        BrokenCase{"UnknownWord", 332, true, {"1,dance,0,0", "2,fin,0,0"}, true},
        BrokenCase{"EmptyWordOnly", 333, true, {"1,,0,0"}, true},
        BrokenCase{"JumpPastTheEnd", 334, true, {"1,wait,99,0,0.1", "2,fin,0,0"}, true},
        BrokenCase{"NegativeJump", 335, true, {"1,wait,-3,0,0.1", "2,fin,0,0"}, true},
        BrokenCase{"NoFin", 336, true, {"1,wait,0,0,0.1"}, true},
        BrokenCase{"LoopThatNeverWaits", 337, true, {"1,dance,1,0"}, true},
        BrokenCase{"ChoiceWithNothingToTap", 338, true, {"1,choose,0,0,a,b,c", "2,fin,0,0"}, true},
        BrokenCase{"JumpToTheLowestInteger", 339, true, {"1,wait,-2147483648,0,0.1", "2,fin,0,0"}, true},
        BrokenCase{"JumpBeyondTheIntegers", 340, true, {"1,wait,-99999999999,0,0.1", "2,fin,0,0"}, true},
        BrokenCase{"WaitThatIsNotANumber", 341, true, {"1,wait,0,0,nan", "2,fin,0,0"}, true},
        BrokenCase{"WaitWithoutEnd", 342, true, {"1,delay,0,0,inf", "2,fin,0,0"}, true},
        BrokenCase{"WaitBeyondTheFloats", 343, true, {"1,wait,0,0,1e999", "2,fin,0,0"}, true},
        BrokenCase{"EntranceThatIsNotANumber", 344, true, {"1,in,0,0,,2,left|nan,left,1", "2,fin,0,0"}, true},
        BrokenCase{"PanThatIsNotANumber", 345, true, {"1,cgin,0,0,101", "2,cgmove,0,0,nan", "3,fin,0,0"}, true}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// The end-to-end runner fails a road whose log reports a file "not found"; an empty script is no missing one.
TEST_F(Interpreter, AMissingScriptIsReportedAsNotFoundAndAnEmptyOneIsNot) {
    LogCapture logs;
    start(4040);
    stage.advance(1);
    EXPECT_TRUE(logs.contains("script zh-tw/csv/4040.csv of event 4040 not found"));
    logs.clear();
    script(330, {});
    start(330);
    stage.advance(1);
    for (const std::string& line : logs.lines())
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
}

TEST_F(Interpreter, WithoutANamingSceneTheGuideSkipOfTheNamingIntroLogsAndTheIntroGoesOn) {
    LogCapture logs;
    ASSERT_TRUE(tapGuideSkipOfTheNamingIntro());
    EXPECT_NE(event(), nullptr);
    EXPECT_FALSE(event()->isFinishing());
    EXPECT_FALSE(logs.lines().empty());
}

class SampleEvent : public Interpreter, public ::testing::WithParamInterface<int> {};

TEST_P(SampleEvent, PlaysToItsEndByTaps) {
    start(GetParam());
    for (int step = 0; step < 240 && host->ended.empty(); ++step) {
        stage.advance(0.25f);
        if (!stage.tapText("留下来") && !stage.tapPicture("portrait/dialog_bg_1.png"))
            stage.tapPicture("portrait/dialog_bg_2.png");
    }
    EXPECT_EQ(host->ended, std::vector<int>{GetParam()});
    EXPECT_TRUE(seen(GetParam()));
    EXPECT_EQ(event(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Events, SampleEvent, ::testing::Values(98, 1, 7, 500, 208));
