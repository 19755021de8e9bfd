#pragma once

#include "server/HttpResponseObject.h"

// Reply to the avatar change command 100008: only whether it succeeded.
class HttpModifyAvatarResponse : public HttpResponseObject {
public:
    void read(std::string json) override;
};
