/*
 * Builds sprites from pictures, rects and sprite frames in a small asset folder and checks the
 * size, rect, offset and picture name they report. SetUp loads one sheet with a trimmed, rotated
 * heart and a plain coin, which the frame tests draw on. Sprites, frames and textures are
 * reference counted, so TearDown drains the autorelease pool, empties both caches and then
 * compares the number of live objects with the count taken before SetUp; a reference left over by
 * a test fails there.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class SpriteTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        folder.write("hero.png", pngBytes(48, 64));
        folder.write("ui/blank.png", pngBytes(4, 4));
        ValueMap heart{
            {"frame", "{{10,20},{40,50}}"}, {"offset", "{3,-2}"}, {"rotated", true}, {"sourceSize", "{46,60}"}};
        // The coin leaves out the rotated key, and its source size equals its rect, so nothing was
        // trimmed from it.
        ValueMap coin{{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}};
        folder.write("ui.plist",
                     propertyListText(ValueMap{{"frames", ValueMap{{"heart.png", heart}, {"coin.png", coin}}},
                                               {"metadata", ValueMap{{"format", 2}, {"textureFileName", "ui.png"}}}}));
        folder.write("ui.png", pngBytes(128, 128));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui.plist");
    }
    void TearDown() override {
        // Sprites made by the create calls wait in the pool and hold on to their textures. They
        // have to go, along with the caches' own references, before the live count is compared.
        AutoreleasePool::drainCurrent();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
        EXPECT_EQ(Ref::liveCount(), liveBefore) << "every sprite, frame and picture is freed";
    }

    // The director and its helpers come to life with the first node.
    long liveBefore = (Director::getInstance(), Ref::liveCount());
    TestFolder folder;
};

} // namespace

TEST_F(SpriteTest, SpriteFromAFileTakesThePicturesSize) {
    Sprite* sprite = Sprite::create("hero.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(48, 64));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 48, 64));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(sprite->getPictureName(), "hero.png");
    EXPECT_EQ(sprite->getPicturePath(), folder.path() + "/hero.png");
}

TEST_F(SpriteTest, SpriteFromAFileAndARectTakesTheRectsSize) {
    // The rect is far larger than the 4 by 4 picture and is still taken as it is: the size isn't
    // clipped to the texture.
    Sprite* strip = Sprite::create("ui/blank.png", Rect(0, 0, 640, 2));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getContentSize(), Size(640, 2));
    EXPECT_EQ(strip->getPictureName(), "ui/blank.png");
}

TEST_F(SpriteTest, MissingPictureOrFrameGivesNullAndALogLine) {
    LogCapture log;
    EXPECT_EQ(Sprite::create("nothing.png"), nullptr);
    EXPECT_TRUE(log.contains("nothing.png"));
    log.clear();
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing_frame.png"), nullptr);
    EXPECT_TRUE(log.contains("nothing_frame.png"));
    log.clear();
    EXPECT_EQ(Sprite::create("nothing.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(SpriteTest, InitWithFileReportsFailureAndLeavesAnUsableSprite) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
    EXPECT_EQ(sprite->getPictureName(), "");
    LogCapture log;
    // The failed init comes first, so the call after it shows that the same sprite can still be
    // given a picture.
    EXPECT_FALSE(sprite->initWithFile("nothing.png"));
    EXPECT_TRUE(sprite->initWithFile("hero.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(48, 64));
}

TEST_F(SpriteTest, FrameGivesUntrimmedSizeRotationAndItsNameAsThePicture) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("heart.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(46, 60));
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 20, 40, 50));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getPictureName(), "heart.png");
    EXPECT_EQ(sprite->getPicturePath(), folder.path() + "/ui.png");
    // The trimmed rect sits off-centre by the frame's offset.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(3 + 3, -2 + 5));
    // Half the trimmed margin is (46 - 40) / 2 = 3 across and (60 - 50) / 2 = 5 up, so the
    // unflipped position is (6, 3). Flipping negates the frame's x offset but not the margin,
    // which gives -3 + 3 = 0; y stays 3.
    sprite->setFlippedX(true);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(-3 + 3, -2 + 5));
}

TEST_F(SpriteTest, SwappingFramesAndPicturesChangesWhatIsShown) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("coin.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setSpriteFrame("heart.png");
    EXPECT_EQ(sprite->getPictureName(), "heart.png");
    EXPECT_EQ(sprite->getContentSize(), Size(46, 60));
    EXPECT_TRUE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame("heart.png")));

    LogCapture log;
    sprite->setSpriteFrame("nothing.png");
    EXPECT_TRUE(log.contains("nothing.png"));
    EXPECT_EQ(sprite->getPictureName(), "heart.png") << "a missing frame keeps the one shown";

    // Setting a texture by file name resets the rect to the whole picture, 48 by 64, unlike the
    // overload below that takes a texture.
    sprite->setTexture("hero.png");
    EXPECT_EQ(sprite->getPictureName(), "hero.png");
    EXPECT_EQ(sprite->getContentSize(), Size(48, 64));

    // A body swap keeps the rect.
    sprite->setTexture(TextureCache::getInstance()->addImage("ui/blank.png"));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 48, 64));
    EXPECT_EQ(sprite->getPictureName(), "ui/blank.png");

    sprite->setTextureRect(Rect(1, 1, 2, 2));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    // The rect and texture were set by hand and match no frame of the sheet, so getSpriteFrame has
    // to describe what the sprite shows now.
    SpriteFrame* shown = sprite->getSpriteFrame();
    EXPECT_EQ(shown->getRect(), Rect(1, 1, 2, 2));
    EXPECT_EQ(shown->getTexture(), sprite->getTexture());
}

TEST_F(SpriteTest, ASpriteKeepsItsPictureAliveAfterTheCachesLetGo) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("heart.png");
    ASSERT_NE(sprite, nullptr);
    // Without this reference the drain below would free the sprite before its picture is checked.
    // The release at the end gives it back, or TearDown would count it as still alive.
    sprite->retain();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui.plist");
    TextureCache::getInstance()->removeTextureForKey("ui.png");
    AutoreleasePool::drainCurrent();
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getContentSize(), Size(128, 128));
    EXPECT_EQ(sprite->getSpriteFrame()->getRect(), Rect(10, 20, 40, 50));
    sprite->release();
}
