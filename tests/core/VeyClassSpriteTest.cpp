#include <gtest/gtest.h>

#include "core/VeyClass.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class VeyClassSprites : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("bg/bg_1.jpg", pngBytes(64, 32));
        folder.write("icon.png", pngBytes(8, 8));
        FileUtils::getInstance()->setAssetRoot(folder.path());
    }
    void TearDown() override {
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
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("bg/bg_1.jpg"), nullptr);
}

TEST_F(VeyClassSprites, AMissingPictureLeavesTheSpriteAsItWas) {
    Sprite* sprite = Sprite::create("icon.png");
    VeyClass::setDisplayFrame(sprite, "none.png");
    EXPECT_EQ(sprite->getContentSize().width, 8);
    VeyClass::setDisplayFrame(nullptr, "icon.png");
}

TEST_F(VeyClassSprites, AddedSpritesStandWhereAsked) {
    Scene* scene = Scene::create();
    Sprite* sprite = VeyClass::addSprite("icon.png", Vec2(10, 20), scene, 3);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getLocalZOrder(), 3);
    EXPECT_EQ(sprite->getPositionX(), 10);
    EXPECT_EQ(VeyClass::addSprite("icon.png", Vec2(), nullptr, 0), nullptr);
}
