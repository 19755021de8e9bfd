/*
 * Plays sections made of choice, companion and ending steps and checks which event follows, what
 * the profile remembers and where the section leads. A test describes a chapter, sets up the
 * profile, calls play() and then taps or lets time pass; events() shows what is playing and
 * finished() what has ended. The profile is the shared state: remembered answers, owned companions
 * and seen events decide the path, so they must be set before play(). A section that reaches its
 * end step has its "unlock" member at 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SectionStage.h"
#include "platform/engine/TableView.h"
#include "ui/ChapterTransitionLayer.h"

using namespace qoru;

namespace {

class SectionChoices : public SectionStage {
protected:
    void SetUp() override {
        SectionStage::SetUp();
        // Each event that a step below can lead to needs a script, or the section could not go on
        // past it.
        for (int id : {701, 711, 712, 713, 721, 722, 731, 732, 733, 799, 950, 10118})
            shortEvent(id);
        picture("bg/bg_7.jpg", 640, 960);
        for (int option = 1; option <= 3; ++option)
            picture("zh-cn/talk/button_dialog_" + std::to_string(option) + ".png", 384, 80);
        picture("cg/cg_950.jpg", 640, 960);
        open(1, 3);
        // The companions a new game brings would take part in the friend steps; the tests add
        // their own with ownCompanion().
        profile().player.teammatesMap.clear();
    }
    Value choice(ValueMap extra = {}) {
        // The options are written as 3, 1, 2 so that a test can tell sorting by number from
        // keeping the written order. Entries in extra are added, or replace those with the same
        // key.
        ValueMap entries{{"choose|3", Value("x|713")}, {"choose|1", Value("a|711")}, {"choose|2", Value("b|712")}};
        for (auto& [key, value] : extra)
            entries[key] = value;
        return dictionary(entries);
    }
    // The option buttons shown, from the top of the screen down.
    std::vector<std::string> optionsTopDown() {
        // rfind() with position 0 matches only names that begin with "option ".
        std::vector<Node*> items =
            stage.collect([](Node* n) { return n->getName().rfind("option ", 0) == 0 && n->isVisible(); });
        // y grows upwards, so the larger centre comes first.
        std::sort(items.begin(), items.end(),
                  [](Node* a, Node* b) { return Stage::centreOf(a).y > Stage::centreOf(b).y; });
        std::vector<std::string> names;
        for (Node* item : items)
            names.push_back(item->getName());
        return names;
    }
    // The events that have ended, in order.
    std::vector<int> finished() {
        // Ids that a test puts into EventArray itself are listed here too.
        std::vector<int> ids;
        for (const Value& id : profile().player.EventArray)
            ids.push_back(id.asInt());
        return ids;
    }
    bool tableShows() {
        return !stage.collect([](Node* n) { return dynamic_cast<TableView*>(n); }).empty();
    }
};

} // namespace

TEST_F(SectionChoices, OptionsReadInOrderSlideInTopFirstAndTheAnswerIsRemembered) {
    chapter(1, {{choice({{"bg|7", Value("")}, {"chooseID|5", Value("")}}), step("end|0")}});
    play(1, 1);
    ASSERT_TRUE(tableShows());
    EXPECT_NE(stage.findByPicture("bg/bg_7.jpg"), nullptr);
    // The buttons start off the screen on the right; the top one arrives first.
    float width = Director::getInstance()->getVisibleSize().width;
    Node* top = stage.findByName("option 1");
    Node* bottom = stage.findByName("option 3");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_GT(top->getPositionX(), width);
    stage.advance(0.34f);
    // At 0.34 s the top button rests at x 200 while the bottom one is still on its way; 0.2 s
    // later all three have arrived.
    EXPECT_FLOAT_EQ(top->getPositionX(), 200);
    EXPECT_GT(std::abs(bottom->getPositionX() - 200), 1) << bottom->getPositionX();
    stage.advance(0.2f);
    EXPECT_EQ(optionsTopDown(), (std::vector<std::string>{"option 1", "option 2", "option 3"}));

    ASSERT_TRUE(stage.tap(stage.findByName("option 2")));
    EXPECT_FALSE(tableShows());
    // The tap starts the answer's event at once, and the checks below find the answer stored and
    // saved while that event is still playing.
    EXPECT_EQ(events(), std::vector<int>{712});
    // The picture stays behind the answer until its event ends.
    EXPECT_NE(stage.findByPicture("bg/bg_7.jpg"), nullptr);
    // The 5 comes from the key "chooseID|5" and the 712 from the option's value "b|712"; the
    // answer is kept as text.
    EXPECT_EQ(valueAt(profile().player.ChooseIDMap, "5").asString(), "712");
    EXPECT_TRUE(VeyClass::containsValueVector(profile().getEventIDsByChapterID(1, 1), Value(712)));
    EXPECT_EQ(valueAt(reloaded()->player.ChooseIDMap, "5").asString(), "712");
}

TEST_F(SectionChoices, ARememberedAnswerPlaysAtOnceWithoutTableOrPicture) {
    chapter(1, {{choice({{"bg|7", Value("")}, {"chooseID|5", Value("")}}), step("end|0")}});
    profile().player.ChooseIDMap["5"] = Value("713");
    play(1, 1);
    EXPECT_FALSE(tableShows());
    EXPECT_EQ(stage.findByPicture("bg/bg_7.jpg"), nullptr);
    EXPECT_EQ(events(), std::vector<int>{713});
    // The runner still reads the background's number although the picture is never put up.
    EXPECT_EQ(runner()->getchooseBg(), 7);
    stage.advance(0.5f);
    EXPECT_EQ(member(1, 1, "unlock"), 1);
}

TEST_F(SectionChoices, AChoiceWithoutAnIdIsAskedEveryTimeAndNeverStored) {
    chapter(1, {{choice(), step("end|0")}});
    // An old save may hold an answer under 0; it is not an answer to this choice.
    profile().player.ChooseIDMap["0"] = Value("713");
    play(1, 1);
    ASSERT_TRUE(tableShows());
    stage.advance(1);
    ASSERT_TRUE(stage.tap(stage.findByName("option 1")));
    stage.advance(0.5f);
    EXPECT_EQ(valueAt(profile().player.ChooseIDMap, "0").asString(), "713");
    EXPECT_EQ(profile().player.ChooseIDMap.size(), 1u);
    // The section has been finished once; resetting the member lets it be played again to see that
    // the question returns.
    setMember(1, 1, "unlock", 0);
    play(1, 1);
    EXPECT_TRUE(tableShows());
}

TEST_F(SectionChoices, AnEndingAnswerStartsTheEndingAndIsStillRemembered) {
    chapter(1, {{dictionary({{"choose|1", Value("x|711")}, {"choose|2", Value("x|10118")}, {"chooseID|9", Value("")}}),
                 step("end|0")}});
    // A known start makes the gain visible: the ending adds 10.
    profile().forever.limitPower = Value(0);
    play(1, 1);
    stage.advance(1);
    ASSERT_TRUE(stage.tap(stage.findByName("option 2")));
    EXPECT_EQ(events(), std::vector<int>{10118});
    EXPECT_EQ(profile().player.lastEndID.asInt(), 10118);
    EXPECT_EQ(profile().forever.limitPower.asInt(), 10);
    EXPECT_EQ(valueAt(profile().player.ChooseIDMap, "9").asString(), "10118");
}

TEST_F(SectionChoices, AnArrayBranchReplacesTheStepsAfterItsEvent) {
    chapter(1, {{choice({{"711", Value(ValueVector{step("story|722"), step("end|0")})}}), step("story|799"),
                 step("end|0")}});
    play(1, 1);
    stage.advance(1);
    ASSERT_TRUE(stage.tap(stage.findByName("option 1")));
    stage.advance(1);
    // 722 comes from the branch. 799, the step that followed the choice, is absent because the
    // branch's list takes the place of the remaining steps.
    EXPECT_EQ(finished(), (std::vector<int>{711, 722}));
    EXPECT_EQ(member(1, 1, "unlock"), 1);
}

// owned holds pairs of companion id and like; event is the one expected to play, or 0 if the step
// should be passed over.
struct PickCase {
    const char* name;
    std::vector<std::pair<int, int>> owned;
    int event;
};

class CompanionPick : public SectionChoices, public testing::WithParamInterface<PickCase> {};

TEST_P(CompanionPick, TheMostLikedOwnedCandidateWins) {
    const PickCase& c = GetParam();
    chapter(1, {{dictionary({{"friend|4", Value("x|732")}, {"friend|2", Value("x|731")}, {"friend|6", Value("x|733")}}),
                 step("end|0")}});
    for (auto [id, like] : c.owned)
        ownCompanion(id, like);
    play(1, 1);
    // With 0 there is no event to compare, and the unlock check below shows that the section went
    // on to its end.
    if (c.event) {
        EXPECT_EQ(events(), std::vector<int>{c.event});
    }
    stage.advance(1);
    EXPECT_EQ(member(1, 1, "unlock"), 1);
    EXPECT_EQ(profile().player.lastEndID.asInt(), 0);
}

// In the tie both have 30, and companion 2 wins with 731 although 4 is written first. In the third
// case 9 has the most likes but is no candidate, and 4 and 6 are not owned, so 2 wins with only 5.
// A like of 0 does not qualify.
INSTANTIATE_TEST_SUITE_P(Likes, CompanionPick,
                         testing::Values(PickCase{"TieGoesToTheLowerId", {{4, 30}, {2, 30}}, 731},
                                         PickCase{"MostLiked", {{2, 10}, {4, 50}}, 732},
                                         PickCase{"NotOwnedIsPassedOver", {{2, 5}, {9, 99}}, 731},
                                         PickCase{"NoneLikedGoesOn", {{2, 0}, {4, 0}}, 0},
                                         PickCase{"NoneOwnedGoesOn", {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionChoices, ADictionaryBranchPicksAgainAfterThePickedEvent) {
    ValueMap again{{"friend|2", Value("x|733")}};
    // The branch under 731 is itself a dictionary, so once that event ends a new pick is made from
    // it. Companion 2 may be picked again and leads to 733 this time.
    chapter(1, {{dictionary({{"friend|2", Value("x|731")}, {"731", Value(again)}}), step("end|0")}});
    ownCompanion(2, 40);
    play(1, 1);
    EXPECT_EQ(events(), std::vector<int>{731});
    stage.advance(1);
    EXPECT_EQ(finished(), (std::vector<int>{731, 733}));
    EXPECT_EQ(member(1, 1, "unlock"), 1);
}

TEST_F(SectionChoices, AnEndingLeadsThroughItsPictureAndTheFinaleToTheOpeningMovieAndTheTitle) {
    chapter(1, {{step("story|701"), step("over|950"), step("end|0")}});
    // Starting from 95 shows that the gain of 10 is not cut off at 100: the saved value is 105.
    profile().forever.limitPower = Value(95);
    play(1, 1);
    stage.advance(0.6f);
    EXPECT_EQ(finished(), (std::vector<int>{701, 950}));
    EXPECT_NE(stage.findByPicture("cg/cg_950.jpg"), nullptr);
    auto curtains = stage.collect([](Node* n) { return dynamic_cast<ChapterTransitionLayer*>(n) != nullptr; });
    ASSERT_EQ(curtains.size(), 1u);
    EXPECT_EQ(static_cast<ChapterTransitionLayer*>(curtains.front())->getChapterID(), 11);
    EXPECT_TRUE(contains(musics(), 48));

    stage.advance(7);
    EXPECT_EQ(sceneName(), "startMovieScene");
    // The section was not settled; the ending was saved with the end of its event.
    EXPECT_EQ(member(1, 1, "unlock"), 0);
    Player* saved = reloaded();
    EXPECT_EQ(saved->player.lastEndID.asInt(), 950);
    EXPECT_EQ(saved->forever.limitPower.asInt(), 105);
    // A tap ends the opening movie, and two frames later the title with its StartGame button is
    // there.
    stage.tap(Vec2(320, 480));
    stage.frames(2);
    EXPECT_NE(stage.findByName("StartGame"), nullptr);
}

TEST_F(SectionChoices, OnlyAStoryStepOffersToSkipAnEventSeenBefore) {
    // These scripts replace the short ones from SetUp; the say row keeps each event on the screen
    // long enough to look for the skip button.
    for (int id : {701, 711})
        script(id, {"1,say,0,0,2,早安。,,", "2,fin,0,0"});
    chapter(1, {{step("story|701"), choice({{"chooseID|5", Value("")}}), step("end|0")}});
    // Both events count as seen, so the only difference between them is that 701 comes from a
    // story step and 711 from a remembered answer.
    profile().player.EventArray = {Value(701), Value(711)};
    profile().player.ChooseIDMap["5"] = Value("711");
    play(1, 1);
    stage.frames(1);
    EXPECT_NE(stage.findByPicture("btn_skip.png"), nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
    // Skipping ends the first event and the section moves on to the answer, which plays without
    // the button.
    stage.advance(0.5f);
    EXPECT_EQ(events(), std::vector<int>{711});
    EXPECT_EQ(stage.findByPicture("btn_skip.png"), nullptr);
}
