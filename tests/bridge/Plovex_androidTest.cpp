#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/Plovex_android.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/TaskQueue.h"
#include "platform/java/JavaHost.h"
#include "platform/java/JniHelper.h"

using namespace qoru;

namespace {

// Matches the form in which host values are written, so a boolean answer compares directly with
// "true" or "false" in the table.
std::string text(bool value) { return value ? "true" : "false"; }

// One bridge method: how to call it, what the host is told to answer, and what comes back with and
// without the host method.
struct BridgeCase {
    // Becomes the last part of the generated test name, so it must be unique among the rows.
    const char* name;
    // The method the host must see called. It differs from the bridge's own name in some rows:
    // IAPbuy has to arrive as c2d_pay.
    const char* javaMethod;
    std::function<std::string(Plovex_android&)> call;
    // Host control key and value that make the host answer `answered`; none for the void methods.
    const char* hostKey;
    // Ignored when hostKey is null.
    std::string hostValue;
    std::string answered;
    // Expected both when the host method is missing and when it throws.
    std::string fallback;
    // Compared with the recorded call; nullopt demands that the call carried no argument.
    std::optional<int> argument;
    // Empty: no trace.
    std::string firstTrace;
    // Empty where a missing host method adds no line of its own, as for c2d_showMailView.
    std::string missingTrace;
};

const std::string none;
// Stands for the result of a void method. Answered and fallback are then equal, so for those rows
// the recorded call and the log carry the real check.
const std::string noResult = "-";

// Adapts a callable without a result to the table's signature. The callable is captured by value
// because the returned function outlives this call.
template <class Method> std::function<std::string(Plovex_android&)> voidCall(Method method) {
    return [method](Plovex_android& bridge) {
        method(bridge);
        return noResult;
    };
}

std::vector<BridgeCase> bridgeCases() {
    using B = Plovex_android;
    // Wraps a boolean member function; the member pointer is copied into the closure, which lives
    // on in the table.
    auto flag = [](bool (B::*method)()) { return [method](B& bridge) { return text((bridge.*method)()); }; };
    std::vector<BridgeCase> cases;
    // Adds a boolean method without arguments whose bridge name, Java name and host key are all
    // the same. The row keeps the pointer itself, so the name must be a literal or otherwise
    // outlive the table.
    auto addSwitch = [&](const char* name, bool (B::*method)(), const char* missing) {
        // The bonus switch alone has no first trace.
        std::string first = std::string(name) == "c2d_canGetDailReward" ? none : std::string("In ") + name;
        // The host answers true and the fallback is false, so a call that never got the host's
        // answer cannot pass as answered.
        cases.push_back({name, name, flag(method), name, "true", "true", "false", std::nullopt, first, missing});
    };
    addSwitch("c2d_iapTimeControl", &B::c2d_iapTimeControl, "c2d_iapTimeControl 此函数不存在");
    addSwitch("c2d_canShowFestivalPromotion", &B::c2d_canShowFestivalPromotion,
              "c2d_canShowFestivalPromotion 此函数不存在");
    addSwitch("c2d_canShowTVAd", &B::c2d_canShowTVAd, "c2d_canShowTVAd 此函数不存在");
    addSwitch("c2d_isGameExitAlert", &B::c2d_isGameExitAlert, "c2d_isGameExitAlert 此函数不存在");
    addSwitch("c2d_canSharePic", &B::c2d_canSharePic, "c2d_canSharePic 此函数不存在");
    addSwitch("c2d_canShowMoreGame", &B::c2d_canShowMoreGame, "c2d_canShowMoreGame 此函数不存在");
    addSwitch("c2d_canShowDuiHuanMa", &B::c2d_canShowDuiHuanMa, "c2d_canShowDuiHuanMa not found");
    addSwitch("c2d_enableAnnounce", &B::c2d_enableAnnounce, "c2d_enableAnnounce not found");
    addSwitch("c2d_canGetDailReward", &B::c2d_canGetDailReward, "c2d_canGetDailReward 此函数不存在");
    addSwitch("c2d_canShowFriendsSystem", &B::c2d_canShowFriendsSystem, "c2d_canShowFriendsSystem 此函数不存在");
    addSwitch("c2d_canShowNewGiftBag", &B::c2d_canShowNewGiftBag, "c2d_canShowNewGiftBag 此函数不存在");

    // For methods with an argument the host key carries it after a dot: the call passes 4, so the
    // answer is stored under "c2d_switch.4".
    cases.push_back({"c2d_switch", "c2d_switch", [](B& bridge) { return text(bridge.c2d_switch(4)); }, "c2d_switch.4",
                     "true", "true", "false", 4, "In c2d_switch", "c2d_switch 此函数不存在"});
    cases.push_back({"c2d_getintPrice", "c2d_getintPrice",
                     [](B& bridge) { return std::to_string(bridge.c2d_getintPrice(18)); }, "c2d_getintPrice.18", "68",
                     "68", "0", 18, "In c2d_getintPrice", "c2d_getintPrice 此函数不存在"});
    cases.push_back({"c2d_getMobileType", "c2d_getMobileType",
                     [](B& bridge) { return std::to_string(bridge.c2d_getMobileType()); }, "c2d_getMobileType", "1",
                     "1", "0", std::nullopt, "In c2d_getMobileType", "c2d_getMobileType 此函数不存在"});
    // Zero is a real answer here, so the fallback is -1 and the two stay distinguishable.
    cases.push_back({"getLanguage", "getLanguage", [](B& bridge) { return std::to_string(bridge.getLanguage()); },
                     "getLanguage", "0", "0", "-1", std::nullopt, "In getLanguage", "getLanguage 此函数不存在"});
    // The non-ASCII text also takes the answer through the string conversion. The first trace is
    // the bare method name, without the "In " the switches use.
    cases.push_back({"c2d_getPhoneMessage", "c2d_getPhoneMessage",
                     [](B& bridge) { return bridge.c2d_getPhoneMessage(); }, "c2d_getPhoneMessage",
                     "设备=测试机&os=Linux", "设备=测试机&os=Linux", "", std::nullopt, "c2d_getPhoneMessage",
                     "c2d_getPhoneMessage 此函数不存在"});
    cases.push_back({"c2d_get_game_version", "c2d_get_game_version",
                     [](B& bridge) { return bridge.c2d_get_game_version(); }, "c2d_get_game_version", "2.3.1", "2.3.1",
                     "", std::nullopt, "c2d_get_game_version", "c2d_get_game_version 此函数不存在"});
    // The host is asked under a different name from the bridge method, and key and traces follow
    // the Java name.
    cases.push_back({"c2d_get_game_channel", "c2d_get_umeng_channel",
                     [](B& bridge) { return bridge.c2d_get_game_channel(); }, "c2d_get_umeng_channel", "渠道七",
                     "渠道七", "", std::nullopt, "c2d_get_umeng_channel", "c2d_get_umeng_channel 此函数不存在"});
    cases.push_back({"c2d_get_game_code", "c2d_get_game_code", [](B& bridge) { return bridge.c2d_get_game_code(); },
                     "c2d_get_game_code", "qoru", "qoru", "", std::nullopt, "c2d_get_game_code",
                     "c2d_get_game_code 此函数不存在"});

    // Adds a row for a void method. The null host key makes the tests skip storing an answer.
    auto addVoid = [&](const char* name, const char* javaMethod, std::function<std::string(B&)> call,
                       std::optional<int> argument, std::string first, std::string missing) {
        cases.push_back({name, javaMethod, std::move(call), nullptr, "", noResult, noResult, argument, first, missing});
    };
    addVoid("IAPbuy", "c2d_pay", voidCall([](B& bridge) { bridge.IAPbuy(15); }), 15, "c2d_pay", "c2d_pay 此函数不存在");
    addVoid("c2d_showTVAd", "c2d_showTVAd", voidCall([](B& bridge) { bridge.c2d_showTVAd(); }), std::nullopt,
            "In c2d_showTVAd", "c2d_showTV not found");
    addVoid("c2d_exit_game", "c2d_exitGame", voidCall([](B& bridge) { bridge.c2d_exit_game(); }), std::nullopt,
            "In c2d_exitGame", "c2d_exitGame not found");
    addVoid("c2d_showMailView", "c2d_showMailView", voidCall([](B& bridge) { bridge.c2d_showMailView(); }),
            std::nullopt, "In c2d_showMailView", none);
    addVoid("c2d_sharepic", "c2d_sharepic", voidCall([](B& bridge) { bridge.c2d_sharepic(3); }), 3, "In c2d_sharepic",
            "c2d_sharepic 此函数不存在");
    addVoid("c2d_shareLink", "c2d_shareLink", voidCall([](B& bridge) { bridge.c2d_shareLink(); }), std::nullopt,
            "In c2d_shareLink", "c2d_shareLink not found");
    addVoid("c2d_showWeiBoView", "c2d_showWeiBoView", voidCall([](B& bridge) { bridge.c2d_showWeiBoView(); }),
            std::nullopt, "In c2d_showWeiBoView", "c2d_showWeiBoView not found");
    addVoid("c2d_showMoreGames", "c2d_showMoreGames", voidCall([](B& bridge) { bridge.c2d_showMoreGames(); }),
            std::nullopt, "In c2d_showMoreGames", "c2d_showMoreGames not found");
    addVoid("c2d_egg", "c2d_egg", voidCall([](B& bridge) { bridge.c2d_egg(); }), std::nullopt, "In c2d_egg",
            "c2d_egg not found");
    // Without a first trace, a missing host method must leave exactly one log line, the "not
    // found" one.
    addVoid("c2d_showAnnounceUrl", "c2d_showAnnounceUrl", voidCall([](B& bridge) { bridge.c2d_showAnnounceUrl(); }),
            std::nullopt, none, "c2d_showAnnounceUrl not found");
    return cases;
}

// Starts each test with cleared settings and a reset host, and clears them again afterwards
// together with the task queue, so programmed answers, removed methods and recorded calls do not
// carry over.
class HostFixture : public testing::Test {
protected:
    void SetUp() override {
        Settings::shared().clear();
        JavaHost::shared().reset();
    }
    void TearDown() override {
        JavaHost::shared().reset();
        TaskQueue::shared().clear();
        Settings::shared().clear();
    }

    Plovex_android bridge;
    JNIEnv* env = JniHelper::getEnv();
};

class BridgeMethod : public HostFixture, public testing::WithParamInterface<BridgeCase> {};

TEST_P(BridgeMethod, PassesTheHostsAnswerThrough) {
    const BridgeCase& method = GetParam();
    if (method.hostKey)
        JavaHost::shared().set(method.hostKey, method.hostValue);
    // Counters are read before the call and compared afterwards, so references that already
    // existed do not matter.
    int references = env->localReferenceCount();
    int misuses = env->misuseCount();
    LogCapture log;

    EXPECT_EQ(method.call(bridge), method.answered);

    // Exactly one host call is allowed; the assertion stops the test before calls[0] could be read
    // from an empty list.
    std::vector<JavaCall> calls = JavaHost::shared().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, method.javaMethod);
    EXPECT_EQ(calls[0].argument, method.argument);
    if (method.firstTrace.empty()) {
        EXPECT_FALSE(log.contains(std::string("In ") + method.javaMethod));
    } else {
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().front(), method.firstTrace);
    }
    if (!method.missingTrace.empty()) {
        EXPECT_FALSE(log.contains(method.missingTrace));
    }
    EXPECT_EQ(env->localReferenceCount(), references);
    EXPECT_EQ(env->misuseCount(), misuses);
    // Compared with zero rather than an earlier reading: no string buffer may stay pinned once the
    // bridge has returned.
    EXPECT_EQ(env->pinnedBufferCount(), 0);
}

TEST_P(BridgeMethod, AMissingHostMethodGivesTheFallbackAndItsTrace) {
    const BridgeCase& method = GetParam();
    JavaHost::shared().removeMethod(method.javaMethod);
    // The answer is still stored although the method is gone, so getting the fallback shows that
    // the bridge did not pick it up some other way.
    if (method.hostKey)
        JavaHost::shared().set(method.hostKey, method.hostValue);
    int references = env->localReferenceCount();
    LogCapture log;

    EXPECT_EQ(method.call(bridge), method.fallback);

    EXPECT_TRUE(JavaHost::shared().calls().empty());
    // The whole log is compared, order included, so an extra line fails too. IAPbuy expects
    // "c2d_pay" and then its missing trace; c2d_showMailView expects its first trace alone.
    std::vector<std::string> expected;
    for (const std::string& trace : {method.firstTrace, method.missingTrace})
        if (!trace.empty())
            expected.push_back(trace);
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(env->localReferenceCount(), references);
}

TEST_P(BridgeMethod, AJavaExceptionIsClearedLoggedAndGivesTheFallback) {
    const BridgeCase& method = GetParam();
    JavaHost::shared().throwFrom(method.javaMethod, "java/lang/IllegalStateException");
    if (method.hostKey)
        JavaHost::shared().set(method.hostKey, method.hostValue);
    int references = env->localReferenceCount();
    int misuses = env->misuseCount();
    LogCapture log;

    EXPECT_EQ(method.call(bridge), method.fallback);

    // The throwing call is still recorded, which shows that the fallback came after the host was
    // reached.
    EXPECT_EQ(JavaHost::shared().callCount(method.javaMethod), 1);
    // JNI permits very few calls while an exception is pending, so the bridge has to clear it
    // before returning.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.contains("java/lang/IllegalStateException"));
    EXPECT_TRUE(log.contains(std::string(method.javaMethod) + " threw"));
    EXPECT_EQ(env->localReferenceCount(), references);
    EXPECT_EQ(env->misuseCount(), misuses);

    // The next call works as if nothing had happened.
    JavaHost::shared().throwFrom(method.javaMethod, "");
    // The host value stored before the throw is still in place, so the same call now yields the
    // answer instead of the fallback.
    EXPECT_EQ(method.call(bridge), method.answered);
}

// The generator puts the row's name in the test name, as in
// EveryMethod/BridgeMethod.PassesTheHostsAnswerThrough/IAPbuy.
INSTANTIATE_TEST_SUITE_P(EveryMethod, BridgeMethod, testing::ValuesIn(bridgeCases()),
                         [](const testing::TestParamInfo<BridgeCase>& info) { return std::string(info.param.name); });

using BridgeWithoutHost = HostFixture;

TEST_F(BridgeWithoutHost, MusicIsOnWithoutAskingTheHost) {
    LogCapture log;
    EXPECT_TRUE(bridge.c2d_isMusicOn());
    EXPECT_TRUE(JavaHost::shared().calls().empty());
    EXPECT_TRUE(log.lines().empty());
}

// Repeats a text, a boolean and an integer call 2000 times, so a single reference leaked per call
// would show up as thousands. The price argument cycles through 0 to 21.
TEST_F(BridgeWithoutHost, ManyCallsLeaveNoLocalReferences) {
    JavaHost::shared().set("c2d_getPhoneMessage", "device=x");
    int references = env->localReferenceCount();
    LogCapture log;
    for (int i = 0; i < 2000; ++i) {
        bridge.c2d_getPhoneMessage();
        bridge.c2d_canShowTVAd();
        bridge.c2d_getintPrice(i % 22);
    }
    EXPECT_EQ(env->localReferenceCount(), references);
    EXPECT_EQ(env->pinnedBufferCount(), 0);
}

using JavaStringConversion = HostFixture;

TEST_F(JavaStringConversion, GivesTheUtf8BytesOfChineseText) {
    jstring name = env->NewStringUTF("殿下，欢迎回来");
    // Read after the string is created, so the count includes it: the conversion must release its
    // own temporaries but leave the caller's reference alone.
    int references = env->localReferenceCount();
    EXPECT_EQ(jstring2str(env, name), "殿下，欢迎回来");
    EXPECT_EQ(env->localReferenceCount(), references);
    env->DeleteLocalRef(name);
}

TEST_F(JavaStringConversion, EmptyAndNullGiveTheEmptyText) {
    jstring empty = env->NewStringUTF("");
    EXPECT_EQ(jstring2str(env, empty), "");
    env->DeleteLocalRef(empty);
    // A null string is accepted and gives the same result as an empty one.
    EXPECT_EQ(jstring2str(env, nullptr), "");
}

TEST_F(JavaStringConversion, TextEndsAtTheFirstZeroByte) {
    // The explicit length of 9 keeps the zero byte and "tail" in the host value; built from the
    // literal alone, the string would already end after "qoru".
    JavaHost::shared().set("c2d_get_game_code", std::string("qoru\0tail", 9));
    EXPECT_EQ(bridge.c2d_get_game_code(), "qoru");
}

} // namespace
