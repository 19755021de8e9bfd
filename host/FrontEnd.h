#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Canvas.h"
#include "platform/engine/Event.h"
#include "platform/engine/SceneQuery.h"
#include "host/HostCommand.h"

namespace qoru {
class Scene;
}

namespace qoru::host {

// The terminal front end: prints what is on the phone's screen and plays the player's commands on it.
// Taps and drags go through the view as real touches, so they hit what a finger would hit. Typing goes to
// the text box that has the headless keyboard; payments and gift codes are answered on the simulated Java
// side, as the phone's own dialogs would.
class FrontEnd {
public:
    // Beside the placeholder pictures in the asset folder, the labels their manifests give them.
    static constexpr const char* pictureLabelsFile = "art-labels.txt";

    enum class Outcome { CONTINUE, QUIT, FAILED };

    // Fast: `wait` runs its frames at once and moves the (then fixed) device clock along; otherwise
    // waits take real time.
    FrontEnd(std::FILE* out, bool fast);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    Outcome run(const HostCommand& command);
    // Runs one frame of dt and moves the device clock when it is fixed (always so when fast).
    void frame(float dt);
    void printScreen();
    void printTree();
    void print(const std::string& line);
    // The director ended, or the game asked the Java side to let the app exit.
    bool ended() const;
    // The game time that the frames run so far have covered.
    double gameSeconds() const { return gameSeconds_; }

private:
    Outcome tapNumber(int number);
    Outcome tapName(const std::string& name);
    Outcome tapPoint(const Vec2& point);
    // Prints why and gives false for a point off the screen.
    bool isOnScreen(const std::string& verb, const Vec2& point);
    Outcome drag(const Vec2& from, const Vec2& to);
    Outcome touch(HostCommand::Kind phase, const Vec2& point, int finger);
    // Presses and releases the key, as the phone's back or menu key does.
    Outcome pressKey(EventKeyboard::KeyCode key, const std::string& label);
    Outcome typeText(const std::string& text);
    Outcome pressReturn();
    Outcome erase();
    Outcome pay(bool succeed);
    Outcome gift(const std::string& code);
    // Lets the Java side deliver what it has ready, then runs one frame and prints the screen.
    Outcome afterJava();
    Outcome wait(float seconds);
    // Every form of expect; a scene shows the screens its line names.
    Outcome expect(const HostCommand& command);
    Outcome open(const std::string& name, const std::vector<std::string>& arguments);
    Outcome listEntries();
    Outcome shot(const std::string& file);
    std::string describeItem(const TappableNode& item) const;
    // The label the placeholder art gives a picture; "" for none. Shown mirrored by `face`, it points the
    // other way.
    std::string labelOf(const std::string& picture, const Node* face = nullptr) const;
    std::vector<std::string> pictureWords(Scene* scene, const std::vector<TappableNode>& items) const;
    bool isShown(Scene* scene, const std::string& text) const;

    // Fast play: waits, up to maxNetworkWaitSeconds of real time, for the requests in flight whose replies
    // are due: those sent at least the stand-in server's reply delay ("server.reply_delay_ms") of game
    // time ago.
    void settleNetwork();
    static constexpr int maxNetworkWaitSeconds = 6;
    // A fast wait runs this many seconds in frames of 1/60 s, the rest in frames of longWaitFrame.
    static constexpr float longWaitAfter = 60;
    static constexpr float longWaitFrame = 1;

    // Shots are drawn into one canvas, kept from shot to shot while the window keeps its size.
    std::optional<Canvas> shotCanvas_;
    std::FILE* out_;
    bool fast_;
    int nextTouchId_ = 1;
    // Fingers held down by `down`, until their `up`.
    std::set<int> fingersDown_;
    double pendingClock_ = 0;
    double gameSeconds_ = 0;
    double replyDelay_ = 0;
    std::map<std::string, std::string> pictureLabels_;
};

} // namespace qoru::host
