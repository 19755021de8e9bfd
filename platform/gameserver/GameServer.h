#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/gameserver/GameServerProtocol.h"

namespace httplib {
class Server;
}

namespace qoru {

class Settings;

// The stand-in game server on loopback: the command endpoint "/index.php" (POST, signed form
// bodies, JSON replies) and the time-stamp service "/deploy/timestamp.php" (GET, decimal seconds).
// It binds 127.0.0.1 only and serves on a thread pool of its own.
class GameServer {
public:
    explicit GameServer(GameServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Port 0 picks a free port; port() tells which. False when the port is taken or no signing key
    // is set.
    bool start(int port = 0);
    void stop();
    bool isRunning() const { return running_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>", and the two service URLs under it.
    std::string baseUrl() const;
    std::string apiUrl() const { return baseUrl() + "/index.php"; }
    std::string timeUrl() const { return baseUrl() + "/deploy/timestamp.php"; }

    // For the host program: unless the settings name a server ("server.api" set to a URL rather than
    // "auto" or nothing), starts one in the background from the settings and points "server.api" and
    // "server.time" at it. Returns the base URL of the server it started, or "" when it started none.
    // Modifies: the overrides of "server.api" and "server.time".
    static std::string startInBackground(Settings& settings);
    static void stopBackground();

private:
    GameServerProtocol protocol_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    bool running_ = false;
    bool keyed_ = false;
};

} // namespace qoru
