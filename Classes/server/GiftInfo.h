#pragma once

#include <string>

// One gift waiting from a friend, as a friend-list reply carries it.
struct GiftInfo {
    std::string uid;
    std::string nickname;
    int avatar = 0;
    // The goods id given.
    int item_id = 0;
};
