/*
 * Checks the sizes and stretch insets of a nine-part box made from a 30 x 60 picture, and what is
 * left when the picture is missing. The picture is written to a folder of the test's own, which
 * serves as the asset root while the test runs. Boxes come from the autorelease pool, so the
 * fixture drains it by hand.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scale9Sprite.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class Scale9SpriteTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        folder.write("tip_bg.png", pngBytes(30, 60));
    }
    // Without a stage the pool is drained here, so the boxes go before the file settings are reset
    // and the folder disappears.
    void TearDown() override {
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
};

} // namespace

TEST_F(Scale9SpriteTest, StartsAtThePicturesSizeAndTakesThePreferredSize) {
    Scale9Sprite* box = Scale9Sprite::create("tip_bg.png");
    EXPECT_EQ(box->getContentSize(), Size(30, 60));
    EXPECT_EQ(box->getOriginalSize(), Size(30, 60));
    box->setPreferredSize(Size(300, 50));
    EXPECT_EQ(box->getContentSize(), Size(300, 50));
    // The content size and the preferred size move together whichever is set; the original size
    // stays that of the picture.
    box->setContentSize(Size(200, 40));
    EXPECT_EQ(box->getPreferredSize(), Size(200, 40));
    EXPECT_EQ(box->getOriginalSize(), Size(30, 60));
}

TEST_F(Scale9SpriteTest, CapInsetsDefaultToTheMiddleThirdAndAreCutToThePicture) {
    // A third of 30 x 60 is 10 x 20, which gives both the corner and the size of the middle part.
    EXPECT_EQ(Scale9Sprite::create("tip_bg.png")->getEffectiveCapInsets(), Rect(10, 20, 10, 20));
    // The first rect picks the part of the picture to use, the second the insets within it. The
    // insets are kept as given, but in effect the width is cut to 30 - 5 = 25.
    Scale9Sprite* box = Scale9Sprite::create("tip_bg.png", Rect(0, 0, 30, 30), Rect(5, 5, 100, 10));
    EXPECT_EQ(box->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(box->getCapInsets(), Rect(5, 5, 100, 10));
    EXPECT_EQ(box->getEffectiveCapInsets(), Rect(5, 5, 25, 10));
}

TEST_F(Scale9SpriteTest, MissingPictureLogsAndGivesAnEmptyBox) {
    LogCapture logs;
    Scale9Sprite* box = Scale9Sprite::create("none.png");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getSprite(), nullptr);
    EXPECT_EQ(box->getContentSize(), Size::ZERO);
    EXPECT_TRUE(logs.contains("none.png"));
    // A box without a picture still takes a size, so a layout built around it keeps its shape.
    box->setPreferredSize(Size(100, 40));
    EXPECT_EQ(box->getContentSize(), Size(100, 40));
}
