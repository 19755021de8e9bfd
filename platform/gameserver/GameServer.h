#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gameserver/GameServerProtocol.h"

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace qoru {

class Settings;

// The stand-in game server on loopback: the command endpoint "/index.php" (POST, signed form
// bodies, JSON replies) and the time-stamp service "/deploy/timestamp.php" (GET, decimal seconds).
// It binds 127.0.0.1 only and serves on a thread pool of its own. The options may hold every reply back
// for a while and make chosen commands fail, so that tests and scripts meet late and lost replies.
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
    // The reply delay of the options, changed while the server runs: a test makes its accounts at once and
    // then meets late replies.
    void setReplyDelay(int milliseconds) { replyDelayMs_ = milliseconds > 0 ? milliseconds : 0; }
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
    // Waits out the reply delay; a stop ends the wait at once.
    void holdReply();
    // Answers a command that the options make fail. False when the command is to be carried out.
    bool answerAsFailing(const std::string& body, httplib::Response& response);

    GameServerProtocol protocol_;
    std::atomic<int> replyDelayMs_ = 0;
    std::map<int, int> failures_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    bool running_ = false;
    bool keyed_ = false;
};

} // namespace qoru
