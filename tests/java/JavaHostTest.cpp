/*
 * Exercises JavaHost, which answers the calls the game makes to its Java class, by going through
 * JniHelper as a caller would. Simple answers come from settings named "java." plus the method, or
 * from values set on JavaHost itself, which take precedence. Payments, videos and gift codes
 * answer later through native callbacks; RecordingNatives catches these, so a test makes the call,
 * waits with waitUntilIdle and only then reads the records. Settings, host and installed natives
 * are shared by the process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "JavaTestNatives.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/java/JavaHost.h"
#include "platform/java/JniHelper.h"
#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

constexpr const char* host = JavaHost::className;

class JavaHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().clear();
        JavaHost::shared().reset();
        RecordingNatives::install();
    }
    void TearDown() override {
        JavaHost::shared().reset();
        // Undoes RecordingNatives::install, so that tests run later in this process reach the
        // exported natives again.
        JavaNatives::install(JavaNatives::exported());
        Settings::shared().clear();
    }
    // Drops the arguments, for tests that care only which callbacks arrived and in what order.
    static std::vector<std::string> nativeNames() {
        std::vector<std::string> names;
        for (const NativeRecord& record : RecordingNatives::records())
            names.push_back(record.name);
        return names;
    }
};

TEST_F(JavaHostTest, SwitchesAndDeviceDataComeFromTheSettings) {
    Settings& settings = Settings::shared();
    settings.set("java.c2d_canShowTVAd", "true");
    // A method with an int argument has one setting per value, the argument being the last part of
    // the key: this one answers c2d_switch(3), while c2d_switch(4) falls back to false. Both
    // "true" and "1" count as true.
    settings.set("java.c2d_switch.3", "1");
    settings.set("java.c2d_getintPrice.2", "12");
    settings.set("java.getLanguage", "2");
    settings.set("java.c2d_getPhoneMessage", "device=abc&model=Linux");

    // The helper returns an optional that is empty when the call fails. Comparing with true or
    // false therefore also proves that the call went through; EXPECT_FALSE would accept an empty
    // result.
    EXPECT_EQ(JniHelper::callStaticBooleanMethod(host, "c2d_canShowTVAd", "()Z"), true);
    EXPECT_EQ(JniHelper::callStaticBooleanMethod(host, "c2d_canShowDuiHuanMa", "()Z"), false);
    EXPECT_EQ(JniHelper::callStaticBooleanMethod(host, "c2d_switch", "(I)Z", 3), true);
    EXPECT_EQ(JniHelper::callStaticBooleanMethod(host, "c2d_switch", "(I)Z", 4), false);
    EXPECT_EQ(JniHelper::callStaticIntMethod(host, "c2d_getintPrice", "(I)I", 2), 12);
    EXPECT_EQ(JniHelper::callStaticIntMethod(host, "getLanguage", "()I"), 2);
    EXPECT_EQ(JniHelper::callStaticStringMethod(host, "c2d_getPhoneMessage", "()Ljava/lang/String;"),
              "device=abc&model=Linux");

    // The control API wins over the settings.
    JavaHost::shared().set("c2d_canShowTVAd", "false");
    EXPECT_EQ(JniHelper::callStaticBooleanMethod(host, "c2d_canShowTVAd", "()Z"), false);

    std::vector<JavaCall> calls = JavaHost::shared().calls();
    // Seven calls answered from settings or defaults plus the one after the override: calls are
    // recorded wherever their answer came from. Index 2 is the third call, c2d_switch with 3.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[2].method, "c2d_switch");
    EXPECT_EQ(calls[2].argument, 3);
}

TEST_F(JavaHostTest, EveryHostMethodIsThereUntilAnOldHostLacksIt) {
    // JNI finds a method by name and signature together, so a change to either one makes the
    // lookup fail just as a missing method does.
    const std::pair<const char*, const char*> methods[] = {
        {"c2d_pay", "(I)V"},
        {"c2d_getintPrice", "(I)I"},
        {"c2d_iapTimeControl", "()Z"},
        {"c2d_canShowFestivalPromotion", "()Z"},
        {"c2d_canShowTVAd", "()Z"},
        {"c2d_showTVAd", "()V"},
        {"c2d_isGameExitAlert", "()Z"},
        {"c2d_exitGame", "()V"},
        {"c2d_showMailView", "()V"},
        {"c2d_canSharePic", "()Z"},
        {"c2d_sharepic", "(I)V"},
        {"c2d_shareLink", "()V"},
        {"c2d_showWeiBoView", "()V"},
        {"c2d_canShowMoreGame", "()Z"},
        {"c2d_showMoreGames", "()V"},
        {"c2d_canShowDuiHuanMa", "()Z"},
        {"c2d_enableAnnounce", "()Z"},
        {"c2d_switch", "(I)Z"},
        {"c2d_getMobileType", "()I"},
        {"c2d_egg", "()V"},
        {"c2d_canGetDailReward", "()Z"},
        {"c2d_canShowFriendsSystem", "()Z"},
        {"c2d_getPhoneMessage", "()Ljava/lang/String;"},
        {"getLanguage", "()I"},
        {"c2d_get_game_version", "()Ljava/lang/String;"},
        {"c2d_get_umeng_channel", "()Ljava/lang/String;"},
        {"c2d_get_game_code", "()Ljava/lang/String;"},
        {"c2d_showAnnounceUrl", "()V"},
        {"c2d_canShowNewGiftBag", "()Z"},
    };
    for (auto [name, signature] : methods) {
        JniMethodInfo info;
        EXPECT_TRUE(JniHelper::getStaticMethodInfo(info, host, name, signature)) << name;
        // A successful lookup hands a local class reference to the caller; without this the loop
        // would pile up one per method.
        info.env->DeleteLocalRef(info.classID);
        JavaHost::shared().removeMethod(name);
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, host, name, signature)) << name;
    }
    // With no setting left after SetUp, a restored int method answers its default of 0.
    JavaHost::shared().restoreMethod("getLanguage");
    EXPECT_EQ(JniHelper::callStaticIntMethod(host, "getLanguage", "()I"), 0);
}

TEST_F(JavaHostTest, PaymentIsAnsweredLaterWithTheCallbackOfItsOutcome) {
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(host, "c2d_pay", "(I)V", 5));
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(host, "c2d_pay", "(I)V", 15));
    // Both payments wait in the order they were made, and no callback may come before an answer is
    // given.
    EXPECT_EQ(JavaHost::shared().pendingPayments(), (std::vector<int>{5, 15}));
    EXPECT_TRUE(RecordingNatives::records().empty());

    // Each answer goes to the payment that has waited longest: true settles 5, which arrives as
    // cpay with 5, and false settles 15, which arrives as PayUICallBack. The third answer finds
    // nothing waiting and returns false.
    EXPECT_TRUE(JavaHost::shared().answerPayment(true));
    EXPECT_TRUE(JavaHost::shared().answerPayment(false));
    EXPECT_FALSE(JavaHost::shared().answerPayment(true));
    // The callbacks do not run inside answerPayment's caller in a way the test can rely on, so it
    // waits before reading the records.
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    std::vector<NativeRecord> records = RecordingNatives::records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "cpay");
    EXPECT_EQ(records[0].first, 5);
    EXPECT_EQ(records[1].name, "PayUICallBack");
}

TEST_F(JavaHostTest, ScriptedPaymentAnswersArriveByThemselves) {
    JavaHost::shared().set("pay.answer", "succeed");
    JavaHost::shared().set("pay.seconds", "0.01");
    JniHelper::callStaticVoidMethod(host, "c2d_pay", "(I)V", 7);
    // Changed while the first payment may still be waiting out its 0.01 seconds; the expected cpay
    // requires that payment to keep the answer in force when it was made.
    JavaHost::shared().set("pay.answer", "fail");
    JniHelper::callStaticVoidMethod(host, "c2d_pay", "(I)V", 8);
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    EXPECT_EQ(nativeNames(), (std::vector<std::string>{"cpay", "PayUICallBack"}));
    EXPECT_TRUE(JavaHost::shared().pendingPayments().empty());
}

TEST_F(JavaHostTest, RewardedVideoEndsAfterAShortTime) {
    JavaHost::shared().set("video.seconds", "0.2");
    JniHelper::callStaticVoidMethod(host, "c2d_showTVAd", "()V");
    // The 0.2 seconds set above leave room for this check to run before the callback arrives.
    EXPECT_TRUE(RecordingNatives::records().empty());
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    EXPECT_EQ(nativeNames(), (std::vector<std::string>{"cTvCallBack"}));
}

TEST_F(JavaHostTest, SharingAndViewsAreWrittenToTheLog) {
    Settings::shared().set("java.share.link", "https://example.org/qoru");
    TestFolder folder;
    FileUtils::getInstance()->setWritablePath(folder.path());
    // The shared picture is read from the writable folder under this fixed name; its content
    // "picture" gives the 7 bytes expected in the log.
    folder.write("screenShot.png", "picture");
    LogCapture log;
    JniHelper::callStaticVoidMethod(host, "c2d_sharepic", "(I)V", 12);
    JniHelper::callStaticVoidMethod(host, "c2d_shareLink", "()V");
    JniHelper::callStaticVoidMethod(host, "c2d_showMailView", "()V");
    JniHelper::callStaticVoidMethod(host, "c2d_exitGame", "()V");
    EXPECT_TRUE(log.contains("shared picture 12: " + folder.path() + "/screenShot.png (7 bytes)"));
    EXPECT_TRUE(log.contains("shared link https://example.org/qoru"));
    EXPECT_TRUE(log.contains("opened the mail view"));
    // Leaving the game only raises a flag here, so the test process lives on and can check it.
    EXPECT_TRUE(JavaHost::shared().exitRequested());
}

TEST_F(JavaHostTest, GiftCodeDialogAnswersAValidCodeOnceWithTheGiftCallback) {
    // The two numbers become the two arguments of the egg callback: 0 first, then 500.
    Settings::shared().set("java.giftcode.GOLD500", "0,500");
    LogCapture log;
    // Refused for want of a dialog, and without using up the code, since the same code is accepted
    // just below.
    EXPECT_FALSE(JavaHost::shared().enterGiftCode("GOLD500")); // no dialog open yet

    JniHelper::callStaticVoidMethod(host, "c2d_egg", "()V");
    EXPECT_TRUE(JavaHost::shared().isGiftDialogOpen());
    EXPECT_TRUE(JavaHost::shared().enterGiftCode("GOLD500"));
    EXPECT_FALSE(JavaHost::shared().isGiftDialogOpen());

    // A code already used, an unknown one and one with extra characters. The dialog is opened anew
    // each time, so the refusal must come from the code and not from a closed dialog.
    for (const char* code : {"GOLD500", "NOSUCH", "GOLD500&x"}) {
        JniHelper::callStaticVoidMethod(host, "c2d_egg", "()V");
        EXPECT_FALSE(JavaHost::shared().enterGiftCode(code)) << code;
    }
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    std::vector<NativeRecord> records = RecordingNatives::records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "egg");
    EXPECT_EQ(records[0].first, 0);
    EXPECT_EQ(records[0].second, 500);
    EXPECT_TRUE(log.contains("gift code rejected"));
    // The code must stay out of the log whether it was accepted or rejected.
    EXPECT_FALSE(log.contains("GOLD500"));
}

TEST_F(JavaHostTest, ThrowingHostMethodGivesNoValueAndIsLogged) {
    JavaHost::shared().throwFrom("c2d_getMobileType", "java/lang/RuntimeException");
    LogCapture log;
    // A thrown exception gives an empty optional, which callers can tell apart from a real answer
    // of 0.
    EXPECT_EQ(JniHelper::callStaticIntMethod(host, "c2d_getMobileType", "()I"), std::nullopt);
    EXPECT_TRUE(log.contains("java/lang/RuntimeException"));
    // An empty class name stops the throwing. The 0 that follows also shows that the earlier
    // exception was not left pending, which would upset later JNI calls.
    JavaHost::shared().throwFrom("c2d_getMobileType", "");
    EXPECT_EQ(JniHelper::callStaticIntMethod(host, "c2d_getMobileType", "()I"), 0);
}

} // namespace
