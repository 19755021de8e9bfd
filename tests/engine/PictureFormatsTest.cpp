/*
 * Checks how encoded picture bytes become textures and drawable pictures, and what is logged when
 * they cannot. Most tests write a file into a temporary folder set as the asset root, load it
 * through the texture cache, then ask the renderer's picture cache for the same path, so that size
 * and pixels are compared on both routes. Those caches and the file settings are shared by the
 * whole process, so the fixture puts them back after each test. The contrast test at the end is
 * plain arithmetic and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

// Four quadrants of plain colours, which a JPEG keeps close to what they were.
Bitmap quadrants(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The halves split at width / 2 and height / 2, so a 64x48 picture turns right at x =
            // 32 and low at y = 24. The sample points used below, such as (8, 8) and (56, 40), lie
            // well inside a quadrant, away from the edges that JPEG blurs.
            bool right = x >= width / 2, low = y >= height / 2;
            bitmap.setPixel(x, y,
                            right ? (low ? Color4B(200, 40, 40, 255) : Color4B(40, 200, 40, 255))
                                  : (low ? Color4B(40, 40, 200, 255) : Color4B(220, 220, 220, 255)));
        }
    return bitmap;
}

// JPEG loses a little colour, so each channel may be off by up to 12: 220 passes as 208 but not as
// 207. Alpha has to match exactly.
bool near(const Color4B& a, const Color4B& b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12 && a.a == b.a;
}

class PictureFormatsTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
    }
    // Textures and decoded pictures go before the file settings are reset, so nothing loaded from
    // this test's folder stays in those caches for the next one. The folder itself is a member and
    // outlives this call.
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        clearPictureCache();
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
};

} // namespace

TEST_F(PictureFormatsTest, JpegAndPngOfOnePictureReadAlikeBySizeAndByTheRenderer) {
    Bitmap picture = quadrants(64, 48);
    // The game names both kinds ".jpg": the bytes tell them apart, not the name.
    folder.write("bg/real.jpg", *encodeJpeg(picture));
    // PNG bytes under a .jpg name: a loader that trusted the extension would fail here.
    folder.write("bg/png_named.jpg", *encodePng(picture, false));
    for (const char* name : {"bg/real.jpg", "bg/png_named.jpg"}) {
        Texture2D* texture = TextureCache::getInstance()->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->getContentSize(), Size(64, 48)) << name;
        // The path comes from the texture, not from the name in the loop, so this also proves that
        // the texture carries a path the renderer can load from.
        const Picture* drawn = pictureForPath(texture->getPath());
        ASSERT_NE(drawn, nullptr) << name;
        ASSERT_EQ(drawn->width(), 64);
        ASSERT_EQ(drawn->height(), 48);
        for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 40}, {56, 40}})
            EXPECT_TRUE(near(drawn->pixelAt(x, y), picture.pixelAt(x, y))) << name << " at " << x << "," << y;
    }
}

TEST_F(PictureFormatsTest, DamagedJpegIsNoPictureAndLogsOnce) {
    std::string jpeg = *encodeJpeg(quadrants(32, 32));
    folder.write("cut.jpg", jpeg.substr(0, 20));
    EXPECT_FALSE(decodePicture(jpeg.substr(0, jpeg.size() / 3)).has_value());
    EXPECT_FALSE(readJpegSize(jpeg.substr(0, 20)).has_value());
    // Just the start-of-image marker and the first byte of the next marker: the reader has to stop
    // at the end of the bytes rather than look for a length that is not there.
    EXPECT_FALSE(readJpegSize("\xff\xd8\xff").has_value());
    LogCapture log;
    EXPECT_EQ(TextureCache::getInstance()->addImage("cut.jpg"), nullptr);
    EXPECT_TRUE(log.contains("cut.jpg"));
}

// A JPEG file cut inside its picture data still gives its picture, as the phone's decoder makes it (the
// rows past the end made up), and says so with its name; a whole file says nothing.
struct JpegCut {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    // How much of the picture data after the start-of-scan marker the file keeps, from 0 to 1.
    double scanKept;
    // Whether a log line must carry both the file's name and the word "cut".
    bool logged;
};

// The parameter comes in through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class JpegCuts : public PictureFormatsTest, public testing::WithParamInterface<JpegCut> {};

TEST_P(JpegCuts, AreDrawnAndLoggedWithTheirName) {
    std::string jpeg = *encodeJpeg(quadrants(64, 48));
    // The first start-of-scan marker ends the headers. The assertion after it matters because npos
    // would ruin the arithmetic below.
    size_t scan = jpeg.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    // Headers are kept whole and the fraction applies from the marker on. With the marker at 600
    // in a file of 1000 bytes, 0.75 keeps 600 + 300 = 900 bytes, and 1.0 keeps the file unchanged.
    size_t kept = scan + static_cast<size_t>(static_cast<double>(jpeg.size() - scan) * GetParam().scanKept);
    folder.write("bg/picture.jpg", jpeg.substr(0, kept));
    LogCapture log;
    Texture2D* texture = TextureCache::getInstance()->addImage("bg/picture.jpg");
    ASSERT_NE(texture, nullptr);
    const Picture* drawn = pictureForPath(texture->getPath());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->width(), 64);
    EXPECT_EQ(drawn->height(), 48);
    // The lower quadrants are left uncompared, because in a cut file their rows may be made up.
    EXPECT_TRUE(near(drawn->pixelAt(8, 8), Color4B(220, 220, 220, 255))) << "the top rows are the file's own";
    bool reported = false;
    for (const std::string& line : log.lines())
        reported |= line.find("bg/picture.jpg") != std::string::npos && line.find("cut") != std::string::npos;
    // Compared for equality, so a warning about the whole file fails the test just as a missing
    // one about a cut file does.
    EXPECT_EQ(reported, GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegCuts,
                         testing::Values(JpegCut{"whole", 1.0, false}, JpegCut{"threeQuartersOfItsScan", 0.75, true},
                                         JpegCut{"halfItsScan", 0.5, true}),
                         [](const testing::TestParamInfo<JpegCut>& info) { return std::string(info.param.name); });

// Asks three times, as a game does that looks a picture up on each frame: the answer stays null,
// but the log must not grow with it.
TEST_F(PictureFormatsTest, MissingPictureOrFrameLogsItsNameOnce) {
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(TextureCache::getInstance()->addImage("ui/gone.png"), nullptr);
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_gone.png"), nullptr);
    }
    // Counts lines, not occurrences, and reads the log at the time of the call. Neither name
    // looked for contains the other, so the two counts stay apart.
    auto linesNaming = [&](const std::string& name) {
        size_t lines = 0;
        for (const std::string& line : log.lines())
            lines += line.find(name) != std::string::npos;
        return lines;
    };
    EXPECT_EQ(linesNaming("ui/gone.png"), 1u);
    EXPECT_EQ(linesNaming("btn_gone.png"), 1u);
    // The fixture's TearDown does not touch the sprite frame cache, so this test empties it
    // itself.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
}

// The contrast of two colours is the same either way round and grows with the gap in lightness, not with
// the gap in hue: pure green is far lighter than pure blue.
TEST(ContrastRatio, MeasuresLightnessAsTheEyeSeesIt) {
    // The expected ratios follow (lighter + 0.05) / (darker + 0.05) on relative luminance. Black
    // and white give 1.05 / 0.05 = 21; green at 0.7152 and blue at 0.0722 give 0.7652 / 0.1222 =
    // 6.26.
    struct Case {
        Color4B one, other;
        double ratio;
    };
    for (const Case& known : {Case{Color4B::BLACK, Color4B::WHITE, 21.0}, Case{Color4B::WHITE, Color4B::WHITE, 1.0},
                              Case{Color4B(119, 119, 119, 255), Color4B::WHITE, 4.48},
                              Case{Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255), 6.26},
                              Case{Color4B(245, 236, 216, 255), Color4B::WHITE, 1.18}}) {
        EXPECT_NEAR(contrastRatio(known.one, known.other), known.ratio, 0.01);
        EXPECT_DOUBLE_EQ(contrastRatio(known.one, known.other), contrastRatio(known.other, known.one));
    }
    EXPECT_DOUBLE_EQ(contrastRatio(Color4B(10, 20, 30, 0), Color4B(10, 20, 30, 255)), 1.0) << "alpha plays no part";
}
