/*
 * Loads property-list sheets written into the test's own asset folder and checks the sprite frames
 * the cache makes from them: geometry, names, aliases and picture. Two helpers build sheet values,
 * propertyListText turns them into file text, and addSpriteFramesWithFile reads the files back, so
 * the asset root has to point at the folder before a sheet is loaded. Later tests follow who owns
 * a name, as sheets are added and removed by count and may share frame names. A table of cases for
 * the rectangle parser comes last.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class SpriteFrameCacheTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
    }
    // The frame cache, the texture cache and FileUtils outlive the fixture, so they are emptied
    // here. The pool is drained after both caches, so objects waiting for an autorelease also go
    // before the next test.
    void TearDown() override {
        frames->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
};

// A sheet in the old numeric format 0.
Value formatZeroSheet() {
    // The offsets are real numbers and the original width is negative. The frame has to report its
    // size without the sign, so -32 by 24 reads as 32 by 24.
    ValueMap coin{{"x", 2},         {"y", 4},          {"width", 30},          {"height", 20},
                  {"offsetX", 1.5}, {"offsetY", -1.0}, {"originalWidth", -32}, {"originalHeight", 24}};
    ValueMap metadata{{"format", 0}, {"textureFileName", "coins.png"}};
    return ValueMap{{"frames", ValueMap{{"coin.png", coin}}}, {"metadata", metadata}};
}

// A sheet in format 3, with a rotated frame and an alias.
Value formatThreeSheet() {
    // Geometry is text here: {{x,y},{width,height}} for the rect and one pair of braces for an
    // offset or size. The heart is 44 by 56 before trimming and 40 by 50 in the sheet.
    ValueMap heart{
        {"textureRect", "{{10,20},{40,50}}"}, {"spriteOffset", "{-2,3}"}, {"textureRotated", true},
        {"spriteSourceSize", "{44,56}"},      {"spriteSize", "{40,50}"},  {"aliases", ValueVector{Value("love.png")}}};
    // The star has no spriteSourceSize and no aliases, which covers the fallback to the rect's own
    // size.
    ValueMap star{{"textureRect", "{{0,0},{8,8}}"}, {"spriteOffset", "{0,0}"}, {"textureRotated", false}};
    ValueMap metadata{{"format", 3}, {"realTextureFileName", "ui.png"}, {"textureFileName", "ui.png"}};
    return ValueMap{{"frames", ValueMap{{"heart.png", heart}, {"star.png", star}}}, {"metadata", metadata}};
}

} // namespace

TEST_F(SpriteFrameCacheTest, FormatZeroSheetGivesRectOffsetAndOriginalSize) {
    // The metadata names the picture as plain coins.png, while the file lies in sheets. Finding it
    // requires the name to be resolved against the folder of the property list, giving
    // sheets/coins.png.
    folder.write("sheets/coins.plist", propertyListText(formatZeroSheet()));
    folder.write("sheets/coins.png", pngBytes(64, 32));
    frames->addSpriteFramesWithFile("sheets/coins.plist");

    SpriteFrame* coin = frames->getSpriteFrameByName("coin.png");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getRect(), Rect(2, 4, 30, 20));
    EXPECT_EQ(coin->getOffset(), Vec2(1.5f, -1.0f));
    EXPECT_EQ(coin->getOriginalSize(), Size(32, 24));
    EXPECT_FALSE(coin->isRotated());
    ASSERT_NE(coin->getTexture(), nullptr) << "the picture is found beside the property list";
    EXPECT_EQ(coin->getTexture()->getContentSize(), Size(64, 32));
    EXPECT_EQ(coin->getName(), "coin.png");
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("sheets/coins.plist"));
}

TEST_F(SpriteFrameCacheTest, FormatThreeSheetReadsRotationSourceSizeAndAliases) {
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("ui.png", pngBytes(128, 128));
    frames->addSpriteFramesWithFile("ui.plist");

    SpriteFrame* heart = frames->getSpriteFrameByName("heart.png");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->getRect(), Rect(10, 20, 40, 50));
    EXPECT_TRUE(heart->isRotated());
    EXPECT_EQ(heart->getOffset(), Vec2(-2, 3));
    EXPECT_EQ(heart->getOriginalSize(), Size(44, 56));
    // An alias leads to the same object as the frame's own name, not to a copy.
    EXPECT_EQ(frames->getSpriteFrameByName("love.png"), heart);
    SpriteFrame* star = frames->getSpriteFrameByName("star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getOriginalSize(), Size(8, 8)) << "no source size: the rect's";
}

TEST_F(SpriteFrameCacheTest, FormatTwoSheetAndPictureNamedAfterThePropertyList) {
    // This sheet gets no metadata, so there is neither a format number nor a picture name. The
    // frame must still be read from these keys, and the picture name is derived from the sheet's:
    // gems.plist gives gems.png.
    ValueMap gem{{"frame", "{{1,2},{3,4}}"}, {"offset", "{0,1}"}, {"rotated", false}, {"sourceSize", "{5,6}"}};
    folder.write("gems.plist", propertyListText(ValueMap{{"frames", ValueMap{{"gem", gem}}}}));
    folder.write("gems.png", pngBytes(16, 16));
    frames->addSpriteFramesWithFile("gems.plist");
    SpriteFrame* frame = frames->getSpriteFrameByName("gem");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(frame->getOriginalSize(), Size(5, 6));
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getPath(), folder.path() + "/gems.png");
}

TEST_F(SpriteFrameCacheTest, MissingFrameGivesNullAndALogLine) {
    LogCapture log;
    EXPECT_EQ(frames->getSpriteFrameByName("nowhere.png"), nullptr);
    EXPECT_TRUE(log.contains("nowhere.png"));
    // Cleared so the line from the lookup above can't be mistaken for one from findSpriteFrame,
    // the lookup that stays silent when a name is absent.
    log.clear();
    EXPECT_EQ(frames->findSpriteFrame("nowhere.png"), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SpriteFrameCacheTest, MissingOrBrokenSheetsLogAndAddNothing) {
    folder.write("broken.plist", "<plist><dict><key>frames</key>");
    // The rect's second pair has one number instead of two. The sheet itself is well formed,
    // unlike broken.plist, so the log has to name the frame that was refused.
    ValueMap bad{{"frame", "{{1,2},{3}}"}};
    folder.write("bad.plist", propertyListText(ValueMap{{"frames", ValueMap{{"bad.png", bad}}}}));
    LogCapture log;
    frames->addSpriteFramesWithFile("absent.plist");
    frames->addSpriteFramesWithFile("broken.plist");
    frames->addSpriteFramesWithFile("bad.plist");
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
    EXPECT_TRUE(log.contains("absent.plist"));
    EXPECT_TRUE(log.contains("broken.plist"));
    EXPECT_TRUE(log.contains("bad.png"));
}

TEST_F(SpriteFrameCacheTest, SheetWithoutItsPictureStillGivesFramesForLayout) {
    // The sheet names ui.png, but the picture is not written to the folder. The frames keep their
    // sizes and the file name with a null texture, so a caller must check getTexture before using
    // it.
    folder.write("lonely.plist", propertyListText(formatThreeSheet()));
    LogCapture log;
    frames->addSpriteFramesWithFile("lonely.plist");
    EXPECT_TRUE(log.contains("not found"));
    SpriteFrame* heart = frames->getSpriteFrameByName("heart.png");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->getTexture(), nullptr);
    EXPECT_EQ(heart->getOriginalSize(), Size(44, 56));
    EXPECT_EQ(heart->getTextureFileName(), "ui.png");
}

TEST_F(SpriteFrameCacheTest, RemovingASheetDropsItsFramesAndOnlyThose) {
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("ui.png", pngBytes(128, 128));
    folder.write("sheets/coins.plist", propertyListText(formatZeroSheet()));
    folder.write("sheets/coins.png", pngBytes(64, 32));
    frames->addSpriteFramesWithFile("ui.plist");
    frames->addSpriteFramesWithFile("sheets/coins.plist");

    SpriteFrame* heart = frames->getSpriteFrameByName("heart.png");
    // The cache's reference goes with the sheet, so the test takes its own to read the frame
    // afterwards. The release below pairs with it.
    heart->retain();
    frames->removeSpriteFramesFromFile("ui.plist");
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_EQ(frames->findSpriteFrame("heart.png"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("love.png"), nullptr);
    EXPECT_NE(frames->findSpriteFrame("coin.png"), nullptr);
    EXPECT_EQ(heart->getRect(), Rect(10, 20, 40, 50)) << "a frame still held stays alive";
    heart->release();

    frames->removeSpriteFrameByName("coin.png");
    EXPECT_EQ(frames->findSpriteFrame("coin.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovingASheetGivesASharedNameBackToTheSheetStillLoaded) {
    // Two sheets that both hold "star.png": the later one's frame wins, and goes with it.
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("ui.png", pngBytes(128, 128));
    ValueMap star{{"textureRect", "{{4,4},{16,16}}"}, {"spriteOffset", "{0,0}"}, {"textureRotated", false}};
    ValueMap metadata{{"format", 3}, {"textureFileName", "spring.png"}};
    folder.write("spring.plist",
                 propertyListText(ValueMap{{"frames", ValueMap{{"star.png", star}}}, {"metadata", metadata}}));
    folder.write("spring.png", pngBytes(32, 32));
    frames->addSpriteFramesWithFile("ui.plist");
    // Kept for the identity check below, which shows that giving star.png back doesn't replace the
    // frames ui.plist still had in the cache.
    SpriteFrame* heart = frames->getSpriteFrameByName("heart.png");
    frames->addSpriteFramesWithFile("spring.plist");
    EXPECT_EQ(frames->findSpriteFrame("star.png")->getRect(), Rect(4, 4, 16, 16));

    // star.png goes from (4,4,16,16) back to ui.plist's (0,0,8,8). A removal that just erased the
    // name would leave the loaded sheet without one of its frames.
    frames->removeSpriteFramesFromFile("spring.plist");
    ASSERT_NE(frames->findSpriteFrame("star.png"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("star.png")->getRect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(frames->findSpriteFrame("heart.png"), heart) << "the names the sheet still held keep their frames";
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("spring.plist"));

    // The sheet gives its names once: removing it still drops every one of them.
    frames->removeSpriteFramesFromFile("ui.plist");
    EXPECT_EQ(frames->findSpriteFrame("star.png"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("heart.png"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("love.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, ASheetLoadedAgainGetsBackTheNamesItLost) {
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("ui.png", pngBytes(128, 128));
    frames->addSpriteFramesWithFile("ui.plist");
    SpriteFrame* heart = frames->getSpriteFrameByName("heart.png");
    frames->removeSpriteFrameByName("star.png");
    // The second add fills in the missing star.png and leaves heart.png with the same frame
    // object, so it neither skips a sheet it has seen before nor rebuilds all of it.
    frames->addSpriteFramesWithFile("ui.plist");
    ASSERT_NE(frames->findSpriteFrame("star.png"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("star.png")->getRect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(frames->findSpriteFrame("heart.png"), heart);
}

TEST_F(SpriteFrameCacheTest, ASheetTwoScreensAddedStaysUntilTheLastOfThemRemovesIt) {
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("ui.png", pngBytes(128, 128));
    // Screen A loads the sheet, screen B is built while A still lives, then A goes.
    frames->addSpriteFramesWithFile("ui.plist");
    // Adds are counted: two adds and one removal leave one user, so the sheet stays.
    frames->addSpriteFramesWithFile("ui.plist");
    frames->removeSpriteFramesFromFile("ui.plist");

    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("ui.plist"));
    Sprite* cell = Sprite::createWithSpriteFrameName("heart.png");
    ASSERT_NE(cell, nullptr) << "screen B's later cell finds its frame";
    EXPECT_EQ(cell->getContentSize(), Size(44, 56));
    EXPECT_NE(frames->findSpriteFrame("love.png"), nullptr);

    // B goes too: the last user's removal frees every frame of the sheet.
    frames->removeSpriteFramesFromFile("ui.plist");
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, ARemovalWithoutAnAddChangesNothing) {
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("ui.png", pngBytes(128, 128));
    folder.write("sheets/coins.plist", propertyListText(formatZeroSheet()));
    folder.write("sheets/coins.png", pngBytes(64, 32));
    frames->addSpriteFramesWithFile("sheets/coins.plist");

    // Never added, and added and removed already: both removals leave the cache as it is.
    frames->removeSpriteFramesFromFile("ui.plist");
    // This add and the removal after it take the count from 0 to 1 and back. The unmatched
    // removals on either side must not push it below zero, or a later add would not bring it to
    // one user.
    frames->addSpriteFramesWithFile("ui.plist");
    frames->removeSpriteFramesFromFile("ui.plist");
    frames->removeSpriteFramesFromFile("ui.plist");
    EXPECT_NE(frames->findSpriteFrame("coin.png"), nullptr);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("sheets/coins.plist"));
    EXPECT_EQ(frames->getSpriteFrameCount(), 1u);

    // The sheet added again after that counts one user, whose removal frees it.
    frames->addSpriteFramesWithFile("ui.plist");
    EXPECT_NE(frames->findSpriteFrame("star.png"), nullptr);
    frames->removeSpriteFramesFromFile("ui.plist");
    EXPECT_EQ(frames->findSpriteFrame("star.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, SheetWithAnExplicitPictureAndHandAddedFrames) {
    // ui.png isn't written here, so the texture has to come from the explicit path, which takes
    // the place of the name in the metadata.
    folder.write("ui.plist", propertyListText(formatThreeSheet()));
    folder.write("other/skin.png", pngBytes(10, 10));
    frames->addSpriteFramesWithFile("ui.plist", "other/skin.png");
    ASSERT_NE(frames->findSpriteFrame("star.png"), nullptr);
    EXPECT_EQ(frames->findSpriteFrame("star.png")->getTexture()->getContentSize(), Size(10, 10));

    SpriteFrame* cut = SpriteFrame::create("other/skin.png", Rect(0, 0, 5, 5));
    ASSERT_NE(cut, nullptr);
    frames->addSpriteFrame(cut, "cut");
    EXPECT_EQ(frames->getSpriteFrameByName("cut"), cut);
}

// One input for rectFromString and whether it must give a rectangle.
struct GeometryCase {
    const char* text;
    bool valid;
};

class RectFromStringTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(RectFromStringTest, ReadsFourNumbersOrNothing) {
    // Bad input gives no value rather than a partly filled rectangle. The check covers presence
    // alone, not the numbers read.
    EXPECT_EQ(rectFromString(GetParam().text).has_value(), GetParam().valid) << GetParam().text;
}

// Decimals, a minus sign and spaces after commas are accepted. Three numbers, a letter in place of
// a number, empty text and six numbers are refused, so the count must be exactly four.
INSTANTIATE_TEST_SUITE_P(Cases, RectFromStringTest,
                         testing::Values(GeometryCase{"{{1,2},{3,4}}", true}, GeometryCase{"{{1.5, -2}, {3,4}}", true},
                                         GeometryCase{"{{1,2},{3}}", false}, GeometryCase{"{{a,2},{3,4}}", false},
                                         GeometryCase{"", false}, GeometryCase{"{{1,2},{3,4},{5,6}}", false}));
