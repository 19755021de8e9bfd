#pragma once

#include <cstdio>
#include <string>

#include "platform/engine/SceneQuery.h"
#include "platform/host/HostCommand.h"

namespace qoru::host {

// The terminal front end: prints what is on the phone's screen and plays the player's commands on it.
// Taps go through the view as real touches, so they hit what a finger would hit.
class FrontEnd {
public:
    enum class Outcome { CONTINUE, QUIT, FAILED };

    // Fast: `wait` runs its frames at once and moves the (then fixed) device clock along; otherwise
    // waits take real time.
    FrontEnd(std::FILE* out, bool fast);

    Outcome run(const HostCommand& command);
    // Runs one frame of dt and moves the device clock when fast.
    void frame(float dt);
    void printScreen();
    void printTree();
    void print(const std::string& line);

private:
    Outcome tapNumber(int number);
    Outcome tapName(const std::string& name);
    Outcome tapPoint(const Vec2& point);
    Outcome pressBack();
    Outcome wait(float seconds);
    Outcome expect(const std::string& text);
    Outcome shot(const std::string& file);

    std::FILE* out_;
    bool fast_;
    int nextTouchId_ = 1;
    double pendingClock_ = 0;
};

} // namespace qoru::host
