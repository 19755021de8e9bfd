/*
 * Checks what GameManager holds once it is made: its tables, its starting values, the
 * sensitive-word list and the battle's own scheduler and action manager. The tables are read while
 * the manager is created, so a test that changes the asset folders, hooks the reads or captures
 * the log does so before it first asks for the manager. The battle tests run nodes in a scene and
 * compare elapsed action time, since battle actions have their own time scale but still stop with
 * the director.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "GameStart.h"
#include "core/GameAudio.h"
#include "core/SensitiveWords.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"

using namespace qoru;

namespace {

const char* const tables[] = {
    "zh-cn/data/monster.plist",
    "zh-cn/data/fitSkill.plist",
    "zh-cn/data/rewardDaily.plist",
    "zh-cn/data/rewardDailyRepeat.plist",
    "zh-cn/data/rewardPay.plist",
    "zh-cn/data/rewardSpecialPrice.plist",
    "zh-tw/data/rewardTask.plist",
    "zh-cn/data/otherEvent.plist",
    "zh-cn/data/stateEvent.plist",
    "zh-tw/data/smallGames.plist",
    "zh-cn/data/teammateEmotes.plist",
    "zh-cn/data/hotSpringsLevel.plist",
    "zh-cn/data/hotSpringEvent.plist",
    "zh-cn/data/eventPhotos.plist",
    "zh-cn/data/emotePosition.plist",
    "zh-cn/data/foreverLockSection.plist",
    "zh-cn/data/giftProps.plist",
    "zh-cn/data/endEvent.plist",
    "zh-cn/data/clothes.plist",
    "zh-tw/csv/reward.csv",
    "zh-tw/csv/fight.csv",
    "zh-tw/csv/end.csv",
    "sensitive.txt",
};

std::string cell(const ValueMap& table, const std::string& row, const std::string& column) {
    return valueAt(valueAt(table, row).asValueMap(), column).asString();
}

} // namespace

TEST_F(GameStart, CreationReadsEveryTableOnce) {
    std::map<std::string, int> reads;
    // What the hook returns is used as the file's content, so it has to decode the bytes itself,
    // or enciphered tables would stay unreadable.
    FileUtils::getInstance()->setReadHook([&reads](const std::string& path, std::string bytes) {
        // Cuts off the asset root and the slash after it, leaving a path in the form listed in
        // tables.
        ++reads[path.substr(packedAssets().size() + 1)];
        return ResourcesDecode::sharedDecode()->decodeData(std::move(bytes));
    });
    GameManager* first = GameManager::shareGameManager();
    // Asked for again before the counts are checked, so a second reading would show as 2.
    EXPECT_EQ(GameManager::shareGameManager(), first);
    // A table that was not read is inserted here with 0 and fails under its own path.
    for (const char* table : tables)
        EXPECT_EQ(reads[table], 1) << table;
}

TEST_F(GameStart, PropertiesStartAtRest) {
    GameManager* m = manager();
    EXPECT_EQ(m->getPerPowerTime(), 300);
    EXPECT_EQ(m->getsceneTag(), 0);
    EXPECT_EQ(m->getNumOfStar(), 0);
    EXPECT_EQ(m->getSharedCGID(), 0);
    EXPECT_EQ(m->getHotSpringTime(), 0);
    EXPECT_EQ(m->getPowerSecond(), 0);
    EXPECT_EQ(m->getNowTimeFromServer(), 0);
    for (bool flag : {m->getLoaded(), m->getisSevenDay(), m->getisGuide(), m->getIsNewWorld(), m->getNeedShowTreat(),
                      m->getNeedShowGift(), m->getIsReview(), m->getInitedNowPower()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(m->uid, "888888");
    EXPECT_EQ(m->nickname, "888888");
    EXPECT_EQ(m->avatar, 27);
    EXPECT_EQ(m->referer, "");
    EXPECT_EQ(m->affiliate_num + m->request_item + m->request_cd + m->send_gift_today + m->invite_c01, 0);
    EXPECT_NE(m->getPlayer(), nullptr);
    EXPECT_NE(m->getGameAudio(), nullptr);
    EXPECT_NE(m->getGameMovie(), nullptr);
    EXPECT_NE(m->getPlovex(), nullptr);
}

// The sample set exercises every path: plain property lists, enciphered ones, CSV tables and a CSV table
// behind the resource encipherment as well.
TEST_F(GameStart, TablesHoldTheSampleRows) {
    GameManager* m = manager();
    EXPECT_EQ(cell(m->rewardMap, "39", "title"), "金币");
    EXPECT_EQ(cell(m->rewardMap, "41", "blood"), "30");
    EXPECT_EQ(cell(m->fightMap, "2", "position3"), "102");
    EXPECT_EQ(cell(m->endMap, "1", "name"), "长相守");
    EXPECT_EQ(valueAt(valueAt(m->hotSpringsLevelMap, "1").asValueMap(), "time").asInt(), 290);
    EXPECT_EQ(m->hotSpringsLevelMap.size(), 14u);
    EXPECT_EQ(valueAt(m->smallGamesMap, "6").asValueMap().size(), 4u);
    EXPECT_EQ(valueAt(m->clothesMap, "27").asInt(), 34);
    EXPECT_EQ(m->giftProps.size(), 14u);
    ASSERT_FALSE(m->sensitiveWords.empty());
    EXPECT_EQ(m->sensitiveWords.front().asString(), "反动");
    // The empty word after the last line end, as wordsOf produces it.
    EXPECT_EQ(m->sensitiveWords.back().asString(), "");
    for (const ValueVector* list : {&m->fitSkillVec, &m->rewardDailyVec, &m->rewardDailyRepeatVec, &m->rewardPayVec,
                                    &m->rewardTaskVec, &m->foreverLockSectionVec})
        EXPECT_FALSE(list->empty());
    for (const ValueMap* map :
         {&m->monsterMap, &m->rewardSpecialPriceMap, &m->otherEventMap, &m->stateEventMap, &m->teammateEmotesMap,
          &m->hotSpringEventMap, &m->eventPhotosMap, &m->emotePositionMap, &m->endEventMap})
        EXPECT_FALSE(map->empty());
}

TEST_F(GameStart, MissingTablesReadAsEmpty) {
    // Has to come before manager(), because the tables are read on creation.
    FileUtils::getInstance()->setAssetRoot(folder.path() + "/none");
    GameManager* m = manager();
    EXPECT_TRUE(m->monsterMap.empty());
    EXPECT_TRUE(m->rewardMap.empty());
    // Without a file the list is not empty but holds one empty word, the same as for an empty
    // text.
    ASSERT_EQ(m->sensitiveWords.size(), 1u);
    EXPECT_EQ(m->sensitiveWords[0].asString(), "");
}

TEST_F(GameStart, TheProfileKnowsTheClothesTable) {
    size_t clothes = profile().forever.clothesArray.size();
    profile().addGoods(28, 1);
    profile().addGoods(60, 2);
    // Of the two items, 28 is taken as clothing; 60 goes to the bag with its count of 2.
    EXPECT_EQ(profile().forever.clothesArray.size(), clothes + 1);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.clothesArray, Value(28)));
    EXPECT_EQ(valueAt(profile().forever.bagMap, "60").asInt(), 2);
}

struct WordCase {
    const char* name;
    std::string text;
    std::vector<std::string> words;
};

class GameManagerWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(GameManagerWords, OneWordALine) {
    ValueVector words = GameManager::wordsOf(GetParam().text);
    std::vector<std::string> texts;
    for (const Value& word : words)
        texts.push_back(word.asString());
    EXPECT_EQ(texts, GetParam().words);
}

// Text is cut at LF, and a CR before it is dropped. What follows the last LF is a word too, even
// when empty: "ab\nabc\n" gives three words and an empty text gives one.
INSTANTIATE_TEST_SUITE_P(Files, GameManagerWords,
                         ::testing::Values(WordCase{"crLf", "ab\r\nabc\r\n", {"ab", "abc", ""}},
                                           // A last line without its line end keeps its last character.
                                           WordCase{"lastLineUnended", "ab\r\nabc", {"ab", "abc"}},
                                           WordCase{"lfOnly", "ab\nabc\n", {"ab", "abc", ""}},
                                           WordCase{"empty", "", {""}}),
                         [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// A word list that gives no word, whatever the reason, lets names pass unfiltered and says so once, with the
// reason.
struct WordListCase {
    const char* name;
    // Nothing: no file at all.
    std::optional<std::string> file;
    const char* reported;
};

class WordListWithoutWords : public GameStart, public ::testing::WithParamInterface<WordListCase> {};

TEST_P(WordListWithoutWords, IsReportedOnceAndNamesPassUnfiltered) {
    TestFolder assets;
    // A given file shadows the packed word list while the other tables still load. With no file
    // the asset root itself has to move, since the packed list would be found otherwise.
    if (GetParam().file) {
        assets.write("sensitive.txt", *GetParam().file);
        FileUtils::getInstance()->addSearchPath(assets.path(), true);
    } else {
        FileUtils::getInstance()->setAssetRoot(assets.path());
    }
    // Starts before the manager exists, so a report made while loading counts as well as one made
    // while filtering.
    LogCapture log;
    GameManager* made = manager();
    // The blank at the end is cut off even though no word is filtered. The second call is there to
    // show that using the list again adds no further report.
    EXPECT_EQ(SensitiveWords::filterTypedName("坏人 ", made->sensitiveWords), "坏人");
    EXPECT_EQ(SensitiveWords::filterTypedName("坏人", made->sensitiveWords), "坏人");
    std::vector<std::string> reports;
    // Other tables may log as well when the asset root is empty, so lines are picked by the file
    // name.
    for (const std::string& line : log.lines())
        if (line.find("sensitive.txt") != std::string::npos)
            reports.push_back(line);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(GetParam().reported), std::string::npos) << reports[0];
}

// onlyLineEnds holds two line ends and so yields three empty words: a list counts as empty when no
// word in it has text, not when it has no entries.
INSTANTIATE_TEST_SUITE_P(
    Files, WordListWithoutWords,
    ::testing::Values(WordListCase{"missing", std::nullopt, "not found"},
                      // The marker of an enciphered file followed by too little to decipher.
                      WordListCase{"undecipherable", std::string(resourceSign) + "xy", "is damaged"},
                      WordListCase{"empty", std::string(), "is empty"},
                      WordListCase{"onlyLineEnds", std::string("\r\n\r\n"), "is empty"}),
    [](const ::testing::TestParamInfo<WordListCase>& info) { return std::string(info.param.name); });

TEST(GameManagerRewards, ARewardListHoldsOneMapAsGiven) {
    ValueVector rewards = GameManager::getRewardValueMap(Value(39), Value(100));
    ASSERT_EQ(rewards.size(), 1u);
    const ValueMap& reward = rewards[0].asValueMap();
    EXPECT_EQ(reward.size(), 2u);
    EXPECT_EQ(valueAt(reward, "rewardId"), Value(39));
    EXPECT_EQ(valueAt(reward, "num"), Value(100));
}

// Ten seconds of nothing: enough to read how much time an action manager gave it.
class Idle : public ActionInterval {
public:
    static Idle* create() {
        auto* idle = new Idle();
        idle->initWithDuration(10);
        idle->autorelease();
        return idle;
    }
    // An idle has no settings to carry over apart from its fixed duration, so a fresh one serves
    // both as copy and as reverse.
    Idle* clone() const override { return create(); }
    Idle* reverse() const override { return create(); }
};

// The battle's actions follow its own time scale; the rest of the game keeps its pace.
TEST_F(GameStart, TheBattleSchedulerSpeedsOnlyItsOwnActions) {
    GameManager* m = manager();
    Node* battleNode = Node::create();
    Node* otherNode = Node::create();
    Scene* scene = Scene::create();
    scene->addChild(battleNode);
    scene->addChild(otherNode);
    stage.run(scene);
    // Set before runAction, which hands the action to the manager the node has at that moment.
    battleNode->setActionManager(m->getBattleActionManager());
    m->getBattleScheduler()->setTimeScale(2);
    auto* fast = static_cast<Idle*>(battleNode->runAction(Idle::create()));
    auto* normal = static_cast<Idle*>(otherNode->runAction(Idle::create()));
    stage.advance(1.0f);
    // One second at scale 2 counts as two; the tolerance leaves room for frame steps that do not
    // add up exactly.
    EXPECT_NEAR(fast->getElapsed(), 2.0f, 0.05f);
    EXPECT_NEAR(normal->getElapsed(), 1.0f, 0.05f);
}

// The manager is made once and outlives any reset of the director: the battle's clock keeps going.
TEST_F(GameStart, TheBattleClockKeepsTickingAfterTheDirectorIsReset) {
    // Made before the second Stage, so that its battle scheduler has to survive the reset of the
    // director.
    GameManager* m = manager();
    Stage afterReset;
    Node* battleNode = Node::create();
    Scene* scene = Scene::create();
    scene->addChild(battleNode);
    afterReset.run(scene);
    battleNode->setActionManager(m->getBattleActionManager());
    auto* idle = static_cast<Idle*>(battleNode->runAction(Idle::create()));
    afterReset.advance(1.0f);
    EXPECT_NEAR(idle->getElapsed(), 1.0f, 0.05f);
    Director::getInstance()->pause();
    afterReset.advance(1.0f);
    EXPECT_NEAR(idle->getElapsed(), 1.0f, 0.05f) << "a paused director stops the battle too";
    // The director is shared, so it must not stay paused for the tests that follow.
    Director::getInstance()->resume();
}
