#pragma once

#include "server/HttpResponseObject.h"

// Reply to the delete-friend command 100005: only whether it succeeded.
class HttpDelFriendResponse : public HttpResponseObject {
public:
    void read(std::string json) override;
};
