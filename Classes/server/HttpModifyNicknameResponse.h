#pragma once

#include "server/HttpResponseObject.h"

// Reply to the nickname change command 100009: only whether it succeeded.
class HttpModifyNicknameResponse : public HttpResponseObject {
public:
    void read(std::string json) override;
};
