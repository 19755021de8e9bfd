/*
 * Checks the life of particle emitters, from the effect file to their removal from the scene. The
 * fixture points the shared FileUtils at a temporary folder, where the tests write effect files,
 * and runs a scene. Emitters are then created by file name, added to the scene and moved on by the
 * stage's clock. What is checked is when they stop, whether they leave their parent, and what a
 * bad file gives.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class ParticleSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // FileUtils is shared by the whole process, so settings from an earlier test are dropped
        // before this folder becomes the root.
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        stage.run(scene);
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }

    // Writes an effect and its picture, and gives back the name to create it by. The list names
    // the picture without a folder though it lies in particle/, so it is found only if looked up
    // beside the effect file. A negative duration makes an endless effect.
    std::string writeEffect(const std::string& name, float duration) {
        ValueMap plist{{"duration", Value(duration)},
                       {"maxParticles", Value(40)},
                       {"particleLifespan", Value(1.5f)},
                       {"textureFileName", Value("spark.png")}};
        folder.write("particle/spark.png", pngBytes(4, 4));
        folder.write(name, propertyListText(Value(plist)));
        return name;
    }

    TestFolder folder;
    // Declared before the scene, since members are initialised in this order and the scene is
    // created with the stage already there.
    Stage stage;
    Scene* scene = Scene::create();
};

} // namespace

TEST_F(ParticleSystemTest, AutoRemovingEmitterLeavesItsParentWhenItsDurationEnds) {
    ParticleSystemQuad* effect = ParticleSystemQuad::create(writeEffect("particle/pBean.plist", 0.5f));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->getTotalParticles(), 40);
    EXPECT_TRUE(effect->getTextureFileName().find("particle/spark.png") != std::string::npos);
    effect->setAutoRemoveOnFinish(true);
    scene->addChild(effect, 4);
    // Just short of the 0.5 s duration; the next step goes past it, to 0.55 s.
    stage.advance(0.45f);
    EXPECT_TRUE(effect->isActive());
    EXPECT_EQ(effect->getParent(), scene);
    // Counted while the emitter is still in the scene, so that a lower count afterwards shows it
    // was freed and not only detached.
    long alive = Ref::liveCount();
    stage.advance(0.1f);
    // The emitter goes when its duration ends, without waiting for the 1.5 s life of its last
    // particles.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_LT(Ref::liveCount(), alive);
}

TEST_F(ParticleSystemTest, SetDurationOverridesTheFile) {
    ParticleSystemQuad* effect = ParticleSystemQuad::create(writeEffect("particle/smog.plist", -1));
    // The file says endless, so the emitter can leave only if this value wins.
    effect->setDuration(0.4f);
    effect->setAutoRemoveOnFinish(true);
    scene->addChild(effect);
    stage.advance(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, EmitterWithoutEndRunsForEver) {
    ParticleSystemQuad* effect = ParticleSystemQuad::create(writeEffect("particle/spaceSky.plist", -1));
    effect->setAutoRemoveOnFinish(true);
    scene->addChild(effect);
    stage.advance(120);
    EXPECT_TRUE(effect->isActive());
    EXPECT_EQ(effect->getParent(), scene);
}

TEST_F(ParticleSystemTest, StoppedEmitterKeepsItsPlaceUnlessAutoRemovingAndResetStartsAgain) {
    ParticleSystemQuad* effect = ParticleSystemQuad::create(writeEffect("particle/blade.plist", 1));
    scene->addChild(effect);
    stage.advance(1.5f);
    EXPECT_FALSE(effect->isActive());
    EXPECT_EQ(effect->getParent(), scene);
    effect->resetSystem();
    // 0.5 s and then 0.6 s: still active at first and ended at 1.1 s, so the reset starts the
    // whole duration of 1 s again.
    stage.advance(0.5f);
    EXPECT_TRUE(effect->isActive());
    stage.advance(0.6f);
    EXPECT_FALSE(effect->isActive());
}

TEST_F(ParticleSystemTest, MissingOrBrokenFileLogsAndGivesAnEndedEmitter) {
    // Well formed, but without maxParticles, so the reader refuses it.
    folder.write("particle/broken.plist", "<plist><dict><key>duration</key><real>1</real></dict></plist>");
    for (const char* name : {"particle/none.plist", "particle/broken.plist"}) {
        // A new capture on each pass, so that a message from the pass before cannot satisfy the
        // check.
        LogCapture logs;
        ParticleSystemQuad* effect = ParticleSystemQuad::create(name);
        // A failed load still gives an emitter and not null, so callers can set it up and add it
        // as usual.
        ASSERT_TRUE(effect) << name;
        EXPECT_FALSE(effect->isActive());
        EXPECT_TRUE(logs.contains(name)) << name;
        effect->setAutoRemoveOnFinish(true);
        scene->addChild(effect);
        stage.frames(2);
    }
}

TEST_F(ParticleSystemTest, EmitterMadeStoppedStillLeavesWhenItAutoRemoves) {
    folder.write("particle/broken.plist", "<plist><dict><key>duration</key><real>1</real></dict></plist>");
    for (const char* name : {"particle/none.plist", "particle/broken.plist"}) {
        LogCapture logs;
        ParticleSystemQuad* effect = ParticleSystemQuad::create(name);
        effect->setAutoRemoveOnFinish(true);
        scene->addChild(effect);
        // The emitter had ended before it was added, so its removal cannot depend on seeing it go
        // from active to ended.
        stage.frames(2);
        EXPECT_EQ(scene->getChildrenCount(), 0u) << name;
    }
    ParticleSystemQuad* kept = ParticleSystemQuad::create("particle/none.plist");
    scene->addChild(kept);
    stage.frames(2);
    EXPECT_EQ(kept->getParent(), scene) << "one that is not to remove itself stays";
}

TEST_F(ParticleSystemTest, StockEffectsEmitForEverWithTheirGivenPoolLifeAndPicture) {
    folder.write("blank.png", pngBytes(2, 2));
    ParticleSystem* effects[] = {ParticleSmoke::createWithTotalParticles(130),
                                 ParticleSnow::createWithTotalParticles(130),
                                 ParticleRain::createWithTotalParticles(130)};
    for (ParticleSystem* effect : effects) {
        ASSERT_TRUE(effect);
        effect->setLife(5.0f);
        effect->setTexture(TextureCache::getInstance()->addImage("blank.png"));
        scene->addChild(effect);
    }
    // Six times the particles' life of 5 s, long enough for the first ones to have died.
    stage.advance(30);
    for (ParticleSystem* effect : effects) {
        EXPECT_TRUE(effect->isActive());
        EXPECT_EQ(effect->getTotalParticles(), 130);
        EXPECT_EQ(effect->getLife(), 5.0f);
        EXPECT_EQ(effect->getDuration(), ParticleSystem::DURATION_INFINITY);
        EXPECT_NE(effect->getTexture(), nullptr);
    }
    // Without a count, the pool has a default size of 200.
    EXPECT_EQ(ParticleSmoke::create()->getTotalParticles(), 200);
}
