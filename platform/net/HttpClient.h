#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace qoru {

// The shared asynchronous HTTP client. Transfers run on libcurl's multi interface, moved on once a
// frame by a FrameHooks hook without blocking; every completion is delivered on the frame loop's
// thread, in the order the transfers end. Several requests may be in flight at once. Use it from
// the frame loop's thread only.
class HttpClient {
public:
    // The most bytes of a reply kept, unless the setting "http.max_reply" says otherwise; a longer reply
    // fails its transfer.
    static constexpr size_t defaultReplyLimit = 1u << 20;

    struct Transfer;

    static HttpClient* getInstance();
    ~HttpClient();

    // Starts the transfer; the request is retained until its callback has run.
    void send(HttpRequest* request);
    // Time-outs in whole seconds, taken by each request when it is sent; 0 sets no limit. The read
    // time-out bounds the whole transfer.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return readTimeout_; }

    // Requests sent and not yet delivered.
    size_t pendingCount() const { return transfers_.size() + refused_.size(); }
    // The clock that stamps each request as it is sent, in seconds; without one every stamp is 0. The
    // host's fast play sets its game time here, to tell the replies that are due from those on their way.
    void setSendClock(std::function<double()> clock) { sendClock_ = std::move(clock); }
    // Requests stamped at or before the time and not yet delivered; a refused one counts as soon as sent.
    size_t pendingSentBy(double time) const;
    // Moves the transfers on and delivers the ones that ended; the frame hook calls it.
    void poll();

private:
    HttpClient();
    void deliver(HttpResponse* response);

    void* multi_ = nullptr;
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
    std::vector<HttpResponse*> refused_;
    std::function<double()> sendClock_;
    int connectTimeout_ = 30;
    int readTimeout_ = 60;
};

} // namespace qoru
