/*
 * Checks text measuring, line breaking and mask rendering against the font this process has
 * loaded. The wrap limits handed to layoutText are built from widths that measureTextWidth gives,
 * so the expected lines do not depend on exact glyph metrics. The font is state shared by the
 * whole process: the test that makes loading fail has to load it again before another test
 * measures.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/TextLayout.h"
#include "platform/engine/TextRaster.h"

using namespace qoru;

TEST(TextLayoutTest, TheChineseFontIsLoadedAndMeasuresWideAndNarrowCharacters) {
    ASSERT_TRUE(isTextFontLoaded());
    float han = measureTextWidth("殿", 30);
    float latin = measureTextWidth("a", 30);
    EXPECT_NEAR(han, 30, 3) << "a CJK character is about one em";
    EXPECT_GT(latin, 5);
    EXPECT_LT(latin, han);
    EXPECT_FLOAT_EQ(measureTextWidth("殿下殿下", 30), 4 * han);
    EXPECT_NEAR(measureTextWidth("殿", 60), 2 * han, 1) << "widths scale with the size";
    EXPECT_GE(lineHeightForFontSize(30), 30);
}

TEST(TextLayoutTest, LinesBreakAtNewlinesAndBeforeWordsThatCrossTheWidth) {
    TextLayout free = layoutText("one\ntwo words", 20);
    EXPECT_EQ(free.lines, (std::vector<std::string>{"one", "two words"}));
    EXPECT_FLOAT_EQ(free.height, 2 * free.lineHeight);

    float word = measureTextWidth("word", 20);
    float space = measureTextWidth(" ", 20);
    // The limit has room for two words and the space between them, plus one unit of slack for
    // rounding. The third word moves down, and the space at the break appears in neither line.
    TextLayout wrapped = layoutText("word word word", 20, 2 * word + space + 1);
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"word word", "word"}));
    EXPECT_LE(wrapped.width, 2 * word + space + 1);
}

TEST(TextLayoutTest, CjkTextBreaksBetweenAnyCharactersAndLongWordsBreakToo) {
    float han = measureTextWidth("殿", 20);
    TextLayout cjk = layoutText("一二三四五", 20, 2 * han + 1);
    EXPECT_EQ(cjk.lines, (std::vector<std::string>{"一二", "三四", "五"}));

    float letter = measureTextWidth("m", 20);
    // Half a unit over two letters: a third does not fit and there is no space to break at, so
    // five letters split 2 + 2 + 1.
    TextLayout longWord = layoutText("mmmmm", 20, 2 * letter + 0.5f);
    EXPECT_EQ(longWord.lines, (std::vector<std::string>{"mm", "mm", "m"}));
}

TEST(TextLayoutTest, EmptyTextHasNoLines) {
    TextLayout empty = layoutText("", 20, 100);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_FLOAT_EQ(empty.height, 0);
    EXPECT_FLOAT_EQ(empty.width, 0);
}

TEST(TextLayoutTest, WithoutTheFontWidthsAreEstimated) {
    LogCapture log;
    EXPECT_FALSE(setTextFontFile("/nonexistent/font.ttf"));
    EXPECT_TRUE(log.contains("cannot be loaded"));
    EXPECT_FLOAT_EQ(measureTextWidth("殿下", 20), 40);
    EXPECT_FLOAT_EQ(measureTextWidth("ab", 20), 20);
    // The estimate is the full size for a CJK character and half of it for a Latin letter: 10 + 20
    // = 30.
    EXPECT_FLOAT_EQ(measureTextWidth("a殿", 20), 30);
    // Puts the shared font back; without this, later tests would measure estimates.
    EXPECT_TRUE(setTextFontFile(QORU_FONT_FILE));
}

// The level-up pop-up spaces its two levels with tabs: they measure and draw as blanks, not as boxes.
TEST(TextLayoutTest, ATabIsABlank) {
    EXPECT_FLOAT_EQ(measureTextWidth("等级1\t\t等级2", 30), measureTextWidth("等级1  等级2", 30));
    std::optional<TextMask> tabs = renderTextMask({{"\t\t\t", 0, 0}}, 30, 120, 40);
    ASSERT_TRUE(tabs);
    for (uint8_t cover : tabs->coverage)
        ASSERT_EQ(cover, 0);
}
