/*
 * Runs a game server for a test and steers the game's settings to it. The constructor starts the
 * server and then publishes its addresses, package and key; settle() alternates short sleeps with
 * stage frames until the HTTP client has nothing pending.
 */
#include "support/LoopbackServer.h"

#include <chrono>
#include <thread>

#include "platform/base/Settings.h"
#include "platform/gameserver/GameServer.h"
#include "platform/net/HttpClient.h"
#include "support/Stage.h"

LoopbackServer::LoopbackServer(std::function<int64_t()> clock, int replyDelayMs, std::map<int, int> failures) {
    qoru::GameServerOptions options;
    options.signingKey = signingKey;
    options.packageId = packageId;
    options.clock = std::move(clock);
    options.replyDelayMs = replyDelayMs;
    options.failures = std::move(failures);
    server_ = std::make_unique<qoru::GameServer>(options);
    if (!server_->start(0))
        return;
    // Written only after a successful start, since the addresses come from the running server;
    // otherwise the settings keep their old values and running() tells the test.
    qoru::Settings& settings = qoru::Settings::shared();
    settings.set("server.api", server_->apiUrl());
    settings.set("server.time", server_->timeUrl());
    settings.set("server.package", packageId);
    settings.set("server.signing_key", signingKey);
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::setReplyDelay(int milliseconds) {
    if (server_)
        server_->setReplyDelay(milliseconds);
}

bool LoopbackServer::running() const { return server_ && server_->isRunning(); }

void LoopbackServer::stop() {
    if (server_)
        server_->stop();
}

bool LoopbackServer::settle(Stage& stage) {
    qoru::HttpClient* client = qoru::HttpClient::getInstance();
    // At most 600 rounds of 5 ms, so about 3 s of sleeping, plus the frames' own time.
    for (int frame = 0; frame < 600 && client->pendingCount() > 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stage.frames(1);
    }
    stage.frames(1);
    return client->pendingCount() == 0;
}
