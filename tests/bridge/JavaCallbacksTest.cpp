/*
 * Exercises the callbacks through which the Java side reports payments, gift codes and finished
 * ads. A callback only queues its work, and the frame loop applies it at the next frame, so the
 * tests call JavaNatives, run one frame and then look at the profile, the posted events and a copy
 * read from the save. Two tables cover the products and the gift types; the single tests after
 * them cover unknown ids, repeats, overflow, threads and calls made before the story is loaded.
 */
#include <climits>

#include "BridgeGame.h"
#include "bridge/Plovex_android.h"

using namespace qoru;

namespace {

// Works on its own copy of the bag. An id not in the bag yet starts from 0, so an expected bag can
// name new goods.
std::map<std::string, int> plus(std::map<std::string, int> bag, const std::map<std::string, int>& delta) {
    for (const auto& [id, count] : delta)
        bag[id] += count;
    return bag;
}

// One paid product: the purchase looked at comes after `earlier` purchases of the same product. Prices the
// host reports are 1000 + the product id, so a fixed price shows.
struct PaymentCase {
    const char* name;
    int product;
    // The host's answer to "c2d_canGetDailReward". When it is false, products 1 to 7 give no
    // first-purchase bonus and leave no mark of one.
    bool bonusSwitch;
    int earlier;
    // This and the other goods below are what the last purchase alone adds, not the totals.
    int diamonds;
    int gold;
    std::map<std::string, int> bag;
    // A cloth id, or 0 when the product brings none.
    int cloth;
    // What is added to the total paid: 1000 plus the product id when the host's price counts,
    // something else when the product has a fixed price.
    int price;
    // Whether the product ends up in IAPValueVector.
    bool packRecorded;
    // Whether the product ends up in BuyDiamondIDVec, the list of those whose first-purchase bonus
    // has been used.
    bool bonusRecorded;
    // The events of the last purchase, in the order in which they are posted.
    std::vector<std::string> events;
};

class Payment : public BridgeGame, public testing::WithParamInterface<PaymentCase> {};

TEST_P(Payment, GrantsRecordsSavesAndAnnouncesTheProduct) {
    const PaymentCase& c = GetParam();
    for (int product = 1; product <= 22; ++product)
        JavaHost::shared().set("c2d_getintPrice." + std::to_string(product), std::to_string(1000 + product));
    JavaHost::shared().set("c2d_canGetDailReward", c.bonusSwitch ? "true" : "false");
    Player& player = newGame();
    // The earlier purchases are queued together and applied by the one frame that follows.
    for (int i = 0; i < c.earlier; ++i)
        JavaNatives::cpay(c.product);
    stage.frames(1);
    // Forgets the events of the earlier purchases, so that the list compared later belongs to the
    // last one.
    posted.clear();
    // Baselines taken after the earlier purchases, so that the differences below belong to the
    // last purchase alone.
    int diamonds = player.forever.diamond.asInt();
    int gold = player.forever.gold.asInt();
    int paid = player.forever.priceNumber.asInt();
    std::map<std::string, int> bag = counts(player.forever.bagMap);

    // Clears the recorded calls so that the price question can be counted for one purchase. The
    // answers set above are set again before the payment because the reset clears them too.
    JavaHost::shared().reset();
    for (int product = 1; product <= 22; ++product)
        JavaHost::shared().set("c2d_getintPrice." + std::to_string(product), std::to_string(1000 + product));
    JavaHost::shared().set("c2d_canGetDailReward", c.bonusSwitch ? "true" : "false");
    JavaNatives::cpay(c.product);
    stage.frames(1);

    // The host's price is asked for every product, a fixed-price one too.
    int asked = 0;
    for (const JavaCall& call : JavaHost::shared().calls())
        asked += call.method == "c2d_getintPrice" && call.argument == c.product ? 1 : 0;
    EXPECT_EQ(asked, 1);
    // Only gift codes mark "totalPriceVector"; paid products, 19 and 20 among them, never do.
    EXPECT_TRUE(player.forever.totalPriceVector.empty());
    EXPECT_EQ(player.forever.diamond.asInt() - diamonds, c.diamonds);
    EXPECT_EQ(player.forever.gold.asInt() - gold, c.gold);
    EXPECT_EQ(counts(player.forever.bagMap), plus(bag, c.bag));
    // Exactly one copy is expected even when an earlier purchase had already brought the cloth.
    if (c.cloth) {
        EXPECT_EQ(occurrences(player.forever.clothesArray, c.cloth), 1);
    }
    EXPECT_EQ(player.forever.priceNumber.asInt() - paid, c.price);
    // A pack bought again is still listed once, unlike the purchase count checked below, which
    // grows each time.
    EXPECT_EQ(occurrences(player.forever.IAPValueVector, c.product), c.packRecorded ? 1 : 0);
    EXPECT_EQ(occurrences(player.forever.BuyDiamondIDVec, c.product), c.bonusRecorded ? 1 : 0);
    EXPECT_EQ(valueAt(player.forever.IAPValueMap, std::to_string(c.product)).asInt(), c.earlier + 1);
    EXPECT_EQ(posted, c.events);

    // Nothing in the test saves after the payment, so the values in this copy come from the
    // payment's own save.
    Player& saved = reopen();
    EXPECT_EQ(saved.forever.diamond.asInt(), player.forever.diamond.asInt());
    EXPECT_EQ(saved.forever.gold.asInt(), player.forever.gold.asInt());
    EXPECT_EQ(saved.forever.priceNumber.asInt(), player.forever.priceNumber.asInt());
    EXPECT_EQ(counts(saved.forever.bagMap), counts(player.forever.bagMap));
    EXPECT_EQ(occurrences(saved.forever.IAPValueVector, c.product), c.packRecorded ? 1 : 0);
    EXPECT_EQ(occurrences(saved.forever.BuyDiamondIDVec, c.product), c.bonusRecorded ? 1 : 0);
}

const std::vector<std::string> changed{"ResourcesToModify"};
// The bonus is announced before the general change of resources.
const std::vector<std::string> firstBonus{"firstBuyDiamond", "ResourcesToModify"};
// A pack posts the general change first and then its own event, which the fixture records together
// with the product id.
std::vector<std::string> pack(int product) {
    return {"ResourcesToModify", "buyGiftBagSuccess:" + std::to_string(product)};
}

// Product 1 shows the bonus rule: 30 diamonds for the first purchase, 10 for the second, and 10
// without a mark when the switch is off. Products 18 to 22 keep fixed prices of 68, 6, 6, 98 and 6
// although the host reports 1018 to 1022. Products 17 and 21 post a pack's events without being
// listed as packs.
INSTANTIATE_TEST_SUITE_P(
    ProductTable, Payment,
    testing::Values(
        PaymentCase{"diamonds1First", 1, true, 0, 30, 0, {}, 0, 1001, false, true, firstBonus},
        PaymentCase{"diamonds1Second", 1, true, 1, 10, 0, {}, 0, 1001, false, true, changed},
        PaymentCase{"diamonds1SwitchOff", 1, false, 0, 10, 0, {}, 0, 1001, false, false, changed},
        PaymentCase{"diamonds1SwitchOffSecond", 1, false, 1, 10, 0, {}, 0, 1001, false, false, changed},
        PaymentCase{"diamonds2First", 2, true, 0, 105, 0, {}, 0, 1002, false, true, firstBonus},
        PaymentCase{"diamonds3First", 3, true, 0, 195, 0, {}, 0, 1003, false, true, firstBonus},
        PaymentCase{"diamonds4Second", 4, true, 1, 165, 0, {}, 0, 1004, false, true, changed},
        PaymentCase{"diamonds5First", 5, true, 0, 825, 0, {}, 0, 1005, false, true, firstBonus},
        PaymentCase{"diamonds6First", 6, true, 0, 1998, 0, {}, 0, 1006, false, true, firstBonus},
        PaymentCase{"diamonds7First", 7, true, 0, 30000, 0, {}, 0, 1007, false, true, firstBonus},
        PaymentCase{"pack11", 11, true, 0, 0, 6000, {{"23", 1}, {"26", 1}}, 0, 1011, true, false, pack(11)},
        PaymentCase{"goods13", 13, true, 0, 200, 0, {{"24", 5}, {"26", 5}}, 0, 1013, false, false, changed},
        PaymentCase{"goods14", 14, true, 0, 120, 0, {{"26", 6}}, 0, 1014, false, false, changed},
        PaymentCase{"pack15", 15, true, 0, 20, 0, {{"12", 1}, {"17", 1}}, 31, 1015, true, false, pack(15)},
        PaymentCase{"pack15Again", 15, true, 1, 20, 0, {{"12", 1}, {"17", 1}}, 31, 1015, true, false, pack(15)},
        PaymentCase{"pack16", 16, true, 0, 60, 0, {{"42", 1}, {"43", 1}, {"44", 1}}, 0, 1016, true, false, pack(16)},
        PaymentCase{"pack17EventOnly", 17, true, 0, 300, 0, {}, 65, 1017, false, false, pack(17)},
        PaymentCase{"fixedPrice18", 18, true, 0, 100, 0, {{"70", 5}, {"71", 2}}, 0, 68, false, false, changed},
        PaymentCase{"pack19", 19, true, 0, 0, 0, {{"72", 1}}, 0, 6, true, false, pack(19)},
        PaymentCase{"pack20", 20, true, 0, 0, 0, {{"73", 1}}, 0, 6, true, false, pack(20)},
        PaymentCase{"pack21EventOnly", 21, true, 0, 120, 0, {}, 0, 98, false, false, pack(21)},
        PaymentCase{"pack22", 22, true, 0, 17, 2017, {{"79", 1}}, 0, 6, true, false, pack(22)}),
    [](const testing::TestParamInfo<PaymentCase>& info) { return std::string(info.param.name); });

// A redeemed gift code; `saved` says whether the profile is written.
struct GiftCase {
    const char* name;
    int type;
    // Used by the gold, diamond and cloth types; the fixed grants are given with 0 here.
    int amount;
    int diamonds;
    int gold;
    std::map<std::string, int> bag;
    // The complete content expected in IAPValueVector, in order, and not just the ids that were
    // added.
    std::vector<int> packs;
    // The complete content expected in "totalPriceVector", which is filled by types 19 and 20.
    std::vector<int> marks;
    std::vector<std::string> events;
    bool saved;
};

class GiftCode : public BridgeGame, public testing::WithParamInterface<GiftCase> {};

TEST_P(GiftCode, GrantsWhatTheTypeSays) {
    const GiftCase& c = GetParam();
    Player& player = newGame();
    int diamonds = player.forever.diamond.asInt();
    int gold = player.forever.gold.asInt();
    int paid = player.forever.priceNumber.asInt();
    std::map<std::string, int> bag = counts(player.forever.bagMap);
    // Not saved yet: it reaches the file only if the grant saves.
    int savedLevel = player.forever.hotSpringLevel.asInt();
    // The check below can tell a save from no save only if the stored level is not already 7.
    ASSERT_NE(savedLevel, 7);
    player.forever.hotSpringLevel = Value(7);

    JavaNatives::egg(c.type, c.amount);
    stage.frames(1);

    EXPECT_EQ(player.forever.diamond.asInt() - diamonds, c.diamonds);
    EXPECT_EQ(player.forever.gold.asInt() - gold, c.gold);
    EXPECT_EQ(counts(player.forever.bagMap), plus(bag, c.bag));
    // A gift is not a purchase: it adds nothing to the total paid, counts no product and uses up
    // no first-purchase bonus.
    EXPECT_EQ(player.forever.priceNumber.asInt(), paid);
    EXPECT_TRUE(player.forever.IAPValueMap.empty());
    EXPECT_TRUE(player.forever.BuyDiamondIDVec.empty());
    ValueVector packs;
    for (int id : c.packs)
        packs.push_back(Value(id));
    EXPECT_EQ(player.forever.IAPValueVector, packs);
    ValueVector marks;
    for (int id : c.marks)
        marks.push_back(Value(id));
    EXPECT_EQ(player.forever.totalPriceVector, marks);
    EXPECT_EQ(posted, c.events);
    // The level 7 was set in memory only, so finding it in the save proves that the grant wrote
    // the profile.
    EXPECT_EQ(reopen().forever.hotSpringLevel.asInt(), c.saved ? 7 : savedLevel);
}

// Amounts of zero or below are refused without a save. The companion, type 8, is saved but posts
// no event, and packs given by code post the general change without the pack's own event.
INSTANTIATE_TEST_SUITE_P(
    GiftTable, GiftCode,
    testing::Values(GiftCase{"gold", 0, 500, 0, 500, {}, {}, {}, changed, true},
                    GiftCase{"diamonds", 1, 50, 50, 0, {}, {}, {}, changed, true},
                    GiftCase{"goldOfZeroRefused", 0, 0, 0, 0, {}, {}, {}, {}, false},
                    GiftCase{"diamondsBelowZeroRefused", 1, -100, 0, 0, {}, {}, {}, {}, false},
                    GiftCase{"goodsOfPack15", 2, 0, 20, 0, {{"12", 1}, {"17", 1}}, {15}, {}, changed, true},
                    GiftCase{"goodsOf13", 3, 0, 200, 0, {{"24", 5}, {"26", 5}}, {}, {}, changed, true},
                    GiftCase{"goodsOf14", 4, 0, 120, 0, {{"26", 6}}, {}, {}, changed, true},
                    GiftCase{"goodsOfPack11", 5, 0, 0, 6000, {{"23", 1}, {"26", 1}}, {11}, {}, changed, true},
                    GiftCase{"goodsOfPack16", 15, 0, 60, 0, {{"42", 1}, {"43", 1}, {"44", 1}}, {16}, {}, changed, true},
                    GiftCase{"goodsOf17", 16, 0, 300, 0, {}, {}, {}, changed, true},
                    GiftCase{"goodsOf18", 17, 0, 100, 0, {{"70", 5}, {"71", 2}}, {}, {}, changed, true},
                    GiftCase{"pack19WithMark", 19, 0, 0, 0, {{"72", 1}}, {19}, {1001}, changed, true},
                    GiftCase{"pack20WithMark", 20, 0, 0, 0, {{"73", 1}}, {20}, {1002}, changed, true},
                    GiftCase{"diamonds300", 21, 0, 300, 0, {}, {}, {}, changed, true},
                    GiftCase{"companion", 8, 0, 0, 0, {}, {}, {}, {}, true},
                    GiftCase{"clothNotInTable", 22, 99, 0, 0, {}, {}, {}, {}, false},
                    GiftCase{"unknownType", 23, 5, 0, 0, {}, {}, {}, {}, false},
                    GiftCase{"negativeType", -1, 5, 0, 0, {}, {}, {}, {}, false}),
    [](const testing::TestParamInfo<GiftCase>& info) { return std::string(info.param.name); });

using JavaCallbacks = BridgeGame;

TEST_F(JavaCallbacks, UnknownProductsChangeAndSaveNothing) {
    Player& player = newGame();
    // A change held in memory only; it would reach the file if one of the payments below saved.
    player.forever.hotSpringLevel = Value(7);
    int diamonds = player.forever.diamond.asInt();
    // Takes in the gaps in the product numbers, both ends of the range, and extreme values.
    for (int product : {0, 8, 9, 10, 12, 23, -1, INT_MAX})
        JavaNatives::cpay(product);
    stage.frames(1);

    EXPECT_EQ(player.forever.diamond.asInt(), diamonds);
    EXPECT_EQ(player.forever.priceNumber.asInt(), 0);
    EXPECT_TRUE(player.forever.IAPValueMap.empty());
    EXPECT_TRUE(player.forever.IAPValueVector.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_NE(reopen().forever.hotSpringLevel.asInt(), 7);
    std::vector<int> asked;
    for (const JavaCall& call : JavaHost::shared().calls())
        if (call.method == "c2d_getintPrice")
            asked.push_back(call.argument.value_or(-2));
    // The price is asked even for products that are then ignored, once each and in the order of
    // the calls.
    EXPECT_EQ(asked, (std::vector<int>{0, 8, 9, 10, 12, 23, -1, INT_MAX}));
}

TEST_F(JavaCallbacks, ACompanionCodeRecruitsOnceAndKeepsTheOthers) {
    Player& player = newGame();
    JavaNatives::egg(8, 0);
    // Both codes wait for the same frame, so the second is applied when the companion has already
    // joined.
    JavaNatives::egg(8, 0);
    stage.frames(1);
    EXPECT_FALSE(player.getteammateWithId("8").empty());
    Player& saved = reopen();
    for (const char* id : {"2", "4", "8"})
        EXPECT_FALSE(saved.getteammateWithId(id).empty()) << id;
}

TEST_F(JavaCallbacks, AClothCodeAddsTheClothOnceAndSaves) {
    Player& player = newGame();
    ValueVector before = player.forever.clothesArray;
    JavaNatives::egg(22, 30);
    JavaNatives::egg(22, 30);
    stage.frames(1);
    EXPECT_EQ(occurrences(player.forever.clothesArray, 30), 1);
    // The total size is compared too, so neither a duplicate nor some other cloth can slip in.
    EXPECT_EQ(player.forever.clothesArray.size(), before.size() + 1);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(occurrences(reopen().forever.clothesArray, 30), 1);
}

TEST_F(JavaCallbacks, AClothCodeForAClothAlreadyOwnedStillSaves) {
    Player& player = newGame();
    player.forever.clothesArray.push_back(Value(30));
    // Marks the state in memory; it can be read back from the save only if the code saves although
    // it adds nothing.
    player.forever.gold = Value(4321);
    JavaNatives::egg(22, 30);
    stage.frames(1);
    EXPECT_EQ(occurrences(player.forever.clothesArray, 30), 1);
    Player& saved = reopen();
    EXPECT_EQ(occurrences(saved.forever.clothesArray, 30), 1);
    EXPECT_EQ(saved.forever.gold.asInt(), 4321);
}

TEST_F(JavaCallbacks, GiftAmountsSaturateAtTheLargestInteger) {
    Player& player = newGame();
    // Both totals start 10 below the limit, so the amounts of INT_MAX and 500 would overflow a
    // plain int addition.
    player.forever.gold = Value(INT_MAX - 10);
    player.forever.diamond = Value(INT_MAX - 10);
    JavaNatives::egg(0, INT_MAX);
    JavaNatives::egg(1, 500);
    stage.frames(1);
    EXPECT_EQ(player.forever.gold.asInt(), INT_MAX);
    EXPECT_EQ(player.forever.diamond.asInt(), INT_MAX);
}

TEST_F(JavaCallbacks, TheTotalPaidSaturatesAtTheLargestInteger) {
    Player& player = newGame();
    // Product 13 takes the host's price, so INT_MAX is added to INT_MAX - 1 and the total must
    // stop at the limit.
    player.forever.priceNumber = Value(INT_MAX - 1);
    JavaHost::shared().set("c2d_getintPrice.13", std::to_string(INT_MAX));
    JavaNatives::cpay(13);
    stage.frames(1);
    EXPECT_EQ(player.forever.priceNumber.asInt(), INT_MAX);
}

TEST_F(JavaCallbacks, ACompanionCodeBeforeTheStoryIsLoadedJoinsWhenItLoads) {
    newGame();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    // A new process at the title: the account is loaded, the story not yet.
    JavaNatives::egg(8, 0);
    // This grant saves the account while the companion is still waiting. The save must neither
    // wipe the story already in the file nor include the companion.
    JavaNatives::egg(0, 500);
    stage.frames(1);
    EXPECT_TRUE(profile().getteammateWithId("8").empty());
    int gold = profile().forever.gold.asInt();
    Player& saved = reopen();
    EXPECT_FALSE(saved.getteammateWithId("2").empty());
    EXPECT_TRUE(saved.getteammateWithId("8").empty());
    EXPECT_EQ(saved.forever.gold.asInt(), gold);

    // The waiting companion joins as the story loads, and the copy opened afterwards shows that it
    // has been saved as well.
    profile().loadProfile();
    for (const char* id : {"2", "4", "8"})
        EXPECT_FALSE(profile().getteammateWithId(id).empty()) << id;
    Player& afterLoad = reopen();
    for (const char* id : {"2", "4", "8"})
        EXPECT_FALSE(afterLoad.getteammateWithId(id).empty()) << id;
}

TEST_F(JavaCallbacks, AnotherThreadsPaymentIsAppliedOnTheFrameLoopAtTheNextFrame) {
    Player& player = newGame();
    int diamonds = player.forever.diamond.asInt();
    // Each thread is joined before the next one starts, which fixes the order in which the calls
    // are queued.
    std::thread([] { JavaNatives::cpay(16); }).join();
    std::thread([] { JavaNatives::egg(0, 500); }).join();
    std::thread([] { JavaNatives::tvCallBack(); }).join();

    // All three threads have ended, yet nothing may change before a frame has run.
    EXPECT_EQ(player.forever.diamond.asInt(), diamonds);
    EXPECT_TRUE(posted.empty());

    stage.frames(1);
    EXPECT_EQ(player.forever.diamond.asInt(), diamonds + 60);
    // Applied in the order of arrival: two events for pack 16, one for the gold, one for the ad.
    EXPECT_EQ(posted, (std::vector<std::string>{"ResourcesToModify", "buyGiftBagSuccess:16", "ResourcesToModify",
                                                "showTVAdsEnd"}));
    // The handlers ran on the test's own thread, which drives the frames, and not on the threads
    // that called in.
    for (std::thread::id thread : postedOn)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(JavaCallbacks, APaymentThroughTheHostArrivesAtTheNextFrame) {
    Player& player = newGame();
    JavaHost::shared().set("pay.answer", "succeed");
    JavaHost::shared().set("pay.seconds", "0");
    manager()->getPlovex()->IAPbuy(19);
    // Waits until the host has delivered its answer, so the check below proves that the answer is
    // queued and not merely late.
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    EXPECT_EQ(occurrences(player.forever.IAPValueVector, 19), 0);

    stage.frames(1);
    EXPECT_EQ(occurrences(player.forever.IAPValueVector, 19), 1);
    // The fixed price of product 19, which needs no price set at the host.
    EXPECT_EQ(player.forever.priceNumber.asInt(), 6);
    EXPECT_EQ(posted, pack(19));
}

TEST_F(JavaCallbacks, AFailedPaymentGrantsNothingAndSaysSo) {
    Player& player = newGame();
    int diamonds = player.forever.diamond.asInt();
    JavaHost::shared().set("pay.answer", "fail");
    JavaHost::shared().set("pay.seconds", "0");
    manager()->getPlovex()->IAPbuy(1);
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());

    // Capturing starts only now, because the callback's line is printed when the frame applies it
    // and not when the host calls.
    testing::internal::CaptureStdout();
    stage.frames(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Java_com_plovex_Base_cpayfail call back ok\n");
    EXPECT_EQ(player.forever.diamond.asInt(), diamonds);
    // Without this event a failed payment would leave no trace in the game, as neither the
    // resources nor a pack event is announced.
    EXPECT_EQ(posted, (std::vector<std::string>{"removeShielBuyLayer"}));
}

TEST_F(JavaCallbacks, ARedeemedCodeThroughTheHostArrivesAtTheNextFrame) {
    Player& player = newGame();
    int gold = player.forever.gold.asInt();
    // The host's answer to the code is a type and an amount: type 0 is gold, here 750.
    JavaHost::shared().set("giftcode.TESTGOLD", "0,750");
    // Asks the host for a code first; the text is entered on the host's side afterwards.
    manager()->getPlovex()->c2d_egg();
    ASSERT_TRUE(JavaHost::shared().enterGiftCode("TESTGOLD"));
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    stage.frames(1);
    EXPECT_EQ(player.forever.gold.asInt(), gold + 750);
}

} // namespace
