// The stand-in game server as a program of its own: serves on 127.0.0.1 until interrupted.
//
//     qoru-server [--config assets/qoru.conf] [--port 0] [--data accounts.json]

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Settings.h"
#include "platform/gameserver/GameServer.h"

namespace {

// A port number from 0 (any free port) to 65535; -1 for anything else, which would otherwise read as 0.
int portOf(const char* text) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 65535)
        return -1;
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv) {
    std::string config = "assets/qoru.conf";
    int port = -1;
    std::string data;
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--config") && hasValue) {
            config = argv[++i];
        } else if (!std::strcmp(argv[i], "--port") && hasValue && portOf(argv[i + 1]) >= 0) {
            port = portOf(argv[++i]);
        } else if (!std::strcmp(argv[i], "--data") && hasValue) {
            data = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--config FILE] [--port N] [--data FILE]\n", argv[0]);
            return 2;
        }
    }
    qoru::Settings& settings = qoru::Settings::shared();
    if (!settings.load(config))
        return 1;
    qoru::GameServerOptions options = qoru::GameServerOptions::fromSettings(settings);
    if (!data.empty())
        options.dataFile = data;
    if (port < 0)
        port = settings.getInt("server.port", 0);

    // Signals are taken synchronously, so the server stops cleanly from the main thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    qoru::GameServer server(options);
    if (!server.start(port))
        return 1;
    std::printf("qoru-server: %s (commands %s, time %s)\n", server.baseUrl().c_str(), server.apiUrl().c_str(),
                server.timeUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
