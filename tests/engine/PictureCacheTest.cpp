#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneRenderer.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

// Pictures of 1024 x 1024 pixels hold 4 MB each: four of them are more than the cache's 12 MB.
constexpr int side = 1024;

// Pixels that change at every step, which make no small runs; as a JPEG, quick to write and read.
std::string manyColoursJpeg(int seed) {
    Bitmap picture(side, side);
    uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        picture.pixels[i] = static_cast<uint8_t>(state);
        picture.pixels[i + 1] = static_cast<uint8_t>(state >> 8);
        picture.pixels[i + 2] = static_cast<uint8_t>(state >> 16);
        picture.pixels[i + 3] = 255;
    }
    return *encodeJpeg(picture, 60);
}

// Bands of flat colour, as placeholder art is drawn, which make a few runs.
Bitmap bands() {
    Bitmap picture(side, side, Color4B(30, 120, 200, 255));
    for (int y = 0; y < side; y += 64)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, Color4B(250, 250, 0, 128));
    return picture;
}

class PictureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        clearPictureCache();
    }
    void TearDown() override {
        clearPictureCache();
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    std::string write(const std::string& name, const std::string& bytes) { return folder.write(name, bytes); }

    // Pictures used before this are no longer the current tree's, and may be evicted.
    void drawAnotherTree() {
        Canvas canvas(1, 1);
        drawNodeTree(canvas, Node::create(), AffineTransform::IDENTITY);
    }

    // Four pictures of many colours, each used by a tree of its own: they fill the cache's 12 MB of pixels.
    void fillTheCache() {
        for (int i = 0; i < 4; ++i) {
            std::string path = write("many_" + std::to_string(i) + ".jpg", manyColoursJpeg(i));
            drawAnotherTree();
            ASSERT_NE(pictureForPath(path), nullptr);
        }
        drawAnotherTree();
    }

    TestFolder folder;
};

} // namespace

// Once its file is gone a picture is drawn only if the cache held it: a picture of one colour, which holds
// no pixels, stays while others are evicted to fit, where one of many colours used as long ago is evicted.
TEST_F(PictureCacheTest, PictureOfOneColourStaysWhileOthersAreEvicted) {
    std::string blank = write("blank.png", *encodePng(Bitmap(side, side), true));
    std::string many = write("many.jpg", manyColoursJpeg(9));
    ASSERT_NE(pictureForPath(blank), nullptr);
    ASSERT_NE(pictureForPath(many), nullptr);
    std::remove(blank.c_str());
    std::remove(many.c_str());
    fillTheCache();
    LogCapture logs;
    const Picture* held = pictureForPath(blank);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->onlyColour(), nullptr);
    EXPECT_FALSE(logs.contains("blank.png"));
    EXPECT_EQ(pictureForPath(many), nullptr) << "it was evicted and read again";
    EXPECT_TRUE(logs.contains("many.jpg"));
}

// A picture of long runs that is evicted is held as its runs, and built again from them just as it was,
// every time it is evicted.
TEST_F(PictureCacheTest, EvictedPictureHeldAsItsRunsIsDrawnAsBefore) {
    std::string path = write("bands.png", *encodePng(bands(), true));
    const Picture* first = pictureForPath(path);
    ASSERT_NE(first, nullptr);
    PixelBytes before = first->pixels();
    Color4B band = first->pixelAt(5, 0), ground = first->pixelAt(5, 1);
    std::remove(path.c_str());
    for (int round = 0; round < 2; ++round) {
        fillTheCache();
        const Picture* again = pictureForPath(path);
        ASSERT_NE(again, nullptr) << round;
        EXPECT_EQ(again->pixels(), before) << round;
        EXPECT_EQ(again->pixelAt(5, 0), band) << round;
        EXPECT_EQ(again->pixelAt(5, 1), ground) << round;
    }
}
