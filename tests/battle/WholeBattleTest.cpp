#include "BattleStage.h"

#include <cstdio>

#include "platform/base/Ref.h"
#include "platform/engine/TextureCache.h"
#include "platform/engine/SpriteFrameCache.h"

using namespace qoru;

namespace {

long cachedTextures() { return static_cast<long>(TextureCache::getInstance()->getTextureCount()); }

struct Outcome {
    int stars = -1;
    int hp2 = 0;
    int hp4 = 0;
    float seconds = 0;
};

} // namespace

class WholeBattle : public BattleStage, public ::testing::WithParamInterface<float> {
protected:
    Outcome play(int row) {
        Random::shared().seed(11);
        setSpeed(GetParam());
        attackLayer* layer = open(row);
        EXPECT_NE(layer, nullptr);
        if (!layer)
            return {};
        Outcome outcome;
        outcome.seconds = runToEnd(layer);
        std::printf("battle of row %d at x%g: %g s\n", row, GetParam(), outcome.seconds);
        if (SettleMentLayer* shown = settlement(layer))
            outcome.stars = shown->getstarNum();
        outcome.hp2 = storedHp("2");
        outcome.hp4 = storedHp("4");
        return outcome;
    }
};

TEST_P(WholeBattle, SampleRowRunsToItsEndTheSameWayTwice) {
    Outcome first = play(1);
    ASSERT_GE(first.stars, 0) << "no settlement after " << first.seconds << " s";
    EXPECT_LT(first.hp2 + first.hp4, 300 + 260) << "the monsters' hits reach the records";

    // The same seed on a fresh profile gives the same battle.
    profile().newGameFile();
    lineupOf({2, 4, 0, 0});
    Outcome second = play(1);
    EXPECT_EQ(second.stars, first.stars);
    EXPECT_EQ(second.hp2, first.hp2);
    EXPECT_EQ(second.hp4, first.hp4);
}

TEST_P(WholeBattle, FullFieldEndsWithoutLeavingAnythingBehind) {
    owns("5");
    owns("7");
    lineupOf({2, 4, 5, 7});
    stage.run(Scene::create());
    long before = Ref::liveCount() - cachedTextures();
    const size_t framesBefore = SpriteFrameCache::getInstance()->getSpriteFrameCount();
    {
        Outcome outcome = play(4);
        ASSERT_GE(outcome.stars, 0);
    }
    // Once its stars and rewards have shown, the settlement's OK leads on: the essence gift of a first clear
    // stands on the battle, a loss opens the section list.
    stage.advance(5);
    Node* shown = stage.findByName("btn_sure_m.png");
    ASSERT_NE(shown, nullptr);
    stage.tap(shown);
    stage.frames(3);
    Director::getInstance()->replaceScene(Scene::create());
    stage.frames(3);
    // The battle's sheets are unloaded; the pictures it showed stay in the texture cache, as on the phone.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), framesBefore);
    EXPECT_EQ(Ref::liveCount() - cachedTextures(), before);
}

INSTANTIATE_TEST_SUITE_P(AtEachSpeed, WholeBattle, ::testing::Values(1.0f, 2.0f, 3.0f));
