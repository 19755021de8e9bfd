/*
 * Builds rich texts from coloured pieces and checks how they are laid out into lines of labels.
 * The element ids play no part in the checks; pieces are told apart by their place in the text.
 * Fixed-width boxes test wrapping, while one adapting text takes its size from its lines. Expected
 * positions and sizes come from the same measuring functions that the layout header offers, so no
 * glyph width is written down here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/RichText.h"
#include "platform/engine/TextLayout.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// Every test runs on a stage, whose end frees what the tests made.
class RichTextTest : public testing::Test {
protected:
    Stage stage;
};

// Fixes the box before adding the pieces: with adapting left on, the given width would not limit
// the lines. The height of 200 gives the tests a known top edge to measure down from.
RichText* confirmation(float width) {
    RichText* text = RichText::create();
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(width, 200));
    text->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, " 确定要向好友需求一个", "Arial", 26));
    text->pushBackElement(RichElementText::create(2, Color3B::RED, 255, "金币", "Arial", 26));
    text->pushBackElement(RichElementText::create(3, Color3B::BLACK, 255, "吗？", "Arial", 26));
    return text;
}

// Joins the labels of each line, because a line holds one label per piece or part of a piece and
// the tests care only about where the lines end.
std::vector<std::string> lineTexts(const RichText* text) {
    std::vector<std::string> lines;
    for (const auto& line : text->getLines()) {
        std::string joined;
        for (const Label* label : line)
            joined += label->getString();
        lines.push_back(joined);
    }
    return lines;
}

TEST_F(RichTextTest, PiecesThatFitShareOneLineFromTheTopLeftEachAsALabelInItsColour) {
    RichText* text = confirmation(460);
    ASSERT_EQ(text->getLines().size(), 1u);
    const auto& line = text->getLines()[0];
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[1]->getString(), "金币");
    EXPECT_EQ(line[1]->getColor(), Color3B::RED);
    EXPECT_EQ(line[2]->getColor(), Color3B::BLACK);
    EXPECT_FLOAT_EQ(line[0]->getPositionX(), 0);
    EXPECT_FLOAT_EQ(line[1]->getPositionX(), line[0]->getContentSize().width);
    // A label's y is its lower edge, so the first line sits one line height below the top of the
    // 200 high box.
    EXPECT_FLOAT_EQ(line[0]->getPositionY(), 200 - lineHeightForFontSize(26)) << "the first line is at the top";
    EXPECT_EQ(text->getContentSize(), Size(460, 200));
}

TEST_F(RichTextTest, NarrowBoxBreaksPiecesIntoLinesNoWiderThanIt) {
    // Six characters' width is less than the first piece needs, with its leading space and ten
    // characters, so a break inside that piece is certain.
    float width = measureTextWidth("确定要向好友", 26);
    RichText* text = confirmation(width);
    std::vector<std::string> lines = lineTexts(text);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines)
        joined += line;
    EXPECT_EQ(joined, " 确定要向好友需求一个金币吗？") << "nothing is lost or doubled at the breaks";
    float top = 200;
    for (const auto& line : text->getLines()) {
        float right = 0;
        for (const Label* label : line)
            right = label->getPositionX() + label->getContentSize().width;
        EXPECT_LE(right, width + 0.01f);
        ASSERT_FALSE(line.empty());
        EXPECT_LT(line[0]->getPositionY(), top);
        top = line[0]->getPositionY();
    }
}

TEST_F(RichTextTest, LatinWordsMoveWholeToTheNextLine) {
    RichText* text = RichText::create();
    text->ignoreContentAdaptWithSize(false);
    // Room for "hello " and three more letters: breaking letter by letter would leave "wor" on the
    // first line, breaking by words moves all of "world" down.
    text->setContentSize(Size(measureTextWidth("hello wor", 20), 100));
    text->pushBackElement(RichElementText::create(0, Color3B::WHITE, 255, "hello world", "Arial", 20));
    EXPECT_EQ(lineTexts(text), (std::vector<std::string>{"hello ", "world"}));
}

TEST_F(RichTextTest, AdaptingTextTakesTheSizeOfItsLinesAndBreaksOnlyAtNewlines) {
    RichText* text = RichText::create();
    // The newline sits inside the first piece, so its second half shares a line with the next
    // piece. That line holds two font sizes and is as high as the larger, 30.
    text->pushBackElement(RichElementText::create(0, Color3B::WHITE, 255, "第一行\n第二", "Arial", 20));
    text->pushBackElement(RichElementText::create(0, Color3B::GREEN, 128, "行", "Arial", 30));
    EXPECT_EQ(lineTexts(text), (std::vector<std::string>{"第一行", "第二行"}));
    EXPECT_FLOAT_EQ(text->getContentSize().height, lineHeightForFontSize(20) + lineHeightForFontSize(30));
    EXPECT_FLOAT_EQ(text->getContentSize().width, std::max(measureTextWidth("第一行", 20),
                                                           measureTextWidth("第二", 20) + measureTextWidth("行", 30)));
    EXPECT_EQ(text->getLines()[1][1]->getOpacity(), 128);
}

TEST_F(RichTextTest, InsertAndRemoveChangeTheTextInPlace) {
    RichText* text = confirmation(460);
    // Places count from 0, so this takes out the red piece, and inserting at 1 puts the new one
    // between the two black ones.
    text->removeElement(1);
    text->insertElement(RichElementText::create(4, Color3B::RED, 255, "钻石", "Arial", 26), 1);
    EXPECT_EQ(text->getText(), " 确定要向好友需求一个钻石吗？");
    // A place past the end is ignored: the three pieces stay.
    text->removeElement(9);
    EXPECT_EQ(text->getElementCount(), 3u);
}

} // namespace
