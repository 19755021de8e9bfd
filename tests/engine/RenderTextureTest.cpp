/*
 * Draws small scenes into an off-screen target, saves them as PNG and compares the pixels read
 * back, so the renderer, the encoder and the decoder are tested together. Pictures are built in
 * code from a few plain colours, which makes most expected pixels exact. A test adds its nodes to
 * the fixture's scene, calls shoot and looks at the result through at or coveredIn, which count
 * from the bottom left as the engine does, while bitmaps and the rows given to pictureOf count
 * from the top. The last tests cover saving under different paths and pictures that cannot be
 * read.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

const Color4B red(255, 0, 0, 255);
const Color4B green(0, 255, 0, 255);
const Color4B blue(0, 0, 255, 255);
const Color4B white(255, 255, 255, 255);
// What a pixel that nothing was drawn on reads back as; its alpha of 0 is what coveredIn goes by.
const Color4B clear(0, 0, 0, 0);

// A picture with rows given from the top.
Bitmap pictureOf(const std::vector<std::vector<Color4B>>& rows) {
    // The first row sets the width, so there must be at least one row and none may be longer than
    // the first.
    Bitmap picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            picture.setPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    return picture;
}

class RenderTextureTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path() + "/assets");
        FileUtils::getInstance()->setWritablePath(folder.path() + "/save");
        // Writing a file is what brings the save folder into being; the test of relative names
        // saves there.
        folder.write("save/.keep", "");
        // Emptied before the first picture is written, so that nothing cached by an earlier test
        // can stand in for this test's files.
        clearPictureCache();
        TextureCache::getInstance()->removeAllTextures();
        // Red top-left, green top-right, blue bottom-left, white bottom-right.
        addPicture("quad.png", pictureOf({{red, green}, {blue, white}}));
        stage.run(scene);
    }
    void TearDown() override {
        clearPictureCache();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }

    void addPicture(const std::string& name, const Bitmap& picture) {
        // The encoder's result is dereferenced unchecked, so the picture must be one that can be
        // encoded.
        folder.write("assets/" + name, *encodePng(picture, true));
    }

    // Draws the scene into a target, saves it and reads the file back.
    Bitmap shoot(int width, int height) {
        // Each call makes a new target, so a test may shoot twice without the first drawing
        // showing through. What visit draws lands in this target because it runs between begin and
        // end.
        RenderTexture* target = RenderTexture::create(width, height);
        target->begin();
        scene->visit();
        target->end();
        std::string path = folder.path() + "/shot.png";
        EXPECT_TRUE(target->saveToFile(path, RenderTexture::Format::PNG, true));
        // Read as soon as saveToFile returns, so the file has to be complete by then. Binary mode
        // keeps the PNG bytes unchanged on platforms that translate line ends.
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        std::optional<Bitmap> back = decodePng(bytes.str());
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed decode is
        // recorded here and an empty bitmap is handed back.
        EXPECT_TRUE(back);
        return back.value_or(Bitmap());
    }

    // The pixel at engine point (x, y), counted from the bottom-left.
    static Color4B at(const Bitmap& picture, int x, int y) { return picture.pixelAt(x, picture.height - 1 - y); }

    // Counts pixels with some alpha, whatever their colour. Both corners are included: (0, 0) to
    // (1, 3) spans 2 * 4 = 8 pixels.
    static int coveredIn(const Bitmap& picture, int minX, int minY, int maxX, int maxY) {
        int covered = 0;
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x)
                covered += at(picture, x, y).a > 0;
        return covered;
    }

    TestFolder folder;
    Stage stage;
    Scene* scene = Scene::create();
};

} // namespace

TEST_F(RenderTextureTest, SavedPictureHasTheSpritesPixelsWhereItWasDrawnScaled) {
    Sprite* sprite = Sprite::create("quad.png");
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(10, 20);
    // The 2x2 picture becomes 6x6, covering x from 10 to 15 and y from 20 to 25, with each texel a
    // 3x3 block.
    sprite->setScale(3);
    scene->addChild(sprite);
    Bitmap shot = shoot(32, 32);
    ASSERT_EQ(shot.width, 32);
    ASSERT_EQ(shot.height, 32);
    EXPECT_EQ(at(shot, 10, 25), red);
    EXPECT_EQ(at(shot, 15, 23), green);
    // This pixel and the next one checked lie either side of the middle at x = 13. Both must be
    // plain, so scaling may not blend neighbouring texels.
    EXPECT_EQ(at(shot, 12, 20), blue);
    EXPECT_EQ(at(shot, 13, 22), white);
    // Three pixels just outside the left, right and top edges; together with the count of 6 * 6 =
    // 36 they fix the sprite's place and extent.
    EXPECT_EQ(at(shot, 9, 20), clear);
    EXPECT_EQ(at(shot, 16, 20), clear);
    EXPECT_EQ(at(shot, 10, 26), clear);
    EXPECT_EQ(coveredIn(shot, 0, 0, 31, 31), 36);
}

TEST_F(RenderTextureTest, OpacityColourFlipAndRotationChangeThePixels) {
    Sprite* faded = Sprite::create("quad.png");
    faded->setPosition(2, 2);
    faded->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    faded->setOpacity(128);
    // The sprite's colour multiplies the picture's channel by channel, so red stays red and green
    // turns black.
    faded->setColor(Color3B(255, 0, 0));
    scene->addChild(faded);
    Sprite* flipped = Sprite::create("quad.png");
    flipped->setPosition(10, 2);
    flipped->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    flipped->setFlippedX(true);
    scene->addChild(flipped);
    // A quarter turn clockwise about the centre brings the top-left texel to the top-right.
    Sprite* turned = Sprite::create("quad.png");
    // The default anchor is the centre, so a 2x2 sprite at (21, 3) fills whole pixels, 20 to 21
    // across and 2 to 3 up, and still does after a quarter turn.
    turned->setPosition(21, 3);
    turned->setRotation(90);
    scene->addChild(turned);
    Bitmap shot = shoot(24, 8);
    // The file keeps colour and alpha apart: red reads back as 255 with alpha 128, not darkened to
    // 128.
    EXPECT_EQ(at(shot, 2, 3), Color4B(255, 0, 0, 128));
    EXPECT_EQ(at(shot, 3, 3), Color4B(0, 0, 0, 128));
    EXPECT_EQ(at(shot, 10, 3), green);
    EXPECT_EQ(at(shot, 11, 3), red);
    EXPECT_EQ(at(shot, 21, 3), red);
    EXPECT_EQ(at(shot, 20, 3), blue);
    EXPECT_EQ(at(shot, 21, 2), green);
}

TEST_F(RenderTextureTest, GraySpriteDrawsTheLuminanceOfItsPicture) {
    Sprite* sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setGray(true);
    // A tint that must have no effect on a gray sprite; were it applied, white would not stay
    // white below.
    sprite->setColor(Color3B(0, 0, 255));
    scene->addChild(sprite);
    EXPECT_TRUE(sprite->isGray());
    Bitmap shot = shoot(2, 2);
    // The grays are 0.299, 0.587 and 0.114 of 255 for red, green and blue, rounded to nearest:
    // 76.2 gives 76, 149.7 gives 150 and 29.1 gives 29.
    EXPECT_EQ(at(shot, 0, 1), Color4B(76, 76, 76, 255));
    EXPECT_EQ(at(shot, 1, 1), Color4B(150, 150, 150, 255));
    EXPECT_EQ(at(shot, 0, 0), Color4B(29, 29, 29, 255));
    EXPECT_EQ(at(shot, 1, 0), white);
}

TEST_F(RenderTextureTest, TextureRectsAndRotatedSheetFramesShowTheirRegion) {
    // The rectangle picks the right column, green above white, and the sprite takes its size,
    // which is why x = 1 stays clear in the shot.
    Sprite* part = Sprite::create("quad.png", Rect(1, 0, 1, 2));
    part->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene->addChild(part);
    // Packed a quarter turn clockwise: the 2x1 region shows as a 1x2 frame.
    addPicture("sheet.png", pictureOf({{red, green}, {blue, white}}));
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    // The rectangle gives the frame's upright size, 1x2, while the texels come from the 2x1 top
    // row of the sheet, red then green. Turning that back counter-clockwise puts the left texel at
    // the bottom and the right one on top.
    SpriteFrame* frame = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 1, 2), true, Vec2::ZERO, Size(1, 2));
    Sprite* rotated = Sprite::createWithSpriteFrame(frame);
    rotated->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    rotated->setPosition(4, 0);
    scene->addChild(rotated);
    Bitmap shot = shoot(6, 2);
    EXPECT_EQ(at(shot, 0, 1), green);
    EXPECT_EQ(at(shot, 0, 0), white);
    EXPECT_EQ(at(shot, 1, 0), clear);
    EXPECT_EQ(at(shot, 4, 0), red);
    EXPECT_EQ(at(shot, 4, 1), green);
}

TEST_F(RenderTextureTest, HiddenNodesAreSkippedAndHigherZDrawsOnTop) {
    LayerColor* back = LayerColor::create(Color4B(0, 0, 255, 255), 4, 4);
    LayerColor* front = LayerColor::create(Color4B(255, 0, 0, 255), 2, 2);
    LayerColor* hidden = LayerColor::create(Color4B(0, 255, 0, 255), 4, 4);
    hidden->setVisible(false);
    // Added before the layer it must cover, so the result depends on the z order and not on the
    // order of adding. The hidden layer has the highest z and would turn the whole shot green if
    // it were drawn.
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    scene->addChild(hidden, 3);
    Bitmap shot = shoot(4, 4);
    EXPECT_EQ(at(shot, 0, 0), red);
    EXPECT_EQ(at(shot, 3, 3), blue);
}

TEST_F(RenderTextureTest, LabelsDrawTextInTheirBoxAndCharacterMapsDrawTheirGlyphs) {
    Label* label = Label::createWithSystemFont("麒麟 Hello", "Arial", 24);
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(4, 4);
    label->setTextColor(Color4B(255, 255, 0, 255));
    scene->addChild(label);
    Size box = label->getContentSize();
    // Guards the checks below: a label without a measured box would leave hardly any area to look
    // for text in.
    ASSERT_GT(box.width, 40);
    // Glyphs "0", "1", "2" of 2x2 pixels in a row: red, green, blue.
    addPicture("digits.png", pictureOf({{red, red, green, green, blue, blue}, {red, red, green, green, blue, blue}}));
    // A character picks its glyph by its distance from '0', so "201" draws blue, red and green,
    // each two pixels wide, from x = 0.
    LabelAtlas* digits = LabelAtlas::create("201", "digits.png", 2, 2, '0');
    digits->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    digits->setPosition(0, 60);
    scene->addChild(digits);
    Bitmap shot = shoot(200, 64);
    int maxX = 4 + static_cast<int>(box.width), maxY = 4 + static_cast<int>(box.height);
    // The threshold is low because the number of pixels that letters cover depends on the font.
    EXPECT_GT(coveredIn(shot, 4, 4, maxX, maxY), 60);
    // Leaves a pixel beyond the box for soft edges. The search stops at y = 59 because the digits
    // are drawn from y = 60.
    EXPECT_EQ(coveredIn(shot, maxX + 2, 0, 199, 59), 0);
    EXPECT_EQ(coveredIn(shot, 0, 0, 3, 59), 0);
    EXPECT_EQ(at(shot, 0, 60), blue);
    EXPECT_EQ(at(shot, 2, 61), red);
    EXPECT_EQ(at(shot, 5, 60), green);
}

TEST_F(RenderTextureTest, LabelShadowsAndOutlinesDrawInTheirOwnColour) {
    Label* label = Label::createWithSystemFont("影魔", "Arial", 24);
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(8, 8);
    // The offset points right and down; the label's position of (8, 8) leaves room for it inside
    // the target.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(4, -4));
    scene->addChild(label);
    // Matches colours exactly, so pixels blended at the edge of a stroke do not count, and the
    // tests ask for just over ten. The whole shot is searched, so the direction of the rows does
    // not matter.
    auto count = [](const Bitmap& shot, const Color4B& color) {
        int found = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                found += shot.pixelAt(x, y) == color;
        return found;
    };
    EXPECT_GT(count(shoot(80, 48), blue), 10);
    label->disableEffect();
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    Bitmap outlined = shoot(80, 48);
    EXPECT_GT(count(outlined, red), 10);
    // No blue may be left, which shows that disableEffect took the shadow away before the outline
    // was set.
    EXPECT_EQ(count(outlined, blue), 0);
}

TEST_F(RenderTextureTest, ProgressTimersShowTheirShareOfTheSprite) {
    addPicture("bar.png", Bitmap(4, 4, white));
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene->addChild(bar);
    // Neither type nor midpoint is set here, so the expected quarter also relies on a new timer
    // being radial about its centre.
    ProgressTimer* ring = ProgressTimer::create(Sprite::create("bar.png"));
    ring->setReverseDirection(true);
    ring->setPercentage(25);
    ring->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    ring->setPosition(8, 0);
    scene->addChild(ring);
    Bitmap shot = shoot(12, 4);
    // Half of the 4x4 bar is its two left columns, 2 * 4 = 8 pixels; the other two columns must
    // stay empty.
    EXPECT_EQ(coveredIn(shot, 0, 0, 1, 3), 8);
    EXPECT_EQ(coveredIn(shot, 2, 0, 3, 3), 0);
    // A quarter counter-clockwise from twelve o'clock: the top-left quarter only.
    EXPECT_EQ(coveredIn(shot, 8, 2, 9, 3), 4);
    // Counts cannot be negative, so a sum of 0 means that both the right half and the lower left
    // quarter are empty.
    EXPECT_EQ(coveredIn(shot, 10, 0, 11, 3) + coveredIn(shot, 8, 0, 9, 1), 0);
}

TEST_F(RenderTextureTest, NineSliceSpriteKeepsItsCornersAndStretchesItsCentre) {
    const Color4B gray(128, 128, 128, 255);
    addPicture("tip_bg.png", pictureOf({{red, gray, green}, {gray, white, gray}, {blue, gray, red}}));
    Scale9Sprite* box = Scale9Sprite::create("tip_bg.png");
    EXPECT_EQ(box->getContentSize(), Size(3, 3));
    // No insets are given, so the 3x3 picture splits into thirds of one pixel. At 9x6 the corners
    // stay 1x1, the edges stretch along one axis, and the centre fills x from 1 to 7 and y from 1
    // to 4.
    box->setPreferredSize(Size(9, 6));
    box->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene->addChild(box);
    Bitmap shot = shoot(9, 6);
    EXPECT_EQ(at(shot, 0, 5), red);
    EXPECT_EQ(at(shot, 8, 5), green);
    EXPECT_EQ(at(shot, 0, 0), blue);
    EXPECT_EQ(at(shot, 8, 0), red);
    EXPECT_EQ(at(shot, 1, 5), gray);
    EXPECT_EQ(at(shot, 4, 3), white);
    EXPECT_EQ(at(shot, 7, 1), white);
    // 9 * 6 = 54: the nine parts must meet without a gap.
    EXPECT_EQ(coveredIn(shot, 0, 0, 8, 5), 54);
}

TEST_F(RenderTextureTest, ClippingScrollViewShowsItsContentOnlyThroughItsWindow) {
    Node* content = Node::create();
    content->setContentSize(Size(8, 8));
    content->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 8, 8));
    // The window is half as wide and high as its content, so at (2, 2) it lets through x and y
    // from 2 to 5, which is 16 pixels.
    ScrollView* list = ScrollView::create(Size(4, 4), content);
    list->setClippingToBounds(true);
    list->setPosition(2, 2);
    scene->addChild(list);
    Bitmap shot = shoot(10, 10);
    EXPECT_EQ(coveredIn(shot, 0, 0, 9, 9), 16);
    EXPECT_EQ(at(shot, 2, 2), red);
    EXPECT_EQ(at(shot, 5, 5), red);
    EXPECT_EQ(at(shot, 6, 6), clear);
    list->setClippingToBounds(false);
    // Without clipping the content spills over the window. The check asks just for more than
    // before, so it does not depend on where the list places its content.
    EXPECT_GT(coveredIn(shoot(10, 10), 0, 0, 9, 9), 16);
}

TEST_F(RenderTextureTest, RelativeNamesSaveInTheWritableFolderAndFailuresAreReported) {
    RenderTexture* target = RenderTexture::create(4, 4);
    target->render(scene);
    std::string told;
    // The callback receives the full path, and the test reads it straight after the call, so it
    // has to run before saveToFile returns.
    EXPECT_TRUE(target->saveToFile("screenShot.png", RenderTexture::Format::PNG, true,
                                   [&](RenderTexture*, const std::string& path) { told = path; }));
    EXPECT_EQ(told, FileUtils::getInstance()->getWritablePath() + "screenShot.png");
    EXPECT_TRUE(std::ifstream(told).good());
    LogCapture logs;
    // Cleared so that the text found below can have come from the failing save alone.
    told.clear();
    // The folders in this path do not exist. A failed save returns false and logs, yet still calls
    // back with a path, so a caller waiting for the callback is not left hanging.
    EXPECT_FALSE(target->saveToFile(folder.path() + "/no/such/folder/shot.png", true,
                                    [&](RenderTexture*, const std::string& path) { told = path; }));
    EXPECT_FALSE(told.empty());
    EXPECT_TRUE(logs.contains("cannot be written"));
    // A target without width is refused with null instead of being made empty.
    EXPECT_FALSE(RenderTexture::create(0, 10));
}

TEST_F(RenderTextureTest, MissingPicturesAreNotDrawnAndLogOnce) {
    folder.write("assets/broken.png", "not a picture at all");
    LogCapture logs;
    EXPECT_EQ(pictureForPath(folder.path() + "/assets/broken.png"), nullptr);
    // The second request must fail from memory: the picture is still null, but no second line is
    // logged. Otherwise a broken file would fill the log on each frame it is drawn.
    EXPECT_EQ(pictureForPath(folder.path() + "/assets/broken.png"), nullptr);
    size_t mentions = 0;
    for (const std::string& line : logs.lines())
        mentions += line.find("broken.png") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
}
