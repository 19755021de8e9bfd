/*
 * The tests run the HTTP client against servers on the loopback interface. Each test starts a
 * GameServer with a fixed clock and key, while RawPeer stands in for a peer that is silent, speaks
 * no HTTP or sends a reply of a chosen size. send() starts a transfer and returns at once; its
 * callback fills a Completion when a later FrameHooks::runAll() delivers the result, so a test has
 * to keep playing frames until the result arrives. The client is shared by all tests, so its
 * time-outs are set anew for each.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

#include "platform/base/FrameHooks.h"
#include "platform/base/Settings.h"
#include "platform/gameserver/GameServer.h"
#include "platform/net/HttpClient.h"

using namespace qoru;
using Clock = std::chrono::steady_clock;

namespace {

// The server's options and the signature in the start request both use this key, so the two must
// stay equal.
constexpr const char* key = "Kx4mQ9wRt2LpZ7";
constexpr const char* package = "com.plovex.test";

// The callback writes here through a reference, so the object must outlive the transfer. It needs
// no lock, because the callback runs on the thread that plays the frames. The code starts at -1 so
// that the 0 of a failed transfer can be told from a callback that never came.
struct Completion {
    bool done = false;
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string tag;
    std::thread::id thread;
};

// Sends a request the way the game does: make it, send it, drop the sender's reference at once.
void send(const std::string& url, HttpRequest::Type type, const std::string& tag, const std::string& body,
          Completion& completion) {
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(type);
    request->setTag(tag);
    request->setRequestData(body.data(), body.size());
    request->setResponseCallback([&completion](HttpClient*, HttpResponse* response) {
        completion.done = true;
        completion.succeed = response->isSucceed();
        completion.code = response->getResponseCode();
        completion.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        completion.tag = response->getHttpRequest()->getTag();
        completion.thread = std::this_thread::get_id();
    });
    HttpClient::getInstance()->send(request);
    // From here the client's own reference keeps the request alive, and the callback can still
    // read its tag.
    request->release();
}

// Plays frames until every completion has arrived; the frame loop calls the hooks the same way.
bool playFramesUntilDone(std::initializer_list<Completion*> completions, std::chrono::seconds limit) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        // The hooks run before the check, so a result delivered in this round ends the wait at
        // once. False means that the time limit passed first.
        FrameHooks::runAll();
        bool all = true;
        for (Completion* completion : completions)
            all = all && completion->done;
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A loopback peer that takes connections and then answers nothing, or garbage.
class RawPeer {
public:
    // The reply is not copied, so its text must outlive the peer. Its length is taken with strlen,
    // so it cannot contain a zero byte. With a null reply no thread starts: a client can still
    // connect, since the socket listens, but nothing ever answers it.
    explicit RawPeer(const char* reply) : reply_(reply) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port asked for is 0 and the system picks a free one; getsockname() below
        // reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 4);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (reply_)
            thread_ = std::thread([this] {
                int connection = ::accept(socket_, nullptr, nullptr);
                if (connection < 0)
                    return;
                char buffer[1024];
                // One read is enough to let the request arrive before the answer goes out; its
                // content does not matter. The thread serves a single connection and ends.
                [[maybe_unused]] auto read = ::recv(connection, buffer, sizeof buffer, 0);
                // The client may close early, for instance on a reply that is too long.
                // MSG_NOSIGNAL turns the resulting signal, which would end the test process, into
                // an error return.
                [[maybe_unused]] auto written = ::send(connection, reply_, std::strlen(reply_), MSG_NOSIGNAL);
                ::close(connection);
            });
    }
    // Shutting the socket down wakes a thread still waiting in accept() when no client came. The
    // join has to follow, because destroying a joinable std::thread ends the program.
    ~RawPeer() {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }

private:
    const char* reply_;
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

int closedPort() {
    // The peer claims a free port and gives it up on return, so nothing listens on the number
    // handed back.
    RawPeer peer(nullptr);
    return peer.port();
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameServerOptions options;
        options.signingKey = key;
        options.packageId = package;
        // A constant time lets the tests sign with a known timestamp and compare the body of the
        // time reply exactly.
        options.clock = [] { return int64_t{1700000000}; };
        server = std::make_unique<GameServer>(options);
        ASSERT_TRUE(server->start(0));
        // Set for every test because the client is shared, and FailedTransfer lowers the read
        // limit to one second.
        HttpClient::getInstance()->setTimeoutForConnect(5);
        HttpClient::getInstance()->setTimeoutForRead(5);
    }
    void TearDown() override { server.reset(); }

    std::unique_ptr<GameServer> server;
};

TEST_F(HttpClientTest, GetAndPostCompleteOnTheFrameLoopThreadWithCodeAndBody) {
    Completion time, start, forged;
    std::string body = std::string("device=a&bid=") + package +
                       "&hash=" + GameServerProtocol::sign(package, 1700000000, key) + "&ts=1700000000";
    send(server->timeUrl(), HttpRequest::Type::GET, "", "", time);
    send(server->apiUrl(), HttpRequest::Type::POST, "100001", body, start);
    // This body has no hash, so the server refuses it with 403.
    send(server->apiUrl(), HttpRequest::Type::POST, "100003", "cmd=friends&uid=1", forged);
    // All three are still waiting right after the calls: send() never runs a callback itself, not
    // even for a fast answer.
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 3u);
    EXPECT_FALSE(time.done || start.done || forged.done);

    ASSERT_TRUE(playFramesUntilDone({&time, &start, &forged}, std::chrono::seconds(10)));
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
    for (Completion* completion : {&time, &start, &forged})
        EXPECT_EQ(completion->thread, std::this_thread::get_id());
    EXPECT_TRUE(time.succeed);
    EXPECT_EQ(time.code, 200);
    EXPECT_EQ(time.body, "1700000000\n");
    EXPECT_TRUE(start.succeed);
    EXPECT_EQ(start.code, 200);
    EXPECT_EQ(start.tag, "100001");
    EXPECT_NE(start.body.find("\"uid\":\"10001\""), std::string::npos);
    // A refusal is still an HTTP answer: the transfer succeeded, the code tells.
    EXPECT_TRUE(forged.succeed);
    EXPECT_EQ(forged.code, 403);
    EXPECT_EQ(forged.tag, "100003");
}

TEST_F(HttpClientTest, CallbackMaySendTheNextRequest) {
    Completion first, second;
    auto* request = new HttpRequest();
    request->setUrl(server->timeUrl());
    request->setRequestType(HttpRequest::Type::GET);
    std::string url = server->timeUrl();
    // The callback starts another transfer while the client is still delivering this one, so the
    // client must accept a new request at that point. Everything is captured by reference, which
    // holds because the test waits for both results before its locals go.
    request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        first.done = true;
        first.succeed = response->isSucceed();
        send(url, HttpRequest::Type::GET, "next", "", second);
    });
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(playFramesUntilDone({&first, &second}, std::chrono::seconds(10)));
    EXPECT_TRUE(first.succeed);
    EXPECT_TRUE(second.succeed);
    EXPECT_EQ(second.tag, "next");
}

struct FailingPeer {
    const char* name;
    const char* reply; // null: no peer on the port at all
    bool listens;
};

// Makes the test framework print a case by its name instead of as raw bytes.
void PrintTo(const FailingPeer& value, std::ostream* out) { *out << value.name; }

class FailedTransfer : public HttpClientTest, public ::testing::WithParamInterface<FailingPeer> {};

TEST_P(FailedTransfer, CompletesWithSuccessFalseWithinTheTimeOut) {
    const FailingPeer& failing = GetParam();
    std::unique_ptr<RawPeer> peer;
    int port = closedPort();
    if (failing.listens) {
        peer = std::make_unique<RawPeer>(failing.reply);
        port = peer->port();
    }
    // Only the read time-out ends the transfer with a peer that keeps silent; the limit of the frames below
    // stops a test that hangs.
    HttpClient::getInstance()->setTimeoutForRead(1);
    Completion completion;
    send("http://127.0.0.1:" + std::to_string(port) + "/index.php", HttpRequest::Type::POST, "100003", "cmd=friends",
         completion);
    int framesWhileWaiting = 0;
    auto limit = Clock::now() + std::chrono::seconds(30);
    // The loop is written out here, instead of using playFramesUntilDone(), because it also counts
    // the frames that passed before the result came.
    while (!completion.done && Clock::now() < limit) {
        FrameHooks::runAll();
        if (!completion.done)
            ++framesWhileWaiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(completion.done);
    EXPECT_FALSE(completion.succeed);
    // No HTTP status was received in any of these cases, so the code is 0, not a status made up by
    // the client.
    EXPECT_EQ(completion.code, 0);
    EXPECT_EQ(completion.tag, "100003");
    // The frame loop was never held up by the waiting transfer: frames went on while the silent peer kept it.
    if (failing.listens && !failing.reply)
        EXPECT_GE(framesWhileWaiting, 2);
}

INSTANTIATE_TEST_SUITE_P(HttpClient, FailedTransfer,
                         ::testing::Values(FailingPeer{"ClosedPort", nullptr, false},
                                           FailingPeer{"SilentPeer", nullptr, true},
                                           FailingPeer{"NotHttp", "SSH-2.0-nothing to see\r\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReplySize {
    const char* name;
    const char* limit; // the setting; "" for none
    size_t bodySize;
    bool declared; // with a Content-Length
    bool kept;
};

void PrintTo(const ReplySize& value, std::ostream* out) { *out << value.name; }

class BoundedReply : public HttpClientTest, public ::testing::WithParamInterface<ReplySize> {
protected:
    void TearDown() override {
        // The settings are shared too, so a reply limit set by one case must not reach the next
        // test.
        Settings::shared().clear();
        HttpClientTest::TearDown();
    }
};

TEST_P(BoundedReply, LongerThanTheBoundFailsTheTransfer) {
    const ReplySize& c = GetParam();
    // Only a case that names a limit writes the setting; the others check the client's own
    // default.
    if (*c.limit)
        Settings::shared().set("http.max_reply", c.limit);
    // Without a Content-Length the body ends when the connection closes, so a reply that is too
    // long can only be noticed while it arrives. With one, the header already gives the size.
    std::string reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (c.declared)
        reply += "Content-Length: " + std::to_string(c.bodySize) + "\r\n";
    reply += "\r\n" + std::string(c.bodySize, 'x');
    // Declared after the reply text and so destroyed before it, as the peer only keeps a pointer
    // to that text.
    RawPeer peer(reply.c_str());
    Completion completion;
    send("http://127.0.0.1:" + std::to_string(peer.port()) + "/", HttpRequest::Type::GET, "", "", completion);
    ASSERT_TRUE(playFramesUntilDone({&completion}, std::chrono::seconds(10)));
    EXPECT_EQ(completion.succeed, c.kept);
    // A failed transfer hands over no part of the body, not even the bytes within the limit.
    EXPECT_EQ(completion.body.size(), c.kept ? c.bodySize : 0u);
}

INSTANTIATE_TEST_SUITE_P(HttpClient, BoundedReply,
                         ::testing::Values(ReplySize{"WithinTheSetting", "1000", 1000, false, true},
                                           ReplySize{"BeyondTheSetting", "1000", 1001, false, false},
                                           ReplySize{"DeclaredBeyondTheSetting", "1000", 5000, true, false},
                                           ReplySize{"WithinTheDefault", "", HttpClient::defaultReplyLimit, true, true},
                                           ReplySize{"BeyondTheDefault", "", HttpClient::defaultReplyLimit + 1, false,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, RequestWithoutATypeFailsOnALaterFrame) {
    Completion completion;
    send(server->timeUrl(), HttpRequest::Type::UNKNOWN, "x", "", completion);
    // Even a request that cannot be sent reports back through a later frame and not from within
    // send(), so callers have one path for every failure.
    EXPECT_FALSE(completion.done);
    ASSERT_TRUE(playFramesUntilDone({&completion}, std::chrono::seconds(2)));
    EXPECT_FALSE(completion.succeed);
}

} // namespace
