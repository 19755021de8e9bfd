/*
 * Drives the game server's command handling without a network: a test writes a form body, the
 * fixture signs it and passes it to GameServerProtocol::handle, and the JSON reply is parsed and
 * checked. Time is the fixture's clock member, which the server reads through a callback, so a
 * test moves time by adding seconds. Accounts belong to one server object and get uids counted up
 * from 10001. With a data file they carry over to another server object, and the tests then call
 * load() before the first command.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/gameserver/GameServerProtocol.h"
#include "platform/net/FormText.h"
#include "support/TestFolder.h"

using namespace qoru;
using nlohmann::json;

namespace {

constexpr const char* key = "Kx4mQ9wRt2LpZ7";
constexpr const char* package = "com.plovex.test";

class GameServerProtocolTest : public ::testing::Test {
protected:
    GameServerOptions options() {
        GameServerOptions options;
        options.signingKey = key;
        options.packageId = package;
        // Captures the fixture and not a value, so a later change of clock is seen by servers
        // already built. The options must not be used once the fixture is gone.
        options.clock = [this] { return clock; };
        return options;
    }

    // The time stamp is a parameter so that a test can sign for a moment other than the server's.
    // The same value goes into the hash and the ts field, as the two must agree.
    static std::string signedBody(const std::string& body, int64_t ts) {
        return body + "&bid=" + package + "&hash=" + GameServerProtocol::sign(package, ts, key) +
               "&ts=" + std::to_string(ts);
    }

    // The status is put aside in lastStatus because the return value is just the parsed body. A
    // reply that is not JSON makes the parser throw, which fails the test.
    json send(GameServerProtocol& server, const std::string& body) {
        GameServerProtocol::Reply reply = server.handle(signedBody(body, clock));
        lastStatus = reply.status;
        return json::parse(reply.json);
    }
    json send(const std::string& body) { return send(server, body); }

    // A start command both creates and looks up the account of a device. If it is refused there is
    // no uid, and at() throws.
    std::string startAccount(const std::string& device) {
        return send("device=" + device + "&model=Linux").at("uid").get<std::string>();
    }

    // Declared before server: members are initialised in this order, and the server's options read
    // this one.
    int64_t clock = 1700000000;
    int lastStatus = 0;
    GameServerProtocol server{options()};
};

struct BadSignature {
    const char* name;
    std::string body;
};

// googletest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const BadSignature& value, std::ostream* out) { *out << value.name; }

class RejectedCommand : public GameServerProtocolTest, public ::testing::WithParamInterface<BadSignature> {};

TEST_P(RejectedCommand, IsRefusedWithoutTouchingAnyAccount) {
    LogCapture log;
    GameServerProtocol::Reply reply = server.handle(GetParam().body);
    EXPECT_EQ(reply.status, 403);
    json answer = json::parse(reply.json);
    EXPECT_EQ(answer.at("success"), false);
    EXPECT_FALSE(answer.at("msg").get<std::string>().empty());
    // A refusal may be logged, but the signing key must not appear in a log line.
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    // No account was made by the refused start.
    EXPECT_EQ(send("device=d1").at("uid"), "10001");
}

// Joins the fields as given, without signing, so that a case can pair a hash with values it was
// not made for.
std::string body(const std::string& bid, const std::string& hash, const std::string& ts) {
    return "device=d0&bid=" + bid + "&hash=" + hash + "&ts=" + ts;
}

// The server's clock stands at 1700000000 and 300 seconds of skew are allowed, so 1699999699 and
// 1700000301 are each one second too far. Their hashes are right for their own time stamps, which
// leaves the time as the reason for refusal. The case names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    GameServer, RejectedCommand,
    ::testing::Values(
        BadSignature{"WrongKey",
                     body(package, GameServerProtocol::sign(package, 1700000000, "WrongKey123456"), "1700000000")},
        BadSignature{"Stale", body(package, GameServerProtocol::sign(package, 1699999699, key), "1699999699")},
        BadSignature{"FromTheFuture", body(package, GameServerProtocol::sign(package, 1700000301, key), "1700000301")},
        BadSignature{"ForeignPackage",
                     body("com.other.app", GameServerProtocol::sign("com.other.app", 1700000000, key), "1700000000")},
        BadSignature{"TimeStampNotTheSigned",
                     body(package, GameServerProtocol::sign(package, 1700000000, key), "1700000001")},
        BadSignature{"NoHash", "device=d0&bid=com.plovex.test&ts=1700000000"},
        BadSignature{"NotANumber", body(package, GameServerProtocol::sign(package, 0, key), "17e8")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameServerProtocolTest, SignatureWithinTheAllowedSkewIsAccepted) {
    // Exactly 300 seconds old is still accepted; the Stale case above is 301.
    GameServerProtocol::Reply reply = server.handle(signedBody("device=d1", clock - 300));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(json::parse(reply.json).at("uid"), "10001");
}

TEST_F(GameServerProtocolTest, StartMakesOneAccountPerDeviceAndAnswersItsFields) {
    json first = send("device=phone-a&model=Linux");
    EXPECT_EQ(lastStatus, 200);
    EXPECT_EQ(first.at("uid"), "10001");
    EXPECT_TRUE(first.at("nickname").is_string());
    EXPECT_EQ(first.at("referer"), "");
    EXPECT_EQ(first.at("avatar"), 27);
    for (const char* name : {"affiliate_num", "request_item", "request_cd", "send_gift_today", "invite_c01"})
        EXPECT_EQ(first.at(name), 0) << name;
    // The device field alone identifies the account: another model finds the same one, and no uid
    // is used up.
    EXPECT_EQ(send("device=phone-a&model=Other").at("uid"), "10001");
    EXPECT_EQ(send("device=phone-b").at("uid"), "10002");
    // A device text without a device field is known by the whole text.
    EXPECT_EQ(send("imei=1&os=x").at("uid"), "10003");
    EXPECT_EQ(send("imei=1&os=x").at("uid"), "10003");
}

TEST_F(GameServerProtocolTest, FriendsAreAddedBothWaysListedAndDeleted) {
    std::string a = startAccount("a");
    std::string b = startAccount("b");
    send("cmd=modify_avatar&uid=" + b + "&avatar=5");

    EXPECT_EQ(send("cmd=add_friend&uid=" + a + "&fid=" + b).at("success"), true);
    json again = send("cmd=add_friend&uid=" + a + "&fid=" + b);
    EXPECT_EQ(again.at("success"), false);
    EXPECT_FALSE(again.at("msg").get<std::string>().empty());
    // Befriending oneself or a uid that has no account is refused like the repeat above, and the
    // list below must still hold one entry.
    EXPECT_EQ(send("cmd=add_friend&uid=" + a + "&fid=" + a).at("success"), false);
    EXPECT_EQ(send("cmd=add_friend&uid=" + a + "&fid=99999").at("success"), false);

    json list = send("cmd=friends&uid=" + a);
    EXPECT_EQ(list.at("success"), true);
    ASSERT_EQ(list.at("friends").size(), 1u);
    EXPECT_EQ(list.at("friends")[0].at("uid"), b);
    EXPECT_EQ(list.at("friends")[0].at("avatar"), 5);
    EXPECT_EQ(list.at("friends")[0].at("request_item"), 0);
    EXPECT_TRUE(list.at("friends")[0].at("nickname").is_string());
    EXPECT_EQ(list.at("gift"), false);
    // One add_friend enters the friendship on both sides.
    EXPECT_EQ(send("cmd=friends&uid=" + b).at("friends")[0].at("uid"), a);

    // Here b deletes, although a made the friendship; it disappears from both lists, so a second
    // delete finds nothing.
    EXPECT_EQ(send("cmd=del_friend&uid=" + b + "&fid=" + a).at("success"), true);
    EXPECT_TRUE(send("cmd=friends&uid=" + a).at("friends").empty());
    EXPECT_EQ(send("cmd=del_friend&uid=" + b + "&fid=" + a).at("success"), false);
}

TEST_F(GameServerProtocolTest, AskedForGiftIsSentOnceADayAndHandedOutOnce) {
    std::string a = startAccount("a");
    std::string b = startAccount("b");
    send("cmd=add_friend&uid=" + a + "&fid=" + b);

    json asked = send("cmd=request&uid=" + b + "&item_id=12");
    EXPECT_EQ(asked.at("success"), true);
    EXPECT_EQ(asked.at("request_cd"), 3600);
    clock += 600;
    json tooSoon = send("cmd=request&uid=" + b + "&item_id=13");
    EXPECT_EQ(tooSoon.at("success"), false);
    // Of the 3600 seconds to wait between requests, 600 have passed, so 3000 are left. The refused
    // request changes neither the item asked for nor the remaining time, as the next lines show.
    EXPECT_EQ(tooSoon.at("request_cd"), 3000);
    // A start command for a known device reads its account back, which is how these tests look at
    // stored fields.
    EXPECT_EQ(send("device=b").at("request_item"), 12);
    EXPECT_EQ(send("device=b").at("request_cd"), 3000);
    EXPECT_EQ(send("cmd=friends&uid=" + a).at("friends")[0].at("request_item"), 12);

    // A gift must match the item the friend asked for. The right item goes through once, and its
    // repeat on the same day is refused.
    EXPECT_EQ(send("cmd=send_gift&uid=" + a + "&fid=" + b + "&item_id=13").at("success"), false);
    EXPECT_EQ(send("cmd=send_gift&uid=" + a + "&fid=" + b + "&item_id=12").at("success"), true);
    EXPECT_EQ(send("cmd=send_gift&uid=" + a + "&fid=" + b + "&item_id=12").at("success"), false);
    EXPECT_EQ(send("device=a").at("send_gift_today"), 1);

    json received = send("cmd=friends&uid=" + b);
    // The gift field is an object when one is waiting and the boolean false when none is, so its
    // type is checked before its fields are read.
    ASSERT_TRUE(received.at("gift").is_object());
    EXPECT_EQ(received.at("gift").at("uid"), a);
    EXPECT_EQ(received.at("gift").at("item_id"), 12);
    EXPECT_EQ(received.at("gift").at("avatar"), 27);
    // Listing friends hands the gift over and takes it off the account, so the same call repeated
    // finds none.
    EXPECT_EQ(send("cmd=friends&uid=" + b).at("gift"), false);

    // A new day allows another gift.
    clock += 86400;
    // No new request was made in between: the one for item 12 stays open after it was met, and it
    // was the day's limit that held the second gift back.
    EXPECT_EQ(send("cmd=send_gift&uid=" + a + "&fid=" + b + "&item_id=12").at("success"), true);
}

TEST_F(GameServerProtocolTest, RefererIsEnteredOnceAndCountsForTheInviter) {
    std::string a = startAccount("a");
    std::string b = startAccount("b");
    EXPECT_EQ(send("cmd=referer&uid=" + b + "&referer=" + a).at("success"), true);
    EXPECT_EQ(send("cmd=referer&uid=" + b + "&referer=" + a).at("success"), false);
    EXPECT_EQ(send("cmd=referer&uid=" + a + "&referer=" + a).at("success"), false);
    // The refused repeat and the refused attempt to name oneself add nothing to the inviter's
    // count.
    EXPECT_EQ(send("device=a").at("affiliate_num"), 1);
    EXPECT_EQ(send("device=b").at("referer"), a);
}

TEST_F(GameServerProtocolTest, NicknameWithFormCharactersArrivesWhole) {
    std::string a = startAccount("a");
    // The & and = are the marks that separate form fields. Unencoded, the name would end at the &
    // and the rest would be read as a field x.
    std::string nickname = "殿下&x=1 ok";
    EXPECT_EQ(send("cmd=modify_nickname&uid=" + a + "&nickname=" + percentEncode(nickname)).at("success"), true);
    EXPECT_EQ(send("device=a").at("nickname"), nickname);
    EXPECT_EQ(send("cmd=modify_nickname&uid=" + a + "&nickname=").at("success"), false);
    EXPECT_EQ(send("cmd=modify_avatar&uid=" + a + "&avatar=-3").at("success"), false);
}

TEST_F(GameServerProtocolTest, UnknownCommandOrAccountIsAFailureReply) {
    startAccount("a");
    EXPECT_EQ(send("cmd=explode&uid=10001").at("success"), false);
    // An unknown command gives status 400, while an unknown account gives 200 with success false,
    // so a caller has to look at success and not at the status alone.
    EXPECT_EQ(lastStatus, 400);
    EXPECT_EQ(send("cmd=friends&uid=55555").at("success"), false);
    EXPECT_EQ(lastStatus, 200);
}

TEST_F(GameServerProtocolTest, AccountsOutliveTheServerInItsDataFile) {
    TestFolder folder;
    GameServerOptions kept = options();
    kept.dataFile = folder.path() + "/accounts.json";
    std::string a, b;
    {
        // The inner scope destroys this server before the next one loads, so what the second knows
        // can only come from the file.
        GameServerProtocol first(kept);
        first.load();
        a = send(first, "device=a").at("uid");
        b = send(first, "device=b").at("uid");
        send(first, "cmd=add_friend&uid=" + a + "&fid=" + b);
    }
    GameServerProtocol second(kept);
    second.load();
    EXPECT_EQ(send(second, "device=b").at("uid"), b);
    EXPECT_EQ(send(second, "cmd=friends&uid=" + a).at("friends")[0].at("uid"), b);
    // The count goes on after 10001 and 10002; starting over would give a new device the uid of an
    // existing account.
    EXPECT_EQ(send(second, "device=c").at("uid"), "10003");
}

TEST_F(GameServerProtocolTest, ADeviceWithoutAnIdentityGetsNoSharedAccount) {
    // The empty body leaves just the signature fields after signing. These must not pass for a
    // device text the way "imei=1&os=x" does in the test above.
    for (const char* body : {"device=", "device=&model=Linux", ""}) {
        json reply = send(body);
        EXPECT_EQ(reply.at("success"), false) << body;
        EXPECT_FALSE(reply.contains("uid")) << body;
    }
    // The refused starts used up no uid.
    EXPECT_EQ(startAccount("a"), "10001");
}

TEST_F(GameServerProtocolTest, AUidInTheDataFileIsNeverGivenAgain) {
    TestFolder folder;
    GameServerOptions kept = options();
    // A printf format with two %s places, uid and device, so a percent sign added to this text
    // would have to be doubled.
    std::string account = R"({"uid":"%s","device":"%s","nickname":"n","referer":"","avatar":27,"request_item":0,)"
                          R"("request_time":0,"affiliate_num":0,"send_gift_today":0,"gift_day":-1,)"
                          R"("gifted_today":[],"friends":[],"gifts":[]})";
    auto entry = [&](const char* uid, const char* device) {
        // snprintf cuts off what does not fit, so an entry that grows past 511 characters would
        // turn into broken JSON.
        char text[512];
        std::snprintf(text, sizeof text, account.c_str(), uid, device);
        return std::string(text);
    };
    // The stored next_uid is 10002 although 10002 and 10007 are taken. The server has to continue
    // after the highest uid in use, which makes 10008, and a uid such as "guest" that is no number
    // must not upset this.
    kept.dataFile = folder.write("accounts.json", R"({"next_uid":10002,"accounts":[)" + entry("10002", "a") + "," +
                                                      entry("10007", "b") + "," + entry("guest", "c") + "]}");
    GameServerProtocol server(kept);
    server.load();
    EXPECT_EQ(send(server, "device=a").at("uid"), "10002");
    EXPECT_EQ(send(server, "device=new").at("uid"), "10008");
    EXPECT_EQ(send(server, "device=b").at("uid"), "10007");
}

TEST_F(GameServerProtocolTest, DamagedDataFileIsKeptAsideAndTheServerStartsEmpty) {
    TestFolder folder;
    GameServerOptions kept = options();
    // This is valid JSON, but its account has a number for a uid and lacks the other fields, so
    // damage is judged by content and not by syntax alone.
    kept.dataFile = folder.write("accounts.json", "{\"next_uid\": 10005, \"accounts\": [{\"uid\": 3}]}");
    LogCapture log;
    GameServerProtocol damaged(kept);
    damaged.load();
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_TRUE(std::filesystem::exists(kept.dataFile + ".bad"));
    // The new count starts at 10001, not at the 10005 in the damaged file: nothing of it is taken
    // over.
    EXPECT_EQ(send(damaged, "device=a").at("uid"), "10001");
}

} // namespace
