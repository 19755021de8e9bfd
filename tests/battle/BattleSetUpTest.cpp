/*
 * Checks what a battle layer holds once it is made from a stage row and the stored lineup: slot
 * texts, card places and stats, music, and null with a log line when the data cannot make a
 * battle. The tests change the profile or the manager's tables first and open the layer
 * afterwards, because creation reads them. Cases meant to fail call creatWithStageId directly, as
 * there is no layer to put on the stage. The last two tests let the clock run, to time the first
 * lunge and to see when the sprite sheets are unloaded.
 */
#include "BattleStage.h"

#include "core/GameAudio.h"
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/TextureCache.h"
#include "platform/engine/SpriteFrameCache.h"

using namespace qoru;

class BattleSetUp : public BattleStage {};

TEST_F(BattleSetUp, EmptyCellsLeaveTheirSlotsEmptyAndTheFirstFilledSlotActsFirst) {
    attackLayer* layer = open(5);
    ASSERT_NE(layer, nullptr);
    const ValueVector& slots = layer->getMonsterSlots();
    ASSERT_EQ(slots.size(), 5u);
    // A slot's text is its number, a bar and the monster's id, with 0 for an empty cell, so
    // "2|103" is monster 103 in slot 2.
    EXPECT_EQ(slots[0].asString(), "0|0");
    EXPECT_EQ(slots[1].asString(), "1|0");
    EXPECT_EQ(slots[2].asString(), "2|103");
    EXPECT_EQ(slots[4].asString(), "4|0");
    // The counter starts on the first filled slot; at 0 it would point at an empty one.
    EXPECT_EQ(layer->getmonsterAttackCount(), 2);
    ASSERT_EQ(layer->getMonsterCards().size(), 1u);
    // A card's tag is its slot, not its index in the list: the card at index 0 has tag 2.
    EXPECT_EQ(layer->getMonsterCards()[0]->getTag(), 2);
}

TEST_F(BattleSetUp, MonstersStandAtTheirSlotsWithSlotZeroLargerAndInFront) {
    attackLayer* layer = open(3);
    ASSERT_NE(layer, nullptr);
    const std::vector<monsterCard*>& cards = layer->getMonsterCards();
    ASSERT_EQ(cards.size(), 3u);
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    EXPECT_EQ(cards[0]->getTag(), 0);
    EXPECT_FLOAT_EQ(cards[0]->getScale(), 1.1f);
    EXPECT_EQ(cards[0]->getLocalZOrder(), 5);
    EXPECT_EQ(cards[0]->getPosition(), origin + Vec2(320, 560));
    EXPECT_FLOAT_EQ(cards[1]->getScale(), 1.0f);
    EXPECT_EQ(cards[1]->getLocalZOrder(), 3);
    // Row 3 fills slots 0, 2 and 4, and the orders 5, 3 and 1 are 5 minus the slot.
    EXPECT_EQ(cards[2]->getLocalZOrder(), 1);
    // Stats of the monster table: hit points and defence doubled, attack times 1.6.
    EXPECT_EQ(cards[0]->getMonsterHp(), 2 * 80);
    // 30 x 1.6 is 48, worked out in double and then narrowed to the float the card holds.
    EXPECT_FLOAT_EQ(cards[0]->getMonsterAttack(), static_cast<float>(30 * 1.6));
    EXPECT_FLOAT_EQ(cards[0]->getMonsterDefense(), 10.0f);
    EXPECT_FLOAT_EQ(cards[0]->getMonsterCrit(), 20.0f);
}

TEST_F(BattleSetUp, CompanionsKeepTheirColumnsAroundEmptySlots) {
    // A companion in the lineup without a record makes creation fail, so both get one before the
    // lineup names them.
    owns("5");
    owns("7");
    lineupOf({0, 5, 0, 7});
    attackLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    const std::vector<teammatesCard*>& cards = layer->getTeammateCards();
    ASSERT_EQ(cards.size(), 2u);
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    EXPECT_EQ(cards[0]->getteammatesId(), 5);
    // The list holds no gaps, yet each x follows the lineup slot: slots 1 and 3 lie two columns
    // apart, 536 - 248 = 288.
    EXPECT_EQ(cards[0]->getPosition(), origin + Vec2(248, 236));
    EXPECT_EQ(cards[1]->getteammatesId(), 7);
    EXPECT_EQ(cards[1]->getPosition(), origin + Vec2(536, 236));
}

TEST_F(BattleSetUp, TheLastSectionOfAChapterPlaysItsOwnMusic) {
    struct Case {
        int section;
        const char* music;
    };
    // music() gives the last background track played. With section 3 first, section 1 passes only
    // if it really starts another track.
    for (Case c : {Case{3, "music/music_17.mp3"}, Case{1, "music/music_16.mp3"}, Case{2, "music/music_16.mp3"}}) {
        manager()->getGameAudio()->stopBackMusic();
        ASSERT_NE(open(1, 1, c.section), nullptr);
        EXPECT_EQ(music(), c.music) << "section " << c.section;
    }
}

TEST_F(BattleSetUp, ALineupStoredAsTextsOrShortIsReadAsFourSlots) {
    profile().player.teammatesList = ValueVector{Value("4")};
    attackLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    const ValueVector& lineup = layer->getLineup();
    // One text is stored, but the layer's lineup has four numbers; the missing ones read 0, an
    // empty slot, so a single card is made.
    ASSERT_EQ(lineup.size(), 4u);
    EXPECT_EQ(lineup[0].asInt(), 4);
    EXPECT_EQ(lineup[1].asInt(), 0);
    ASSERT_EQ(layer->getTeammateCards().size(), 1u);
}

TEST_F(BattleSetUp, DataThatCannotMakeABattleGivesNoLayerAndALogLine) {
    manager()->fightMap["90"] = Value(ValueMap{{"bg", Value("3")}, {"position1", Value("")}});
    manager()->fightMap["91"] = Value(ValueMap{{"bg", Value("3")}, {"position2", Value("999")}});
    struct Case {
        int row;
        std::vector<int> lineup;
        const char* logged;
    };
    // The first three cases keep a good lineup and vary the row; the last three keep row 1, which
    // opens in other tests, and vary the lineup.
    const Case cases[] = {
        {77, {2, 4, 0, 0}, "no stage 77"},
        {90, {2, 4, 0, 0}, "has no monster"},
        {91, {2, 4, 0, 0}, "monster 999 is not in the monster table"},
        {1, {}, "has no companion"},
        {1, {0, 0, 0, 0}, "has no companion"},
        {1, {9, 0, 0, 0}, "companion 9 of the lineup has no record"},
    };
    for (const Case& c : cases) {
        lineupOf(c.lineup);
        // A new capture for each case, begun before the call, keeps a line logged by an earlier
        // case from satisfying this one; two cases expect the same text.
        LogCapture log;
        EXPECT_EQ(attackLayer::creatWithStageId(c.row, 1, 1), nullptr) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

TEST_F(BattleSetUp, ABattleThatCannotBeMadeLeavesNothingBehind) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // A row the table lacks fails before anything is built; without the monster table the sheets, the
    // background and the companions' cards are built before no monster can be made.
    const ValueMap monsters = manager()->monsterMap;
    for (bool damagedMonsters : {false, true}) {
        manager()->monsterMap = damagedMonsters ? ValueMap() : monsters;
        // Leftovers must go before the counts are taken, or their later release would hide a leak.
        // The pool is drained first because a texture counts as unused only when no object holds
        // it any more.
        AutoreleasePool::drainSettled();
        TextureCache::getInstance()->removeUnusedTextures();
        const long objects = Ref::liveCount();
        const size_t listeners = dispatcher->getListenerCount();
        const size_t frameCount = frames->getSpriteFrameCount();

        EXPECT_EQ(attackLayer::creatWithStageId(damagedMonsters ? 1 : 99, 1, 1), nullptr);
        AutoreleasePool::drainSettled();
        TextureCache::getInstance()->removeUnusedTextures();
        EXPECT_EQ(Ref::liveCount(), objects) << (damagedMonsters ? "damaged monster table" : "row 99");
        EXPECT_EQ(dispatcher->getListenerCount(), listeners);
        EXPECT_EQ(frames->getSpriteFrameCount(), frameCount);
        EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("textures/tAttack.plist"));
    }
}

TEST_F(BattleSetUp, TheFirstTurnStartsAfterOneAndAHalfSecondsOfBattleClock) {
    struct Case {
        float speed;
        float start;
    };
    // The stage advances in real seconds while the battle clock runs at the set speed, so the wait
    // is 1.5 / speed: 0.75 s at 2 and 0.5 s at 3.
    for (Case c : {Case{1, 1.5f}, Case{2, 0.75f}, Case{3, 0.5f}}) {
        setSpeed(c.speed);
        attackLayer* layer = open(1);
        ASSERT_NE(layer, nullptr);
        teammatesCard* first = layer->getTeammateCards()[0];
        const float restY = first->getPositionY();
        // Looks 0.05 s before and 0.05 s after the expected start; at speed 1 the card rests at
        // 1.45 s and has risen at 1.55 s.
        stage.advance(c.start - 0.05f);
        EXPECT_FLOAT_EQ(first->getPositionY(), restY) << "x" << c.speed;
        stage.advance(0.1f);
        EXPECT_GT(first->getPositionY(), restY) << "x" << c.speed << ": the lunge has begun";
    }
}

TEST_F(BattleSetUp, DestroyingTheBattleUnloadsItsSheetsOnceNoBattleUsesThem) {
    attackLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("textures/tAttack.plist"));
    stage.advance(4);
    ASSERT_GE(layer->getLoadedSheets().size(), 3u) << "a skill animation has played";
    // The name is copied because the layer is gone by the time it is needed below. Entries carry
    // no extension, so ".plist" is added there.
    const std::string skill = layer->getLoadedSheets()[2].asString();

    // A second battle before the first is gone keeps the frames.
    attackLayer* next = open(1);
    ASSERT_NE(next, nullptr);
    // These frames let the scene change finish and the first layer go; its end must not take away
    // frames the second battle still uses.
    stage.frames(2);
    EXPECT_NE(frames->findSpriteFrame("fight_dou_1.png"), nullptr);

    // An empty scene replaces the second battle, so no battle needs the sheets, neither the common
    // one nor the one loaded by the skill.
    stage.run(Scene::create());
    stage.frames(2);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("textures/tAttack.plist"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(skill + ".plist"));
}
