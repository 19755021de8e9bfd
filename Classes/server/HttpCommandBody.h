#pragma once

#include <string>

// The form texts of the game-server commands. Every text value is percent-encoded, so a value holding
// "&" or "=" stays inside its own field; the start command's body comes from the Java side as it is.
class HttpCommandBody {
public:
    // Every byte other than ASCII letters, digits and "-._~" becomes "%" and two upper-case hex digits.
    static std::string encode(const std::string& text);

    static std::string request(const std::string& uid, int itemId);                          // 100002
    static std::string friends(const std::string& uid);                                      // 100003
    static std::string addFriend(const std::string& uid, const std::string& fid);            // 100004
    static std::string delFriend(const std::string& uid, const std::string& fid);            // 100005
    static std::string sendGift(const std::string& uid, const std::string& fid, int itemId); // 100006
    static std::string referer(const std::string& uid, const std::string& referer);          // 100007
    static std::string modifyAvatar(const std::string& uid, int avatar);                     // 100008
    static std::string modifyNickname(const std::string& uid, const std::string& nickname);  // 100009
};
