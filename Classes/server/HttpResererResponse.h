#pragma once

#include "server/HttpResponseObject.h"

// Reply to the referer command 100007: only whether it succeeded.
class HttpResererResponse : public HttpResponseObject {
public:
    void read(std::string json) override;
};
