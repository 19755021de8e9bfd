/*
 * Plays the fruit-cutting game with simulated touches: fruits are thrown, a moving finger cuts
 * them, and the play ends when the clock runs out or the bomb is cut. Tests queue the kinds to be
 * thrown, let frames pass until enough fruits are in flight, then move a finger onto them. A cut
 * fruit scores at once but stays in the list until the next frame, so it matters whether a frame
 * passes between two cuts. At the end the tests check the pop-up and the saved gold, bonus and
 * best score.
 */
#include "MinigameStage.h"
#include "minigames/FruitSprite.h"
#include "minigames/GameLayer.h"
#include "minigames/GameLight.h"
#include "minigames/GameScene.h"
#include "minigames/SmallGameRewardLayer.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/ParticleSystem.h"

using namespace qoru;

namespace {

// The kinds are the numbers a throw draws first, so these two can be queued as they are.
constexpr int apple = 0;
constexpr int bomb = 5;

class GameLayerTest : public MinigameStage {
protected:
    // A practice play just started: its opening event played and the start message gone by.
    GameLayer* playing() {
        stage.run(GameScene::create());
        EXPECT_TRUE(playEvents());
        // The play starts half a second after its opening event ends; until then there is no
        // countdown to read.
        stage.advance(0.5f);
        GameLayer* game = stage.find<GameLayer>();
        EXPECT_NE(stage.findByName("countdown"), nullptr);
        return game;
    }
    // The draws of the next throws: each of the kind, starting at x 600 and turning by 0.
    static void throwKinds(const std::vector<int>& kinds) {
        // A throw uses four numbers, the kind first, so two apples queue eight. One number too few
        // would shift the meaning of the draws after it.
        std::vector<int> draws;
        for (int kind : kinds)
            draws.insert(draws.end(), {kind, 0, 0, 0});
        Random::shared().queue(draws);
    }
    // Lets frames pass until the play has the number of fruits in flight.
    void untilFlying(GameLayer* game, size_t count) {
        // The limit of 200 frames keeps a play that throws nothing from hanging the test. The loop
        // only waits for more fruits: if there are already too many, the check below fails.
        for (int frame = 0; frame < 200 && game->getFruits().size() < count; ++frame)
            stage.frames(1);
        ASSERT_EQ(game->getFruits().size(), count);
    }
    // A finger that comes down beside the fruit and moves onto it.
    void slash(FruitSprite* fruit) {
        // Copied before the touch, so the finger's path stays fixed whatever the cut does to the
        // fruit.
        Vec2 at = fruit->getPosition();
        stage.touchBegan(at + Vec2(0, 200));
        stage.touchMoved(at);
        stage.touchEnded(at);
    }
    // Reads the label without a null check, as score() does, so both may be called only once the
    // play has started.
    std::string countdown() { return static_cast<LabelAtlas*>(stage.findByName("countdown"))->getString(); }
    std::string score() { return static_cast<Label*>(stage.findByName("score"))->getString(); }
};

TEST_F(GameLayerTest, TheFirstEventIsMarkedWhenQueuedAndThePlayStartsHalfASecondAfterItsEnd) {
    stage.run(GameScene::create());
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 305);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(4)));
    EXPECT_EQ(stage.findByName("countdown"), nullptr);
    ASSERT_TRUE(playEvents());
    EXPECT_TRUE(stage.showsText(GameLayer::startMessage));
    EXPECT_EQ(stage.findByName("countdown"), nullptr);
    stage.advance(0.5f);
    EXPECT_EQ(countdown(), "15");
    EXPECT_EQ(score(), "当前得分：0");
    EXPECT_TRUE(stage.showsText("最高分：0"));
}

TEST_F(GameLayerTest, AnOpeningEventOfZeroStartsThePlayAtOnce) {
    tableRow(4)["firstEvent"] = Value(0);
    stage.run(GameScene::create());
    EXPECT_EQ(event(), nullptr);
    stage.advance(0.6f);
    EXPECT_EQ(countdown(), "15");
}

TEST_F(GameLayerTest, TheCountdownRunsFifteenSecondsAndAPlayWithoutCutsPaysOnlyTheBonus) {
    setGold(0);
    // A best score of 300 is there to show that a play ending with 0 does not overwrite it.
    profile().forever.highestScoreOfSmallGameMap["4"] = Value(300);
    GameLayer* game = playing();
    stage.advance(0.5f);
    EXPECT_EQ(countdown(), "15");
    // About 14.2 s into the play the clock still shows 1; one second later it has passed 15 s,
    // shows 0 and the play is over.
    stage.advance(13.7f);
    EXPECT_EQ(countdown(), "1");
    EXPECT_FALSE(game->getIsGameOver());
    stage.advance(1.0f);
    EXPECT_EQ(countdown(), "0");
    EXPECT_TRUE(game->getIsGameOver());
    SmallGameRewardLayer* popUp = stage.find<SmallGameRewardLayer>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getSmallGameID(), 4);
    boForever account = saved();
    EXPECT_EQ(account.gold.asInt(), 0);
    // The bonus is not queued and could be any goods in the range. Adding up the whole range finds
    // it wherever it falls, and would also show a second one.
    int bonus = 0;
    for (int goods = 12; goods <= 22; ++goods)
        bonus += valueAt(account.bagMap, std::to_string(goods)).asInt();
    EXPECT_EQ(bonus, 1) << "one bonus item of the goods 12 to 22";
    EXPECT_EQ(valueAt(account.highestScoreOfSmallGameMap, "4").asInt(), 300);
}

TEST_F(GameLayerTest, FruitsLeaveAtTheBottomAndTheFirstThrowIsTheExtraOne) {
    GameLayer* game = playing();
    throwKinds({apple, apple});
    stage.advance(0.7f);
    EXPECT_TRUE(game->getFruits().empty());
    untilFlying(game, 1);
    FruitSprite* extra = game->getFruits().front();
    EXPECT_EQ(extra->getNum(), apple);
    // The fruit has already moved by the time it is seen, so its x is compared with some room.
    EXPECT_NEAR(extra->getPositionX(), 600, 40);
    untilFlying(game, 2);
    stage.advance(2.4f);
    // The pointer is only compared, never read through, because the fruit may be gone by now.
    EXPECT_EQ(std::find(game->getFruits().begin(), game->getFruits().end(), extra), game->getFruits().end())
        << "the extra throw falls out after its 3 s flight";
    EXPECT_GT(game->getComboWindow(), 0) << "a fruit that leaves opens the combo window";
}

TEST_F(GameLayerTest, ACutScoresAHundredAndOneInsideTheComboWindowTwentyMore) {
    setGold(0);
    GameLayer* game = playing();
    throwKinds({apple, apple});
    untilFlying(game, 2);
    // Both pointers are taken before the first cut, since the list loses the cut fruit on the next
    // frame and the positions in it shift.
    FruitSprite* first = game->getFruits()[0];
    FruitSprite* second = game->getFruits()[1];
    slash(first);
    EXPECT_EQ(game->getScore(), 100) << "no fruit has left yet";
    EXPECT_TRUE(played(GameLayer::cutEffect));
    EXPECT_EQ(stage.findByName("combo"), nullptr);
    EXPECT_FLOAT_EQ(first->getScale(), 0);
    stage.frames(1);
    EXPECT_EQ(game->getFruits(), std::vector<FruitSprite*>{second}) << "a cut fruit leaves on the next frame";

    // The first cut fruit has just left the list, which opens the combo window. Five frames later
    // it is still open, so the second cut brings 100 + 20 and the score is 220.
    stage.frames(5);
    slash(second);
    EXPECT_EQ(game->getScore(), 220);
    EXPECT_EQ(score(), "当前得分：220");
    EXPECT_NE(stage.findByName("combo"), nullptr);

    stage.advance(2);
    EXPECT_EQ(stage.findByName("combo"), nullptr) << "the combo picture goes by itself";
}

TEST_F(GameLayerTest, OneMoveCutsOnlyTheOldestFruitUnderTheFingerAndATapCutsNothing) {
    GameLayer* game = playing();
    throwKinds({apple, apple});
    untilFlying(game, 2);
    FruitSprite* older = game->getFruits()[0];
    FruitSprite* newer = game->getFruits()[1];
    // With both fruits on one spot the finger touches both, so only their order in the list can
    // decide which one is cut.
    newer->setPosition(older->getPosition());
    stage.tap(older->getPosition());
    EXPECT_EQ(game->getScore(), 0) << "only moves cut";
    slash(older);
    EXPECT_EQ(game->getScore(), 100);
    EXPECT_FLOAT_EQ(older->getScale(), 0);
    EXPECT_GT(newer->getScale(), 0);
}

TEST_F(GameLayerTest, TheBombEndsThePlayAtOnceWithTheScoreSoFar) {
    setGold(0);
    GameLayer* game = playing();
    throwKinds({apple, bomb});
    untilFlying(game, 2);
    slash(game->getFruits()[0]);
    Random::shared().queue({0});
    // The finger comes down away from the fruits and is not lifted after the bomb, so the moves
    // further down belong to the same touch.
    stage.touchBegan(Vec2(10, 900));
    stage.touchMoved(game->getFruits()[1]->getPosition());
    EXPECT_TRUE(game->getIsGameOver());
    EXPECT_TRUE(played(GameLayer::bombEffect));
    ASSERT_NE(stage.find<SmallGameRewardLayer>(), nullptr);
    EXPECT_EQ(saved().gold.asInt(), 100);
    std::string shown = countdown();

    // Three seconds with another apple queued give the clock, the throws and the cutting a chance
    // to go on if the end had not stopped them.
    throwKinds({apple});
    stage.advance(3);
    for (FruitSprite* fruit : game->getFruits())
        stage.touchMoved(fruit->getPosition());
    stage.touchEnded(Vec2(10, 900));
    EXPECT_EQ(game->getScore(), 100) << "a finger still down cuts nothing more";
    // A single pop-up shows that the end of the play ran once.
    EXPECT_EQ(stage.collect([](Node* node) { return dynamic_cast<SmallGameRewardLayer*>(node) != nullptr; }).size(),
              1u);
    EXPECT_EQ(countdown(), shown) << "the clock stopped with the play";
}

// The best score after a play, by the best before and the fruits cut.
struct FruitBestCase {
    const char* name;
    // -1 leaves the profile without any best score, which is not the same as a stored 0.
    int before;
    // At most 2, because only two apples are thrown before the bomb.
    int cuts;
    int after;
};

class FruitBest : public GameLayerTest, public testing::WithParamInterface<FruitBestCase> {};

TEST_P(FruitBest, ChangesOnlyWhenBeaten) {
    const FruitBestCase& best = GetParam();
    if (best.before >= 0)
        profile().forever.highestScoreOfSmallGameMap["4"] = Value(best.before);
    GameLayer* game = playing();
    // The bomb is thrown last, which makes it the last fruit in the list and gives the test its
    // way to end the play.
    throwKinds({apple, apple, bomb});
    untilFlying(game, 2);
    // No frame passes between the cuts, so the combo window stays closed and two cuts make 200,
    // not 220. For the same reason the list does not shift and the index stays right.
    for (int cut = 0; cut < best.cuts; ++cut)
        slash(game->getFruits()[static_cast<size_t>(cut)]);
    stage.frames(1);
    // After the frame above the cut apples are gone: with one cut, an apple and the bomb remain,
    // which is 3 - 1 = 2.
    untilFlying(game, static_cast<size_t>(3 - best.cuts));
    slash(game->getFruits().back());
    ASSERT_TRUE(game->getIsGameOver());
    EXPECT_EQ(valueAt(saved().highestScoreOfSmallGameMap, "4").asInt(), best.after);
}

INSTANTIATE_TEST_SUITE_P(Scores, FruitBest,
                         testing::Values(FruitBestCase{"NoneBeforeNoCut", -1, 0, 0},
                                         FruitBestCase{"NoneBefore", -1, 1, 100}, FruitBestCase{"Equal", 100, 1, 100},
                                         FruitBestCase{"Beaten", 100, 2, 200}, FruitBestCase{"Higher", 300, 2, 300}),
                         [](const testing::TestParamInfo<FruitBestCase>& info) { return info.param.name; });

TEST_F(GameLayerTest, TheBladeFollowsTheFingerAndNeverStaysOnALayerThatGoes) {
    GameLayer* game = playing();
    // The blade belongs to a shared object and outlives the game layer, so it has to be taken off
    // a layer before that layer goes.
    ParticleSystem* blade = GameLight::getInstance()->getLight();
    ASSERT_NE(blade, nullptr);
    stage.touchBegan(Vec2(100, 100));
    EXPECT_EQ(blade->getParent(), game);
    stage.touchMoved(Vec2(200, 300));
    EXPECT_EQ(blade->getPosition(), Vec2(200, 300));
    stage.touchEnded(Vec2(200, 300));
    EXPECT_EQ(blade->getParent(), nullptr);

    stage.touchBegan(Vec2(100, 100));
    // The scene is replaced with the finger still down, so no touch end comes to take the blade
    // off.
    stage.run(Scene::create());
    stage.frames(1);
    EXPECT_EQ(blade->getParent(), nullptr) << "the layer left mid-touch";
}

TEST_F(GameLayerTest, TheBackKeySavesAndEndsTheAppAndTheMenuKeyDoesNothing) {
    playing();
    // Changed only in memory; 777 can be read back from the save only if the back key wrote it.
    profile().forever.gold = Value(777);
    stage.pressKey(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_FALSE(Director::getInstance()->hasEnded());
    stage.pressBack();
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    EXPECT_EQ(saved().gold.asInt(), 777);
}

} // namespace
