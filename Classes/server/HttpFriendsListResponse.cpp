/*
 * Turns the friend-list reply into friend records and at most one gift record. Reading is lenient:
 * a missing or mistyped part is passed over and the rest is still taken.
 */
#include "server/HttpFriendsListResponse.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"

void HttpFriendsListResponse::read(std::string json) {
    auto object = readObject(json);
    if (!object) {
        return;
    }
    // Only a JSON true passes once the member is present, so 1 or "true" there counts as a failure
    // and no friends are read.
    if (object->contains("success") && !isTrue(*object, "success")) {
        success = false;
        readText(*object, "msg", msg);
        return;
    }
    auto list = object->find("friends");
    if (list != object->end() && list->is_array()) {
        for (const auto& element : *list) {
            if (!element.is_object()) {
                qoru::log("friend list entry is a %s, not an object: skipped", element.type_name());
                continue;
            }
            // The record is in the list before its fields are read, so an entry with unreadable
            // members stays, holding defaults for them.
            FriendsInfo& entry = friends.emplace_back();
            readText(element, "uid", entry.uid);
            readText(element, "nickname", entry.nickname);
            readInt(element, "avatar", entry.avatar);
            readInt(element, "request_item", entry.request_item);
        }
    }
    // The server sends false when no gift waits.
    auto gift = object->find("gift");
    if (gift != object->end() && gift->is_object()) {
        GiftInfo& entry = gifts.emplace_back();
        readText(*gift, "uid", entry.uid);
        readText(*gift, "nickname", entry.nickname);
        readInt(*gift, "avatar", entry.avatar);
        readInt(*gift, "item_id", entry.item_id);
    }
}
