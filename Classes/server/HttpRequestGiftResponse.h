#pragma once

#include "server/HttpResponseObject.h"

// Reply to the item request 100002.
class HttpRequestGiftResponse : public HttpResponseObject {
public:
    void read(std::string json) override;

    // Seconds before the player may ask again; read whatever "success" holds.
    int request_cd = 0;
};
