/*
 * Runs the HTTP server on loopback and talks to it with an HTTP client: starting and stopping,
 * ports, delayed replies and commands set to fail. Starting on port 0 lets the system pick a free
 * port, which port() then reports. Requests are signed for one fixed time, and the server's clock
 * is set to that time. Some tests look past the client, at the kernel's socket table or the time
 * the accounts file was written, to see what a reply alone cannot show.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/gameserver/GameServer.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

GameServerOptions testOptions() {
    GameServerOptions options;
    options.signingKey = "Kx4mQ9wRt2LpZ7";
    options.packageId = "com.plovex.test";
    // The clock stands still at the time signedStart signs for, so its requests stay valid on
    // whatever day the test runs.
    options.clock = [] { return int64_t{1700000000}; };
    return options;
}

// Key, package and time stamp repeat those in testOptions; if they are changed in one place alone,
// the server answers 403.
std::string signedStart(const std::string& device) {
    return "device=" + device +
           "&bid=com.plovex.test&hash=" + GameServerProtocol::sign("com.plovex.test", 1700000000, "Kx4mQ9wRt2LpZ7") +
           "&ts=1700000000";
}

// The result is false when no reply came, so callers check it before they read the status or body.
httplib::Result postStart(httplib::Client& client, const std::string& device) {
    return client.Post("/index.php", signedStart(device), "application/x-www-form-urlencoded");
}

TEST(GameServer, ServesBothServicesOnLoopbackOnAChosenPort) {
    GameServer server(testOptions());
    ASSERT_TRUE(server.start(0));
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));

    httplib::Client client("127.0.0.1", server.port());
    auto time = client.Get("/deploy/timestamp.php");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    EXPECT_EQ(time->body, "1700000000\n");

    std::string body = "device=a&bid=com.plovex.test&hash=" +
                       GameServerProtocol::sign("com.plovex.test", 1700000000, "Kx4mQ9wRt2LpZ7") + "&ts=1700000000";
    auto start = client.Post("/index.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    EXPECT_EQ(nlohmann::json::parse(start->body).at("uid"), "10001");

    auto forged = client.Post("/index.php", "device=a&bid=com.plovex.test&hash=0123456789abcdef0123456789abcdef&ts=1",
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);

    server.stop();
    // Once the server is stopped the connection fails, which the client reports as a false result.
    EXPECT_FALSE(client.Get("/deploy/timestamp.php"));
}

// The sockets this process holds open, by the kernel's inode number: other programs may listen on the
// same port number on another address, and only this server's own sockets are in question.
std::set<std::string> ownSocketInodes() {
    std::set<std::string> inodes;
    // With an error code, a descriptor that is gone by the time its link is read gives an empty
    // target and not an exception; the prefix test then skips it.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // A socket's link reads like "socket:[12345]": 8 characters before the number and one
        // after it. That text has 14 characters, so the number is the 14 - 9 = 5 characters from
        // position 8.
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// The local addresses on which this process listens on the port, read from the kernel's own table
// ("0100007F" is 127.0.0.1). The table is read in pieces while other processes open and close sockets, so a
// socket can be printed twice: each is counted once, by its inode.
std::vector<std::string> listeningAddresses(int port) {
    std::vector<std::string> addresses;
    std::set<std::string> counted;
    std::set<std::string> own = ownSocketInodes();
    char hexPort[8];
    // The kernel's table prints ports as four upper-case hexadecimal digits, so 8080 has to be
    // looked up as "1F90".
    std::snprintf(hexPort, sizeof hexPort, "%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line holds the column headings.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            // The columns are separated by blanks and the inode is the tenth, so the ones before
            // it are read just to get there.
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            size_t colon = local.find(':');
            // State 0A marks a listening socket; connections accepted on the same port have other
            // states. The insert stands last in the condition, so an inode is noted as counted
            // only when all the other tests have passed.
            if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == hexPort && own.count(inode) &&
                counted.insert(inode).second)
                addresses.push_back(local.substr(0, colon));
        }
    }
    return addresses;
}

TEST(GameServer, ListensOnLoopbackOnly) {
    GameServer server(testOptions());
    ASSERT_TRUE(server.start(0));
    // The whole list is compared: a server listening on all addresses would show "00000000", and
    // one that also listened on IPv6 would add a second entry.
    EXPECT_EQ(listeningAddresses(server.port()), std::vector<std::string>{"0100007F"});
}

TEST(GameServer, APortThatIsTakenIsRefused) {
    GameServer first(testOptions());
    ASSERT_TRUE(first.start(0));
    GameServer second(testOptions());
    // The port must be refused and not shared: two sockets listening on one port could each get a
    // part of the requests. The checks below make sure that one listener is left and that the
    // first server still answers.
    EXPECT_FALSE(second.start(first.port()));
    EXPECT_EQ(listeningAddresses(first.port()).size(), 1u);
    httplib::Client client("127.0.0.1", first.port());
    EXPECT_TRUE(client.Get("/deploy/timestamp.php"));
}

TEST(GameServer, WithoutASigningKeyItDoesNotStart) {
    GameServerOptions options = testOptions();
    options.signingKey.clear();
    GameServer server(options);
    EXPECT_FALSE(server.start(0));
}

TEST(GameServer, StartsInTheBackgroundUnlessTheSettingsNameAServer) {
    Settings settings;
    settings.set("server.signing_key", "Kx4mQ9wRt2LpZ7");
    settings.set("server.package", "com.plovex.test");
    // The value "auto" asks for the built-in server. startInBackground then writes the addresses
    // it really uses back into the same settings object, since the port is known only after the
    // start.
    settings.set("server.api", "auto");
    std::string base = GameServer::startInBackground(settings);
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(settings.getString("server.api"), base + "/index.php");
    EXPECT_EQ(settings.getString("server.time"), base + "/deploy/timestamp.php");
    httplib::Client client(base);
    EXPECT_TRUE(client.Get("/deploy/timestamp.php"));
    // The background server is not owned by a local variable, so leaving the test would not end
    // it.
    GameServer::stopBackground();

    Settings named;
    named.set("server.signing_key", "Kx4mQ9wRt2LpZ7");
    named.set("server.api", "http://game.example.org/index.php");
    // An empty result says that no server was started, and the address already named stays
    // untouched.
    EXPECT_EQ(GameServer::startInBackground(named), "");
    EXPECT_EQ(named.getString("server.api"), "http://game.example.org/index.php");
}

// When the file was last written, once it is there; nothing when it is not there within the limit, which
// only stops a test whose server hangs.
std::optional<std::filesystem::file_time_type> writtenWithin(const std::string& path, std::chrono::seconds limit) {
    // The steady clock is used because a correction of the system time must not shorten or stretch
    // the limit.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // While the file does not exist the call sets this error in place of throwing, and the
        // loop tries again a millisecond later.
        std::error_code error;
        auto written = std::filesystem::last_write_time(path, error);
        if (!error)
            return written;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

bool becomesTrue(const std::atomic<bool>& flag, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reads the flag once more, so a change during the last sleep still counts.
    return flag;
}

TEST(GameServer, ADelayedReplyComesAfterTheDelayWhileTheCommandIsCarriedOutAtOnce) {
    TestFolder folder;
    GameServerOptions options = testOptions();
    options.replyDelayMs = 400;
    // The server writes its accounts file as an account is made, which tells the test when that was.
    options.dataFile = folder.path() + "/accounts.json";
    GameServer server(options);
    ASSERT_TRUE(server.start(0));
    auto sent = std::chrono::steady_clock::now();
    // Written on the request's thread and read here only after late.get(), which guarantees that
    // the write is finished and visible.
    std::filesystem::file_time_type answered;
    // The future's destructor waits for its thread. Because late is declared after server, it is
    // destroyed first, while the server is still there to answer, even if a check below ends the
    // test early.
    auto late = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", server.port());
        auto reply = postStart(client, "first");
        // Taken from the clock of file times, as it is subtracted from a last_write_time below.
        answered = std::filesystem::file_time_type::clock::now();
        // Without a reply the empty object has no uid, so the comparison below fails with a clear
        // message and the parser does not throw.
        return reply ? reply->body : std::string("{}");
    });
    // The second device asks once the first one's account is made, whatever the time that takes.
    std::optional<std::filesystem::file_time_type> made = writtenWithin(options.dataFile, std::chrono::seconds(20));
    ASSERT_TRUE(made);
    httplib::Client client("127.0.0.1", server.port());
    auto second = postStart(client, "second");
    ASSERT_TRUE(second);
    // The second uid shows that the first account was already made while its reply was still being
    // held back.
    EXPECT_EQ(nlohmann::json::parse(second->body).value("uid", ""), "10002");
    EXPECT_EQ(nlohmann::json::parse(late.get()).value("uid", ""), "10001");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(400));
    // The account was on file long before its reply came, not made after the wait.
    EXPECT_GE(answered - *made, std::chrono::milliseconds(200));
}

TEST(GameServer, AStopDoesNotWaitOutADelayedReply) {
    GameServerOptions options = testOptions();
    // Far longer than the limit of 20 seconds below, so a stop that sat out the delay could not
    // pass.
    options.replyDelayMs = 60000;
    // The server reads its clock to answer a time request, just before the reply waits.
    std::atomic<bool> asked = false;
    options.clock = [&asked] {
        asked = true;
        return int64_t{1700000000};
    };
    GameServer server(options);
    ASSERT_TRUE(server.start(0));
    auto waiting = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", server.port());
        return static_cast<bool>(client.Get("/deploy/timestamp.php"));
    });
    // Without this wait the stop could come before the request arrived, and there would be no held
    // reply to test.
    ASSERT_TRUE(becomesTrue(asked, std::chrono::seconds(20)));
    auto stopping = std::chrono::steady_clock::now();
    server.stop();
    // A stop that waited out the reply would take the whole minute.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(20));
    // Whether the client got a reply does not matter here; its request just has to end once the
    // server has stopped.
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(GameServer, AFailingCommandIsAnsweredAsSetAndNotCarriedOut) {
    struct Case {
        const char* setting;
        int status; // 0: no reply at all
    };
    // The start command answers to number 100001. In the third case its own entry decides, 404,
    // although an entry for another command stands in front.
    for (const Case& c : {Case{"100001:503", 503}, Case{"100001:none", 0}, Case{"100003:500,100001:404", 404}}) {
        SCOPED_TRACE(c.setting);
        Settings settings;
        settings.set("server.signing_key", "Kx4mQ9wRt2LpZ7");
        settings.set("server.package", "com.plovex.test");
        settings.set("server.fail", c.setting);
        GameServerOptions options = GameServerOptions::fromSettings(settings);
        // The signed request is valid only near 1700000000, so the fixed clock replaces the one
        // that came with the settings.
        options.clock = testOptions().clock;
        TestFolder folder;
        options.dataFile = folder.path() + "/accounts.json";
        GameServer failing(options);
        ASSERT_TRUE(failing.start(0));
        httplib::Client client("127.0.0.1", failing.port());
        auto reply = postStart(client, "a");
        // With "none" no HTTP reply arrives at all, so the client's result itself is false and
        // there is no status to compare.
        if (c.status == 0) {
            EXPECT_FALSE(reply);
        } else {
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, c.status);
            EXPECT_EQ(nlohmann::json::parse(reply->body).at("success"), false);
        }
        EXPECT_TRUE(client.Get("/deploy/timestamp.php")) << "the time service never fails";
        // Stopped before the next server is built, as both use the same accounts file.
        failing.stop();

        // The same accounts without the failure give another device the first uid: the failed start made none.
        options.failures.clear();
        GameServer server(options);
        ASSERT_TRUE(server.start(0));
        httplib::Client plain("127.0.0.1", server.port());
        auto start = postStart(plain, "b");
        ASSERT_TRUE(start);
        EXPECT_EQ(nlohmann::json::parse(start->body).at("uid"), "10001");
    }
}

TEST(GameServerOptions, ReadTheDelayAndTheFailingCommandsFromTheSettings) {
    struct Case {
        const char* fail;
        std::map<int, int> failures;
        bool logged;
    };
    // Entries may be separated by commas or blanks. In the last row "100006" has no status, "ok"
    // is no number and "7:700" is not accepted either. They are passed over with a log line, and
    // the good entry 100002:404 after them still counts.
    for (const Case& c : std::vector<Case>{
             {"", {}, false},
             {"100006:500", {{100006, 500}}, false},
             {"100006:none, 100003:502", {{100006, GameServerOptions::noAnswer}, {100003, 502}}, false},
             {"100006 100003:ok 7:700 100002:404", {{100002, 404}}, true},
         }) {
        SCOPED_TRACE(c.fail);
        Settings settings;
        settings.set("server.fail", c.fail);
        settings.set("server.reply_delay_ms", "1500");
        LogCapture log;
        GameServerOptions options = GameServerOptions::fromSettings(settings);
        EXPECT_EQ(options.failures, c.failures);
        EXPECT_EQ(options.replyDelayMs, 1500);
        EXPECT_EQ(log.contains("server.fail"), c.logged);
    }
}

} // namespace
