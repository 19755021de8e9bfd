/*
 * Builds character sprites on a running scene and checks their body picture, face, mirroring, taps
 * and shared emote sheet. The heroine, id 1, takes body and face from the cloth in the profile,
 * while companions take their face from an emote number, 0 meaning none. The tests share the
 * profile and the sprite frame cache with the code under test, so likes must be set before a tap
 * reads them, and a sheet can be followed by asking the cache for one of its frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameStart.h"
#include "platform/base/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "story/PlayerSprite.h"

using namespace qoru;

namespace {

class Sprites : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // The heroine tests count on the cloth of a new game, 27.
        profile().newGameFile();
        Scene* scene = Scene::create();
        stage.run(scene);
    }
    // The running scene holds the sprite, so show() needs SetUp's scene, and after
    // removeFromParent() the returned pointer may no longer be valid.
    PlayerSprite* show(int id, int emote, bool clickable) {
        PlayerSprite* sprite = PlayerSprite::newWithIDAgeEmoteNictation(id, emote, clickable);
        sprite->setPosition(Vec2(320, 0));
        stage.scene()->addChild(sprite);
        return sprite;
    }
    // A missing face gives an empty name, so a comparison fails with a message where a null
    // pointer would crash.
    static std::string frameOf(Sprite* sprite) { return sprite ? sprite->getPictureName() : ""; }
};

} // namespace

struct FaceCase {
    int cloth;
    Vec2 position;
};

// heroineFacePosition() is static and depends on the cloth number alone, so neither a game nor a
// stage is started here.
class HeroineFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(HeroineFace, SitsWhereTheClothPutsIt) {
    EXPECT_EQ(PlayerSprite::heroineFacePosition(GetParam().cloth), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Cloths, HeroineFace,
                         ::testing::Values(FaceCase{27, Vec2(364, 665)}, FaceCase{30, Vec2(364, 664)},
                                           FaceCase{43, Vec2(364, 664)}, FaceCase{41, Vec2(368, 684)},
                                           FaceCase{45, Vec2(368, 684)}));

TEST_F(Sprites, TheHeroineWearsHerClothAndOnlyBlinks) {
    PlayerSprite* heroine = show(1, 2, false);
    EXPECT_EQ(heroine->getPictureName(), "character/cloth_27.png");
    ASSERT_NE(heroine->getFaceSprite(), nullptr);
    // The name is built from the character id, the cloth and the blink frame. The emote asked for,
    // 2, does not appear in it, and setEmoteAnimation() below changes nothing either.
    EXPECT_EQ(frameOf(heroine->getFaceSprite()), "emote_1_27_1.png");
    EXPECT_EQ(heroine->getFaceSprite()->getPosition(), Vec2(364, 665));
    heroine->setEmoteAnimation(3);
    EXPECT_EQ(frameOf(heroine->getFaceSprite()), "emote_1_27_1.png");
    // The double blink begins after 2.5 s.
    stage.advance(2.55f);
    EXPECT_EQ(frameOf(heroine->getFaceSprite()), "emote_1_27_1.png");
    stage.advance(0.1f);
    EXPECT_EQ(frameOf(heroine->getFaceSprite()), "emote_1_27_3.png");
}

TEST_F(Sprites, ACompanionsFaceIsSetChangedAndRemoved) {
    PlayerSprite* companion = show(2, 0, false);
    EXPECT_EQ(companion->getFaceSprite(), nullptr);
    companion->setEmoteAnimation(2);
    ASSERT_NE(companion->getFaceSprite(), nullptr);
    EXPECT_EQ(frameOf(companion->getFaceSprite()), "emote_2_2.png");
    EXPECT_EQ(companion->getFaceSprite()->getPosition(), Vec2(118, 640));
    companion->setEmoteAnimation(3);
    EXPECT_EQ(frameOf(companion->getFaceSprite()), "emote_2_3.png");
    // Emote 0 removes the face sprite altogether, so callers must fetch it again and expect null.
    companion->setEmoteAnimation(0);
    EXPECT_EQ(companion->getFaceSprite(), nullptr);
}

TEST_F(Sprites, MirroringKeepsTheFaceOnTheBody) {
    PlayerSprite* companion = show(2, 1, false);
    float width = companion->getBoundingBox().size.width;
    companion->setFlippedX(true);
    // The second call must change nothing. If the face were mirrored from its current place each
    // time, it would go back to width - (width - 118) = 118 on a body that is still mirrored.
    companion->setFlippedX(true);
    EXPECT_TRUE(companion->getFaceSprite()->isFlippedX());
    EXPECT_FLOAT_EQ(companion->getFaceSprite()->getPositionX(), width - 118);
    companion->setFlippedX(false);
    EXPECT_FLOAT_EQ(companion->getFaceSprite()->getPositionX(), 118);
    // A face made on a mirrored body is mirrored too.
    PlayerSprite* other = show(4, 0, false);
    other->setFlippedX(true);
    other->setEmoteAnimation(1);
    EXPECT_TRUE(other->getFaceSprite()->isFlippedX());
    EXPECT_FLOAT_EQ(other->getFaceSprite()->getPositionX(), other->getBoundingBox().size.width - 125);
}

TEST(PlayerSpriteTap, TheEmoteIsThatOfTheHighestThresholdReached) {
    // The keys are text but must be compared as numbers: in text order "60" comes after "100", and
    // a like of 120 would then give 2 instead of 3. A threshold counts once it is equalled, as 10
    // shows, and -1 means that none is reached.
    ValueMap thresholds{{"100", Value(3)}, {"10", Value(1)}, {"60", Value(2)}};
    EXPECT_EQ(PlayerSprite::emoteForLike(thresholds, 5), -1);
    EXPECT_EQ(PlayerSprite::emoteForLike(thresholds, 10), 1);
    EXPECT_EQ(PlayerSprite::emoteForLike(thresholds, 70), 2);
    EXPECT_EQ(PlayerSprite::emoteForLike(thresholds, 120), 3);
}

TEST_F(Sprites, ATapShowsTheEarnedFaceForTwoSecondsAndIgnoresTapsMeanwhile) {
    profile().teammateAttributeWithId("2", "like", 70);
    PlayerSprite* companion = show(2, 0, true);
    stage.frames(1);
    ASSERT_TRUE(stage.tap(companion->getTapItem()));
    EXPECT_EQ(frameOf(companion->getFaceSprite()), "emote_2_2.png");
    EXPECT_FALSE(companion->getTapItem()->isEnabled());
    stage.advance(2.05f);
    // The face goes after two seconds, but the item stays disabled a little longer: still off at
    // 2.05 s, on again by 2.55 s.
    EXPECT_EQ(companion->getFaceSprite(), nullptr);
    EXPECT_FALSE(companion->getTapItem()->isEnabled());
    stage.advance(0.5f);
    EXPECT_TRUE(companion->getTapItem()->isEnabled());
}

TEST_F(Sprites, TheHeroineAndSpritesThatAreNotTappableIgnoreTaps) {
    PlayerSprite* heroine = show(1, 0, true);
    // The handler is called directly, so this checks that the heroine herself ignores the tap,
    // whatever the state of her menu item. A companion that is not tappable does have an item,
    // only a disabled one.
    heroine->playerSpriteClicked(nullptr);
    EXPECT_EQ(frameOf(heroine->getFaceSprite()), "emote_1_27_1.png");
    PlayerSprite* companion = show(2, 0, false);
    EXPECT_FALSE(companion->getTapItem()->isEnabled());
}

TEST_F(Sprites, ANewClothIsWornAndSavedTheSameOneChangesNothing) {
    PlayerSprite* heroine = show(1, 0, false);
    std::string save = FileUtils::getInstance()->getWritablePath() + "VUD_Default.bin";
    // With the old save deleted, the file's existence shows whether a call has saved: cloth 27 is
    // already worn and writes nothing, 28 does.
    std::filesystem::remove(save);
    heroine->reloadingWithClothID(27);
    EXPECT_FALSE(std::filesystem::exists(save));
    heroine->reloadingWithClothID(28);
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_EQ(profile().player.clothId.asInt(), 28);
    EXPECT_EQ(heroine->getPictureName(), "character/cloth_28.png");
    EXPECT_EQ(frameOf(heroine->getFaceSprite()), "emote_1_28_1.png");
    EXPECT_EQ(heroine->getFaceSprite()->getPosition(), Vec2(364, 664));
}

TEST_F(Sprites, TwoSpritesOfOneCharacterShareItsSheetUntilTheLastGoes) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    PlayerSprite* first = show(4, 1, false);
    PlayerSprite* second = show(4, 0, false);
    first->removeFromParent();
    stage.frames(1);
    // The first sprite is gone, but the second still needs the sheet even though it shows no face
    // yet. Dropping the frames here would leave its next setEmoteAnimation() without a picture.
    EXPECT_NE(frames->findSpriteFrame("emote_4_2.png"), nullptr);
    second->setEmoteAnimation(2);
    EXPECT_EQ(frameOf(second->getFaceSprite()), "emote_4_2.png");
    second->removeFromParent();
    stage.frames(1);
    EXPECT_EQ(frames->findSpriteFrame("emote_4_2.png"), nullptr);
}

TEST_F(Sprites, ACharacterWithoutPicturesIsAnEmptySprite) {
    LogCapture logs;
    // The caller gets a sprite and not null, but its face and tap item are null although emote 1
    // was asked for, so both need a check before use.
    PlayerSprite* nobody = show(77, 1, false);
    EXPECT_EQ(nobody->getPictureName(), "");
    EXPECT_EQ(nobody->getFaceSprite(), nullptr);
    EXPECT_EQ(nobody->getTapItem(), nullptr);
}
