#include "bridge/Plovex_android.h"

#include <vector>

#include "platform/base/Log.h"
#include "platform/java/JniHelper.h"

using qoru::JniHelper;
using qoru::JniMethodInfo;

namespace {

constexpr const char* hostClass = "com/plovex/Plovex";

// Writes the first trace, then finds the method; a missing one writes its own trace. A null trace is
// none.
bool findHostMethod(JniMethodInfo& info, const char* name, const char* signature, const char* firstTrace,
                    const char* missingTrace) {
    if (firstTrace)
        qoru::log("%s", firstTrace);
    if (JniHelper::getStaticMethodInfo(info, hostClass, name, signature))
        return true;
    if (missingTrace)
        qoru::log("%s", missingTrace);
    return false;
}

// Drops the class reference and clears what the call threw; false when it threw.
bool finishHostCall(JniMethodInfo& info, const char* name) {
    bool threw = JniHelper::clearException(info.env);
    if (threw)
        qoru::log("%s threw on the Java side; it counts as switched off", name);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
    return !threw;
}

template <class... Args>
void callVoid(const char* name, const char* signature, const char* firstTrace, const char* missingTrace, Args... args) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, signature, firstTrace, missingTrace))
        return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
    finishHostCall(info, name);
}

template <class... Args>
bool callBool(const char* name, const char* signature, const char* firstTrace, const char* missingTrace, Args... args) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, signature, firstTrace, missingTrace))
        return false;
    bool result = info.env->CallStaticBooleanMethod(info.classID, info.methodID, args...) != qoru::JNI_FALSE;
    return finishHostCall(info, name) && result;
}

template <class... Args>
int callInt(const char* name, const char* signature, const char* firstTrace, const char* missingTrace, int fallback,
            Args... args) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, signature, firstTrace, missingTrace))
        return fallback;
    int result = info.env->CallStaticIntMethod(info.classID, info.methodID, args...);
    return finishHostCall(info, name) ? result : fallback;
}

std::string callString(const char* name, const char* firstTrace, const char* missingTrace) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, "()Ljava/lang/String;", firstTrace, missingTrace))
        return "";
    auto text = static_cast<qoru::jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    // The text is read only when the call did not throw: no call may be made while an exception is pending.
    bool ok = finishHostCall(info, name);
    std::string result = ok ? jstring2str(info.env, text) : "";
    if (text)
        info.env->DeleteLocalRef(text);
    return result;
}

} // namespace

std::string jstring2str(qoru::JNIEnv* env, qoru::jstring text) {
    if (!env || !text)
        return "";
    std::string result;
    qoru::jclass stringClass = env->FindClass("java/lang/String");
    qoru::jmethodID getBytes =
        stringClass ? env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B") : nullptr;
    if (getBytes) {
        qoru::jstring charset = env->NewStringUTF("UTF-8");
        auto bytes = static_cast<qoru::jbyteArray>(env->CallObjectMethod(text, getBytes, charset));
        if (!JniHelper::clearException(env) && bytes) {
            qoru::jsize length = env->GetArrayLength(bytes);
            qoru::jbyte* elements = env->GetByteArrayElements(bytes, nullptr);
            if (elements) {
                std::vector<char> buffer(elements, elements + length);
                buffer.push_back('\0');
                env->ReleaseByteArrayElements(bytes, elements, 0);
                result = buffer.data();
            }
        }
        if (bytes)
            env->DeleteLocalRef(bytes);
        env->DeleteLocalRef(charset);
    }
    if (JniHelper::clearException(env))
        qoru::log("jstring2str: the Java string could not be read");
    if (stringClass)
        env->DeleteLocalRef(stringClass);
    return result;
}

void Plovex_android::IAPbuy(int product) { callVoid("c2d_pay", "(I)V", "c2d_pay", "c2d_pay 此函数不存在", product); }

int Plovex_android::c2d_getintPrice(int product) {
    return callInt("c2d_getintPrice", "(I)I", "In c2d_getintPrice", "c2d_getintPrice 此函数不存在", 0, product);
}

bool Plovex_android::c2d_iapTimeControl() {
    return callBool("c2d_iapTimeControl", "()Z", "In c2d_iapTimeControl", "c2d_iapTimeControl 此函数不存在");
}

bool Plovex_android::c2d_canShowFestivalPromotion() {
    return callBool("c2d_canShowFestivalPromotion", "()Z", "In c2d_canShowFestivalPromotion",
                    "c2d_canShowFestivalPromotion 此函数不存在");
}

bool Plovex_android::c2d_canShowTVAd() {
    return callBool("c2d_canShowTVAd", "()Z", "In c2d_canShowTVAd", "c2d_canShowTVAd 此函数不存在");
}

void Plovex_android::c2d_showTVAd() { callVoid("c2d_showTVAd", "()V", "In c2d_showTVAd", "c2d_showTV not found"); }

bool Plovex_android::c2d_isGameExitAlert() {
    return callBool("c2d_isGameExitAlert", "()Z", "In c2d_isGameExitAlert", "c2d_isGameExitAlert 此函数不存在");
}

void Plovex_android::c2d_exit_game() { callVoid("c2d_exitGame", "()V", "In c2d_exitGame", "c2d_exitGame not found"); }

void Plovex_android::c2d_showMailView() { callVoid("c2d_showMailView", "()V", "In c2d_showMailView", nullptr); }

bool Plovex_android::c2d_canSharePic() {
    return callBool("c2d_canSharePic", "()Z", "In c2d_canSharePic", "c2d_canSharePic 此函数不存在");
}

void Plovex_android::c2d_sharepic(int n) {
    callVoid("c2d_sharepic", "(I)V", "In c2d_sharepic", "c2d_sharepic 此函数不存在", n);
}

void Plovex_android::c2d_shareLink() {
    callVoid("c2d_shareLink", "()V", "In c2d_shareLink", "c2d_shareLink not found");
}

void Plovex_android::c2d_showWeiBoView() {
    callVoid("c2d_showWeiBoView", "()V", "In c2d_showWeiBoView", "c2d_showWeiBoView not found");
}

bool Plovex_android::c2d_canShowMoreGame() {
    return callBool("c2d_canShowMoreGame", "()Z", "In c2d_canShowMoreGame", "c2d_canShowMoreGame 此函数不存在");
}

void Plovex_android::c2d_showMoreGames() {
    callVoid("c2d_showMoreGames", "()V", "In c2d_showMoreGames", "c2d_showMoreGames not found");
}

bool Plovex_android::c2d_canShowDuiHuanMa() {
    return callBool("c2d_canShowDuiHuanMa", "()Z", "In c2d_canShowDuiHuanMa", "c2d_canShowDuiHuanMa not found");
}

bool Plovex_android::c2d_enableAnnounce() {
    return callBool("c2d_enableAnnounce", "()Z", "In c2d_enableAnnounce", "c2d_enableAnnounce not found");
}

bool Plovex_android::c2d_switch(int i) {
    return callBool("c2d_switch", "(I)Z", "In c2d_switch", "c2d_switch 此函数不存在", i);
}

int Plovex_android::c2d_getMobileType() {
    return callInt("c2d_getMobileType", "()I", "In c2d_getMobileType", "c2d_getMobileType 此函数不存在", 0);
}

void Plovex_android::c2d_egg() { callVoid("c2d_egg", "()V", "In c2d_egg", "c2d_egg not found"); }

bool Plovex_android::c2d_canGetDailReward() {
    return callBool("c2d_canGetDailReward", "()Z", nullptr, "c2d_canGetDailReward 此函数不存在");
}

bool Plovex_android::c2d_canShowFriendsSystem() {
    return callBool("c2d_canShowFriendsSystem", "()Z", "In c2d_canShowFriendsSystem",
                    "c2d_canShowFriendsSystem 此函数不存在");
}

std::string Plovex_android::c2d_getPhoneMessage() {
    return callString("c2d_getPhoneMessage", "c2d_getPhoneMessage", "c2d_getPhoneMessage 此函数不存在");
}

int Plovex_android::getLanguage() {
    return callInt("getLanguage", "()I", "In getLanguage", "getLanguage 此函数不存在", -1);
}

bool Plovex_android::c2d_isMusicOn() { return true; }

std::string Plovex_android::c2d_get_game_version() {
    return callString("c2d_get_game_version", "c2d_get_game_version", "c2d_get_game_version 此函数不存在");
}

std::string Plovex_android::c2d_get_game_channel() {
    return callString("c2d_get_umeng_channel", "c2d_get_umeng_channel", "c2d_get_umeng_channel 此函数不存在");
}

std::string Plovex_android::c2d_get_game_code() {
    return callString("c2d_get_game_code", "c2d_get_game_code", "c2d_get_game_code 此函数不存在");
}

void Plovex_android::c2d_showAnnounceUrl() {
    callVoid("c2d_showAnnounceUrl", "()V", nullptr, "c2d_showAnnounceUrl not found");
}

bool Plovex_android::c2d_canShowNewGiftBag() {
    return callBool("c2d_canShowNewGiftBag", "()Z", "In c2d_canShowNewGiftBag", "c2d_canShowNewGiftBag 此函数不存在");
}
