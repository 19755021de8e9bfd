/*
 * Runs frame-by-frame animations on a sprite and checks which picture shows at chosen moments. The
 * fixture writes one sheet to a temporary folder, cuts it into named frames through the shared
 * caches, and stages a sprite that shows a frame outside the animation. Tests build an Animation,
 * wrap it in an Animate and step the stage in sixtieths of a second. Most checks sit a frame or
 * more away from a picture change, so rounding of the summed time does not decide them.
 */
#include <gtest/gtest.h>

#include "platform/engine/Animate.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AnimationCache.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

// Three frames of a dice sheet and a sprite on the stage showing a fourth, "rest".
class AnimateTest : public testing::Test {
protected:
    // The order matters: the asset root has to point at the folder and the file has to exist
    // before addImage, and "rest" must be in the frame cache before the sprite asks for it by
    // name.
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        // Room for four squares of 40 by 40 side by side.
        folder.write("dice.png", pngBytes(160, 40));
        Texture2D* texture = TextureCache::getInstance()->addImage("dice.png");
        for (int i = 0; i < 4; ++i) {
            std::string name = i < 3 ? "dice_" + std::to_string(i) : "rest";
            // Square i starts at x = 40 * i, which puts "rest" at 120.
            SpriteFrameCache::getInstance()->addSpriteFrame(
                SpriteFrame::createWithTexture(texture, Rect(40.0f * i, 0, 40, 40)), name);
            if (i < 3)
                frames.push_back(SpriteFrameCache::getInstance()->findSpriteFrame(name));
        }
        Scene* scene = Scene::create();
        sprite = Sprite::createWithSpriteFrameName("rest");
        scene->addChild(sprite);
        stage.run(scene);
    }
    // The caches are singletons and outlive the test, so they are emptied here, users first:
    // animations, then frames, then the texture. Otherwise the next test would find this one's
    // pictures under the same names.
    void TearDown() override {
        AnimationCache::getInstance()->removeAllAnimations();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
    Stage stage;
    // Plain pointers to frames registered in the cache, to be used only until TearDown empties it.
    std::vector<SpriteFrame*> frames;
    Sprite* sprite = nullptr;
};

} // namespace

TEST_F(AnimateTest, EachFrameShowsFromItsStartTime) {
    // Three frames of 0.1 s make 0.3 s, so the picture changes at 6/60 and 12/60 s and the action
    // ends at 18/60 s.
    Animate* animate = Animate::create(Animation::createWithSpriteFrames(frames, 0.1f, 1));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    sprite->runAction(animate);

    stage.frames(1);
    EXPECT_EQ(sprite->getPictureName(), "dice_0") << "the first frame shows at once";
    stage.frames(4); // 5/60 s
    EXPECT_EQ(sprite->getPictureName(), "dice_0");
    stage.frames(2); // 7/60 s
    EXPECT_EQ(sprite->getPictureName(), "dice_1");
    stage.frames(6); // 13/60 s
    EXPECT_EQ(sprite->getPictureName(), "dice_2");
    stage.frames(6); // 19/60 s, past the end
    EXPECT_EQ(sprite->getPictureName(), "dice_2") << "the last frame stays";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, LoopsStartAgainFromTheFirstFrame) {
    // Two loops last 0.6 s, or 36 frames, and the second begins at 18/60 s.
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f, 2)));
    stage.frames(19); // 19/60 s: the second loop's first frame
    EXPECT_EQ(sprite->getPictureName(), "dice_0");
    // 27/60 s is 0.45 s, or 0.15 s into the second loop, which falls in the middle frame.
    stage.frames(8); // 27/60 s
    EXPECT_EQ(sprite->getPictureName(), "dice_1");
    stage.frames(40);
    EXPECT_EQ(sprite->getPictureName(), "dice_2");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, OriginalFrameComesBackWhenAsked) {
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    // 10/60 s is about 0.17 s, inside the second frame; the 12 frames that follow pass the end at
    // 0.3 s.
    stage.frames(10);
    EXPECT_EQ(sprite->getPictureName(), "dice_1");
    stage.frames(12);
    EXPECT_EQ(sprite->getPictureName(), "rest");
    // The rectangle is checked along with the name, to show that the picture drawn was put back
    // too.
    EXPECT_EQ(sprite->getTextureRect(), Rect(120, 0, 40, 40));
}

TEST_F(AnimateTest, FramesKeepTheirOwnDelayUnits) {
    Animation* animation = Animation::create();
    animation->addSpriteFrame(frames[0]);
    // A frame made from a whole file goes by the file's name, which the last check relies on.
    animation->addSpriteFrameWithFile("dice.png");
    animation->setDelayPerUnit(0.1f);
    // The first frame now lasts 3 units of 0.1 s and the other keeps 1, so the total is 0.4 s and
    // the change comes at 18/60 s. This is set before Animate is created from the animation.
    animation->getFrames()[0]->setDelayUnits(3);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    sprite->runAction(Animate::create(animation));
    stage.frames(17); // 17/60 s: still the first frame's three units
    EXPECT_EQ(sprite->getPictureName(), "dice_0");
    stage.frames(2); // 19/60 s
    EXPECT_EQ(sprite->getPictureName(), "dice.png");
}

TEST_F(AnimateTest, ReverseClonesAndTheCache) {
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    AnimationCache::getInstance()->addAnimation(animation, "roll");
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("roll"), animation);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("none"), nullptr);
    // The reversed action starts with the last picture and, after 31 frames, stays on the first.
    sprite->runAction(Animate::create(animation)->reverse());
    stage.frames(1);
    EXPECT_EQ(sprite->getPictureName(), "dice_2");
    stage.frames(30);
    EXPECT_EQ(sprite->getPictureName(), "dice_0");
    // A missing animation, such as a failed cache lookup, yields no action, so callers have to
    // check the result before running it.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}
