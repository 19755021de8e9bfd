/*
 * Tests the pop-up with two chests, JinNang and LiHe, which open by voucher, by a clock or for
 * diamonds. open() shows the pop-up and waits for the time service's reply; the counts, labels and
 * free state follow from that time, the stamps of the last openings and the vouchers in the bag. A
 * free opening takes two steps: the tap requests a video from the Java side, and the event at its
 * end opens the chest. A diamond opening happens at the tap. Stamps and vouchers must therefore be
 * set before open(), as the reply is judged against them.
 */
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameStart.h"
#include "leisure/TreasureLayer.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/java/JavaHost.h"
#include "server/HttpServer.h"
#include "support/LoopbackServer.h"

using namespace qoru;

namespace {

// The chests over a screen, against the stand-in time service whose clock the test sets.
class Treasure : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // The callback reads serverTime when it is called, so a test can move the clock after the
        // server has started.
        server = std::make_unique<LoopbackServer>([this] { return serverTime; });
        ASSERT_TRUE(server->running());
        JavaHost::shared().reset();
        profile().newGameFile();
        // A fixed seed makes the drawn goods the same on every run.
        Random::shared().seed(7);
    }
    void TearDown() override {
        // Stopped before the rest goes down, because its callback reads a member of this fixture.
        // A test that has already stopped it reaches this a second time.
        server->stop();
        JavaHost::shared().reset();
        GameStart::TearDown();
    }

    // Opens the pop-up on a screen and lets the clock arrive.
    TreasureLayer* open() {
        Scene* scene = Scene::create();
        Layer* screen = Layer::create();
        scene->addChild(screen);
        stage.run(scene);
        TreasureLayer* chests = TreasureLayer::createTreasureLayer();
        screen->addChild(chests, 100);
        EXPECT_TRUE(LoopbackServer::settle(stage));
        return chests;
    }
    int bag(int goods) {
        // Uses find because operator[] would add an empty entry to the bag being checked.
        auto found = profile().forever.bagMap.find(std::to_string(goods));
        return found == profile().forever.bagMap.end() ? 0 : found->second.asInt();
    }
    // Adds up the whole bag, vouchers included, so a voucher opening would also lower the total by
    // the voucher spent. Tests compare totals only around openings by clock or diamonds.
    int goodsInBag() {
        int total = 0;
        for (const auto& [id, count] : profile().forever.bagMap)
            total += count.asInt();
        return total;
    }
    void videoEnds() {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("showTVAdsEnd");
        // Less than a second passes, so the end of a video can be handled before a restarted
        // countdown takes its first tick.
        stage.advance(0.3f);
    }
    bool shows(const std::string& picture) { return stage.findByPicture(picture) != nullptr; }

    // Kept in 64 bits, since some tests set times beyond the 32-bit range.
    int64_t serverTime = 1800000000;
    std::unique_ptr<LoopbackServer> server;
};

// JinNang comes due after 28800 seconds and LiHe after 86400. With JinNang last opened 25200
// seconds ago, 3600 are left and the label reads 01:00:00; LiHe opened 100 seconds ago leaves
// 86300, which is 23:58:20.
TEST_F(Treasure, ClockArrivalCountsFreeOpeningsAndShowsTheCountdowns) {
    struct Case {
        const char* what;
        int lastJinNang;
        int lastLiHe;
        int jinNangVouchers;
        int jinNangCount;
        int liHeCount;
        // Differs from the count at the exact moment: with nothing left the chest is counted as 1,
        // yet it is free by the clock only once the time has been passed.
        bool jinNangFree;
        const char* jinNangLabel;
        const char* liHeLabel;
    };
    // Must equal the fixture's serverTime, as the stamps of the cases are reckoned back from it.
    const int now = 1800000000;
    for (const Case& c : std::vector<Case>{
             {"a new account", 0, 0, 0, 1, 1, true, "00:00:00后免费", "00:00:00后免费"},
             {"an hour left", now - 28800 + 3600, now - 100, 0, 0, 0, false, "01:00:00后免费", "23:58:20后免费"},
             {"exactly due: counted, but not free", now - 28800, now - 86400, 0, 1, 1, false, "00:00:00后免费",
              "00:00:00后免费"},
             {"vouchers and an expired clock", 0, now, 2, 3, 0, true, "00:00:00后免费", "24:00:00后免费"},
         }) {
        SCOPED_TRACE(c.what);
        profile().forever.lastOpenJinNangTime = c.lastJinNang;
        profile().forever.lastOpenLiHeTime = c.lastLiHe;
        // The cases share one profile, so vouchers from an earlier case are removed first.
        profile().forever.bagMap.erase("23");
        if (c.jinNangVouchers > 0)
            profile().forever.bagMap["23"] = c.jinNangVouchers;
        TreasureLayer* chests = open();
        EXPECT_EQ(chests->getJinNangCount(), c.jinNangCount);
        EXPECT_EQ(chests->getLiHeCount(), c.liHeCount);
        EXPECT_EQ(chests->canGetJinNangForFree(), c.jinNangFree);
        EXPECT_TRUE(stage.showsText(c.jinNangLabel));
        EXPECT_TRUE(stage.showsText(c.liHeLabel));
        // Both chests use the same picture, so it is on screen when either of them is free.
        EXPECT_EQ(shows("btn_openfree.png"), c.jinNangFree || chests->canGetLiHeForFree());
    }
}

TEST_F(Treasure, AFreeOpeningPlaysAVideoAndOneVideoOpensOneChestOnce) {
    TreasureLayer* chests = open();
    ASSERT_TRUE(chests->canGetJinNangForFree());
    int before = goodsInBag();
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    // The tap only notes which chest waits for the video, 1 being JinNang; the end event carries
    // no chest of its own.
    EXPECT_EQ(chests->getPendingChest(), 1);
    EXPECT_EQ(JavaHost::shared().callCount("c2d_showTVAd"), 1);
    EXPECT_EQ(goodsInBag(), before) << "nothing opens before the video has ended";

    videoEnds();
    EXPECT_EQ(goodsInBag(), before + 3);
    EXPECT_EQ(profile().forever.lastOpenJinNangTime.asInt(), serverTime);
    // The full period still stands here, since only 0.3 seconds have gone by and no tick has come.
    EXPECT_EQ(chests->getJinNangCountdown(), TreasureLayer::jinNangPeriod);
    EXPECT_EQ(chests->getJinNangCount(), 0);
    EXPECT_FALSE(chests->canGetJinNangForFree());

    // A second end of video, a duplicate callback say, opens nothing.
    videoEnds();
    EXPECT_EQ(goodsInBag(), before + 3);
    EXPECT_EQ(chests->getJinNangCount(), 0);

    // The restarted countdown shows from the next tick.
    stage.advance(1);
    // Two video ends and this second make 1.6 seconds, which hold a single tick: 28800 becomes
    // 28799.
    EXPECT_TRUE(stage.showsText("07:59:59后免费"));
}

TEST_F(Treasure, ClockRepliesHeardTwiceFreeOneOpening) {
    TreasureLayer* chests = open();
    // Another request for the clock, a second screen's say, is heard by the open pop-up too.
    HttpServer::getInstance()->sendTimeRequest();
    ASSERT_TRUE(LoopbackServer::settle(stage));
    // A due clock is worth one opening however often the reply arrives; adding one per reply would
    // give 2 here.
    EXPECT_EQ(chests->getJinNangCount(), 1);
    EXPECT_EQ(chests->getLiHeCount(), 1);

    int before = goodsInBag();
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    videoEnds();
    EXPECT_EQ(goodsInBag(), before + 3);
    EXPECT_EQ(chests->getJinNangCount(), 0);

    // After the free opening the clock counts nothing more.
    HttpServer::getInstance()->sendTimeRequest();
    ASSERT_TRUE(LoopbackServer::settle(stage));
    // The opening moved the stamp to the server's time, so a new reply finds the full period left,
    // while LiHe was not opened and keeps its 1.
    EXPECT_EQ(chests->getJinNangCount(), 0);
    EXPECT_EQ(chests->getLiHeCount(), 1);
    // With no diamonds the tap cannot fall back to a paid opening either, so an unchanged bag
    // shows that neither way was taken.
    profile().forever.diamond = 0;
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    EXPECT_EQ(JavaHost::shared().callCount("c2d_showTVAd"), 1) << "no second free opening";
    EXPECT_EQ(goodsInBag(), before + 3);
}

TEST_F(Treasure, VouchersAreSpentBeforeTheClock) {
    profile().forever.lastOpenLiHeTime = 0;
    profile().forever.bagMap["24"] = 2;
    TreasureLayer* chests = open();
    // Two vouchers and one opening by the due clock.
    EXPECT_EQ(chests->getLiHeCount(), 3);

    ASSERT_TRUE(stage.tap(stage.findByName("openLiHe")));
    videoEnds();
    EXPECT_EQ(bag(24), 1);
    // Were the stamp moved here, the player would lose the clock's opening by using a voucher
    // first.
    EXPECT_EQ(profile().forever.lastOpenLiHeTime.asInt(), 0) << "the clock does not restart while vouchers last";
    ASSERT_NE(stage.findByName("liHeDisplay"), nullptr);
    stage.tap(Vec2(10, 10));
    EXPECT_EQ(stage.findByName("liHeDisplay"), nullptr) << "a tap closes the result";

    ASSERT_TRUE(stage.tap(stage.findByName("openLiHe")));
    videoEnds();
    EXPECT_EQ(bag(24), 0);
    // Closes the second result, so that the next tap can reach the chest button again.
    stage.tap(Vec2(10, 10));
    ASSERT_TRUE(stage.tap(stage.findByName("openLiHe")));
    videoEnds();
    EXPECT_EQ(profile().forever.lastOpenLiHeTime.asInt(), serverTime) << "then the free opening by the clock";
    EXPECT_EQ(chests->getLiHeCount(), 0);
}

TEST_F(Treasure, DiamondOpeningsChargeThePriceAndNeedEnough) {
    // Stamps equal to the server's time leave a full period on both chests, so paying is the only
    // way to open them.
    profile().forever.lastOpenJinNangTime = static_cast<int>(serverTime);
    profile().forever.lastOpenLiHeTime = static_cast<int>(serverTime);
    profile().forever.diamond = 7;
    // Counts the events over both attempts: the refused one sends none and the paid one sends one.
    int resources = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener("ResourcesToModify",
                                                                          [&](EventCustom*) { ++resources; });
    open();
    int before = goodsInBag();
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    EXPECT_EQ(profile().forever.diamond.asInt(), 7);
    EXPECT_EQ(goodsInBag(), before);
    EXPECT_EQ(JavaHost::shared().callCount("c2d_showTVAd"), 0);

    // The not-enough prompt covers the pop-up; a new one with enough diamonds opens the chest.
    profile().forever.diamond = 8;
    open();
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    // The price is 8, so 7 diamonds are refused above and 8 leave exactly 0.
    EXPECT_EQ(profile().forever.diamond.asInt(), 0);
    EXPECT_EQ(goodsInBag(), before + 3);
    EXPECT_EQ(resources, 1);
}

TEST_F(Treasure, WithoutAServerClockOnlyVouchersOpenForFree) {
    // Stopped before open(), so no reply comes and the manager's time stays at 0, which stands for
    // having no clock.
    server->stop();
    profile().forever.diamond = 100;
    TreasureLayer* chests = open();
    EXPECT_EQ(manager()->getNowTimeFromServer(), 0);
    EXPECT_TRUE(stage.showsText("需要联网获取数据"));
    EXPECT_FALSE(chests->canGetJinNangForFree()) << "a new account's start of 0 is not free without a clock";
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    EXPECT_EQ(chests->getPendingChest(), 0);
    // The tap takes the paid way at once, 100 less 8, with no video pending.
    EXPECT_EQ(profile().forever.diamond.asInt(), 92);
}

// A negative time is treated like a missing reply. The new account's stamp of 0 must not make the
// chest free by it.
TEST_F(Treasure, ANegativeServerTimeIsNoClock) {
    serverTime = -5;
    TreasureLayer* chests = open();
    EXPECT_FALSE(chests->canGetJinNangForFree());
    EXPECT_TRUE(stage.showsText("需要联网获取数据"));
}

TEST_F(Treasure, AClockReplyBeyondTheRangeOfATimeStampIsNoClock) {
    // A damaged save's chests last opened at the earliest stamp the game keeps.
    profile().forever.lastOpenJinNangTime = Value(INT64_MIN);
    profile().forever.lastOpenLiHeTime = Value(INT64_MIN);
    ASSERT_TRUE(profile().saveProfile());
    // The shared store is dropped so that the next line reads the file; loading is the step that
    // brings the stamps up to the lower limit.
    VeyUserDefault::purgeShared();
    profile().loadPhotoFile();
    ASSERT_EQ(profile().forever.lastOpenJinNangTime.asInt64(), -Player::stampLimit);

    // One reply near the top of the 64-bit range and the first value past the limit, so both a
    // wild value and an off-by-one in the check would show.
    for (int64_t reply : {INT64_MAX - 1, Player::stampLimit + 1}) {
        SCOPED_TRACE(reply);
        serverTime = reply;
        TreasureLayer* chests = open();
        EXPECT_EQ(manager()->getNowTimeFromServer(), 0);
        EXPECT_FALSE(chests->canGetJinNangForFree());
        EXPECT_EQ(chests->getJinNangCount(), 0);
        EXPECT_TRUE(stage.showsText("需要联网获取数据"));
        chests->removeFromParent();
        stage.frames(1);
    }

    // The furthest clock within the range counts down from the earliest stamp without overflowing.
    serverTime = Player::stampLimit;
    TreasureLayer* chests = open();
    EXPECT_TRUE(chests->canGetJinNangForFree());
    EXPECT_EQ(chests->getJinNangCount(), 1);
    EXPECT_EQ(chests->getLiHeCount(), 1);
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    videoEnds();
    EXPECT_EQ(profile().forever.lastOpenJinNangTime.asInt64(), Player::stampLimit);
}

TEST_F(Treasure, DrawsAreDistinctEntriesOfThePool) {
    // Emptied so that the draw does not depend on the gift goods in the manager's tables.
    manager()->giftProps.clear();
    profile().forever.diamond = 100;
    profile().forever.lastOpenLiHeTime = static_cast<int>(serverTime);
    open();
    ASSERT_TRUE(stage.tap(stage.findByName("openLiHe")));
    // Each of these goods must arrive exactly once; one drawn twice would stand at 2 and fail.
    for (int id : {69, 67, 75, 77, 84, 86, 88, 90, 92, 25})
        EXPECT_EQ(bag(id), 1) << id;
}

TEST_F(Treasure, AVideoThatEndsAfterThePopUpClosedOpensNothing) {
    TreasureLayer* chests = open();
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    // Read after the tap, when the video has been requested but nothing has been given yet.
    int before = goodsInBag();
    chests->removeFromParent();
    stage.frames(1);
    videoEnds();
    EXPECT_EQ(goodsInBag(), before);
    // The stamp is untouched as well, so the free opening is still there the next time the pop-up
    // opens.
    EXPECT_EQ(profile().forever.lastOpenJinNangTime.asInt(), 0);
}

TEST_F(Treasure, In2040AFreeOpeningIsKeptWholeAndCountsItsEightHoursDown) {
    // 2040-03-14 12:00 at UTC+8, beyond the 32-bit range of seconds.
    serverTime = 2215310400;
    TreasureLayer* chests = open();
    ASSERT_TRUE(chests->canGetJinNangForFree());
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    videoEnds();
    chests->removeFromParent();
    stage.frames(1);

    // An hour later, on the account as the save file holds it.
    serverTime += 3600;
    VeyUserDefault::purgeShared();
    profile().loadPhotoFile();
    EXPECT_EQ(profile().forever.lastOpenJinNangTime.asInt64(), serverTime - 3600);
    chests = open();
    EXPECT_FALSE(chests->canGetJinNangForFree());
    EXPECT_EQ(chests->getJinNangCount(), 0);
    // 28800 seconds less the 3600 gone by leave 25200, which is seven hours.
    EXPECT_TRUE(stage.showsText("07:00:00后免费"));
}

TEST_F(Treasure, ChestCountsOfVouchersAtTheIntegerLimitsStopThere) {
    // A due clock adds one to the largest count; a free opening by the clock takes one from the smallest.
    profile().forever.bagMap["23"] = Value(INT_MAX);
    TreasureLayer* chests = open();
    // INT_MAX vouchers and the due clock's one would overflow, so the count stays at the limit.
    EXPECT_EQ(chests->getJinNangCount(), INT_MAX);
    chests->removeFromParent();
    stage.frames(1);

    profile().forever.bagMap["23"] = Value(INT_MIN);
    chests = open();
    ASSERT_TRUE(chests->canGetJinNangForFree());
    ASSERT_TRUE(stage.tap(stage.findByName("openJinNang")));
    videoEnds();
    EXPECT_EQ(chests->getJinNangCount(), INT_MIN);
    // A negative number of vouchers is not spent: the opening goes by the clock, which is why the
    // stamp moves.
    EXPECT_EQ(profile().forever.lastOpenJinNangTime.asInt64(), serverTime);
}

// Needs no fixture, because the text is made by a static function. 3661 is one hour, one minute
// and one second, and times below zero show as zero.
TEST(TreasureCountdown, ShowsHoursMinutesAndSeconds) {
    EXPECT_EQ(TreasureLayer::countdownText(3661), "01:01:01后免费");
    EXPECT_EQ(TreasureLayer::countdownText(1), "00:00:01后免费");
    EXPECT_EQ(TreasureLayer::countdownText(0), "00:00:00后免费");
    EXPECT_EQ(TreasureLayer::countdownText(-30), "00:00:00后免费");
}

} // namespace
