/*
 * Checks how the manager draws a day's special offers from a pool of groups into the player's
 * record. The fixture's pool holds exactly as many entries as are drawn, two in group 3 and one
 * each in groups 5 and 6, so the result is known whatever the random choice. Every draw is stamped
 * with the midnight of its day, and a new one happens only once the device's day lies after that
 * stamp. Several tests alter the pool after a first draw, so that goods 40 turning up in place of
 * 61 shows that a second draw took place.
 */
#include "BridgeGame.h"

using namespace qoru;

namespace {

// Builds a pool entry in its nested form: the goods and their number under "exchance", the price
// under "diamond". The latter key is used for either coin, 38 or 39.
Value entry(int offered, int count, int coin, int price) {
    return Value(ValueMap{
        {"exchance", Value(ValueMap{{"rewardId", Value(offered)}, {"num", Value(count)}})},
        {"diamond", Value(ValueMap{{"rewardId", Value(coin)}, {"num", Value(price)}})},
    });
}

// Builds the flat record expected for a drawn entry. The discount comes from the group and not
// from the entry: entry(41, 1, 38, 20) in group 3 becomes offer(41, 1, 38, 20, 30). A "getted" of
// 0 means not bought yet.
ValueMap offer(int offered, int count, int coin, int price, int zhekou) {
    return ValueMap{{"rewardId", Value(offered)}, {"rewardNum", Value(count)}, {"coinId", Value(coin)},
                    {"coinNum", Value(price)},    {"getted", Value(0)},        {"zhekou", Value(zhekou)}};
}

class SpecialOffers : public BridgeGame {
protected:
    void SetUp() override {
        BridgeGame::SetUp();
        newGame();
        // Replaces the pool after the new game is made. Adding entries to a group would make its
        // draw random and break the exact comparisons below.
        manager()->rewardSpecialPriceMap = ValueMap{
            {"3", Value(ValueVector{entry(41, 1, 38, 20), entry(70, 2, 39, 2000)})},
            {"5", Value(ValueVector{entry(71, 3, 38, 50)})},
            {"6", Value(ValueVector{entry(61, 1, 39, 900)})},
        };
    }

    boPlayer& record() { return profile().player; }

    // The fixture's clock stands at noon, so the day began twelve hours earlier.
    static constexpr int64_t midnight = now - 12 * 3600;
    static constexpr int64_t day = 86400;
};

TEST_F(SpecialOffers, TwoOfGroupThreeAndOneEachOfFiveAndSixWithTheirDiscounts) {
    LogCapture log;
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap, (ValueMap{
                                             {"41", Value(offer(41, 1, 38, 20, 30))},
                                             {"70", Value(offer(70, 2, 39, 2000, 30))},
                                             {"71", Value(offer(71, 3, 38, 50, 50))},
                                             {"61", Value(offer(61, 1, 39, 900, 60))},
                                         }));
    // The stamp is the day's midnight and not the time of the call; otherwise the next draw would
    // wait a full 24 hours from now.
    EXPECT_EQ(record().rewardSpecialPriceTime.asInt(), midnight);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SpecialOffers, TheSameDayKeepsTheOffersAndWhatWasBought) {
    manager()->getSpecialRewardMap();
    // Marks goods 41 as bought, which a fresh draw would set back to 0.
    record().rewardSpecialMap["41"].asValueMap()["getted"] = Value(1);
    ValueMap drawn = record().rewardSpecialMap;
    // From here on a new draw would yield goods 40 and not 61.
    manager()->rewardSpecialPriceMap["6"] = Value(ValueVector{entry(40, 5, 38, 10)});

    // The last second of the stamped day still belongs to it.
    setDeviceTime(midnight + day - 1);
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap, drawn);
    EXPECT_EQ(record().rewardSpecialPriceTime.asInt(), midnight);
}

TEST_F(SpecialOffers, ANewDayDrawsAfreshWithNothingBought) {
    manager()->getSpecialRewardMap();
    record().rewardSpecialMap["41"].asValueMap()["getted"] = Value(1);
    manager()->rewardSpecialPriceMap["6"] = Value(ValueVector{entry(40, 5, 38, 10)});

    // Exactly one second later than in the test above: the new day begins at midnight itself.
    setDeviceTime(midnight + day);
    manager()->getSpecialRewardMap();
    ASSERT_EQ(record().rewardSpecialMap.size(), 4u);
    EXPECT_EQ(record().rewardSpecialMap.count("61"), 0u);
    EXPECT_EQ(record().rewardSpecialMap.at("40"), Value(offer(40, 5, 38, 10, 60)));
    // Goods 41 are drawn again, and their bought mark from the day before must be gone.
    for (const auto& [id, drawn] : record().rewardSpecialMap)
        EXPECT_EQ(valueAt(drawn.asValueMap(), "getted"), Value(0)) << id;
    EXPECT_EQ(record().rewardSpecialPriceTime.asInt(), midnight + day);
}

TEST_F(SpecialOffers, In2040TheDaysOffersAndWhatWasBoughtOutliveARestart) {
    // 2040-03-14 12:00 at UTC+8: its midnight lies beyond the 32-bit range of seconds.
    const int64_t in2040 = 2215310400;
    setDeviceTime(in2040);
    manager()->getSpecialRewardMap();
    record().rewardSpecialMap["41"].asValueMap()["getted"] = Value(1);
    profile().saveProfile();
    manager()->rewardSpecialPriceMap["6"] = Value(ValueVector{entry(40, 5, 38, 10)});

    // Drops the cached settings and loads the profile from the save, so the stamp has to survive
    // being written and read. The manager and its altered pool stay in place.
    VeyUserDefault::purgeShared();
    profile().loadProfile();
    // 18:00 of the same day. A stamp cut to 32 bits would no longer match it and would bring on a
    // new draw.
    setDeviceTime(in2040 + 6 * 3600);
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap.count("40"), 0u) << "nothing drawn again the same day";
    EXPECT_EQ(valueAt(record().rewardSpecialMap["41"].asValueMap(), "getted").asInt(), 1);
    // Read as a 64-bit value, since asInt() could not hold it.
    EXPECT_EQ(record().rewardSpecialPriceTime.asInt64(), in2040 - 12 * 3600);
}

TEST_F(SpecialOffers, AClockSetBackDrawsNothingUntilItPassesTheStoredDay) {
    manager()->getSpecialRewardMap();
    ValueMap drawn = record().rewardSpecialMap;
    manager()->rewardSpecialPriceMap["6"] = Value(ValueVector{entry(40, 5, 38, 10)});

    // The device's day is now earlier than the stamp. It differs from the stored day, yet that
    // must not be enough for a draw, or setting the clock back would give fresh offers.
    setDeviceTime(now - 3 * day);
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap, drawn);
    EXPECT_EQ(record().rewardSpecialPriceTime.asInt(), midnight);

    // One day past the stored stamp, so drawing resumes.
    setDeviceTime(now + day);
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap.count("40"), 1u);
}

TEST_F(SpecialOffers, ShortOrMissingGroupsGiveFewerOffers) {
    // Group 3 is one entry short, group 5 is empty and group 6 does not exist, which leaves a
    // single offer.
    manager()->rewardSpecialPriceMap = ValueMap{
        {"3", Value(ValueVector{entry(41, 1, 38, 20)})},
        {"5", Value(ValueVector{})},
    };
    LogCapture log;
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap, (ValueMap{{"41", Value(offer(41, 1, 38, 20, 30))}}));
    // Even a short draw is stamped, so it counts as the day's draw.
    EXPECT_EQ(record().rewardSpecialPriceTime.asInt(), midnight);
    EXPECT_TRUE(log.contains("too few entries"));

    // With no groups at all, the next day's draw still clears the old offers and does not leave
    // them standing.
    manager()->rewardSpecialPriceMap.clear();
    setDeviceTime(now + day);
    manager()->getSpecialRewardMap();
    EXPECT_TRUE(record().rewardSpecialMap.empty());
}

TEST_F(SpecialOffers, AnEntryWithoutItsDictionariesIsSkipped) {
    // "exchance" holds a number where a dictionary belongs, and "diamond" is absent. Only this
    // pick is lost: two of group 3 and one of group 6 remain.
    manager()->rewardSpecialPriceMap["5"] = Value(ValueVector{Value(ValueMap{{"exchance", Value(7)}})});
    LogCapture log;
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap.size(), 3u);
    EXPECT_TRUE(log.contains("is skipped"));
}

TEST_F(SpecialOffers, ALaterPickOfTheSameGoodsReplacesTheEarlierOne) {
    // Offers are keyed by their goods, so this entry and group 3's share the key "41". Group 5 is
    // drawn later and wins, with its own discount of 50, leaving 41, 70 and 61.
    manager()->rewardSpecialPriceMap["5"] = Value(ValueVector{entry(41, 9, 39, 100)});
    manager()->getSpecialRewardMap();
    EXPECT_EQ(record().rewardSpecialMap.size(), 3u);
    EXPECT_EQ(record().rewardSpecialMap.at("41"), Value(offer(41, 9, 39, 100, 50)));
}

TEST_F(SpecialOffers, TheSamplePoolGivesOneOfferOfEachGroupAndTwoOfGroupThree) {
    // Loads the sample data, whose groups may hold more entries than are drawn. The picks are then
    // not known in advance, so only the number of offers per discount is compared.
    manager()->readPlist();
    manager()->getSpecialRewardMap();
    std::map<int, int> byDiscount;
    for (const auto& [id, drawn] : record().rewardSpecialMap)
        ++byDiscount[valueAt(drawn.asValueMap(), "zhekou").asInt()];
    EXPECT_EQ(byDiscount, (std::map<int, int>{{30, 2}, {50, 1}, {60, 1}}));
}

} // namespace
