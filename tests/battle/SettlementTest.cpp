/*
 * Settles fights on a prepared profile and checks what a win or a loss does to experience, gold,
 * level, bag and the list of fights won. Most tests set the profile first, since whether the row
 * is already in that list decides between full and half experience. They call settle with a row
 * and a number of stars, compare the payout, and then press OK to see what follows: a gift, a
 * level-up pop-up, the end of the battle or the section list. Fragment drops run as a table of
 * cases with fixed random draws.
 */
#include "BattleRoad.h"

#include <climits>

#include "platform/base/Log.h"
#include "story/ChapterDetailsListLayer.h"

using namespace qoru;

class Settlement : public BattleRoad {
protected:
    int gold() { return profile().forever.gold.asInt(); }
    int exp() { return profile().player.exp.asInt(); }
    // Bag entries are keyed by the id written as text, so piece 34 is found under "34".
    int bag(int id) { return valueAt(profile().forever.bagMap, std::to_string(id)).asInt(); }
};

TEST(SettlementLevels, EachLevelNeedsFiftyMoreThanTheLast) {
    // The steps are 30, 80, 130 and 180, which puts the limits at 30, 110, 240 and 420. Reaching a
    // limit exactly already gives the new level, as 29 and 30 show.
    const std::pair<int, int> cases[] = {{0, 1}, {29, 1}, {30, 2}, {109, 2}, {110, 3}, {239, 3}, {240, 4}, {420, 5}};
    for (auto [experience, level] : cases)
        EXPECT_EQ(SettleMentLayer::levelForExperience(experience), level) << experience;
}

TEST_F(Settlement, AFirstWinPaysTheFullExperienceAndGoldAndOffersTheEssence) {
    int goldBefore = gold();
    SettleMentLayer* shown = settle(1, 2);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().player.attackVector, Value(1)));
    EXPECT_EQ(exp(), 50);
    EXPECT_EQ(gold(), goldBefore + 150) << "the two-star column of row 1";
    EXPECT_EQ(manager()->getNumOfStar(), 2);
    // 41 is the extra of a first win; the repeated win in the next test lists 39 alone.
    EXPECT_EQ(shown->getRewards(), (ValueVector{Value(39), Value(41)}));
    EXPECT_TRUE(shown->getIsLevelUp()) << "50 experience reach level 2";

    // The stars drop one by one, then the rewards; OK last.
    stage.advance(0.2f);
    EXPECT_EQ(stage.collect([](Node* n) { return n->getName() == "fight_star_1.png"; }).size(), 1u);
    EXPECT_EQ(stage.findByName("btn_sure_m.png"), nullptr);
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(stage.collect([](Node* n) { return n->getName() == "fight_star_1.png"; }).size(), 2u);
    EXPECT_NE(stage.findByText(":150"), nullptr) << "the gold shown is the gold paid";
    EXPECT_NE(stage.findByName("reward_41"), nullptr);
    auto* gift = stage.find<SendLiJHLayer>();
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getLocalZOrder(), attackLayer::settlementZ + 1);
    EXPECT_TRUE(gift->getIsLevelUp()) << "the level-up pop-up waits for the gift";
    // The gift lies one step above the settlement, and the battle does not count as over while it
    // is open.
    EXPECT_EQ(over, 0);
    EXPECT_EQ(valueAt(profile().getteammateWithId("4"), "ID").asInt(), 4);
    // The win is on disk once the settlement is left.
    Player* saved = reloaded();
    EXPECT_EQ(saved->forever.gold.asInt(), goldBefore + 150);
    EXPECT_EQ(saved->player.exp.asInt(), 50);
    // 50 experience lie between the limits 30 and 110, hence level 2.
    EXPECT_EQ(saved->player.level.asInt(), 2);
}

TEST_F(Settlement, ARepeatedWinPaysHalfTheExperienceAndGoesOnWithTheSection) {
    fightRow("77",
             {{"star1", Value("10")}, {"star2", Value("20")}, {"star3", Value("30")}, {"experience", Value("25")}});
    // The won row is stored as text here and as a number in other tests. It must be recognised
    // either way, or this win would pay the full 25.
    profile().player.attackVector.push_back(Value("77"));
    SettleMentLayer* shown = settle(77, 3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(exp(), 12) << "25 / 2 rounded down";
    EXPECT_EQ(shown->getRewards(), ValueVector{Value(39)});
    // 12 experience stay below the 30 needed for level 2, so OK leads straight to the end of the
    // battle.
    EXPECT_FALSE(shown->getIsLevelUp());
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(battleGone());
    EXPECT_EQ(reloaded()->player.exp.asInt(), 12);
}

TEST_F(Settlement, ALossChangesNothingAndLeadsToTheSectionList) {
    int goldBefore = gold();
    SettleMentLayer* shown = settle(1, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(stage.findByPicture("settle/fight_lose.png"), nullptr);
    EXPECT_EQ(stage.findByName("fight_star_1.png"), nullptr);
    ASSERT_TRUE(pressOk());
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "ChapterDetailsListLayer");
    EXPECT_NE(stage.findByName("needTreat"), nullptr) << "the list offers the treatment the loss asked for";
    EXPECT_EQ(exp(), 0);
    EXPECT_EQ(gold(), goldBefore);
    // A lost fight does not enter the list, so a later win of the same row still counts as the
    // first.
    EXPECT_TRUE(profile().player.attackVector.empty());
    EXPECT_EQ(over, 0);
}

struct FragmentCase {
    const char* name;
    int limitPower;
    std::vector<int> ownedClothes;
    std::vector<std::pair<int, int>> bag;
    // The random draws in the order they are used: the first decides whether a piece drops at all,
    // the second picks one of the pieces on offer.
    std::vector<int> draws;
    // The piece expected to drop, with 0 for none.
    int fragment;
};

class SettlementFragments : public Settlement, public ::testing::WithParamInterface<FragmentCase> {};

TEST_P(SettlementFragments, OnlyClothesNotOwnedWithFewerThanAHundredPiecesDrop) {
    const FragmentCase& c = GetParam();
    profile().forever.limitPower = Value(c.limitPower);
    for (int cloth : c.ownedClothes)
        profile().forever.clothesArray.push_back(Value(cloth));
    for (auto [id, count] : c.bag)
        profile().forever.bagMap[std::to_string(id)] = Value(count);
    // The row counts as won before, which keeps the first-win reward 41 out of the list that is
    // compared below.
    profile().player.attackVector.push_back(Value(1));
    // Read before the settlement, because settling adds the piece: a bag with 99 must hold 100
    // afterwards.
    int before = c.fragment ? bag(c.fragment) : 0;
    SettleMentLayer* shown = settle(1, 1, c.draws);
    ASSERT_NE(shown, nullptr);
    if (c.fragment == 0) {
        EXPECT_EQ(shown->getRewards(), ValueVector{Value(39)});
        return;
    }
    EXPECT_EQ(shown->getRewards(), (ValueVector{Value(39), Value(c.fragment)}));
    EXPECT_EQ(bag(c.fragment), before + 1);
}

// A first draw of 80 gives nothing, while 10 lets a piece drop. A limit of 59 offers piece 34, 60
// adds 35 and 61 adds 36. Owning cloth 28 takes 34 off the offer and cloth 32 takes off 35, so
// with both owned and a limit of 61 a second draw of 0 gives 36.
INSTANTIATE_TEST_SUITE_P(Cases, SettlementFragments,
                         ::testing::Values(FragmentCase{"TheRollFails", 100, {}, {}, {80}, 0},
                                           FragmentCase{"FiftyNineOffersOnlyTheFirst", 59, {}, {}, {10, 5}, 34},
                                           FragmentCase{"SixtyOffersTwo", 60, {}, {}, {10, 1}, 35},
                                           FragmentCase{"SixtyOneOffersThree", 61, {}, {}, {10, 2}, 36},
                                           FragmentCase{"AnOwnedClothIsSkipped", 61, {28, 32}, {}, {10, 0}, 36},
                                           FragmentCase{"AFullBagIsSkipped", 60, {}, {{34, 100}}, {10, 0}, 35},
                                           FragmentCase{"NinetyNineStillDrops", 59, {}, {{34, 99}}, {10, 0}, 34},
                                           FragmentCase{"NothingEligible", 59, {28}, {}, {10, 0}, 0}),
                         [](const ::testing::TestParamInfo<FragmentCase>& info) {
                             // The names become part of the test names, so they must be unique and
                             // use only letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(Settlement, ARowWithoutItsGoldColumnPaysNoGoldAndSaysSo) {
    // The row has no star2 column, and the fight is settled with two stars. The missing amount
    // counts as 0, the log names the column, and the settlement still ends normally.
    fightRow("78", {{"star1", Value("10")}, {"experience", Value("4")}});
    profile().player.attackVector.push_back(Value(78));
    int before = gold();
    LogCapture log;
    SettleMentLayer* shown = settle(78, 2);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(gold(), before);
    EXPECT_EQ(shown->getGold(), 0);
    EXPECT_TRUE(log.contains("star2"));
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(over, 1);
}

TEST_F(Settlement, TheLevelOnlyRisesAndARiseOpensTheLevelUpPopUp) {
    profile().player.attackVector.push_back(Value(1));
    // A repeated win adds 25, half of row 1's 50. That makes 125, which lies between 110 and 240
    // and so gives level 3.
    profile().player.exp = Value(100);
    SettleMentLayer* shown = settle(1, 3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(exp(), 125);
    EXPECT_EQ(profile().player.level.asInt(), 3) << "two levels at once, set once";
    EXPECT_TRUE(shown->getIsLevelUp());
    ASSERT_TRUE(pressOk());
    auto* levelUp = stage.find<LevelUpLayer>();
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLocalZOrder(), attackLayer::settlementZ + 1);
    // Cleared once the pop-up is open. With a gift in between, as after a first win, the flag is
    // handed on to the gift instead.
    EXPECT_FALSE(shown->getIsLevelUp());
    EXPECT_EQ(over, 0);
}

TEST_F(Settlement, AStoredLevelAboveTheExperiencesStaysAndShowsNoPopUp) {
    profile().player.attackVector.push_back(Value(1));
    // The 25 experience of this win would give only level 1. The stored 7 is kept, and since
    // nothing rose, OK ends the battle at once.
    profile().player.level = Value(7);
    SettleMentLayer* shown = settle(1, 3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(profile().player.level.asInt(), 7);
    EXPECT_FALSE(shown->getIsLevelUp());
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(stage.find<LevelUpLayer>(), nullptr);
    EXPECT_EQ(over, 1);
}

TEST_F(Settlement, ExperienceAndGoldAtTheLargestIntegerStayThere) {
    // Both passes are needed because a first win adds the full experience and a repeated one adds
    // half. Neither sum may wrap around to a negative number.
    for (bool firstWin : {true, false}) {
        SCOPED_TRACE(firstWin ? "a first win" : "a repeated win");
        profile().player.attackVector.clear();
        if (!firstWin)
            profile().player.attackVector.push_back(Value(1));
        profile().player.exp = Value(INT_MAX);
        profile().forever.gold = Value(INT_MAX);
        SettleMentLayer* shown = settle(1, 3);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(exp(), INT_MAX);
        EXPECT_EQ(gold(), INT_MAX);
        // Takes away the settlement of this pass, so that the next one does not run on top of it.
        shown->removeFromParent();
    }
}
