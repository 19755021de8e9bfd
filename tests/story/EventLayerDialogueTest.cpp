#include <climits>

#include <gtest/gtest.h>

#include "EventStage.h"
#include "platform/base/Log.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "story/PlayerSprite.h"

using namespace qoru;

namespace {

class Dialogue : public EventStage {
protected:
    int like(const char* id) { return valueAt(profile().getteammateWithId(id), "like").asInt(); }
};

} // namespace

TEST_F(Dialogue, ASayShowsOneSentencePerTapOnTheBox) {
    script(400, {"1,say,0,0,2,第一句||第二句|换行||$myname，第三句,,", "2,fin,0,0"});
    start(400);
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("第一句"));
    ASSERT_TRUE(stage.tapText("第一句"));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("第二句\n换行"));
    ASSERT_TRUE(stage.tapText("第二句\n换行"));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("小满，第三句"));
    EXPECT_TRUE(host->ended.empty());
    ASSERT_TRUE(stage.tapText("小满，第三句"));
    stage.frames(2);
    EXPECT_FALSE(stage.showsText("第三句"));
    EXPECT_EQ(host->ended, std::vector<int>{400});
}

TEST_F(Dialogue, ATapOutsideTheBoxDoesNothing) {
    script(401, {"1,say,0,0,2,一||二,,", "2,fin,0,0"});
    start(401);
    stage.frames(1);
    stage.tap(Vec2(320, 800));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("一"));
    EXPECT_EQ(event()->getsentencePointer(), 0);
}

struct SpeakerCase {
    const char* speaker;
    const char* box;
    const char* portrait; // "" for none
    bool name;
};

class SpeakerLook : public Dialogue, public ::testing::WithParamInterface<SpeakerCase> {};

TEST_P(SpeakerLook, BoxPortraitAndNameFollowTheSpeaker) {
    const SpeakerCase& c = GetParam();
    LogCapture logs;
    script(402, {std::string("1,say,0,0,") + c.speaker + ",话。,,", "2,fin,0,0"});
    start(402);
    stage.frames(1);
    EXPECT_NE(stage.findByPicture(c.box), nullptr);
    if (*c.portrait) {
        EXPECT_NE(stage.findByPicture(c.portrait), nullptr);
    }
    EXPECT_EQ(stage.findByPicture("portrait_"), nullptr) << "no other portrait";
    EXPECT_EQ(stage.showsText("小满"), c.name);
    EXPECT_TRUE(stage.showsText("话。"));
}

INSTANTIATE_TEST_SUITE_P(
    Speakers, SpeakerLook,
    ::testing::Values(SpeakerCase{"1", "portrait/dialog_bg_1.png", "portrait/portrait_1.png", true},
                      SpeakerCase{"2", "portrait/dialog_bg_2.png", "portrait/portrait_2.png", false},
                      // No portrait picture: the line is still said.
                      SpeakerCase{"45", "portrait/dialog_bg_1.png", "", false},
                      SpeakerCase{"0", "portrait/dialog_bg_2.png", "", false},
                      SpeakerCase{"", "portrait/dialog_bg_2.png", "", false}));

TEST_F(Dialogue, ASayWithoutSpeakerTakesAwayThePreviousPortrait) {
    script(403, {"1,say,0,0,2,甲,,", "2,say,0,0,0,乙,,", "3,fin,0,0"});
    start(403);
    stage.frames(1);
    EXPECT_NE(stage.findByPicture("portrait/portrait_2.png"), nullptr);
    stage.tapText("甲");
    stage.frames(1);
    EXPECT_EQ(stage.findByPicture("portrait/portrait_2.png"), nullptr);
}

TEST_F(Dialogue, TheSpeakerStandsOutAndTheOthersAreGreyedUntilTheSayEnds) {
    script(404, {"1,in,0,0,,2,fadein|0,left,1", "2,in,0,0,,4,fadein|0,right,0", "3,in,0,0,,101,fadein|0,center,0",
                 "4,say,0,0,2,我来说。,,left|3", "5,wait,0,0,5"});
    start(404);
    stage.advance(0.3f);
    auto* left = event()->selectPlayerSpriteFromString(Value("left"));
    auto* right = event()->selectPlayerSpriteFromString(Value("right"));
    auto* centre = event()->selectPlayerSpriteFromString(Value("center"));
    ASSERT_TRUE(left && right && centre);
    EXPECT_FLOAT_EQ(left->getScale(), 1.02f);
    EXPECT_EQ(left->getLocalZOrder(), 3);
    EXPECT_EQ(left->getemote(), 3);
    EXPECT_EQ(right->getColor(), Color3B(100, 100, 100));
    EXPECT_EQ(right->getLocalZOrder(), 2);
    EXPECT_EQ(centre->getColor(), Color3B::WHITE);
    stage.tapText("我来说。");
    stage.advance(0.3f);
    EXPECT_FLOAT_EQ(left->getScale(), 1.0f);
    EXPECT_EQ(right->getColor(), Color3B::WHITE);
    EXPECT_EQ(left->getLocalZOrder(), 3);
}

TEST_F(Dialogue, ABottomFaceGoesOnThePortraitAndASlotFaceOnAnEmptySlotDoesNothing) {
    script(405, {"1,say,0,0,2,甲,,bottom|1", "2,say,0,0,2,乙,,right|2", "3,fin,0,0"});
    start(405);
    stage.frames(1);
    EXPECT_NE(stage.findByPicture("portrait/portrait_2_1.png"), nullptr);
    stage.tapText("甲");
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("乙"));
}

TEST_F(Dialogue, TheTypewriterShowsTheNameWholeAndTheArrowAtTheEnd) {
    script(406, {"1,say,0,0,2,a好$myname,,", "2,fin,0,0"});
    start(406);
    stage.frames(1);
    EventLayer* layer = event();
    layer->setcharPointer(0);
    for (int i = 0; i < 3; ++i)
        layer->typeText(0.05f);
    EXPECT_TRUE(stage.showsText("a好小"));
    EXPECT_FALSE(stage.showsText("a好小满"));
    layer->typeText(0.05f);
    layer->typeText(0.05f);
    EXPECT_EQ(layer->getcharPointer(), static_cast<int>(std::string("a好小满").size()));
    EXPECT_TRUE(stage.showsText("a好小满"));
    EXPECT_NE(stage.findByPicture("arrow_1.png"), nullptr);
}

TEST_F(Dialogue, TheTypewriterStepsByCharacter) {
    script(407, {"1,say,0,0,2,a好,,", "2,fin,0,0"});
    start(407);
    stage.frames(1);
    EventLayer* layer = event();
    layer->setcharPointer(0);
    layer->typeText(0.05f);
    EXPECT_EQ(layer->getcharPointer(), 1);
    EXPECT_EQ(stage.findByPicture("arrow_1.png"), nullptr);
    layer->typeText(0.05f);
    EXPECT_EQ(layer->getcharPointer(), 4);
    EXPECT_NE(stage.findByPicture("arrow_1.png"), nullptr);
}

struct CutCase {
    std::string line;
    std::vector<float> widths;
};

class WordLines : public Dialogue, public ::testing::WithParamInterface<CutCase> {};

TEST_P(WordLines, AreCutIntoLabelsOfFifteenCharacters) {
    script(410, {"1,word,0,0," + GetParam().line, "2,fin,0,0"});
    start(410);
    stage.frames(1);
    Node* overlay = event()->getChildByTag(EventLayer::wordOverlayTag);
    ASSERT_NE(overlay, nullptr);
    std::vector<float> widths;
    std::string joined;
    for (Node* child : overlay->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) {
            widths.push_back(label->getContentSize().width);
            joined += label->getString();
        }
    }
    EXPECT_EQ(widths, GetParam().widths);
    std::string expected = GetParam().line;
    VeyClass::replace(expected, "$myname", "小满");
    EXPECT_EQ(joined, expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, WordLines,
                         ::testing::Values(CutCase{"一二三四五六七八九十一二三四五", {540}},
                                           CutCase{"一二三四五六七八九十一二三四五六", {576, 540}},
                                           CutCase{"一二三四五六七八九十一二三四五一二三四五六七八九十一二三四五",
                                                   {576, 540}},
                                           // A name of Latin letters does not split a character in two.
                                           CutCase{"ab$myname一二三四五六七八九十一二", {576, 540}}));

TEST(EventLayerText, CutsByCodePoints) {
    EXPECT_EQ(EventLayer::cutByCharacters("ab好c", 2), (std::vector<std::string>{"ab", "好c"}));
    EXPECT_EQ(EventLayer::cutByCharacters("", 15), std::vector<std::string>{""});
    EXPECT_EQ(EventLayer::cutByCharacters("😀x", 1), (std::vector<std::string>{"😀", "x"}));
}

TEST_F(Dialogue, NarrationRollsUpAndTheNextRowRunsASecondAfterTheLastLineLeft) {
    script(411, {"1,word,0,0,第一行||第二行", "2,wait,0,42,0", "3,fin,0,0"});
    start(411);
    stage.frames(1);
    EventLayer* layer = event();
    auto entered = [&](const char* line) {
        Node* label = stage.findByText(line);
        return label && label->getOpacity() > 0;
    };
    stage.advance(0.7f);
    stage.frames(2);
    EXPECT_TRUE(entered("第一行"));
    EXPECT_FALSE(entered("第二行"));
    // The second line enters 60 steps after the first.
    stage.frames(57);
    EXPECT_FALSE(entered("第二行"));
    stage.frames(3);
    EXPECT_TRUE(entered("第二行"));
    // Each line climbs one point a step from its own height to 860: 818 steps; the second leaves 60 steps
    // after the first, and the next row waits one more second.
    stage.advance(14.0f);
    EXPECT_FALSE(played(42));
    EXPECT_EQ(layer->getChildByTag(EventLayer::wordOverlayTag), nullptr);
    stage.advance(1.0f);
    EXPECT_TRUE(played(42));
}

struct ChooseCase {
    int rowJump;
    const char* tapped;
    std::vector<int> next;
};

class Choice : public Dialogue, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(Choice, GoesOnAtTheOptionsRowUnlessTheRowItselfJumps) {
    const ChooseCase& c = GetParam();
    script(420, {"1,choose," + std::to_string(c.rowJump) + ",0,x||甲||4,x||乙||0,坏的", "2,wait,0,102,0", "3,fin,0,103",
                 "4,wait,0,104,0", "5,fin,0,105"});
    start(420);
    stage.frames(1);
    EXPECT_EQ(stage.findByText("坏的"), nullptr);
    ASSERT_TRUE(stage.tapText(c.tapped));
    stage.frames(2);
    EXPECT_EQ(effects(), c.next);
    EXPECT_EQ(stage.findByText("甲"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Options, Choice,
                         ::testing::Values(ChooseCase{0, "甲", {104, 105}}, ChooseCase{0, "乙", {102, 103}},
                                           ChooseCase{5, "甲", {105}}, ChooseCase{5, "乙", {105}}));

// The sample's choice buttons stand on their panel, and so on the screen.
TEST_F(Dialogue, TheChoiceButtonsStayOnTheirPanel) {
    script(423, {"1,choose,0,0,x||甲||2,x||乙||2,x||丙||2", "2,fin,0,102"});
    start(423);
    stage.frames(2);
    for (const char* text : {"甲", "乙", "丙"}) {
        Node* label = stage.findByText(text);
        ASSERT_NE(label, nullptr) << text;
        Node* button = label->getParent()->getParent();
        Node* panel = button->getParent()->getParent();
        EXPECT_TRUE(Stage::holds(Stage::boxOf(panel), Stage::boxOf(button))) << text;
        EXPECT_TRUE(Stage::holds(Rect(0, 0, 640, 960), Stage::boxOf(button))) << text;
    }
}

TEST_F(Dialogue, AMalformedOptionLeavesAnUntappablePlace) {
    script(421, {"1,choose,0,0,x||甲||2,坏的,x||丙||3", "2,fin,0,102", "3,fin,0,103"});
    start(421);
    stage.frames(1);
    // The dead middle place sits at the height of the second button.
    Node* first = stage.findByText("甲");
    ASSERT_NE(first, nullptr);
    Vec2 middle = Stage::centreOf(first) - Vec2(0, 96);
    stage.tap(middle);
    stage.frames(2);
    EXPECT_TRUE(effects().empty());
    ASSERT_TRUE(stage.tapText("丙"));
    stage.frames(2);
    EXPECT_EQ(effects(), std::vector<int>{103});
}

TEST_F(Dialogue, ARewardRaisesAffectionAndGoldWithoutSaving) {
    int gold = profile().forever.gold.asInt();
    int likeOf2 = like("2");
    script(430, {"1,reward,0,0,1001", "2,reward,0,0,1002", "3,wait,0,0,5"});
    start(430);
    stage.advance(0.4f);
    EXPECT_EQ(like("2"), likeOf2 + 10);
    EXPECT_EQ(profile().forever.gold.asInt(), gold + 100);
    stage.advance(0.5f);
    EXPECT_EQ(like("4"), 5);
    EXPECT_EQ(profile().player.yingMoLike.asInt(), 20);
}

TEST_F(Dialogue, ARewardReplayedFromTheAlbumChangesNothing) {
    manager()->setIsReview(true);
    int gold = profile().forever.gold.asInt();
    script(431, {"1,reward,0,0,1001", "2,fin,0,9"});
    start(431);
    stage.frames(2);
    EXPECT_EQ(profile().forever.gold.asInt(), gold);
    EXPECT_TRUE(played(9));
}

TEST_F(Dialogue, ARewardForACompanionNotOwnedWritesNoRecord) {
    LogCapture logs;
    profile().player.teammatesMap.erase("teammate2");
    int gold = profile().forever.gold.asInt();
    script(432, {"1,reward,0,0,1001", "2,fin,0,0"});
    start(432);
    stage.advance(1);
    EXPECT_TRUE(profile().getteammateWithId("2").empty());
    EXPECT_EQ(profile().getTeammatesIds().size(), 1u);
    EXPECT_EQ(profile().forever.gold.asInt(), gold + 100);
    EXPECT_EQ(host->ended, std::vector<int>{432});
}

TEST_F(Dialogue, MusicZeroKeepsTheMusicAndTheSameNumberDoesNotRestartIt) {
    script(433, {"1,music,0,0,25", "2,music,0,0,0", "3,music,0,0,25", "4,wait,0,0,0.5", "5,fin,0,7"});
    start(433);
    stage.advance(1.2f);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->countCalls("playBackgroundMusic"), 1u);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), 25);
    EXPECT_FALSE(played(7));
    stage.advance(1.0f);
    EXPECT_TRUE(played(7));
}

TEST_F(Dialogue, WaitAndDelayHoldTheRowForTheirSeconds) {
    script(434, {"1,wait,0,0,0.5", "2,delay,0,11,1.5", "3,fin,0,12"});
    start(434);
    stage.advance(0.45f);
    EXPECT_FALSE(played(11));
    stage.advance(0.1f);
    EXPECT_TRUE(played(11));
    stage.advance(1.4f);
    EXPECT_FALSE(played(12));
    stage.advance(0.1f);
    EXPECT_TRUE(played(12));
}

TEST_F(Dialogue, ABoxWithoutItsPictureStillTakesTheTap) {
    // Unreadable pictures found before the sample ones stand for missing ones.
    fixtures.write("portrait/dialog_bg_1.png", "not a picture");
    fixtures.write("portrait/dialog_bg_2.png", "not a picture");
    script(403, {"1,say,0,0,2,一||二,,", "2,fin,0,0"});
    start(403);
    stage.frames(1);
    ASSERT_TRUE(stage.tapText("一"));
    stage.frames(1);
    EXPECT_TRUE(stage.showsText("二"));
    ASSERT_TRUE(stage.tapText("二"));
    stage.frames(2);
    EXPECT_EQ(host->ended, std::vector<int>{403});
}

class ChoiceAtTheEdge : public Dialogue, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChoiceAtTheEdge, EndsTheEventWithoutOverflowing) {
    script(422, {"1,choose,0,0,x||甲||-2147483648,x||乙||2147483647,x||丙||-99999999999", "2,fin,0,102"});
    start(422);
    stage.frames(1);
    ASSERT_TRUE(stage.tapText(GetParam()));
    stage.advance(2);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(host->ended, std::vector<int>{422});
}

INSTANTIATE_TEST_SUITE_P(Targets, ChoiceAtTheEdge, ::testing::Values("甲", "乙", "丙"));

TEST_F(Dialogue, ARewardOfCoinsSaturatesAtTheLargestInteger) {
    profile().forever.gold = Value(INT_MAX - 10);
    script(431, {"1,reward,0,0,1001", "2,wait,0,0,5"});
    start(431);
    stage.advance(0.4f);
    EXPECT_EQ(profile().forever.gold.asInt(), INT_MAX);
}
