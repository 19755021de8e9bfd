#include "platform/gameserver/GameServer.h"

#include <chrono>

#include <httplib.h>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace qoru {

namespace {

std::unique_ptr<GameServer>& backgroundServer() {
    static std::unique_ptr<GameServer> server;
    return server;
}

} // namespace

GameServer::GameServer(GameServerOptions options)
    : protocol_(options), replyDelayMs_(options.replyDelayMs), failures_(options.failures),
      http_(std::make_unique<httplib::Server>()), keyed_(!options.signingKey.empty()) {}

GameServer::~GameServer() { stop(); }

std::string GameServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool GameServer::start(int port) {
    QORU_FAIL_IF(running_, true, "GameServer: already running on port %d", port_);
    QORU_FAIL_IF(!keyed_, false, "GameServer: no signing key is set (server.signing_key); not started");
    protocol_.load();
    http_ = std::make_unique<httplib::Server>();
    // One request per connection: a stop never waits on an idle kept-alive connection.
    http_->set_keep_alive_max_count(1);
    http_->set_read_timeout(5);
    http_->set_payload_max_length(64 * 1024);
    // Address reuse only, and only on a chosen port (a restart must not wait out old connections): the
    // library's default also shares the port, which would let a second server take half of its connections,
    // and reuse on a port the kernel picks could hand one fresh port to two servers starting at once.
    http_->set_socket_options([reuse = port != 0](socket_t socket) {
        int yes = 1;
        if (reuse)
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->Post("/index.php", [this](const httplib::Request& request, httplib::Response& response) {
        if (answerAsFailing(request.body, response))
            return;
        // Carried out before the wait: the reply is late, not the command.
        GameServerProtocol::Reply reply = protocol_.handle(request.body);
        holdReply();
        response.status = reply.status;
        response.set_content(reply.json, "application/json; charset=utf-8");
    });
    http_->Get("/deploy/timestamp.php", [this](const httplib::Request&, httplib::Response& response) {
        std::string time = std::to_string(protocol_.now()) + "\n";
        holdReply();
        response.set_content(time, "text/plain");
    });

    {
        std::lock_guard lock(stopMutex_);
        stopping_ = false;
    }
    if (port == 0) {
        port_ = http_->bind_to_any_port("127.0.0.1");
        QORU_FAIL_IF(port_ <= 0, false, "GameServer: cannot bind a port on 127.0.0.1");
    } else {
        QORU_FAIL_IF(!http_->bind_to_port("127.0.0.1", port), false, "GameServer: cannot bind 127.0.0.1:%d", port);
        port_ = port;
    }
    thread_ = std::thread([server = http_.get()] { server->listen_after_bind(); });
    // Stopping before the listener runs would leave it listening for ever.
    for (int i = 0; i < 2000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running_ = true;
    log("GameServer: listening on %s", baseUrl().c_str());
    return true;
}

void GameServer::stop() {
    if (!running_)
        return;
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    http_->stop();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    log("GameServer: stopped");
}

void GameServer::holdReply() {
    int delay = replyDelayMs_;
    if (delay <= 0)
        return;
    std::unique_lock lock(stopMutex_);
    stopSignal_.wait_for(lock, std::chrono::milliseconds(delay), [this] { return stopping_; });
}

bool GameServer::answerAsFailing(const std::string& body, httplib::Response& response) {
    int number = GameServerProtocol::commandNumber(body);
    auto failing = failures_.find(number);
    if (failing == failures_.end())
        return false;
    holdReply();
    if (failing->second == GameServerOptions::noAnswer) {
        log("GameServer: command %d is set to fail; the connection closes without a reply", number);
        // A content provider that gives up ends the connection after the headers, before any reply.
        response.set_content_provider(
            1, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; }, nullptr);
        return true;
    }
    log("GameServer: command %d is set to fail with status %d", number, failing->second);
    GameServerProtocol::Reply reply = GameServerProtocol::refusal(failing->second);
    response.status = reply.status;
    response.set_content(reply.json, "application/json; charset=utf-8");
    return true;
}

std::string GameServer::startInBackground(Settings& settings) {
    std::string api = settings.getString("server.api");
    if (!api.empty() && api != "auto") {
        log("GameServer: the settings name a game server (%s); none started", api.c_str());
        return "";
    }
    auto& server = backgroundServer();
    if (!server || !server->isRunning()) {
        server = std::make_unique<GameServer>(GameServerOptions::fromSettings(settings));
        if (!server->start(settings.getInt("server.port", 0))) {
            server.reset();
            return "";
        }
    }
    settings.override("server.api", server->apiUrl());
    settings.override("server.time", server->timeUrl());
    return server->baseUrl();
}

void GameServer::stopBackground() { backgroundServer().reset(); }

} // namespace qoru
