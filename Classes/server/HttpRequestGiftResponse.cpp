/*
 * Reads the item-request reply; text that is no JSON object leaves both fields untouched.
 */
#include "server/HttpRequestGiftResponse.h"

#include <nlohmann/json.hpp>

void HttpRequestGiftResponse::read(std::string json) {
    auto object = readObject(json);
    if (!object) {
        return;
    }
    success = isTrue(*object, "success");
    readInt(*object, "request_cd", request_cd);
}
