#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

// Runs the art tool on a folder of assets; its exit status.
int runArt(const std::string& arguments) {
    std::string command = std::string(QORU_BINARY_DIR) + "/qoru-art " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class QoruArtTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(assets.path());
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    TestFolder assets;
};

} // namespace

TEST_F(QoruArtTest, ManifestLinesBecomePicturesAndSheetsTheEngineReads) {
    assets.write("art/battle.txt", "# The battle's samples.\n"
                                   "bg/bg_battle.jpg 320x480 #203040\n"
                                   "battle/card.png 120x160 - 卡牌\n"
                                   "battle/battleUI.plist:btn_fight.png 120x60 #c04040 出战\n"
                                   "battle/battleUI.plist:bean.png 30x30 #40c040 -\n");
    ASSERT_EQ(runArt(assets.path()), 0);

    std::optional<std::string> background = FileUtils::readFileAtPath(assets.path() + "/bg/bg_battle.jpg");
    ASSERT_TRUE(background);
    EXPECT_TRUE(decodeJpeg(*background)) << "a .jpg name makes a real JPEG file";
    Texture2D* card = TextureCache::getInstance()->addImage("battle/card.png");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->getContentSize(), Size(120, 160));

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("battle/battleUI.plist");
    SpriteFrame* fight = frames->getSpriteFrameByName("btn_fight.png");
    SpriteFrame* bean = frames->getSpriteFrameByName("bean.png");
    ASSERT_TRUE(fight);
    ASSERT_TRUE(bean);
    EXPECT_EQ(fight->getOriginalSize(), Size(120, 60));
    EXPECT_EQ(bean->getOriginalSize(), Size(30, 30));
    EXPECT_FALSE(fight->getRect().intersectsRect(bean->getRect())) << "frames do not overlap in the sheet";
    std::optional<Bitmap> sheet = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/battle/battleUI.png"));
    ASSERT_TRUE(sheet);
    Vec2 centre(bean->getRect().getMidX(), bean->getRect().getMidY());
    EXPECT_EQ(sheet->pixelAt(static_cast<int>(centre.x), static_cast<int>(centre.y)), Color4B(64, 192, 64, 255))
        << "an unlabelled frame is its colour";

    EXPECT_EQ(runArt("--check " + assets.path()), 0) << "a second run finds everything made";
    assets.write("battle/card.png", "changed by hand");
    EXPECT_NE(runArt("--check " + assets.path()), 0) << "a hand-changed picture no longer matches";
    EXPECT_EQ(runArt(assets.path()), 0);
    EXPECT_EQ(runArt("--check " + assets.path()), 0);
}

TEST_F(QoruArtTest, BadLinesAndNamesOutsideTheAssetsWriteNothing) {
    for (const char* line :
         {"../outside.png 10x10 #ffffff", "/tmp/outside.png 10x10 #ffffff", "art/self.png 10x10 #ffffff",
          "a.png 0x10 #ffffff", "a.png 10x5000 #ffffff", "a.png 10x10 red", "a.png 10x10",
          "sheet.png:frame.png 10x10 #ffffff", "sheet.plist: 10x10 #ffffff", "art-labels.txt 10x10 #ffffff"}) {
        TestFolder folder;
        folder.write("art/bad.txt", std::string("good.png 10x10 #ffffff\n") + line + "\n");
        EXPECT_NE(runArt(folder.path()), 0) << line;
        EXPECT_FALSE(FileUtils::readFileAtPath(folder.path() + "/good.png")) << line;
    }
    TestFolder twice;
    twice.write("art/a.txt", "same.png 10x10 #ffffff\n");
    twice.write("art/b.txt", "same.png 20x20 #000000\n");
    EXPECT_NE(runArt(twice.path()), 0) << "two manifests may not make one file";
}

TEST_F(QoruArtTest, TheLabelsTheManifestsGiveAreListedBesideThePicturesAndChecked) {
    assets.write("art/title.txt", "bg/bg_main.jpg 64x96 #f0e0cc -\n"
                                  "start_btn_1.png 120x60 - 新的游戏\n"
                                  "icon.png 40x40 #ffffff\n"
                                  "textures/tMain.plist:main_btn_7.png 110x110 #e0e0f2 设置 一下\n");
    assets.write("art/other.txt", "textures/tOther.plist:main_btn_7.png 110x110 #e0e0f2 设置 一下\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    std::optional<std::string> labels = FileUtils::readFileAtPath(assets.path() + "/art-labels.txt");
    ASSERT_TRUE(labels);
    EXPECT_NE(labels->find("\nmain_btn_7.png 设置 一下\nstart_btn_1.png 新的游戏\n"), std::string::npos)
        << "a frame by its frame name, once, and in name order:\n"
        << *labels;
    EXPECT_EQ(labels->find("bg_main"), std::string::npos) << "\"-\" gives no label";
    EXPECT_EQ(labels->find("icon"), std::string::npos) << "nor does a line without one";

    EXPECT_EQ(runArt("--check " + assets.path()), 0);
    assets.write("art/title.txt", "start_btn_1.png 120x60 - 继续游戏\n");
    EXPECT_NE(runArt("--check " + assets.path()), 0) << "a changed label no longer matches the list";
    ASSERT_EQ(runArt(assets.path()), 0);
    EXPECT_NE(FileUtils::readFileAtPath(assets.path() + "/art-labels.txt")->find("start_btn_1.png 继续游戏"),
              std::string::npos);
}
