/*
 * Plays text commands on the running scene and prints what it shows afterwards. run hands a
 * command to its handler; taps enter through the view and the back key through the event
 * dispatcher, and both are followed by one frame, so that the scene can react, and by a fresh
 * printout. Items are looked up anew for each command, so nothing refers to an earlier screen. In
 * fast mode the frames also drive the device clock, and waits do not sleep.
 */
#include "platform/host/FrontEnd.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/Scene.h"

namespace qoru::host {

namespace {

constexpr float FRAME = 1.0f / 60;

std::string formatPoint(const Vec2& point) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%g, %g)", static_cast<double>(std::round(point.x)),
                  static_cast<double>(std::round(point.y)));
    return buffer;
}

} // namespace

FrontEnd::FrontEnd(std::FILE* out, bool fast) : out_(out), fast_(fast) {
    // Setting the clock to its own reading stops it there; from then on frame moves it, so time
    // follows the frames run and not the speed of the machine.
    if (fast_)
        setDeviceTime(deviceTime());
}

void FrontEnd::print(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void FrontEnd::frame(float dt) {
    Director::getInstance()->mainLoop(dt);
    if (!fast_)
        return;
    // The device clock takes whole seconds, so fractions collect here: three frames of 0.4 s give
    // 1.2, which moves the clock by 1 and keeps 0.2 for later.
    pendingClock_ += dt;
    if (pendingClock_ >= 1) {
        auto whole = static_cast<int64_t>(pendingClock_);
        advanceDeviceTime(whole);
        pendingClock_ -= static_cast<double>(whole);
    }
}

void FrontEnd::printScreen() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) {
        print("== no scene");
        return;
    }
    // Screens are layers named after their class; they say more than the scene does.
    std::string title = scene->getName();
    // A scene named "Main" with layers "Map" and "Shop" gives "Main, Map, Shop"; unnamed children
    // are passed over.
    for (const Node* child : scene->getChildren())
        if (!child->getName().empty())
            title += (title.empty() ? "" : ", ") + child->getName();
    print("== scene: " + (title.empty() ? scene->getDescription() : title));
    std::vector<ShownText> texts = textsOnScreen(scene);
    if (!texts.empty()) {
        print("texts:");
        for (const ShownText& text : texts)
            print("  \"" + text.text + "\"");
    }
    std::vector<TappableNode> items = tappablesOnScreen(scene);
    if (!items.empty()) {
        print("items:");
        for (size_t i = 0; i < items.size(); ++i) {
            std::string caption = items[i].caption.empty() ? items[i].node->getDescription() : items[i].caption;
            print("  [" + std::to_string(i + 1) + "] \"" + caption + "\" at " + formatPoint(items[i].point));
        }
    }
}

void FrontEnd::printTree() {
    Scene* scene = Director::getInstance()->getRunningScene();
    std::string tree = describeTree(scene);
    std::fputs(tree.empty() ? "(no scene)\n" : tree.c_str(), out_);
    std::fflush(out_);
}

FrontEnd::Outcome FrontEnd::run(const HostCommand& command) {
    switch (command.kind) {
    case HostCommand::Kind::NOTHING: return Outcome::CONTINUE;
    case HostCommand::Kind::TAP_NUMBER: return tapNumber(command.number);
    case HostCommand::Kind::TAP_NAME: return tapName(command.text);
    case HostCommand::Kind::TAP_POINT: return tapPoint(Vec2(command.x, command.y));
    case HostCommand::Kind::BACK: return pressBack();
    case HostCommand::Kind::WAIT: return wait(command.seconds);
    case HostCommand::Kind::TREE: printTree(); return Outcome::CONTINUE;
    case HostCommand::Kind::SCREEN: printScreen(); return Outcome::CONTINUE;
    case HostCommand::Kind::EXPECT: return expect(command.text);
    case HostCommand::Kind::SHOT: return shot(command.text);
    case HostCommand::Kind::HELP: std::fputs(hostCommandHelp().c_str(), out_); return Outcome::CONTINUE;
    case HostCommand::Kind::QUIT: return Outcome::QUIT;
    }
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::tapNumber(int number) {
    // Numbers start at 1 and follow the same order as the printed list, but they mean the screen
    // as it is now, not as last printed.
    std::vector<TappableNode> items = tappablesOnScreen(Director::getInstance()->getRunningScene());
    if (number < 1 || static_cast<size_t>(number) > items.size()) {
        print("tap: no item " + std::to_string(number) + " (there are " + std::to_string(items.size()) + ")");
        return Outcome::FAILED;
    }
    return tapPoint(items[static_cast<size_t>(number) - 1].point);
}

FrontEnd::Outcome FrontEnd::tapName(const std::string& name) {
    Scene* scene = Director::getInstance()->getRunningScene();
    // Tappable items go first and need an exact caption or name; the first match wins.
    for (const TappableNode& item : tappablesOnScreen(scene))
        if (item.caption == name || item.node->getName() == name)
            return tapPoint(item.point);
    // Otherwise nodes are searched by name, then text, then picture. The first finder with a
    // result decides, and the last node it returns is tapped at its centre.
    for (auto* finder : {&findNodesByName, &findNodesByText, &findNodesByPicture}) {
        std::vector<Node*> found = (*finder)(scene, name);
        if (!found.empty())
            return tapPoint(worldCentreOf(found.back()));
    }
    print("tap: nothing named \"" + name + "\" on screen");
    return Outcome::FAILED;
}

FrontEnd::Outcome FrontEnd::tapPoint(const Vec2& point) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        print("tap: no view");
        return Outcome::FAILED;
    }
    print("-- tap at " + formatPoint(point));
    int id = nextTouchId_++;
    // Points are in the scene's coordinates, while the view expects touches in those of its frame.
    Vec2 framePoint = view->convertToFrameSpace(point);
    // Begin and end share one id so that they form a single touch; no frame runs in between, and
    // the one after them lets the scene react before it is printed.
    view->handleTouchesBegin({{id, framePoint}});
    view->handleTouchesEnd({{id, framePoint}});
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::pressBack() {
    print("-- back");
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Press and release are both sent, since a listener may act on either.
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher->dispatchEvent(&pressed);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&released);
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::wait(float seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "-- wait %g s", static_cast<double>(seconds));
    print(text);
    // Rounded to whole frames: 0.5 s becomes 30, while 0.005 s becomes 0 and only prints the
    // screen.
    auto frames = static_cast<long>(std::lround(seconds / FRAME));
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < frames && !Director::getInstance()->hasEnded(); ++i) {
        // Each wake-up is reckoned from the common start, so lateness in one frame does not add up
        // over a long wait.
        if (!fast_)
            std::this_thread::sleep_until(start + std::chrono::duration<double>((i + 1) * double(FRAME)));
        frame(FRAME);
    }
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::expect(const std::string& text) {
    Scene* scene = Director::getInstance()->getRunningScene();
    // A part of a shown text or caption is enough, with letter case respected, and success prints
    // nothing. No frame runs first, so a change that needs time has to be preceded by a wait
    // command.
    for (const ShownText& shown : textsOnScreen(scene))
        if (shown.text.find(text) != std::string::npos)
            return Outcome::CONTINUE;
    for (const TappableNode& item : tappablesOnScreen(scene))
        if (item.caption.find(text) != std::string::npos)
            return Outcome::CONTINUE;
    print("expect failed: \"" + text + "\" is not on screen");
    printScreen();
    return Outcome::FAILED;
}

// The screen as the phone shows it: the running scene over black, the size of the window in points, drawn
// by the same renderer as render targets. A relative name is taken from the folder the host started in.
FrontEnd::Outcome FrontEnd::shot(const std::string& file) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) {
        print("shot: no scene on screen");
        return Outcome::FAILED;
    }
    Size size = director->getWinSize();
    int width = static_cast<int>(std::lround(size.width));
    int height = static_cast<int>(std::lround(size.height));
    Canvas canvas(width, height, Color4B::BLACK);
    drawNodeTree(canvas, scene, AffineTransform::IDENTITY);
    std::optional<std::string> bytes = encodePng(canvas.bitmap(), true);
    std::error_code error;
    std::string path = std::filesystem::absolute(file, error).string();
    if (error)
        path = file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (bytes)
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // Closed before the test because buffered bytes may only fail to be written at that point; a
    // file that could not be opened shows up in out.fail() as well.
    out.close();
    if (!bytes || out.fail()) {
        print("shot: " + path + " cannot be written");
        return Outcome::FAILED;
    }
    print("-- shot " + path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
    return Outcome::CONTINUE;
}

} // namespace qoru::host
