/*
 * Reads the add-friend reply; text that holds no JSON object leaves the record untouched, with
 * neither success nor reason set.
 */
#include "server/HttpAddFriendResponse.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"

void HttpAddFriendResponse::read(std::string json) {
    auto object = readObject(json);
    if (!object) {
        return;
    }
    qoru::log("data = %s", logExcerpt(json).c_str());
    success = isTrue(*object, "success");
    if (!success) {
        readText(*object, "msg", msg);
    }
}
