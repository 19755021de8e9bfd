/*
 * Checks the sizes, line counts and recorded looks of system font labels, and the glyph layout of
 * labels drawn from a character map picture. Expected text sizes come from the same measuring
 * functions in TextLayout, not from fixed numbers, so they follow the font metrics in use. Tests
 * that load pictures point the FileUtils singleton at their own folder, and TearDown clears that
 * together with the cached textures.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/TextLayout.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class LabelTest : public testing::Test {
protected:
    // Labels still waiting in the pool go first, so they release their textures before the cache
    // is emptied and the file paths are reset.
    void TearDown() override {
        AutoreleasePool::drainCurrent();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }
};

} // namespace

TEST_F(LabelTest, LabelWithoutDimensionsTakesTheMeasuredText) {
    Label* label = Label::createWithSystemFont("殿下 OK", "Arial", 30);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, measureTextWidth("殿下 OK", 30));
    EXPECT_FLOAT_EQ(label->getContentSize().height, lineHeightForFontSize(30));
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);

    float before = label->getContentSize().width;
    label->setString("殿下殿下 OK");
    EXPECT_GT(label->getContentSize().width, before);
    EXPECT_EQ(label->getString(), "殿下殿下 OK");
    // Counts characters, not bytes: four Han characters, a space and two letters make 7, although
    // UTF-8 needs 15 bytes for them.
    EXPECT_EQ(label->getStringLength(), 7);

    label->setSystemFontSize(60);
    // Line height need not double exactly with the font size, hence the tolerance of 2.
    EXPECT_NEAR(label->getContentSize().height, 2 * lineHeightForFontSize(30), 2);
}

TEST_F(LabelTest, DimensionsFixTheSizeAndAFreeHeightFitsTheWrappedText) {
    Label* fixed =
        Label::createWithSystemFont("短", "Arial", 24, Size(460, 200), TextHAlignment::LEFT, TextVAlignment::TOP);
    EXPECT_EQ(fixed->getContentSize(), Size(460, 200));
    EXPECT_EQ(fixed->getHorizontalAlignment(), TextHAlignment::LEFT);

    std::string longText = "一二三四五六七八九十一二三四五六七八九十";
    float han = measureTextWidth("一", 24);
    // The text has 20 characters. A width of five characters gives 4 lines; the extra 1 keeps
    // rounding from pushing the fifth onto the next line. Height 0 leaves the height to the text.
    Label* wrapped = Label::createWithSystemFont(longText, "Arial", 24, Size(5 * han + 1, 0), TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 5 * han + 1);
    EXPECT_EQ(wrapped->getStringNumLines(), 4);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, 4 * lineHeightForFontSize(24));

    wrapped->setWidth(10 * han + 1);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    // Zero for the width as well turns wrapping off, and the label goes back to the measured width
    // of one line.
    wrapped->setDimensions(0, 0);
    EXPECT_EQ(wrapped->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, measureTextWidth(longText, 24));
}

TEST_F(LabelTest, LookAndEffectsAreRecorded) {
    Label* label = Label::createWithSystemFont("x", "Helvetica-Bold", 20);
    // Text colour and node colour are two separate values: setting the second to black must leave
    // the first as it was.
    label->setTextColor(Color4B(78, 184, 0, 255));
    label->setColor(Color3B::BLACK);
    label->enableShadow();
    label->enableOutline(Color4B::WHITE, 2);
    EXPECT_EQ(label->getTextColor(), Color4B(78, 184, 0, 255));
    EXPECT_EQ(label->getColor(), Color3B::BLACK);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getOutlineSize(), 2);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica-Bold");
    label->disableEffect();
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_FALSE(label->isOutlineEnabled());
}

TEST_F(LabelTest, CharacterMapLabelIsGlyphCountTimesTheGlyphSize) {
    TestFolder folder;
    FileUtils::getInstance()->setAssetRoot(folder.path());
    // Eleven glyphs of 22 side by side: the ten digits and the colon.
    folder.write("num_icon_w32.png", pngBytes(22 * 11, 32));
    LabelAtlas* label = LabelAtlas::create("12:30", "num_icon_w32.png", 22, 32, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(5 * 22, 32));
    // A glyph's index is its character code minus that of the start character '0', so '1' gives 1
    // and ':' gives 10.
    EXPECT_EQ(label->getGlyphIndices(), (std::vector<int>{1, 2, 10, 3, 0})) << "':' is the glyph after '9'";
    ASSERT_NE(label->getTexture(), nullptr);
    label->setString("7");
    EXPECT_EQ(label->getContentSize(), Size(22, 32));
    EXPECT_EQ(label->getString(), "7");
}

TEST_F(LabelTest, CharacterMapLabelWithoutItsPictureStillLaysOut) {
    LogCapture log;
    LabelAtlas* label = LabelAtlas::create("99", "num_missing.png", 16, 24, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(log.contains("num_missing.png"));
    // The size comes from the glyph size passed in, 2 characters of 16 by 24, and so does not need
    // the picture.
    EXPECT_EQ(label->getContentSize(), Size(32, 24));
}
