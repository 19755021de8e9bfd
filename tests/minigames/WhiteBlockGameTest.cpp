/*
 * These tests play the tile game on a simulated stage, with queued random draws that put its lines
 * in a known lane. play() brings a practice game past its opening event; tests then tap tiles
 * through their line index or tap beside them, and let frames pass to watch scrolling, misses and
 * the reward. The tiles live in the static list WhiteBlock::blocks, which the helpers search
 * directly. Index 1 is the lowest untapped tile and the others move down a number after each good
 * tap, so a test that follows one tile keeps its pointer.
 */
#include "MinigameStage.h"
#include "minigames/SmallGameRewardLayer.h"
#include "minigames/WhiteBlock.h"
#include "minigames/WhiteBlockGame.h"
#include "platform/engine/Label.h"

using namespace qoru;

namespace {

class WhiteBlockGameTest : public MinigameStage {
protected:
    // A practice play past its opening event, its five lines in the middle lane.
    WhiteBlockGame* play() {
        // Each of the five lines takes two draws, and the 1 chooses the middle lane. They are
        // queued before the scene is created, because creating it builds the first lines.
        std::vector<int> draws;
        for (int line = 0; line < 5; ++line)
            draws.insert(draws.end(), {1, 0});
        Random::shared().queue(draws);
        stage.run(WhiteBlockGame::createScene(false));
        EXPECT_TRUE(playEvents());
        return stage.find<WhiteBlockGame>();
    }
    static WhiteBlock* line(int index) {
        for (WhiteBlock* block : WhiteBlock::blocks)
            if (block->getLineIndex() == index)
                return block;
        // Null when no tile carries the index, for example before a new line has been added, so
        // callers check it first.
        return nullptr;
    }
    void tapLine(int index) {
        WhiteBlock* block = line(index);
        ASSERT_NE(block, nullptr) << "no line " << index;
        // The position is read at the moment of the tap, because the tiles may be scrolling.
        stage.tap(block->getPosition());
    }
    // An empty spot beside the tiles.
    void tapBeside() { stage.tap(Vec2(40, 300)); }
    std::string score() { return static_cast<Label*>(stage.findByName("score"))->getString(); }
};

TEST_F(WhiteBlockGameTest, TheGameIsMarkedWhenItsFirstEventEndsAndTheTilesScrollTwoSecondsLater) {
    stage.run(WhiteBlockGame::createScene(false));
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 307);
    EXPECT_EQ(WhiteBlock::blocks.size(), 5u);
    // Game 5 is not yet marked while event 307 is open; the mark comes with the event's end, so
    // leaving earlier would not count.
    EXPECT_FALSE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(5)));
    ASSERT_TRUE(playEvents());
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(5)));
    EXPECT_TRUE(stage.showsText(WhiteBlockGame::startMessage));

    float y = line(1)->getPositionY();
    // The two checks lie on either side of the two-second wait, at 1.9 and 2.1 seconds.
    stage.advance(1.9f);
    EXPECT_FLOAT_EQ(line(1)->getPositionY(), y);
    stage.advance(0.2f);
    EXPECT_LT(line(1)->getPositionY(), y);
}

TEST_F(WhiteBlockGameTest, AnOpeningEventOfZeroStartsThePlayAtOnce) {
    // The table row is changed before the scene is created. Without an event the mark is set
    // straight away, and the two-second wait still applies.
    tableRow(5)["firstEvent"] = Value(0);
    stage.run(WhiteBlockGame::createScene(false));
    EXPECT_EQ(event(), nullptr);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(5)));
    float y = line(1)->getPositionY();
    stage.advance(2.2f);
    EXPECT_LT(line(1)->getPositionY(), y);
}

TEST_F(WhiteBlockGameTest, OnlyTheLowestUntappedTileScoresAndAMissCountsOnlyOnceAHitStarted) {
    WhiteBlockGame* game = play();
    tapBeside();
    EXPECT_FALSE(game->getGameIsStarted());
    EXPECT_FALSE(played(WhiteBlockGame::missEffect)) << "empty screen before any hit is no miss";

    WhiteBlock* second = line(2);
    tapLine(2);
    // Tapping a tile out of turn starts the play but scores nothing, and from then on a tap beside
    // the tiles is a miss.
    EXPECT_TRUE(game->getGameIsStarted());
    EXPECT_EQ(game->getTapCount(), 0);
    EXPECT_EQ(second->getLineIndex(), 2);

    WhiteBlock* first = line(1);
    tapLine(1);
    EXPECT_EQ(game->getTapCount(), 1);
    EXPECT_EQ(score(), "当前得分：30");
    EXPECT_TRUE(played(WhiteBlockGame::tapEffect));
    EXPECT_EQ(first->getLineIndex(), 0);
    EXPECT_FLOAT_EQ(first->getScale(), 0.9f);
    EXPECT_EQ(second->getLineIndex(), 1);
    EXPECT_EQ(WhiteBlock::totalLineIndex, 4);
    stage.tap(first->getPosition());
    EXPECT_EQ(game->getTapCount(), 1) << "a tapped tile counts once";

    tapBeside();
    EXPECT_TRUE(played(WhiteBlockGame::missEffect));
    tapLine(1);
    EXPECT_EQ(game->getTapCount(), 1) << "taps are no longer heard";
    stage.advance(0.9f);
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr) << "the drop plays first";
    stage.advance(0.2f);
    ASSERT_NE(stage.find<SmallGameRewardLayer>(), nullptr);
    EXPECT_EQ(stage.find<SmallGameRewardLayer>()->getLocalZOrder(), 5);
    // The reward is one gold for each point of the score, added to the 20000 that the account
    // holds at the start.
    EXPECT_EQ(saved().gold.asInt(), 20000 + 30);
}

TEST_F(WhiteBlockGameTest, EveryFifthGoodTapSpeedsTheScrollingUpByHalfAPoint) {
    WhiteBlockGame* game = play();
    stage.advance(2.0f);
    // Pairs of good taps and points scrolled in one frame. The speed is 3 plus half a point for
    // every full five taps, so 4 taps still give 3.0 and 9 still give 3.5.
    const std::vector<std::pair<int, float>> steps = {{0, 3.0f}, {4, 3.0f}, {5, 3.5f}, {9, 3.5f}, {10, 4.0f}};
    for (const auto& [taps, speed] : steps) {
        // Tiles are tapped as they come into sight; new lines follow the tapped ones.
        while (game->getTapCount() < taps) {
            // New lines are added high above the visible part, so a tile is tapped only once it is
            // below 900. Until then a frame passes.
            if (line(1) && line(1)->getPositionY() < 900)
                tapLine(1);
            else
                stage.frames(1);
        }
        // The newest tile is the one measured, as it is far from the line where a tile is removed.
        WhiteBlock* tile = WhiteBlock::blocks.back();
        float y = tile->getPositionY();
        stage.frames(1);
        EXPECT_FLOAT_EQ(y - tile->getPositionY(), speed) << taps << " taps: one tick a frame";
    }
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr);
}

TEST_F(WhiteBlockGameTest, ATappedTileIsReplacedHigherUpAndAnUntappedOneEndsThePlayWhenItPasses) {
    setGold(0);
    profile().forever.highestScoreOfSmallGameMap["5"] = Value(60);
    play();
    WhiteBlock* tapped = line(1);
    tapLine(1);
    stage.advance(2.0f);
    // Stops when one more step of 3 points takes the tile to the line or past it, so the next
    // frame is the one that replaces it.
    while (tapped->getPositionY() > WhiteBlockGame::passLine + 3)
        stage.frames(1);
    // Where the tile stands after that step, worked out beforehand because it may no longer exist
    // by then. Below, its pointer is only compared, never followed.
    float last = tapped->getPositionY() - 3;
    stage.frames(1);
    EXPECT_EQ(std::find(WhiteBlock::blocks.begin(), WhiteBlock::blocks.end(), tapped), WhiteBlock::blocks.end());
    ASSERT_EQ(WhiteBlock::blocks.size(), 5u);
    WhiteBlock* added = WhiteBlock::blocks.back();
    // Four untapped lines remain, so the new one is number 5, placed 1300 points above the spot
    // where the tapped tile left.
    EXPECT_EQ(added->getLineIndex(), 5);
    EXPECT_FLOAT_EQ(added->getPositionY(), last + 1300);

    WhiteBlock* lowest = line(1);
    while (lowest->getPositionY() > WhiteBlockGame::passLine + 3)
        stage.frames(1);
    stage.frames(1);
    float stopped = lowest->getPositionY();
    stage.frames(5);
    EXPECT_GT(lowest->getPositionY(), stopped) << "the tiles move back up";
    // Five frames and 0.65 seconds make about 0.73 seconds, when the blinking still runs; 0.1
    // later the reward is there.
    stage.advance(0.65f);
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr) << "the passed tile blinks first";
    stage.advance(0.1f);
    EXPECT_TRUE(lowest->isVisible());
    ASSERT_NE(stage.find<SmallGameRewardLayer>(), nullptr);
    boForever account = saved();
    EXPECT_EQ(account.gold.asInt(), 30);
    EXPECT_EQ(valueAt(account.highestScoreOfSmallGameMap, "5").asInt(), 60) << "a lower score keeps the best";
}

// The best score after a play, by the best before and the good taps.
struct BestCase {
    const char* name;
    // A negative number stands for no stored score at all, which the screen shows as 0.
    int before;
    int taps;
    int after;
};

class WhiteBlockBest : public WhiteBlockGameTest, public testing::WithParamInterface<BestCase> {};

TEST_P(WhiteBlockBest, ChangesOnlyWhenBeaten) {
    const BestCase& best = GetParam();
    if (best.before >= 0)
        profile().forever.highestScoreOfSmallGameMap["5"] = Value(best.before);
    WhiteBlockGame* game = play();
    EXPECT_TRUE(stage.showsText("最高分：" + std::to_string(std::max(best.before, 0))));
    for (int tap = 0; tap < best.taps; ++tap)
        tapLine(1);
    if (best.taps == 0)
        tapLine(2);
    // Queued before the miss, as the draw for the bonus item is made when the play ends; 3 leads
    // to item 15.
    Random::shared().queue({3});
    tapBeside();
    stage.advance(1.1f);
    ASSERT_NE(stage.find<SmallGameRewardLayer>(), nullptr);
    EXPECT_EQ(game->getTapCount(), best.taps);
    boForever account = saved();
    EXPECT_EQ(valueAt(account.highestScoreOfSmallGameMap, "5").asInt(), best.after);
    EXPECT_EQ(valueAt(account.bagMap, "15").asInt(), 1) << "the bonus item";
}

INSTANTIATE_TEST_SUITE_P(Scores, WhiteBlockBest,
                         testing::Values(BestCase{"NoneBeforeNoTap", -1, 0, 0}, BestCase{"NoneBefore", -1, 2, 60},
                                         BestCase{"Equal", 60, 2, 60}, BestCase{"Beaten", 60, 3, 90},
                                         BestCase{"Higher", 90, 1, 90}),
                         [](const testing::TestParamInfo<BestCase>& info) { return info.param.name; });

TEST_F(WhiteBlockGameTest, NoTileOutlivesItsGameAndAgainStartsAFreshBoard) {
    setDiamonds(3);
    play();
    tapLine(1);
    tapBeside();
    stage.advance(1.1f);
    ASSERT_TRUE(stage.tapPicture("btn_again3.png"));
    EXPECT_EQ(runningName(), "WhiteBlockGame");
    // One frame lets the old scene go. The list and the line count are shared by all games, so
    // leftover tiles would make them larger than 5.
    stage.frames(1);
    EXPECT_EQ(WhiteBlock::blocks.size(), 5u);
    EXPECT_EQ(WhiteBlock::totalLineIndex, 5);
    EXPECT_NE(line(1), nullptr);

    stage.run(Scene::create());
    stage.frames(2);
    EXPECT_TRUE(WhiteBlock::blocks.empty());
}

} // namespace
