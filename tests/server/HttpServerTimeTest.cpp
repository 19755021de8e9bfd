/*
 * Checks how the answer to a time request reaches the game's clock and whoever waits for it. Each
 * test sets the clock to a known value, completes a request through HttpServer, then reads the
 * clock back and counts the posted events. The event follows bad replies too, so a clock of 0 is
 * what tells a failure from a success.
 */
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/GameStart.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "server/HttpServer.h"

namespace {

struct TimeReply {
    const char* name;
    bool transferred;
    long code;
    const char* body;
    // The value the game's clock must hold after the reply, with 0 standing for no usable time.
    int64_t clock;
};

void PrintTo(const TimeReply& reply, std::ostream* out) { *out << reply.name; }

// Serves both kinds of test: the TEST_P cases read a TimeReply, while the TEST_F ones must not
// call GetParam, which is valid only in a parameterised test.
class ServerClock : public GameStart, public testing::WithParamInterface<TimeReply> {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "getTimeFromServerSuccess", [this](qoru::EventCustom*) { ++posted; });
    }

    // Completes a time request as the HTTP client would.
    void complete(bool transferred, long code, const std::string& body) {
        auto* request = new qoru::HttpRequest();
        auto* response = new qoru::HttpResponse(request);
        request->release();
        response->setSucceed(transferred);
        response->setResponseCode(code);
        response->setResponseData({body.begin(), body.end()});
        // The checks follow directly after this call with no frame run in between, so the clock
        // must be set and the event posted before it returns.
        HttpServer::getInstance()->timeRequestFinished(nullptr, response);
        response->release();
    }

    int posted = 0;
};

TEST_P(ServerClock, GoodReplySetsTheClockAndAnyOtherLeavesItAtZeroButIsAnnounced) {
    const TimeReply& reply = GetParam();
    manager()->setNowTimeFromServer(0); // as the treasure chests do before they ask
    qoru::LogCapture log;

    complete(reply.transferred, reply.code, reply.body);

    EXPECT_EQ(manager()->getNowTimeFromServer(), reply.clock);
    // One event per completed request, whatever the outcome and in spite of the event's name. A
    // listener that took it as proof of a valid time would use 0.
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(log.contains(">>>>>result = "));
}

// A 404 whose body is a plausible number still gives 0, so the status counts before the body.
// Twenty nines exceed 64 bits and give 0 too, not a cut-off number.
INSTANTIATE_TEST_SUITE_P(Replies, ServerClock,
                         testing::Values(TimeReply{"DecimalSecondsAndLineBreak", true, 200, "1700000000\n", 1700000000},
                                         TimeReply{"EmptyBody", true, 200, "", 0},
                                         TimeReply{"NotANumber", true, 200, "abc", 0},
                                         TimeReply{"After2038", true, 200, "2208988800", 2208988800},
                                         TimeReply{"Beyond64Bits", true, 200, "99999999999999999999", 0},
                                         TimeReply{"ErrorPage", true, 502, "502 Bad Gateway", 0},
                                         TimeReply{"ErrorStatusWithANumber", true, 404, "1700000000", 0},
                                         TimeReply{"NoAnswer", false, 0, "", 0}),
                         [](const testing::TestParamInfo<TimeReply>& info) { return std::string(info.param.name); });

// The old time is overwritten with 0, so a failed request cannot leave an outdated time in use.
TEST_F(ServerClock, FailedRequestClearsAnEarlierClock) {
    manager()->setNowTimeFromServer(1700000000);
    complete(false, 0, "");
    EXPECT_EQ(manager()->getNowTimeFromServer(), 0);
    EXPECT_EQ(posted, 1);
}

TEST_F(ServerClock, NoResponseStoresAndAnnouncesNothing) {
    // Any value but 0 would do here; it reveals a write that a clock already at 0 would hide.
    manager()->setNowTimeFromServer(77);
    HttpServer::getInstance()->timeRequestFinished(nullptr, nullptr);
    EXPECT_EQ(manager()->getNowTimeFromServer(), 77);
    EXPECT_EQ(posted, 0);
}

} // namespace
