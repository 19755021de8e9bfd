/*
 * Tries VeyClass's picture helpers on real files. The fixture writes two pictures of different
 * sizes and points FileUtils at their folder, so a test can tell from a sprite's size which
 * picture it shows: 8x8 for the icon, 64x32 for the background. The screenshot tests also run a
 * scene on the Stage, because their callbacks arrive only as frames pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/VeyClass.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class VeyClassSprites : public ::testing::Test {
protected:
    void SetUp() override {
        // The bytes are PNG although the name ends in .jpg; the tests expect 64x32 all the same,
        // so the ending must not decide how the file is decoded.
        folder.write("bg/bg_1.jpg", pngBytes(64, 32));
        folder.write("icon.png", pngBytes(8, 8));
        FileUtils::getInstance()->setAssetRoot(folder.path());
        FileUtils::getInstance()->setWritablePath(folder.path() + "/data");
        // The writable folder has to exist before a screenshot is saved. The test with
        // "/missing/folder" relies on a save not creating it.
        std::filesystem::create_directories(folder.path() + "/data");
    }
    void TearDown() override {
        // Both caches and FileUtils are singletons that outlive the fixture. Left filled, they
        // could hand the next test an "icon.png" from this test's folder.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }
    Stage stage;
    TestFolder folder;
};

} // namespace

TEST_F(VeyClassSprites, TheWholePictureBecomesTheSpritesFrame) {
    Sprite* sprite = Sprite::create("icon.png");
    VeyClass::setDisplayFrame(sprite, "bg/bg_1.jpg");
    EXPECT_EQ(sprite->getContentSize().width, 64);
    EXPECT_EQ(sprite->getContentSize().height, 32);
    EXPECT_EQ(sprite->getTextureRect().size.width, 64);
    // The cache key is the relative name that was passed in, not the full path.
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("bg/bg_1.jpg"), nullptr);
}

TEST_F(VeyClassSprites, AMissingPictureLeavesTheSpriteAsItWas) {
    Sprite* sprite = Sprite::create("icon.png");
    VeyClass::setDisplayFrame(sprite, "none.png");
    EXPECT_EQ(sprite->getContentSize().width, 8);
    // Nothing is expected of a null sprite except that the call returns.
    VeyClass::setDisplayFrame(nullptr, "icon.png");
}

TEST_F(VeyClassSprites, AddedSpritesStandWhereAsked) {
    Scene* scene = Scene::create();
    Sprite* sprite = VeyClass::addSprite("icon.png", Vec2(10, 20), scene, 3);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getLocalZOrder(), 3);
    EXPECT_EQ(sprite->getPositionX(), 10);
    // Without a parent no sprite is handed out, so a caller must check the result for null.
    EXPECT_EQ(VeyClass::addSprite("icon.png", Vec2(), nullptr, 0), nullptr);
}

TEST_F(VeyClassSprites, GraySpritesDrawTheirLuminance) {
    Sprite* fromFile = VeyClass::createGraySprite("icon.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->isGray());
    EXPECT_EQ(fromFile->getContentSize().width, 8);

    Texture2D* texture = TextureCache::getInstance()->addImage("bg/bg_1.jpg");
    // The frame covers a 16x16 corner of the 64x32 texture. Width 16 below therefore shows that
    // the sprite took the frame and not the whole texture. No file of this name exists, so the
    // name can only be found in the frame cache.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 16, 16)),
                                                    "btn_lock.png");
    Sprite* fromFrame = VeyClass::createGraySpriteWithFrameName("btn_lock.png");
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_TRUE(fromFrame->isGray());
    EXPECT_EQ(fromFrame->getContentSize().width, 16);
}

TEST_F(VeyClassSprites, AScreenshotArrivesOnTheNextFrameOnceWritten) {
    Sprite* picture = Sprite::create("bg/bg_1.jpg");
    // The corner anchor makes the picture extend right and up from its position instead of being
    // centred on it.
    picture->setAnchorPoint(Vec2(0, 0));
    Scene* scene = Scene::create();
    scene->addChild(picture);
    stage.run(scene);
    std::vector<std::string> paths;
    // The result comes back at once, but the callback waits for a later frame; the list is still
    // empty right after the call.
    EXPECT_TRUE(VeyClass::saveScreenshot(
        picture, [&paths](const std::string& path) { paths.push_back(path); }, picture));
    EXPECT_TRUE(paths.empty());
    stage.frames(3);
    std::string expected = folder.path() + "/data/screenShot.png";
    // Three frames have passed and the list holds one path, so the callback runs once and not on
    // each frame.
    ASSERT_EQ(paths, std::vector<std::string>{expected});
    std::ifstream in(expected, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto size = readPngSize(bytes.str());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 64);
    EXPECT_EQ(size->height, 32);
}

TEST_F(VeyClassSprites, AScreenshotThatCannotBeWrittenIsAnsweredWithAnEmptyPath) {
    Sprite* picture = Sprite::create("bg/bg_1.jpg");
    stage.run(Scene::create());
    // Changed only after the scene runs, so that nothing but the save itself meets the missing
    // folder.
    FileUtils::getInstance()->setWritablePath(folder.path() + "/missing/folder");
    std::vector<std::string> paths;
    LogCapture log;
    EXPECT_FALSE(VeyClass::saveScreenshot(
        picture, [&paths](const std::string& path) { paths.push_back(path); }, picture));
    // The prefix tells the two answers apart. A failed call returns false and still calls back
    // later with an empty path, in the order of the calls, so a caller may wait for the callback
    // alone.
    EXPECT_FALSE(VeyClass::saveScreenshot(
        nullptr, [&paths](const std::string& path) { paths.push_back("null:" + path); }, nullptr));
    EXPECT_TRUE(paths.empty());
    stage.frames(3);
    EXPECT_EQ(paths, (std::vector<std::string>{"", "null:"}));
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(VeyClassSprites, TheWholeScreenCanBeSaved) {
    Scene* scene = Scene::create();
    scene->addChild(Sprite::create("icon.png"));
    stage.run(scene);
    LogCapture log;
    EXPECT_TRUE(VeyClass::screenshot("whole.png"));
    EXPECT_TRUE(log.contains("screenshot ok"));
    // A bare file name is placed under the writable path.
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/data/whole.png"));
}
