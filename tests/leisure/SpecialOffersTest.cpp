/*
 * Tests the shop's offers tab, opened as tab 4, where a stored offer is exchanged for gold or
 * diamonds. A test writes offers into the profile with setOffers, opens the shop, taps the button
 * of the first row and then compares balances, bag, button and pop-ups. Offers must be set before
 * the shop is opened, since the rows are built from the profile. The day stamp beside the offers
 * decides whether an empty map is filled with new ones, so the fixture controls it as well.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ShopStage.h"
#include "core/VeyClass.h"

using namespace qoru;

namespace {

// Builds one offer in the stored form. getted is 0 while the offer is open and 1 once it has been
// exchanged; zhekou picks the badge picture.
ValueMap offer(int rewardId, int rewardNum, int coinId, int coinNum, int zhekou, int getted = 0) {
    return ValueMap{{"rewardId", Value(rewardId)}, {"rewardNum", Value(rewardNum)}, {"coinId", Value(coinId)},
                    {"coinNum", Value(coinNum)},   {"getted", Value(getted)},       {"zhekou", Value(zhekou)}};
}

class Offers : public ShopStage {
protected:
    void SetUp() override {
        ShopStage::SetUp();
        // Stamped with today, so the shop draws no offers of its own and a test sees just those it
        // sets.
        profile().player.rewardSpecialPriceTime = Value(static_cast<int>(VeyClass::getTodayTime()));
    }
    // Replaces the whole map and saves the whole profile, so balances changed just before the call
    // reach the save file too.
    void setOffers(const ValueMap& offers) {
        profile().player.rewardSpecialMap = offers;
        profile().saveProfile();
    }
    // Takes the first frame in table order, which is unambiguous only with a single offer. Null
    // means that no row is in view.
    MenuItem* exchangeButton() const {
        std::vector<Node*> frames = rowFrames();
        return frames.empty() ? nullptr : buyButton(frames.front());
    }
    // A prompt is recognised by its z order alone; a reward display must lie on another layer for
    // the tests to tell them apart.
    bool promptShown() const {
        for (PopUpLayer* popUp : popUps())
            if (popUp->getLocalZOrder() == GameManager::overlayZ)
                return true;
        return false;
    }
    const PopUpLayer* rewardShown() const {
        for (PopUpLayer* popUp : popUps())
            if (!popUp->rewards.empty())
                return popUp;
        return nullptr;
    }
};

struct ExchangeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int coinId;
    int gold;
    int diamonds;
    bool succeeds;
};

class Exchange : public Offers, public testing::WithParamInterface<ExchangeCase> {};

// Each case offers two of goods 70 for 100 of one currency, and checks the screen, the profile in
// memory and the profile in the save.
TEST_P(Exchange, PaysOnceWhenTheCurrencyCoversThePriceElsePrompts) {
    const ExchangeCase& c = GetParam();
    profile().forever.gold = Value(c.gold);
    profile().forever.diamond = Value(c.diamonds);
    setOffers({{"70", Value(offer(70, 2, c.coinId, 100, 30))}});
    openShop(4);
    ASSERT_NE(exchangeButton(), nullptr);
    ASSERT_TRUE(stage.tap(exchangeButton()));
    stage.frames(1);

    // coinId 39 is paid in gold and 38 in diamonds; the other balance must stay as it was.
    int paidGold = c.coinId == 39 && c.succeeds ? 100 : 0;
    int paidDiamonds = c.coinId == 38 && c.succeeds ? 100 : 0;
    EXPECT_EQ(profile().forever.gold.asInt(), c.gold - paidGold);
    EXPECT_EQ(profile().forever.diamond.asInt(), c.diamonds - paidDiamonds);
    EXPECT_EQ(bagCount(profile(), 70), c.succeeds ? 2 : 0);
    // A refused exchange leaves the button enabled, so the player can try again.
    EXPECT_EQ(exchangeButton()->isEnabled(), !c.succeeds);
    EXPECT_EQ(promptShown(), !c.succeeds);
    if (c.succeeds) {
        ASSERT_NE(rewardShown(), nullptr);
        EXPECT_EQ(rewardShown()->rewards, GameManager::getRewardValueMap(Value(70), Value(2)));
    } else {
        EXPECT_EQ(rewardShown(), nullptr);
    }
    // The test saves nothing after the tap, so a success seen here proves that the exchange saved
    // itself.
    Player& saved = reopen();
    const ValueMap& stored = valueAt(saved.player.rewardSpecialMap, "70").asValueMap();
    EXPECT_EQ(valueAt(stored, "getted").asInt(), c.succeeds ? 1 : 0);
    EXPECT_EQ(saved.forever.gold.asInt(), profile().forever.gold.asInt());
    EXPECT_EQ(bagCount(saved, 70), c.succeeds ? 2 : 0);
}

// The short cases hold plenty of the other currency, 99 gold beside 500 diamonds for one, so
// checking the wrong balance would let them through. The exact cases hold none of it.
INSTANTIATE_TEST_SUITE_P(Prices, Exchange,
                         testing::Values(ExchangeCase{"exactGold", 39, 100, 0, true},
                                         ExchangeCase{"goldShortByOne", 39, 99, 500, false},
                                         ExchangeCase{"exactDiamonds", 38, 0, 100, true},
                                         ExchangeCase{"diamondsShortByOne", 38, 5000, 99, false}),
                         [](const testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

TEST_F(Offers, AStoredPriceAtTheSmallestIntegerPaysWithinTheLimits) {
    for (int coinId : {39, 38}) {
        SCOPED_TRACE(coinId);
        profile().forever.gold = Value(100);
        profile().forever.diamond = Value(100);
        setOffers({{"70", Value(offer(70, 2, coinId, INT_MIN, 30))}});
        openShop(4);
        ASSERT_NE(exchangeButton(), nullptr);
        ASSERT_TRUE(stage.tap(exchangeButton()));
        stage.frames(1);
        // Taking INT_MIN from 100 would give 2147483748, one hundred and one above INT_MAX, so the
        // balance has to stop at the limit.
        EXPECT_EQ((coinId == 39 ? profile().forever.gold : profile().forever.diamond).asInt(), INT_MAX);
        // The bag carries over between the rounds while the offer is set anew, hence 2 after the
        // gold round and 4 after the diamond round.
        EXPECT_EQ(bagCount(profile(), 70), coinId == 39 ? 2 : 4);
    }
}

TEST_F(Offers, AnExchangedOfferStaysClosedWhenTheShopOpensAgainThatDay) {
    setOffers({{"70", Value(offer(70, 2, 39, 100, 30))}});
    openShop(4);
    ASSERT_TRUE(stage.tap(exchangeButton()));
    // A second shop is built from the profile, so the closed state must come from the stored offer
    // and not from the first shop's button.
    openShop(4);
    ASSERT_NE(exchangeButton(), nullptr);
    EXPECT_FALSE(exchangeButton()->isEnabled());
    int gold = profile().forever.gold.asInt();
    stage.tap(exchangeButton());
    EXPECT_EQ(profile().forever.gold.asInt(), gold);
    EXPECT_EQ(bagCount(profile(), 70), 2);
}

TEST_F(Offers, EmptyOffersAreDrawnOncePerDay) {
    // 86400 seconds is one day, so the stamp lies on the day before and the empty map may be
    // filled.
    profile().player.rewardSpecialPriceTime = Value(static_cast<int>(VeyClass::getTodayTime() - 86400));
    setOffers({});
    openShop(4);
    EXPECT_EQ(profile().player.rewardSpecialPriceTime.asInt(), VeyClass::getTodayTime());
    ASSERT_FALSE(profile().player.rewardSpecialMap.empty());
    EXPECT_EQ(shop()->getNowList().size(), profile().player.rewardSpecialMap.size());

    // Emptied again the same day: nothing new is drawn.
    setOffers({});
    openShop(4);
    EXPECT_TRUE(profile().player.rewardSpecialMap.empty());
    EXPECT_TRUE(rowFrames().empty());
}

// An old stamp alone replaces nothing: the offer of the day before is still listed, and its getted
// of 1 keeps the button disabled.
TEST_F(Offers, OffersOfAnEarlierDayStayUntilTheyAreEmpty) {
    profile().player.rewardSpecialPriceTime = Value(static_cast<int>(VeyClass::getTodayTime() - 86400));
    setOffers({{"70", Value(offer(70, 2, 39, 100, 30, 1))}});
    openShop(4);
    EXPECT_EQ(shop()->getNowList(), ValueVector{Value("70")});
    EXPECT_FALSE(exchangeButton()->isEnabled());
}

class Badge : public Offers, public testing::WithParamInterface<int> {};

TEST_P(Badge, FrameFollowsTheDiscount) {
    setOffers({{"70", Value(offer(70, 2, 39, 100, GetParam()))}});
    openShop(4);
    ASSERT_EQ(rowFrames().size(), 1u);
    // A discount of 30 asks for "mark_30%.png", so each value of zhekou in use needs a picture of
    // that name.
    EXPECT_TRUE(hasFrame(rowFrames().front(), "mark_" + std::to_string(GetParam()) + "%.png"));
    EXPECT_TRUE(hasFrame(rowFrames().front(), "mark_exchange.png"));
}

INSTANTIATE_TEST_SUITE_P(Discounts, Badge, testing::Values(30, 50, 60));

TEST_F(Offers, OffersReadBackFromTheSaveAsTextStillWork) {
    setOffers({{"70", Value(offer(70, 2, 38, 10, 50))}});
    // The store gives texts back; the offers are read as a continued game reads them.
    Player& saved = reopen();
    profile().player.rewardSpecialMap = saved.player.rewardSpecialMap;
    // Makes sure the numbers really are text at this point; otherwise the test would pass without
    // trying the conversion.
    ASSERT_EQ(valueAt(valueAt(profile().player.rewardSpecialMap, "70").asValueMap(), "coinNum").getType(),
              Value::Type::STRING);
    openShop(4);
    ASSERT_TRUE(stage.tap(exchangeButton()));
    // The fixture's 25 diamonds less the price read from the text "10".
    EXPECT_EQ(profile().forever.diamond.asInt(), 15);
    EXPECT_EQ(bagCount(profile(), 70), 2);
}

} // namespace
