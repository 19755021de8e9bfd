#pragma once

#include "server/HttpResponseObject.h"

// Reply to the send-gift command 100006: only whether it succeeded.
class HttpSendGiftResponse : public HttpResponseObject {
public:
    void read(std::string json) override;
};
