#pragma once

#include "server/HttpResponseObject.h"

// Reply to the add-friend command 100004; a failure carries the server's reason in `msg`.
class HttpAddFriendResponse : public HttpResponseObject {
public:
    void read(std::string json) override;
};
