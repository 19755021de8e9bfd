#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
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
        requestCd = static_cast<HttpRequestGiftResponse*>(response)->request_cd;
    }
    int calls = 0;
    int requestCd = -1;
};

TEST(HttpServerCompletion, SuccessIsDispatchedWithStatusZeroWhateverItsCodeAndCutAtZeroByte) {
    RequestListener screen;
    HttpMessageFactory::getInstance()->regiseterHttpResponse(100002, &screen);
    qoru::LogCapture log;

    std::string body("{\"request_cd\":3600}\0garbage", 27);
    HttpServer::getInstance()->commandFinished("100002", true, 500, bytes(body));

    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.requestCd, 3600);
    EXPECT_TRUE(log.contains("tag = 100002,statusCode:500"));
    EXPECT_TRUE(log.contains(R"(key = 100002, data = {"request_cd":3600})"));
    EXPECT_FALSE(log.contains("garbage"));
}

TEST(HttpServerCompletion, FailureGoesOnAsMinusOneWithItsCodeAndReachesNoScreen) {
    RequestListener screen;
    HttpMessageFactory::getInstance()->regiseterHttpResponse(100002, &screen);
    qoru::LogCapture log;

    HttpServer::getInstance()->commandFinished("100002", false, 404, bytes(R"({"request_cd":1})"));
    EXPECT_TRUE(log.contains("http response error!!!!!!"));
    EXPECT_TRUE(log.contains(R"(key = -1, data = {"request_cd":1})"));
    EXPECT_EQ(screen.calls, 0);
}

TEST(HttpServerCompletion, FailureWithoutCodeReachesNoScreen) {
    RequestListener screen;
    HttpMessageFactory::getInstance()->regiseterHttpResponse(100002, &screen);
    qoru::LogCapture log;
    HttpServer::getInstance()->commandFinished("100002", false, 0, {});
    EXPECT_TRUE(log.contains("key = -1, data = "));
    EXPECT_EQ(screen.calls, 0);
}

struct TimeCase {
    bool succeeded;
    const char* body;
    int expected;
};

class ServerTimeReading : public testing::TestWithParam<TimeCase> {};

TEST_P(ServerTimeReading, ReadsTheLeadingNumberOfAGoodReplyOnly) {
    qoru::LogCapture log;
    EXPECT_EQ(HttpServer::readServerTime(GetParam().succeeded, bytes(GetParam().body)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ServerTimeReading,
                         testing::Values(TimeCase{true, "1700000000\n", 1700000000}, TimeCase{true, "", 0},
                                         TimeCase{true, "abc", 0}, TimeCase{true, "  1700000000 s", 1700000000},
                                         TimeCase{true, "4294967296", 0}, TimeCase{true, "2147483647", 2147483647},
                                         TimeCase{false, "502 Bad Gateway", 0}, TimeCase{false, "1700000000", 0}));

} // namespace
