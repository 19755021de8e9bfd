#pragma once

class HttpResponseObject;

// A listener of game-server replies, registered with HttpMessageFactory by message number.
class HttpResponseCallBackInterface {
public:
    HttpResponseCallBackInterface() = default;
    // Takes the listener out of every list and out of a notification pass that is running, so a
    // listener destroyed by another listener's call is never called afterwards.
    virtual ~HttpResponseCallBackInterface();
    HttpResponseCallBackInterface(const HttpResponseCallBackInterface&) = delete;
    HttpResponseCallBackInterface& operator=(const HttpResponseCallBackInterface&) = delete;

    // `response` is null for a number that has no record; it is valid only during the call.
    virtual void httpResponseCallBack(int msgNumber, HttpResponseObject* response) {}
    // A command of the number that was not sent or whose transfer failed: no reply will come for it.
    virtual void httpRequestFailed(int msgNumber) {}
};
