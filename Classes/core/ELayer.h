#pragma once

#include "platform/engine/Layer.h"
#include "server/HttpResponseCallBackInterface.h"

class EventLayer;
class HttpResponseObject;

// The base layer of nearly every screen: it hears when a story event it started has ended, and it listens
// for the game server's start reply and copies the account data into the game manager.
class ELayer : public qoru::Layer, public HttpResponseCallBackInterface {
public:
    // Registers for the start reply once the layer has initialised. Derived screens call it first.
    bool init() override;
    ~ELayer() override;

    // A story event this screen hosts has ended; screens that start events go on from here.
    virtual void onEventFin(EventLayer* event) {}
    // Copies the start reply (100001) into the game manager's account data; other numbers change nothing.
    // Modifies: the game manager's account fields.
    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override;

    static constexpr int startReply = 100001;
};
