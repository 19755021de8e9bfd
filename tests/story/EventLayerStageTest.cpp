/*
 * Plays short event scripts on a stage and checks what each command leaves on the screen and when
 * the next row begins. A test writes its rows with script(), begins them with start(), then moves
 * the clock with advance() or frames(), so many expectations stand just before and just after a
 * boundary. The number in a row's fourth cell, such as 21, is what played() looks for, so
 * played(21) tells that the script has reached that row. Two parameterised suites run one body
 * over picture ids and over commands whose target is absent.
 */
#include <gtest/gtest.h>

#include "EventStage.h"
#include "platform/base/Log.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "story/PlayerSprite.h"

using namespace qoru;

namespace {

class StageCommands : public EventStage {
protected:
    // The cast gives null both when nothing shows the picture and when the node showing it is no
    // Sprite, so a single ASSERT_NE covers both.
    Sprite* picture(const std::string& name) { return dynamic_cast<Sprite*>(stage.findByPicture(name)); }
};

} // namespace

TEST_F(StageCommands, TheFirstSceneFadesInOverASecondALaterOneFadesOutAndIn) {
    script(600, {"1,scene,0,0,1", "2,scene,0,21,2", "3,wait,0,22,5"});
    start(600);
    // 0.95 s and then 0.1 s more put the two checks at 0.95 and 1.05 s, on either side of the one
    // second the fade takes.
    stage.advance(0.95f);
    EXPECT_FALSE(played(21));
    Sprite* background = picture("bg/bg_1.jpg");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPosition(), Vec2(320, 480));
    stage.advance(0.1f);
    EXPECT_TRUE(played(21));
    stage.advance(0.5f);
    // The later scene changes the picture of the same sprite; it does not add a second one. At
    // 1.55 s the fade in is about 0.05 s into its half second, so the opacity is near 0.05 / 0.5 *
    // 255 = 25, which is why the next check allows up to 30.
    EXPECT_EQ(picture("bg/bg_2.jpg"), background);
    EXPECT_LT(background->getOpacity(), 30);
    EXPECT_FALSE(played(22));
    stage.advance(0.5f);
    EXPECT_TRUE(played(22));
    EXPECT_EQ(background->getOpacity(), 255);
}

TEST_F(StageCommands, APictureIsUnlockedOnceAsTextAndShownUnderAFlash) {
    // 102 is unlocked beforehand, so the second cgin row meets a duplicate while the first adds a
    // new entry.
    profile().forever.photoEventArray.push_back(Value("102"));
    script(601, {"1,cgin,0,0,101", "2,cgin,0,31,102", "3,wait,0,32,5"});
    start(601);
    stage.advance(0.95f);
    EXPECT_FALSE(played(31));
    Sprite* shown = picture("cg/cg_101.jpg");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getPosition(), Vec2(320, 480));
    stage.advance(0.1f);
    EXPECT_TRUE(played(31));
    // A picture already shown turns white and clears into the new one, two seconds in all.
    stage.advance(1.0f);
    // Halfway through the two seconds the sprite already carries the new picture, but the script
    // is still held.
    EXPECT_EQ(picture("cg/cg_102.jpg"), shown);
    EXPECT_FALSE(played(32));
    stage.advance(1.0f);
    EXPECT_TRUE(played(32));
    // The seeded 102 stays first and is not added again; 101 is appended behind it. Index 1 is
    // thus the entry the event itself wrote, and its type is checked because the ids are kept as
    // text.
    EXPECT_EQ(profile().forever.photoEventArray, (ValueVector{Value("102"), Value("101")}));
    EXPECT_EQ(profile().forever.photoEventArray[1].getType(), Value::Type::STRING);
}

// The id goes as text into both the script row and the name of the picture file, so the two cannot
// drift apart.
struct PlacementCase {
    const char* id;
    Vec2 anchor;
    Vec2 position;
};

class Placement : public StageCommands, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, OfAPictureFollowsItsId) {
    script(602, {std::string("1,cgin,0,0,") + GetParam().id, "2,wait,0,0,5"});
    start(602);
    // One frame is enough, because the placement does not wait for the fade in.
    stage.frames(1);
    Sprite* shown = picture(std::string("cg/cg_") + GetParam().id + ".jpg");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getAnchorPoint(), GetParam().anchor);
    EXPECT_EQ(shown->getPosition(), GetParam().position);
}

// 101 is centred, 714 is held by its left edge at x 0 and 12123 by its right edge at x 640.
// Whatever is wider than the screen therefore hangs over on the side from which the pans tested
// below bring it in.
INSTANTIATE_TEST_SUITE_P(Pictures, Placement,
                         ::testing::Values(PlacementCase{"101", Vec2(0.5f, 0.5f), Vec2(320, 480)},
                                           PlacementCase{"714", Vec2(0, 0.5f), Vec2(0, 480)},
                                           PlacementCase{"12123", Vec2(1, 0.5f), Vec2(640, 480)}));

TEST_F(StageCommands, CgoutFadesThePictureAndDropsItsTexture) {
    script(603, {"1,cgin,0,0,101", "2,cgout,0,0", "3,wait,0,33,5"});
    start(603);
    // At 1.2 s the picture has faded in and is 0.2 s into its fade out, so it must still be there;
    // at 1.7 s the half second of cgout is over.
    stage.advance(1.2f);
    ASSERT_NE(picture("cg/cg_101.jpg"), nullptr);
    stage.advance(0.5f);
    EXPECT_EQ(picture("cg/cg_101.jpg"), nullptr);
    // The sprite being gone is not enough: the cache must have let go of the texture too.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("cg/cg_101.jpg"), nullptr);
    EXPECT_TRUE(played(33));
}

TEST_F(StageCommands, APanStartsAfterASecondWhileTheScriptGoesOn) {
    script(604, {"1,cgin,0,0,714", "2,cgmove,0,0,3.7", "3,wait,0,34,10"});
    start(604);
    stage.advance(1.02f);
    Sprite* shown = picture("cg/cg_714.jpg");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(played(34));
    // The move time is kept in whole seconds, so 3.7 reads as 3 while the pan is pending.
    EXPECT_EQ(event()->getCGMoveTime(), 3);
    float x = shown->getPositionX();
    stage.advance(0.95f);
    EXPECT_FLOAT_EQ(shown->getPositionX(), x);
    // The clock reaches 1.02 + 0.95 + 3.8 = 5.77 s, which leaves room for one second of fade, one
    // of delay and 3.7 of pan, 5.7 in all.
    stage.advance(3.8f);
    EXPECT_NEAR(shown->getPositionX(), x - 360, 0.01);
    EXPECT_EQ(event()->getCGMoveTime(), 0);
}

TEST_F(StageCommands, InEvent12123ThePanGoesRight) {
    script(12123, {"1,cgin,0,0,12123", "2,cgmove,0,0,0.5", "3,wait,0,0,10"});
    start(12123);
    stage.advance(1.02f);
    Sprite* shown = picture("cg/cg_12123.jpg");
    ASSERT_NE(shown, nullptr);
    // Half a second has a whole part of 0, yet the pan still takes place, so a move time of 0 does
    // not prove that no pan is pending.
    EXPECT_EQ(event()->getCGMoveTime(), 0);
    float x = shown->getPositionX();
    stage.advance(1.6f);
    EXPECT_NEAR(shown->getPositionX(), x + 360, 0.01);
}

TEST_F(StageCommands, CgscaleScalesThePictureThenGoesOn) {
    // The cells after the sound are the scale and then the seconds. Unlike cgmove, this command
    // holds the script until it is done.
    script(605, {"1,cgin,0,0,101", "2,cgscale,0,0,1.5,0.5", "3,wait,0,35,5"});
    start(605);
    stage.advance(1.02f);
    Sprite* shown = picture("cg/cg_101.jpg");
    stage.advance(0.45f);
    EXPECT_FALSE(played(35));
    stage.advance(0.1f);
    EXPECT_TRUE(played(35));
    EXPECT_FLOAT_EQ(shown->getScale(), 1.5f);
}

TEST_F(StageCommands, AShakeOfTheBackgroundRotatesItBackAndEveryShakeWaitsASecond) {
    script(606, {"1,scene,0,0,1", "2,shake,0,0,4", "3,shake,0,36,7", "4,wait,0,37,5"});
    start(606);
    stage.advance(1.05f);
    Sprite* background = picture("bg/bg_1.jpg");
    stage.advance(0.1f);
    EXPECT_FLOAT_EQ(background->getScale(), 1.1f);
    stage.advance(0.9f);
    EXPECT_TRUE(played(36));
    // A later scene reuses the background sprite, so a scale or an angle left over from the shake
    // would carry on into it.
    EXPECT_FLOAT_EQ(background->getScale(), 1.0f);
    EXPECT_NEAR(background->getRotation(), 0, 0.01);
    stage.advance(0.85f);
    EXPECT_FALSE(played(37));
    stage.advance(0.2f);
    EXPECT_TRUE(played(37));
}

TEST_F(StageCommands, ABeatSendsTheLeftCharacterAtTheRightAndBack) {
    script(607, {"1,in,0,0,,2,fadein|0,left,0", "2,in,0,0,,4,fadein|0,right,0", "3,beat,0,0,1", "4,wait,0,38,5"});
    start(607);
    stage.frames(2);
    PlayerSprite* left = event()->selectPlayerSpriteFromString(Value("left"));
    PlayerSprite* right = event()->selectPlayerSpriteFromString(Value("right"));
    ASSERT_TRUE(left && right);
    // The beat began as soon as both stood in their slots.
    Vec2 leftStart(160, 0);
    Vec2 rightStart(480, 0);
    stage.advance(0.5f);
    EXPECT_TRUE(played(38));
    // The left sprite stops where its right edge meets the other's centre line. With a width of
    // 200 that would be 480 - 100 = 380, and the tolerance of 8 allows for the clock not hitting
    // the turning point exactly. The script has already gone on by then; the way back runs beside
    // it.
    EXPECT_NEAR(left->getPositionX(), rightStart.x - left->getBoundingBox().size.width / 2, 8);
    stage.advance(1.0f);
    EXPECT_EQ(left->getPosition(), leftStart);
    EXPECT_EQ(right->getPosition(), rightStart);
}

TEST_F(StageCommands, TwoHeartsInARowAreBothShown) {
    script(608, {"1,heart,0,left,1", "2,heart,0,right,0", "3,wait,0,39,5"});
    start(608);
    stage.frames(1);
    Node* heart = stage.findByPicture("img_heart.png");
    ASSERT_NE(heart, nullptr);
    EXPECT_NEAR(heart->getPositionX(), 128, 1);
    stage.advance(2.15f);
    // The node is looked up again because the first heart may be gone by now. Both use the same
    // picture, so only the position, 128 against 512, tells them apart.
    heart = stage.findByPicture("img_heart.png");
    ASSERT_NE(heart, nullptr) << "the second heart shows";
    EXPECT_EQ(heart->getOpacity(), 255);
    EXPECT_NEAR(heart->getPositionX(), 512, 1);
    stage.advance(2.1f);
    EXPECT_TRUE(played(39));
    EXPECT_EQ(stage.findByPicture("img_heart.png"), nullptr);
}

TEST_F(StageCommands, RainKeepsFallingAfterAnimatestop) {
    script(609, {"1,animate,0,0,97", "2,animatestop,0,0", "3,wait,0,40,1", "4,fin,0,0"});
    start(609);
    stage.advance(1.1f);
    EXPECT_TRUE(played(40));
    auto rain = stage.collect([](Node* node) { return dynamic_cast<ParticleRain*>(node) != nullptr; });
    ASSERT_EQ(rain.size(), 1u);
    // The static cast holds because collect() kept only nodes that passed the dynamic cast.
    auto* system = static_cast<ParticleRain*>(rain[0]);
    EXPECT_EQ(system->getTotalParticles(), 130);
    EXPECT_FLOAT_EQ(system->getLife(), 5.0f);
    EXPECT_EQ(system->getPosition(), Vec2(450, 940));
}

// The wait is the number of seconds the row must still hold the script although it has nothing to
// act on.
struct MissingCase {
    const char* row;
    float wait;
};

class MissingTarget : public StageCommands, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingTarget, IsSkippedWithALogLineAndKeepsTheRowsTime) {
    LogCapture logs;
    script(610, {GetParam().row, "2,wait,0,41,5"});
    start(610);
    // A wait of 0 would give a negative step, hence the lower bound. For 0.5 the checks fall at
    // 0.45 and 0.55 s.
    stage.advance(std::max(0.0f, GetParam().wait - 0.05f));
    // A row without a wait lets the script pass at once, so there is no earlier moment at which 41
    // must be unplayed.
    if (GetParam().wait > 0) {
        EXPECT_FALSE(played(41));
    }
    stage.advance(0.1f);
    EXPECT_TRUE(played(41));
    EXPECT_FALSE(logs.lines().empty());
}

// cgmove alone has a wait of 0, since it does not hold the script when its picture exists either.
// The others keep their time, so that a missing target does not shift the rows after it.
INSTANTIATE_TEST_SUITE_P(Rows, MissingTarget,
                         ::testing::Values(MissingCase{"1,cgout,0,0", 0.5f}, MissingCase{"1,cgmove,0,0,2", 0},
                                           MissingCase{"1,cgscale,0,0,2,0.5", 0.5f}, MissingCase{"1,shake,0,0,5", 1},
                                           MissingCase{"1,shake,0,0,4", 1}, MissingCase{"1,shake,0,0,2", 1},
                                           MissingCase{"1,beat,0,0,3", 0.5f}, MissingCase{"1,scene,0,0,77", 1},
                                           MissingCase{"1,out,0,0,left,left|0.5", 0.5f},
                                           MissingCase{"1,move,0,0,left,right,1", 0.5f},
                                           MissingCase{"1,emote,0,0,right,2", 0.5f},
                                           MissingCase{"1,flip,0,0,center", 1}));
