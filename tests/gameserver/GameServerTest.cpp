#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "platform/gameserver/GameServer.h"

using namespace qoru;

namespace {

GameServerOptions testOptions() {
    GameServerOptions options;
    options.signingKey = "Kx4mQ9wRt2LpZ7";
    options.packageId = "com.plovex.test";
    options.clock = [] { return int64_t{1700000000}; };
    return options;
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
    EXPECT_FALSE(client.Get("/deploy/timestamp.php"));
}

// The sockets this process holds open, by the kernel's inode number: other programs may listen on the
// same port number on another address, and only this server's own sockets are in question.
std::set<std::string> ownSocketInodes() {
    std::set<std::string> inodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// The local addresses on which this process listens on the port, read from the kernel's own table
// ("0100007F" is 127.0.0.1).
std::vector<std::string> listeningAddresses(int port) {
    std::vector<std::string> addresses;
    std::set<std::string> own = ownSocketInodes();
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, "%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            size_t colon = local.find(':');
            if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == hexPort && own.count(inode))
                addresses.push_back(local.substr(0, colon));
        }
    }
    return addresses;
}

TEST(GameServer, ListensOnLoopbackOnly) {
    GameServer server(testOptions());
    ASSERT_TRUE(server.start(0));
    EXPECT_EQ(listeningAddresses(server.port()), std::vector<std::string>{"0100007F"});
}

TEST(GameServer, APortThatIsTakenIsRefused) {
    GameServer first(testOptions());
    ASSERT_TRUE(first.start(0));
    GameServer second(testOptions());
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
    settings.set("server.api", "auto");
    std::string base = GameServer::startInBackground(settings);
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(settings.getString("server.api"), base + "/index.php");
    EXPECT_EQ(settings.getString("server.time"), base + "/deploy/timestamp.php");
    httplib::Client client(base);
    EXPECT_TRUE(client.Get("/deploy/timestamp.php"));
    GameServer::stopBackground();

    Settings named;
    named.set("server.signing_key", "Kx4mQ9wRt2LpZ7");
    named.set("server.api", "http://game.example.org/index.php");
    EXPECT_EQ(GameServer::startInBackground(named), "");
    EXPECT_EQ(named.getString("server.api"), "http://game.example.org/index.php");
}

} // namespace
