#pragma once

#include <string>

#include "platform/java/Jni.h"

// The game's way to the app's Java side. Every method calls one static method of the host class
// "com/plovex/Plovex"; a host that lacks the method gets a trace in the log and the method returns the
// value of a switched-off feature (false, 0, "", and -1 for the language), so the caller hides the
// feature or skips the action. A method that throws on the Java side gives the same fallback, with its
// exception logged and cleared. No call leaves a local reference behind.
//
// The game manager owns the one instance; the methods use no state of it. Call them on the frame loop's
// thread. The Java side's answers come back through the natives of com.plovex.Base, defined beside this
// class.
class Plovex_android {
public:
    // Starts a real-money payment; the outcome arrives through the payment natives.
    void IAPbuy(int product);
    // The product's price in whole currency units.
    int c2d_getintPrice(int product);
    bool c2d_iapTimeControl();
    bool c2d_canShowFestivalPromotion();
    bool c2d_canShowTVAd();
    // Plays a rewarded video; its end arrives as the custom event "showTVAdsEnd".
    void c2d_showTVAd();
    bool c2d_isGameExitAlert();
    void c2d_exit_game();
    void c2d_showMailView();
    bool c2d_canSharePic();
    void c2d_sharepic(int n);
    void c2d_shareLink();
    void c2d_showWeiBoView();
    bool c2d_canShowMoreGame();
    void c2d_showMoreGames();
    bool c2d_canShowDuiHuanMa();
    bool c2d_enableAnnounce();
    bool c2d_switch(int i);
    int c2d_getMobileType();
    // Opens the gift-code dialog; a redeemed code arrives through the gift-code native.
    void c2d_egg();
    // Whether the first purchase of each diamond product pays its bonus.
    bool c2d_canGetDailReward();
    bool c2d_canShowFriendsSystem();
    // The device text, sent whole as the body of the game server's start command.
    std::string c2d_getPhoneMessage();
    int getLanguage();
    // Sound is on at every start, whatever the host says; the host is not asked.
    bool c2d_isMusicOn();
    std::string c2d_get_game_version();
    std::string c2d_get_game_channel();
    std::string c2d_get_game_code();
    void c2d_showAnnounceUrl();
    bool c2d_canShowNewGiftBag();
};

// The UTF-8 bytes of a Java string, taken through String.getBytes("UTF-8"); the text ends at its first
// zero byte. Null, an empty string or a failed conversion give "". The reference stays the caller's.
std::string jstring2str(qoru::JNIEnv* env, qoru::jstring text);
