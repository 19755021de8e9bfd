/*
 * Ends HTTP requests by hand, without a network: a test builds the finished response, passes it to
 * HttpServer and checks what the registered listener heard and what was logged. A good command
 * reply reaches the listener under the number in the request's tag, while a bad one is dispatched
 * as -1 and the listener gets a failure notice instead. The later tests hand bodies straight to
 * the server time reader and compare the number it returns.
 */
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Player.h"
#include "platform/base/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpRequestGiftResponse.h"
#include "server/HttpResponseCallBackInterface.h"
#include "server/HttpServer.h"

namespace {

std::vector<char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class RequestListener : public HttpResponseCallBackInterface {
public:
    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override {
        ++calls;
        // The cast holds because this listener is registered for 100002, whose replies are read
        // into this record type; under another number it would be invalid.
        requestCd = static_cast<HttpRequestGiftResponse*>(response)->request_cd;
    }
    void httpRequestFailed(int msgNumber) override { failedNumbers.push_back(msgNumber); }
    int calls = 0;
    std::vector<int> failedNumbers;
    // Starts at -1 so that a reply that never arrived differs from both the expected 3600 and an
    // unread field's 0.
    int requestCd = -1;
};

struct CompletionCase {
    const char* name;
    bool transferred; // the transfer ended with an HTTP answer
    long code;
    const char* body;
    int calls;          // how often the screen of 100002 hears of it
    const char* logged; // the dispatcher's first line
};

void PrintTo(const CompletionCase& completion, std::ostream* out) { *out << completion.name; }

class CommandCompletion : public testing::TestWithParam<CompletionCase> {};

TEST_P(CommandCompletion, ReachesTheScreensOnlyWhenTheTransferSucceeded) {
    const CompletionCase& completion = GetParam();
    RequestListener screen;
    HttpMessageFactory::getInstance()->regiseterHttpResponse(100002, &screen);
    auto* request = new qoru::HttpRequest();
    request->setTag("100002");
    auto* response = new qoru::HttpResponse(request);
    // Gives up the test's own reference to the request. From here on the test handles just the
    // response, which it releases after the call.
    request->release();
    response->setSucceed(completion.transferred);
    response->setResponseCode(completion.code);
    // Length plus one copies the body's terminating zero too, and more text follows it. The check
    // for "after zero" below then shows that logging stops at the zero byte and not at the end of
    // the data.
    response->setResponseData(bytes(std::string(completion.body, std::strlen(completion.body) + 1) + "after zero"));
    qoru::LogCapture log;

    HttpServer::getInstance()->onHttpReqFinished(nullptr, response);
    response->release();

    EXPECT_EQ(screen.calls, completion.calls);
    EXPECT_TRUE(log.contains(completion.logged)) << completion.logged;
    EXPECT_FALSE(log.contains("after zero"));
    if (completion.calls > 0) {
        EXPECT_EQ(screen.requestCd, 3600);
        EXPECT_TRUE(screen.failedNumbers.empty());
    } else {
        EXPECT_TRUE(log.contains("http response error!!!!!!"));
        // The dispatcher logs the key -1, yet the listener is told 100002, so the number it hears
        // must come from the request and not from the dispatched key.
        EXPECT_EQ(screen.failedNumbers, std::vector<int>{100002}) << "the screen learns that no reply comes";
    }
}

// The 500 row carries the same well-formed body as the 200 and 201 rows and still fails, so the
// status decides and not the body.
INSTANTIATE_TEST_SUITE_P(
    Transfers, CommandCompletion,
    testing::Values(
        CompletionCase{"Ok", true, 200, R"({"request_cd":3600})", 1, R"(key = 100002, data = {"request_cd":3600})"},
        CompletionCase{"OkWithAnother2xxCode", true, 201, R"({"request_cd":3600})", 1, "key = 100002, data = {"},
        CompletionCase{"ErrorPage", true, 500, R"({"request_cd":3600})", 0, "key = -1, data = {"},
        CompletionCase{"RefusedSignature", true, 403, R"({"success":false})", 0, "key = -1, data = {"},
        CompletionCase{"NoAnswer", false, 0, "", 0, "key = -1, data = "}),
    [](const testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

TEST(HttpServerCompletion, TagAndCodeAreLogged) {
    qoru::LogCapture log;
    HttpServer::getInstance()->commandFinished("100005", true, 200, bytes(R"({"success":true})"));
    EXPECT_TRUE(log.contains("tag = 100005,statusCode:200"));
}

TEST(HttpServerCompletion, NoResponseDoesNothing) {
    qoru::LogCapture log;
    HttpServer::getInstance()->onHttpReqFinished(nullptr, nullptr);
    EXPECT_TRUE(log.lines().empty());
}

struct TimeCase {
    bool succeeded;
    const char* body;
    int64_t expected;
};

class ServerTimeReading : public testing::TestWithParam<TimeCase> {};

TEST_P(ServerTimeReading, ReadsTheLeadingNumberOfAGoodReplyOnly) {
    qoru::LogCapture log;
    EXPECT_EQ(HttpServer::readServerTime(GetParam().succeeded, bytes(GetParam().body)), GetParam().expected);
}

// Leading blanks are skipped and text after the digits is ignored, so "  1700000000 s" gives
// 1700000000. The largest accepted value is 2305843009213693951, which equals Player::stampLimit;
// one more gives 0 and is not clamped. A failed request gives 0 even if its body is a number.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ServerTimeReading,
    testing::Values(TimeCase{true, "1700000000\n", 1700000000}, TimeCase{true, "", 0}, TimeCase{true, "abc", 0},
                    TimeCase{true, "  1700000000 s", 1700000000}, TimeCase{true, "2147483647", 2147483647},
                    TimeCase{true, "2208988800", 2208988800}, TimeCase{true, "9223372036854775808", 0},
                    TimeCase{true, "2305843009213693951", Player::stampLimit}, TimeCase{true, "2305843009213693952", 0},
                    TimeCase{true, "9223372036854775807", 0}, TimeCase{true, "-2305843009213693952", 0},
                    TimeCase{false, "502 Bad Gateway", 0}, TimeCase{false, "1700000000", 0}));

} // namespace
