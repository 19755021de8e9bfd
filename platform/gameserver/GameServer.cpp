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
    : protocol_(options), http_(std::make_unique<httplib::Server>()), keyed_(!options.signingKey.empty()) {}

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
        GameServerProtocol::Reply reply = protocol_.handle(request.body);
        response.status = reply.status;
        response.set_content(reply.json, "application/json; charset=utf-8");
    });
    http_->Get("/deploy/timestamp.php", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(protocol_.now()) + "\n", "text/plain");
    });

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
    http_->stop();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    log("GameServer: stopped");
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
