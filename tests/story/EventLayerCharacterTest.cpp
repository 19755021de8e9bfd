#include <gtest/gtest.h>

#include "EventStage.h"
#include "platform/base/Log.h"
#include "story/PlayerSprite.h"

using namespace qoru;

namespace {

class Characters : public EventStage {
protected:
    PlayerSprite* slot(const char* word) { return event()->selectPlayerSpriteFromString(Value(word)); }
};

} // namespace

struct EntranceCase {
    const char* from;
    const char* slot;
    Vec2 start;
    Vec2 target;
};

class Entrance : public Characters, public ::testing::WithParamInterface<EntranceCase> {};

TEST_P(Entrance, SlidesOrFadesIntoTheSlotBeforeTheNextRow) {
    const EntranceCase& c = GetParam();
    script(700, {std::string("1,in,0,0,,2,") + c.from + "|0.5," + c.slot + ",1", "2,wait,0,51,5"});
    start(700);
    PlayerSprite* character = slot(c.slot);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getPosition(), c.start);
    EXPECT_EQ(character->getAnchorPoint(), Vec2(0.5f, 0));
    stage.advance(0.45f);
    EXPECT_FALSE(played(51));
    stage.advance(0.1f);
    EXPECT_TRUE(played(51));
    EXPECT_EQ(character->getPosition(), c.target);
    EXPECT_EQ(character->getOpacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(Ways, Entrance,
                         ::testing::Values(EntranceCase{"right", "left", Vec2(960, 0), Vec2(160, 0)},
                                           EntranceCase{"left", "right", Vec2(-320, 0), Vec2(480, 0)},
                                           EntranceCase{"fadein", "center", Vec2(320, 0), Vec2(320, 0)},
                                           EntranceCase{"below", "middle", Vec2(0, 0), Vec2(320, 0)}));

TEST_F(Characters, AnEntranceIntoATakenSlotRemovesTheOldCharacterAtOnce) {
    script(701, {"1,in,0,0,,2,fadein|0.5,left,0", "2,in,0,0,,4,right|1,left,0", "3,wait,0,0,5"});
    start(701);
    stage.frames(1);
    PlayerSprite* first = slot("left");
    RefGuard<PlayerSprite> keep(first);
    stage.advance(0.5f);
    EXPECT_NE(slot("left"), first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(slot("left")->getcharacter(), 4);
}

TEST_F(Characters, ACharacterAbove100StandsLowerUntilItMoves) {
    script(702, {"1,in,0,0,,101,fadein|0.5,center,0", "2,in,0,0,,2,fadein|0.5,left,0", "3,move,0,0,center,right,0.5",
                 "4,wait,0,0,5"});
    start(702);
    stage.frames(1);
    PlayerSprite* low = slot("center");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->getPositionY(), -88);
    stage.advance(0.55f);
    EXPECT_EQ(slot("left")->getPositionY(), 0);
    stage.advance(1.2f);
    EXPECT_EQ(slot("right"), low);
    EXPECT_EQ(low->getPosition(), Vec2(0.8f * 640, 0));
}

TEST_F(Characters, AMoveGoesOnAfterHalfASecondWhileTheCharacterStillWalks) {
    script(703, {"1,in,0,0,,2,fadein|0.5,left,0", "2,move,0,0,left,right,1", "3,wait,0,52,5"});
    start(703);
    stage.frames(1);
    PlayerSprite* walker = slot("left");
    stage.advance(0.5f);
    EXPECT_FALSE(played(52));
    stage.advance(0.55f);
    EXPECT_TRUE(played(52));
    EXPECT_EQ(slot("left"), nullptr);
    EXPECT_EQ(slot("right"), walker);
    EXPECT_LT(walker->getPositionX(), 0.8f * 640);
    stage.advance(0.6f);
    EXPECT_EQ(walker->getPositionX(), 0.8f * 640);
}

struct ExitCase {
    const char* slot;
    const char* way;
    float x;
    bool fades;
};

class Exit : public Characters, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(Exit, TakesTheFaceAtOnceAndEmptiesTheSlotAtTheEnd) {
    const ExitCase& c = GetParam();
    script(704, {std::string("1,in,0,0,,2,fadein|0,") + c.slot + ",1", "2,in,0,0,,4,fadein|0,center,0",
                 std::string("3,out,0,0,") + c.slot + "," + c.way + "|0.5", "4,wait,0,53,5"});
    start(704);
    stage.frames(2);
    PlayerSprite* leaving = slot(c.slot);
    RefGuard<PlayerSprite> keep(leaving);
    PlayerSprite* staying = slot("center");
    EXPECT_EQ(leaving->getFaceSprite(), nullptr);
    stage.advance(0.4f);
    EXPECT_NE(leaving->getParent(), nullptr);
    stage.advance(0.15f);
    EXPECT_TRUE(played(53));
    EXPECT_EQ(leaving->getParent(), nullptr);
    EXPECT_EQ(slot(c.slot), nullptr);
    EXPECT_EQ(slot("center"), staying);
    EXPECT_FLOAT_EQ(leaving->getPositionX(), c.x);
    if (c.fades) {
        EXPECT_EQ(leaving->getOpacity(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Exit,
                         ::testing::Values(ExitCase{"right", "right", 960, false},
                                           ExitCase{"left", "left", -320, false},
                                           ExitCase{"left", "fadeout", 160, true},
                                           ExitCase{"right", "away", 960, false}));

TEST_F(Characters, EmoteAndFlipChangeTheCharacterAndWait) {
    script(705, {"1,in,0,0,,2,fadein|0,left,0", "2,emote,0,0,left,2", "3,flip,0,54,left", "4,flip,0,55,left",
                 "5,wait,0,0,5"});
    start(705);
    stage.frames(1);
    PlayerSprite* character = slot("left");
    EXPECT_EQ(character->getemote(), 2);
    stage.advance(0.5f);
    EXPECT_TRUE(played(54));
    EXPECT_TRUE(character->isFlippedX());
    stage.advance(0.95f);
    EXPECT_FALSE(played(55));
    stage.advance(0.1f);
    EXPECT_TRUE(played(55));
    EXPECT_TRUE(character->isFlippedX());
}

TEST_F(Characters, Character3FloatsUpAndDown) {
    script(706, {"1,in,0,0,,3,fadein|0,center,0", "2,wait,0,0,5"});
    start(706);
    stage.advance(1.0f);
    EXPECT_NEAR(slot("center")->getPositionY(), 50, 1);
    stage.advance(1.0f);
    EXPECT_NEAR(slot("center")->getPositionY(), 0, 1);
}
