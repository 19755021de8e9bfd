/*
 * Checks that addGoods and removeGoods send goods to the right place by id: clothes for 27 and 28,
 * diamonds for 38, gold for 39, stamina for 40 and the bag from 41 on. Each case applies its adds,
 * then its removes, and compares all five places, so goods that land in the wrong one show too. A
 * further test counts on with numbers that have turned into texts in the store.
 */
#include "ProfileFolder.h"

using namespace qoru;

// The numbers, bag and clothes are the state after all adds and removes, not the differences.
struct GoodsCase {
    const char* name;
    std::vector<std::pair<int, int>> adds;    // goods id, count
    std::vector<std::pair<int, int>> removes; // goods id, count
    int gold, diamond, power;
    ValueMap bag;
    ValueVector clothes;
};

class PlayerGoods : public ProfileFolder, public testing::WithParamInterface<GoodsCase> {};

TEST_P(PlayerGoods, GoToTheirPlaceByKind) {
    Player& profile = start();
    profile.newGameFile();
    // Gold is not set here, so the cases count from the 20000 of a new game.
    profile.forever.diamond = Value(5);
    profile.player.power = Value(45);
    profile.forever.bagMap["41"] = Value(4);
    profile.forever.bagMap["42"] = Value(5);
    for (auto [id, count] : GetParam().adds)
        profile.addGoods(id, count);
    for (auto [id, count] : GetParam().removes)
        profile.removeGoods(id, count);
    EXPECT_EQ(profile.forever.gold.asInt(), GetParam().gold);
    EXPECT_EQ(profile.forever.diamond.asInt(), GetParam().diamond);
    EXPECT_EQ(profile.player.power.asInt(), GetParam().power);
    EXPECT_EQ(profile.forever.bagMap, GetParam().bag);
    EXPECT_EQ(profile.forever.clothesArray, GetParam().clothes);
}

// Has to match the two bag entries set in the test body, as cases that leave the bag alone expect
// exactly this.
const ValueMap startBag{{"41", Value(4)}, {"42", Value(5)}};

// Gold 20000 + 2 * 500 is 21000, diamonds 5 - 10 may fall to -5, and stamina 45 + 30 gives 75
// without a cut. A bag entry that reaches zero is erased, and removing gold by its id does
// nothing. Counts stop at 2147483647: removing the lowest int from 4 would give 2147483652.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerGoods,
    testing::Values(
        GoodsCase{"goldTwice", {{39, 500}, {39, 500}}, {}, 21000, 5, 45, startBag, {Value(27)}},
        GoodsCase{"diamondsBelowZero", {{38, -10}}, {}, 20000, -5, 45, startBag, {Value(27)}},
        GoodsCase{"staminaAboveTheCeiling", {{40, 30}}, {}, 20000, 5, 75, startBag, {Value(27)}},
        GoodsCase{"ownedCloth", {{27, 3}}, {}, 20000, 5, 45, startBag, {Value(27)}},
        GoodsCase{"newClothOnce", {{28, 5}, {28, 1}}, {}, 20000, 5, 45, startBag, {Value(27), Value(28)}},
        GoodsCase{"newBagItem",
                  {{50, 2}, {50, 2}},
                  {},
                  20000,
                  5,
                  45,
                  ValueMap{{"41", Value(4)}, {"42", Value(5)}, {"50", Value(4)}},
                  {Value(27)}},
        GoodsCase{"removeAll", {}, {{41, 4}}, 20000, 5, 45, ValueMap{{"42", Value(5)}}, {Value(27)}},
        GoodsCase{"removeSome", {}, {{42, 4}}, 20000, 5, 45, ValueMap{{"41", Value(4)}, {"42", Value(1)}}, {Value(27)}},
        GoodsCase{"removeAbsent", {}, {{43, 1}, {39, 1}}, 20000, 5, 45, startBag, {Value(27)}},
        GoodsCase{"hugeCountsSaturate",
                  {{39, 2147483647}, {39, 2147483647}},
                  {{41, -2147483647 - 1}},
                  2147483647,
                  5,
                  45,
                  ValueMap{{"41", Value(2147483647)}, {"42", Value(5)}},
                  {Value(27)}}),
    [](const testing::TestParamInfo<GoodsCase>& info) { return std::string(info.param.name); });

using PlayerGoodsAfterLoad = ProfileFolder;

TEST_F(PlayerGoodsAfterLoad, CountsStoredAsTextKeepCounting) {
    Player& first = start();
    first.newGameFile();
    first.addGoods(41, 2);
    first.addGoods(41, 2);
    first.updateBuyIapNum(3);
    first.saveProfile();

    Player& again = restartProfile();
    // No loadProfile call is needed for the forever record: the restarted profile already has it,
    // with the count 2 + 2 as text.
    EXPECT_EQ(again.forever.bagMap.at("41"), Value("4"));
    again.addGoods(41, 1);
    EXPECT_EQ(again.forever.bagMap.at("41"), Value(5));
    again.updateBuyIapNum(3);
    again.updateBuyIapNum(8);
    EXPECT_EQ(again.forever.IAPValueMap, (ValueMap{{"3", Value(2)}, {"8", Value(1)}}));
    // The owned cloth is now the text "27", yet it is recognised as number 27 and not added again.
    again.addGoods(27, 1);
    EXPECT_EQ(again.forever.clothesArray, ValueVector{Value("27")});
}
