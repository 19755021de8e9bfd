#pragma once

#include <string>

// One friend of a friend-list reply.
struct FriendsInfo {
    std::string uid;
    std::string nickname;
    int avatar = 0;
    // The goods id this friend asks for, 0 when none.
    int request_item = 0;
};
