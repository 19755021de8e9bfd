/*
 * Builds each command's form text by joining a fixed "cmd" field with the caller's arguments. Text
 * arguments pass through encode, while integers go through std::to_string, whose digits and minus
 * sign need no encoding. The functions keep no state and check nothing, so an empty uid yields an
 * empty "uid=" field.
 */
#include "server/HttpCommandBody.h"

#include "platform/net/FormText.h"

std::string HttpCommandBody::encode(const std::string& text) { return qoru::percentEncode(text); }

std::string HttpCommandBody::request(const std::string& uid, int itemId) {
    return "cmd=request&uid=" + encode(uid) + "&item_id=" + std::to_string(itemId);
}

std::string HttpCommandBody::friends(const std::string& uid) { return "cmd=friends&uid=" + encode(uid); }

std::string HttpCommandBody::addFriend(const std::string& uid, const std::string& fid) {
    return "cmd=add_friend&uid=" + encode(uid) + "&fid=" + encode(fid);
}

std::string HttpCommandBody::delFriend(const std::string& uid, const std::string& fid) {
    return "cmd=del_friend&uid=" + encode(uid) + "&fid=" + encode(fid);
}

std::string HttpCommandBody::sendGift(const std::string& uid, const std::string& fid, int itemId) {
    return "cmd=send_gift&uid=" + encode(uid) + "&fid=" + encode(fid) + "&item_id=" + std::to_string(itemId);
}

std::string HttpCommandBody::referer(const std::string& uid, const std::string& referer) {
    return "cmd=referer&uid=" + encode(uid) + "&referer=" + encode(referer);
}

std::string HttpCommandBody::modifyAvatar(const std::string& uid, int avatar) {
    return "cmd=modify_avatar&uid=" + encode(uid) + "&avatar=" + std::to_string(avatar);
}

// The nickname is free text, so encoding matters most here: "A&B" goes out as "nickname=A%26B" and
// cannot start a new field.
std::string HttpCommandBody::modifyNickname(const std::string& uid, const std::string& nickname) {
    return "cmd=modify_nickname&uid=" + encode(uid) + "&nickname=" + encode(nickname);
}
