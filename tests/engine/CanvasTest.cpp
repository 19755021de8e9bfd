/*
 * Checks drawing into a Canvas, the PNG codec and the text rasteriser by reading back single
 * pixels. Most tests make a tiny canvas, draw a picture, quad or mask through an AffineTransform
 * and compare colours at engine points, whose y grows upwards while bitmap rows count downwards.
 * The four colours of quadrants() make a flip, a turn or a wrong row show at once. The text tests
 * count covered mask bytes instead of comparing shapes, so they do not depend on exact glyph
 * outlines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Bitmap.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/TextLayout.h"
#include "platform/engine/TextRaster.h"

using namespace qoru;

namespace {

const Color4B red(255, 0, 0, 255);
const Color4B green(0, 255, 0, 255);
const Color4B blue(0, 0, 255, 255);
const Color4B white(255, 255, 255, 255);

// A 2x2 picture: red top-left, green top-right, blue bottom-left, white bottom-right.
Bitmap quadrants() {
    Bitmap picture(2, 2);
    picture.setPixel(0, 0, red);
    picture.setPixel(1, 0, green);
    picture.setPixel(0, 1, blue);
    picture.setPixel(1, 1, white);
    return picture;
}

// The canvas pixel at engine point (x, y), counted from the bottom-left.
Color4B at(const Canvas& canvas, int x, int y) { return canvas.bitmap().pixelAt(x, canvas.height() - 1 - y); }

// The first four numbers are those of the identity, so a quad keeps its size and only shifts by
// (x, y).
AffineTransform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

} // namespace

TEST(PngCodec, RoundTripKeepsEveryPixelAndAlpha) {
    Bitmap picture = quadrants();
    // A partly clear pixel shows that colours are stored unmultiplied: 10 scaled by 40/255 rounds
    // to 2 and would come back as 13.
    picture.setPixel(1, 1, Color4B(10, 20, 30, 40));
    std::optional<std::string> bytes = encodePng(picture, true);
    ASSERT_TRUE(bytes);
    std::optional<Bitmap> back = decodePng(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 2);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, picture.pixels);
}

TEST(PngCodec, WithoutAlphaEveryPixelIsOpaque) {
    // Alpha 0 goes in and 255 comes out, while the colour under the clear pixel is kept and not
    // blackened.
    Bitmap picture(1, 1, Color4B(10, 20, 30, 0));
    std::optional<Bitmap> back = decodePng(*encodePng(picture, false));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelAt(0, 0), Color4B(10, 20, 30, 255));
}

TEST(PngCodec, DamagedBytesAndEmptyPicturesGiveNothing) {
    std::string bytes = *encodePng(quadrants(), true);
    // Half a file still begins like a real PNG, so the decoder has to notice the early end instead
    // of returning what it has read so far.
    EXPECT_FALSE(decodePng(bytes.substr(0, bytes.size() / 2)));
    EXPECT_FALSE(decodePng("not a picture"));
    EXPECT_FALSE(encodePng(Bitmap(), true));
}

TEST(CanvasDrawing, PictureLandsWherePlacedScaledAndUpright) {
    Canvas canvas(10, 10);
    // Scaled by 2 and moved to (4, 2): covers x 4..7, y 2..5; the picture's top row is drawn on top.
    AffineTransform transform{2, 0, 0, 2, 4, 2};
    canvas.drawPicture(quadrants(), {Rect(0, 0, 2, 2)}, Rect(0, 0, 2, 2), transform, Paint());
    EXPECT_EQ(at(canvas, 4, 5), red);
    EXPECT_EQ(at(canvas, 7, 5), green);
    // The centre of pixel (5, 3) maps back to ((5.5 - 4) / 2, (3.5 - 2) / 2) = (0.75, 0.75), which
    // lies in the lower left texel, the blue one.
    EXPECT_EQ(at(canvas, 5, 3), blue);
    EXPECT_EQ(at(canvas, 6, 2), white);
    // Pixels just past the left, right and top edges must stay clear: the picture runs from x 4 up
    // to but not including 8, and from y 2 up to but not including 6.
    EXPECT_EQ(at(canvas, 3, 2).a, 0);
    EXPECT_EQ(at(canvas, 8, 5).a, 0);
    EXPECT_EQ(at(canvas, 4, 6).a, 0);
}

// One way of cutting the picture, with the colours expected in three corners of a 2x2 canvas.
// Three corners are enough to tell the four cases below apart.
struct RegionCase {
    const char* name;
    // The flags after the rect are, in order, rotated, flipped in x and flipped in y, so a rotated
    // region needs one flag and a region flipped in y needs all three.
    PictureRegion region;
    Color4B topLeft, topRight, bottomLeft;
};

class CanvasRegions : public testing::TestWithParam<RegionCase> {};

TEST_P(CanvasRegions, CornersComeFromTheRightTexels) {
    const RegionCase& c = GetParam();
    Canvas canvas(2, 2);
    // Region, quad and canvas are all 2x2 and the transform is the identity, so each pixel takes
    // one whole texel and no scaling can blur a wrong corner.
    canvas.drawPicture(quadrants(), c.region, Rect(0, 0, 2, 2), AffineTransform::IDENTITY, Paint());
    EXPECT_EQ(at(canvas, 0, 1), c.topLeft);
    EXPECT_EQ(at(canvas, 1, 1), c.topRight);
    EXPECT_EQ(at(canvas, 0, 0), c.bottomLeft);
}

// A rotated region lies a quarter turn clockwise in the sheet: the quad's bottom-left comes from the
// region's top-left and its top-left from the region's top-right.
INSTANTIATE_TEST_SUITE_P(Regions, CanvasRegions,
                         testing::Values(RegionCase{"plain", {Rect(0, 0, 2, 2)}, red, green, blue},
                                         RegionCase{"flippedX", {Rect(0, 0, 2, 2), false, true}, green, red, white},
                                         RegionCase{
                                             "flippedY", {Rect(0, 0, 2, 2), false, false, true}, blue, white, red},
                                         RegionCase{"rotated", {Rect(0, 0, 2, 2), true}, green, white, red}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasDrawing, TextureRectShowsOnlyItsPart) {
    Canvas canvas(1, 1);
    // Region rows count from the top of the picture, so (1, 1) is the bottom-right texel, the
    // white one.
    canvas.drawPicture(quadrants(), {Rect(1, 1, 1, 1)}, Rect(0, 0, 1, 1), AffineTransform::IDENTITY, Paint());
    EXPECT_EQ(at(canvas, 0, 0), white);
}

TEST(CanvasDrawing, ColourAndOpacityTintAndBlendOverTheBackground) {
    Canvas canvas(1, 1, Color4B(0, 0, 0, 255));
    Paint paint;
    paint.color = Color3B(255, 128, 0);
    paint.opacity = 128;
    // White tinted to (255, 128, 0) at opacity 128 over opaque black: red gives 255 * 128 / 255 =
    // 128 and green 128 * 128 / 255 = 64. The tolerance of 1 below leaves room for rounding, and
    // alpha stays 255 because the background is opaque.
    canvas.drawPicture(Bitmap(1, 1, white), {Rect(0, 0, 1, 1)}, Rect(0, 0, 1, 1), AffineTransform::IDENTITY, paint);
    Color4B pixel = at(canvas, 0, 0);
    EXPECT_NEAR(pixel.r, 128, 1);
    EXPECT_NEAR(pixel.g, 64, 1);
    EXPECT_EQ(pixel.b, 0);
    EXPECT_EQ(pixel.a, 255);
}

TEST(CanvasDrawing, GrayModeTakesLuminanceAndIgnoresColourAndOpacity) {
    Canvas canvas(2, 2);
    Paint paint;
    paint.gray = true;
    paint.color = Color3B(0, 0, 255);
    paint.opacity = 10;
    canvas.drawPicture(quadrants(), {Rect(0, 0, 2, 2)}, Rect(0, 0, 2, 2), AffineTransform::IDENTITY, paint);
    // Gray takes the usual luminance weights: red gives 255 * 0.299 = 76 and green 255 * 0.587 =
    // 150. Alpha 255 shows that the opacity of 10 had no say.
    EXPECT_EQ(at(canvas, 0, 1), Color4B(76, 76, 76, 255));
    EXPECT_EQ(at(canvas, 1, 1), Color4B(150, 150, 150, 255));
    EXPECT_EQ(at(canvas, 1, 0), white);
}

TEST(CanvasDrawing, RotationTurnsTheQuadAboutItsOrigin) {
    Canvas canvas(4, 4);
    // A 2x1 red bar turned 90 degrees clockwise about (2, 2) hangs down from there.
    float c = 0, s = -1;
    // With cosine 0 and sine -1 a point (x, y) goes to (y + 2, 2 - x). The bar's length of 2
    // becomes y 0 to 2 and its height of 1 becomes x 2 to 3, which are the pixels (2, 0) and (2,
    // 1).
    AffineTransform turn{c, s, -s, c, 2, 2};
    canvas.fillQuad(Rect(0, 0, 2, 1), turn, red);
    EXPECT_EQ(at(canvas, 2, 1), red);
    EXPECT_EQ(at(canvas, 2, 0), red);
    EXPECT_EQ(at(canvas, 3, 2).a, 0);
    EXPECT_EQ(at(canvas, 2, 2).a, 0);
}

TEST(CanvasDrawing, QuadsSharingAnEdgePaintEachPixelOnce) {
    Canvas canvas(4, 1);
    // Half opacity makes both mistakes visible: a pixel painted twice would end near alpha 192,
    // and a gap along the shared edge would read 0.
    Color4B halfRed(255, 0, 0, 128);
    canvas.fillQuad(Rect(0, 0, 2, 1), translate(0, 0), halfRed);
    canvas.fillQuad(Rect(0, 0, 2, 1), translate(2, 0), halfRed);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(canvas, x, 0).a, 128) << x;
}

TEST(CanvasDrawing, QuadsOutsideOrFlattenedDrawNothing) {
    Canvas canvas(2, 2);
    canvas.fillQuad(Rect(0, 0, 2, 2), translate(5, 5), red);
    // A scale of 0 in x squeezes the quad to a line. Such a transform has no inverse to map pixels
    // back with, and nothing may be drawn.
    canvas.fillQuad(Rect(0, 0, 2, 2), AffineTransform{0, 0, 0, 1, 0, 0}, red);
    // Covers -1 to 1 on both axes, so of the four canvas pixels only (0, 0) is painted. This is
    // the one draw of the three that leaves a mark.
    canvas.fillQuad(Rect(0, 0, 2, 2), translate(-1, -1), red);
    EXPECT_EQ(at(canvas, 0, 0), red);
    EXPECT_EQ(at(canvas, 1, 1).a, 0);
}

TEST(CanvasDrawing, ClipRectKeepsDrawsInsideIt) {
    Canvas canvas(4, 4);
    canvas.setClipRect(Rect(1, 1, 2, 2));
    canvas.fillQuad(Rect(0, 0, 4, 4), AffineTransform::IDENTITY, red);
    canvas.setClipRect(std::nullopt);
    int covered = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            covered += at(canvas, x, y).a > 0;
    // The clip runs from 1 up to but not including 3 on both axes, so 2 x 2 of the 16 pixels are
    // covered. The count also catches paint outside the two points read below.
    EXPECT_EQ(covered, 4);
    EXPECT_EQ(at(canvas, 1, 1), red);
    EXPECT_EQ(at(canvas, 2, 2), red);
}

TEST(TextRaster, ChineseAndLatinTextCoverPixelsInsideTheMask) {
    // The line starts 2 pixels in, which leaves column 0 without ink for the check at the end.
    std::optional<TextMask> mask = renderTextMask({{"麒麟 Ab", 2, 0}}, 24, 120, 32);
    ASSERT_TRUE(mask);
    int covered = 0;
    for (uint8_t value : mask->coverage)
        covered += value > 128;
    // Counts only pixels more than half covered. The limit is low on purpose: it tells drawn text
    // from a blank mask without fixing how the glyphs look.
    EXPECT_GT(covered, 40);
    // Nothing is drawn left of where the line starts.
    for (int y = 0; y < mask->height; ++y)
        EXPECT_EQ(mask->coverage[static_cast<size_t>(y) * mask->width], 0);
}

TEST(TextRaster, ATabIsBlankSpaceOfTheWidthItIsMeasuredWith) {
    const std::string text = "等级1\t\t\t等级2";
    const float size = 30;
    const float before = measureTextWidth("等级1", size);
    const float tabs = measureTextWidth("\t\t\t", size);
    const float whole = measureTextWidth(text, size);
    // The width of the whole must be the sum of its parts, so that text after a tab starts where
    // the measurement says it does.
    EXPECT_FLOAT_EQ(whole, before + tabs + measureTextWidth("等级2", size));
    // Rounded up, because cutting off the fraction would take the last column away from the final
    // character.
    int width = static_cast<int>(std::ceil(whole));
    std::optional<TextMask> mask = renderTextMask({{text, 0, 0}}, size, width, 40);
    ASSERT_TRUE(mask);
    // Counts the inked pixels in the columns between two measured positions, over the full height
    // of the mask.
    auto coveredIn = [&](float from, float to) {
        int covered = 0;
        for (int y = 0; y < mask->height; ++y)
            for (int x = static_cast<int>(std::ceil(from)); x < static_cast<int>(to) && x < mask->width; ++x)
                covered += mask->coverage[static_cast<size_t>(y) * mask->width + x] > 0;
        return covered;
    };
    // Two pixels are left out at either end, so ink of a neighbouring glyph that spills past its
    // measured width is not taken for a drawn tab.
    EXPECT_EQ(coveredIn(before + 2, before + tabs - 2), 0) << "nothing is drawn where the tabs are";
    // The last character ends inside the measured width, so it is not cut off.
    EXPECT_GT(coveredIn(whole - measureTextWidth("2", size), whole), 20);
}

TEST(TextRaster, MaskDrawsInTheLabelsColour) {
    Canvas canvas(2, 1);
    // Mask bytes are coverage: 255 takes the full label colour and 0 leaves the pixel clear.
    canvas.drawMask({255, 0}, 2, 1, Rect(0, 0, 2, 1), AffineTransform::IDENTITY, Color3B(0, 0, 255), 255);
    EXPECT_EQ(at(canvas, 0, 0), blue);
    EXPECT_EQ(at(canvas, 1, 0).a, 0);
}

// A picture of one colour holds only that colour; it draws as any other picture does.
TEST(CanvasDrawing, OneColourPictureDrawsAsAnyOther) {
    const Color4B halfBlue(0, 0, 255, 128);
    Bitmap plain(2, 2, halfBlue);
    Bitmap spotted = plain;
    // One texel, the bottom-right one, is enough to make the picture count as many-coloured, while
    // its top row still equals that of the plain one.
    spotted.setPixel(1, 1, red);
    Paint tinted;
    tinted.color = Color3B(255, 128, 0);
    tinted.opacity = 200;
    Paint gray;
    gray.gray = true;
    // Half-clear blue over an opaque background takes part in blending, so the plain picture has
    // to agree with the spotted one untouched, tinted and faded, and in gray.
    for (const Paint& paint : {Paint(), tinted, gray}) {
        Canvas one(2, 2, Color4B(10, 20, 30, 255)), many(2, 2, Color4B(10, 20, 30, 255));
        one.drawPicture(Picture(plain), {Rect(0, 0, 2, 2)}, Rect(0, 0, 2, 2), AffineTransform::IDENTITY, paint);
        many.drawPicture(Picture(spotted), {Rect(0, 0, 2, 2)}, Rect(0, 0, 2, 2), AffineTransform::IDENTITY, paint);
        // The top row of both pictures is the same colour.
        EXPECT_EQ(at(one, 0, 1), at(many, 0, 1));
        EXPECT_EQ(at(one, 1, 1), at(many, 1, 1));
    }
    // A region reaching past the picture shows nothing there.
    Canvas past(2, 1);
    // The region is 2 wide but the picture only 1, so the second pixel falls outside it and must
    // stay clear, not repeat the red edge.
    past.drawPicture(Picture(Bitmap(1, 1, red)), {Rect(0, 0, 2, 1)}, Rect(0, 0, 2, 1), AffineTransform::IDENTITY,
                     Paint());
    EXPECT_EQ(at(past, 0, 0), red);
    EXPECT_EQ(at(past, 1, 0).a, 0);
}

// Reading the pixels between draws loses nothing, and the fast PNG file holds what was drawn.
TEST(CanvasDrawing, PixelsReadBetweenDrawsAndWrittenFastStayWhatWasDrawn) {
    Canvas canvas(3, 1);
    // An alpha of 3 leaves a colour hardly any precision: 200 scaled by 3/255 rounds to 2, which
    // reads back as 170. The test therefore compares one read with another, not with the colour
    // asked for.
    canvas.fillQuad(Rect(0, 0, 1, 1), AffineTransform::IDENTITY, Color4B(200, 100, 50, 3));
    canvas.fillQuad(Rect(0, 0, 1, 1), translate(1, 0), Color4B(200, 100, 50, 128));
    // Held by value, so the draw that follows cannot change what the first read saw.
    Bitmap first = canvas.bitmap();
    canvas.fillQuad(Rect(0, 0, 1, 1), translate(2, 0), red);
    const Bitmap& second = canvas.bitmap();
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(second.pixelAt(x, 0), first.pixelAt(x, 0)) << x;
    EXPECT_EQ(second.pixelAt(2, 0), red);
    std::optional<Bitmap> written = decodePng(*canvas.png(true));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pixels, second.pixels);

    Canvas opaque(2, 2, Color4B::BLACK);
    opaque.drawPicture(quadrants(), {Rect(0, 0, 2, 2)}, Rect(0, 0, 2, 2), AffineTransform::IDENTITY, Paint());
    // Each colour of quadrants() has alpha 255, so the file must hold the same pixels whether or
    // not alpha is written.
    for (bool withAlpha : {true, false}) {
        std::optional<Bitmap> back = decodePng(*opaque.png(withAlpha));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels, quadrants().pixels) << withAlpha;
    }
    // A canvas without pixels gives no file, just as encodePng refuses an empty bitmap.
    EXPECT_FALSE(Canvas(0, 0).png(true));
}
