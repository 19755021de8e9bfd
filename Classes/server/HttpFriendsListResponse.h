#pragma once

#include <vector>

#include "server/FriendsInfo.h"
#include "server/GiftInfo.h"
#include "server/HttpResponseObject.h"

// Reply to the friend-list command 100003.
class HttpFriendsListResponse : public HttpResponseObject {
public:
    // A reply without "success" counts as a success; a failure carries only its "msg".
    void read(std::string json) override;

    // In the order of the reply.
    std::vector<FriendsInfo> friends;
    // At most one gift waits at a time.
    std::vector<GiftInfo> gifts;
};
