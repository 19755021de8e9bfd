#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qoru {
class GameServer;
} // namespace qoru

class Stage;

// The stand-in game server on loopback, with the game's settings pointed at it, for screens that talk to it.
class LoopbackServer {
public:
    // Starts at once; the server's clock is the one given, else the device clock. The delay holds every reply
    // back, and the failures make commands fail, as the server's options say.
    explicit LoopbackServer(std::function<int64_t()> clock = nullptr, int replyDelayMs = 0,
                            std::map<int, int> failures = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool running() const;
    void stop();
    // Every reply from now on waits this long before it goes out.
    void setReplyDelay(int milliseconds);
    // Runs the stage's frames until every request sent has been answered and delivered (a few seconds at
    // most); false when some never were.
    static bool settle(Stage& stage);

    static constexpr const char* signingKey = "Tq3vB8nYc5Hd1W";
    static constexpr const char* packageId = "com.example.game";

private:
    std::unique_ptr<qoru::GameServer> server_;
};
