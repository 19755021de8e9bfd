#pragma once

#include "server/HttpResponseObject.h"

// Reply to the start command 100001: this player's account on the game server.
class HttpStartResponse : public HttpResponseObject {
public:
    // Takes no "success" or "msg": a start reply is always a success.
    void read(std::string json) override;

    std::string uid;
    std::string nickname;
    int affiliate_num = 0;
    // The invite code this account entered, empty while none has been.
    std::string referer;
    int avatar = 0;
    // The goods id the player asks friends for, 0 when none.
    int request_item = 0;
    // Seconds before the player may ask again.
    int request_cd = 0;
    int send_gift_today = 0;
    int invite_c01 = 0;
};
