/*
 * Runs the client's server commands against a loopback server started by the fixture, so that
 * signing, transfer and dispatch are checked together. A command goes out through HttpServer,
 * settle() waits for the traffic to end, and HttpMessageFactory hands the record to the registered
 * screens, which copy what the test then reads. The first tests follow accounts, time, friends,
 * gifts and nicknames; the later ones break the key, the address or the server and expect no
 * screen to hear a reply.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ELayer.h"
#include "core/GameStart.h"
#include "core/gameObject.h"
#include "platform/base/Clock.h"
#include "platform/base/FrameHooks.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/gameserver/GameServerProtocol.h"
#include "platform/net/HttpClient.h"
#include "server/HttpCommandBody.h"
#include "server/HttpFriendsListResponse.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpRequestGiftResponse.h"
#include "server/HttpResponseCallBackInterface.h"
#include "server/HttpServer.h"
#include "server/HttpStartResponse.h"
#include "support/LoopbackServer.h"

namespace {

const char* const kKey = LoopbackServer::signingKey;
const char* const kPackage = LoopbackServer::packageId;

// What a screen keeps of the replies it heard; records live only during the call.
struct Heard {
    int msgNumber = 0;
    bool success = false;
    std::string msg;
    std::string uid;
    std::string nickname;
    int requestCd = 0;
    std::vector<FriendsInfo> friends;
    std::vector<GiftInfo> gifts;
};

class Screen : public HttpResponseCallBackInterface {
public:
    Screen(std::string name, std::vector<std::string>* order = nullptr) : name_(std::move(name)), order_(order) {
        // As in the game, nobody listens for the referer reply 100007.
        for (int number : {100001, 100002, 100003, 100004, 100005, 100006, 100008, 100009}) {
            HttpMessageFactory::getInstance()->regiseterHttpResponse(number, this);
        }
    }

    // The record's own type, not msgNumber, decides which extra fields are copied; for other
    // replies they keep their defaults. response is read without a null check, so a Screen may
    // listen only for numbers that have a record type.
    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override {
        if (order_ != nullptr) {
            order_->push_back(name_);
        }
        Heard& entry = heard.emplace_back();
        entry.msgNumber = msgNumber;
        entry.success = response->success;
        entry.msg = response->msg;
        if (auto* start = dynamic_cast<HttpStartResponse*>(response)) {
            entry.uid = start->uid;
            entry.nickname = start->nickname;
            entry.requestCd = start->request_cd;
        } else if (auto* request = dynamic_cast<HttpRequestGiftResponse*>(response)) {
            entry.requestCd = request->request_cd;
        } else if (auto* list = dynamic_cast<HttpFriendsListResponse*>(response)) {
            entry.friends = list->friends;
            entry.gifts = list->gifts;
        }
    }

    void httpRequestFailed(int msgNumber) override { failed.push_back(msgNumber); }

    std::vector<Heard> heard;
    std::vector<int> failed;

private:
    std::string name_;
    std::vector<std::string>* order_;
};

// A screen on the two bases that notes when it hears the start reply.
class TitleScreen : public ELayer, public gameObject {
public:
    // The constructor is private, so screens are made here. One whose init() fails is deleted and
    // the caller gets null; one that is returned is autoreleased, so the caller does not delete
    // it.
    static TitleScreen* create(std::string name, std::vector<std::string>& order) {
        auto* screen = new TitleScreen(std::move(name), order);
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
    // Notes the name before ELayer handles the reply, so the journal shows the call order and the
    // handling itself stays as it was.
    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override {
        order_.push_back(name_);
        ELayer::httpResponseCallBack(msgNumber, response);
    }

private:
    TitleScreen(std::string name, std::vector<std::string>& order) : name_(std::move(name)), order_(order) {}
    std::string name_;
    std::vector<std::string>& order_;
};

class GameServerLoopback : public GameStart {
protected:
    // The one time both sides use: the server's clock returns it, and the ts of a posted command
    // is expected to equal it.
    static constexpr int64_t kNow = GameStart::now;

    // A failed assertion here makes gtest skip the test body, so no test goes on with a server
    // that is not running.
    void SetUp() override {
        GameStart::SetUp();
        server_ = std::make_unique<LoopbackServer>([] { return kNow; });
        ASSERT_TRUE(server_->running());
    }

    // Undoes SetUp in reverse order. Two tests have already stopped the server themselves, so
    // stop() has to bear a second call.
    void TearDown() override {
        server_->stop();
        GameStart::TearDown();
    }

    // ASSERT_TRUE leaves only this function, so the calling test goes on after a failed wait and
    // has to check the size of heard before indexing it.
    void settle() { ASSERT_TRUE(LoopbackServer::settle(stage)); }

    // Sends one command and waits for its reply.
    void send(int msgNumber, const std::string& body) {
        HttpServer::getInstance()->sendHttpRequestByPost(msgNumber, body, 60);
        settle();
    }

    // Registers a device and gives its account's uid.
    std::string startAccount(const std::string& device) {
        // Any other Screen alive would hear this start reply too. Tests therefore make their own
        // Screen after the accounts, so that heard[0] belongs to their first command.
        Screen screen("start");
        send(100001, "device=" + device);
        return screen.heard.empty() ? "" : screen.heard.back().uid;
    }

    std::unique_ptr<LoopbackServer> server_;
};

TEST_F(GameServerLoopback, StartRegistersAnAccountAndTheReplyReachesEveryScreenLastRegisteredFirst) {
    std::vector<std::string> order;
    qoru::Scene* scene = qoru::Scene::create();
    scene->addChild(TitleScreen::create("title", order));
    scene->addChild(TitleScreen::create("hub", order));
    stage.run(scene);
    ASSERT_EQ(manager()->uid, "888888");

    send(100001, "device=phone-1&model=test");

    // title was added first and hub second, so hub hears the reply first. The comparison comes
    // before the start commands below, whose replies could add more names.
    EXPECT_EQ(order, (std::vector<std::string>{"hub", "title"}));
    std::string uid = manager()->uid;
    EXPECT_NE(uid, "888888");
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(manager()->nickname, "玩家" + uid);
    EXPECT_EQ(manager()->avatar, 27);
    EXPECT_EQ(manager()->referer, "");
    EXPECT_EQ(manager()->request_cd, 0);

    // The same device keeps its account.
    EXPECT_EQ(startAccount("phone-1"), uid);
    EXPECT_NE(startAccount("phone-2"), uid);
}

TEST_F(GameServerLoopback, ServerClockComesFromTheTimeStampService) {
    int posted = 0;
    // Despite its name the event is also posted after a failed request: posted is 1 after the
    // answer and 2 after the request to the stopped server.
    qoru::Director::getInstance()->getEventDispatcher()->addCustomEventListener("getTimeFromServerSuccess",
                                                                                [&](qoru::EventCustom*) { ++posted; });
    HttpServer::getInstance()->sendTimeRequest();
    settle();
    EXPECT_EQ(manager()->getNowTimeFromServer(), kNow);
    EXPECT_EQ(posted, 1);

    server_->stop();
    HttpServer::getInstance()->sendTimeRequest();
    settle();
    EXPECT_EQ(manager()->getNowTimeFromServer(), 0) << "no answer is no server time";
    EXPECT_EQ(posted, 2);

    qoru::Settings::shared().set("server.time", "");
    qoru::LogCapture log;
    HttpServer::getInstance()->sendTimeRequest();
    EXPECT_EQ(qoru::HttpClient::getInstance()->pendingCount(), 0u);
    EXPECT_TRUE(log.contains("\"server.time\" is not set"));
}

TEST_F(GameServerLoopback, FriendIsAddedListedAndDeleted) {
    std::string ann = startAccount("ann");
    std::string bob = startAccount("bob");
    Screen friends("friends");

    send(100004, HttpCommandBody::addFriend(ann, bob));
    send(100003, HttpCommandBody::friends(ann));
    send(100004, HttpCommandBody::addFriend(ann, bob));
    send(100005, HttpCommandBody::delFriend(ann, bob));
    send(100003, HttpCommandBody::friends(ann));

    // Indices follow the calls above: 0 add, 1 list, 2 second add, 3 delete, 4 list. The refused
    // second add still reaches the screen, with success false and a text in msg, unlike a command
    // signed with the wrong key.
    ASSERT_EQ(friends.heard.size(), 5u);
    EXPECT_TRUE(friends.heard[0].success);
    ASSERT_EQ(friends.heard[1].friends.size(), 1u);
    EXPECT_EQ(friends.heard[1].friends[0].uid, bob);
    EXPECT_TRUE(friends.heard[1].gifts.empty());
    EXPECT_FALSE(friends.heard[2].success) << "already friends";
    EXPECT_FALSE(friends.heard[2].msg.empty());
    EXPECT_TRUE(friends.heard[3].success);
    EXPECT_TRUE(friends.heard[4].success);
    EXPECT_TRUE(friends.heard[4].friends.empty());
}

TEST_F(GameServerLoopback, GiftIsAskedForAndSent) {
    std::string ann = startAccount("ann");
    std::string bob = startAccount("bob");
    Screen screen("friends");

    // Ann learns of Bob's request through her friends list, where his entry carries request_item
    // 12, so the friendship has to come first.
    send(100004, HttpCommandBody::addFriend(ann, bob));
    send(100002, HttpCommandBody::request(bob, 12));
    send(100003, HttpCommandBody::friends(ann));
    send(100006, HttpCommandBody::sendGift(ann, bob, 12));
    send(100003, HttpCommandBody::friends(bob));

    ASSERT_EQ(screen.heard.size(), 5u);
    EXPECT_TRUE(screen.heard[1].success);
    EXPECT_GT(screen.heard[1].requestCd, 0);
    ASSERT_EQ(screen.heard[2].friends.size(), 1u);
    EXPECT_EQ(screen.heard[2].friends[0].request_item, 12);
    EXPECT_TRUE(screen.heard[3].success);
    ASSERT_EQ(screen.heard[4].gifts.size(), 1u);
    EXPECT_EQ(screen.heard[4].gifts[0].uid, ann);
    EXPECT_EQ(screen.heard[4].gifts[0].item_id, 12);
}

TEST_F(GameServerLoopback, NicknameWithAmpersandAndEqualsArrivesAsOneField) {
    std::string ann = startAccount("ann");
    Screen screen("friends");
    // Sent raw, the name would end at A and the rest would read as a second uid field. Starting
    // again on the same device reads back what the server stored.
    send(100009, HttpCommandBody::modifyNickname(ann, "A&uid=1 公主"));
    ASSERT_EQ(screen.heard.size(), 1u);
    EXPECT_TRUE(screen.heard[0].success);

    send(100001, "device=ann");
    ASSERT_EQ(screen.heard.size(), 2u);
    EXPECT_EQ(screen.heard[1].uid, ann);
    EXPECT_EQ(screen.heard[1].nickname, "A&uid=1 公主");
}

TEST_F(GameServerLoopback, CommandsOfOneSecondCarryOneHashAndTheKeyIsNeverLogged) {
    qoru::LogCapture log;
    // Both go out before settle(), with the clock at kNow. The hash is made from package id, time
    // and key, not from the body, so two different commands share it.
    HttpServer::getInstance()->sendHttpRequestByPost(100001, "device=ann", 60);
    HttpServer::getInstance()->sendHttpRequestByPost(100003, "cmd=friends&uid=1", 60);
    settle();

    std::string hash = HttpServer::signature(kPackage, kNow, kKey);
    std::vector<std::string> posts;
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        if (line.find("postData: ") != std::string::npos) {
            posts.push_back(line);
        }
    }
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0], "http url:" + qoru::Settings::shared().getString("server.api") +
                            ", postData: device=ann&bid=" + kPackage + "&hash=" + hash + "&ts=" + std::to_string(kNow));
    EXPECT_NE(posts[1].find("&hash=" + hash + "&"), std::string::npos);
}

TEST_F(GameServerLoopback, CommandTheServerRefusesReachesNoScreen) {
    Screen screen("title");
    // Only the client's setting changes. The server still checks with its own key, so the hash no
    // longer matches.
    qoru::Settings::shared().set("server.signing_key", "WrongKey000000");
    send(100001, "device=ann");
    EXPECT_TRUE(screen.heard.empty());
}

TEST_F(GameServerLoopback, CommandToNoServerReachesNoScreen) {
    Screen screen("title");
    // The address stays set, so the request is made and fails in transfer; an unset address would
    // stop it before it is queued.
    server_->stop();
    qoru::LogCapture log;
    send(100001, "device=ann");
    EXPECT_TRUE(screen.heard.empty());
    EXPECT_TRUE(log.contains("http response error!!!!!!"));
}

TEST_F(GameServerLoopback, ACommandTheServerIsSetToFailReachesNoScreenAndIsReportedAsFailed) {
    for (int outcome : {503, qoru::GameServerOptions::noAnswer}) {
        SCOPED_TRACE(outcome);
        // The map sets the outcome by command number, here for 100003 only, so the start command
        // still works. The new server is built before the assignment destroys the old one, so both
        // exist for a moment.
        server_ = std::make_unique<LoopbackServer>([] { return kNow; }, 0, std::map<int, int>{{100003, outcome}});
        std::string uid = startAccount("ann");
        ASSERT_FALSE(uid.empty()) << "other commands are answered";
        // Made anew in each round and after startAccount(), so failed holds only what this round's
        // friends command reports.
        Screen screen("friends");
        send(100003, HttpCommandBody::friends(uid));
        EXPECT_TRUE(screen.heard.empty());
        EXPECT_EQ(screen.failed, std::vector<int>{100003});
    }
}

TEST_F(GameServerLoopback, AnAddressLeftAtAutoCountsAsUnset) {
    Screen screen("title");
    qoru::Settings::shared().set("server.api", "auto");
    qoru::Settings::shared().set("server.time", "auto");
    qoru::LogCapture log;
    send(100001, "device=ann");
    HttpServer::getInstance()->sendTimeRequest();
    EXPECT_EQ(qoru::HttpClient::getInstance()->pendingCount(), 0u);
    EXPECT_TRUE(screen.heard.empty());
    EXPECT_TRUE(log.contains("\"server.api\" is not set"));
    EXPECT_TRUE(log.contains("\"server.time\" is not set"));
}

TEST_F(GameServerLoopback, NothingIsSentWithoutTheSettings) {
    Screen screen("title");
    // send() still runs settle(), which has to succeed with nothing to wait for.
    qoru::Settings::shared().set("server.api", "");
    qoru::LogCapture log;
    send(100001, "device=ann");
    EXPECT_TRUE(screen.heard.empty());
    EXPECT_TRUE(log.contains("\"server.api\" is not set"));
}

} // namespace
