/*
 * Fills a start reply member by member from one JSON object; text without such an object changes
 * nothing, and one unusable member does not stop the others from being read.
 */
#include "server/HttpStartResponse.h"

#include <nlohmann/json.hpp>

void HttpStartResponse::read(std::string json) {
    auto object = readObject(json);
    if (!object) {
        return;
    }
    readText(*object, "uid", uid);
    readText(*object, "nickname", nickname);
    readText(*object, "referer", referer);
    readInt(*object, "affiliate_num", affiliate_num);
    readInt(*object, "avatar", avatar);
    readInt(*object, "request_item", request_item);
    readInt(*object, "request_cd", request_cd);
    readInt(*object, "send_gift_today", send_gift_today);
    readInt(*object, "invite_c01", invite_c01);
}
