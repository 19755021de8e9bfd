#include "host/FrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Event.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "host/GameStart.h"
#include "platform/java/JavaHost.h"
#include "platform/net/HttpClient.h"

namespace qoru::host {

namespace {

constexpr float FRAME = 1.0f / 60;
// A drag moves in this many steps, a frame apart, so that a scroll view follows it and glides on.
constexpr int DRAG_STEPS = 8;
// The longest the front end waits for the Java side to deliver an answer it has just been given.
constexpr auto JAVA_ANSWER_LIMIT = std::chrono::seconds(2);

// Touch ids of the held fingers, apart from the ids that taps and drags take in turn.
constexpr int FINGER_TOUCH_IDS = 1000;

// The scene's own name and the names of the screens it shows, front-most last; they say more than the
// scene does.
std::vector<std::string> screenNames(Scene* scene) {
    std::vector<std::string> names;
    if (!scene->getName().empty())
        names.push_back(scene->getName());
    for (const Node* screen : screensOnScreen(scene))
        if (screen != scene)
            names.push_back(screen->getName());
    return names;
}

// A picture drawn mirrored, by its own flip or by a negative scale on the way to the screen.
bool drawnMirrored(const Node* node) {
    auto* sprite = dynamic_cast<const Sprite*>(node);
    bool mirrored = sprite && sprite->isFlippedX();
    for (const Node* on = node; on; on = on->getParent())
        if (on->getScaleX() < 0)
            mirrored = !mirrored;
    return mirrored;
}

// The words of a mirrored picture: its pointing signs point the other way, as a player sees them (a page
// arrow drawn from the "<" of the previous page reads ">"). Other words are read as the label has them.
std::string pointingTheOtherWay(const std::string& words) {
    static const std::pair<std::string, std::string> turns[] = {{"<", ">"}, {">", "<"}, {"←", "→"},
                                                                {"→", "←"}, {"◀", "▶"}, {"▶", "◀"}};
    std::string turned;
    for (size_t at = 0; at < words.size();) {
        auto turn = std::find_if(std::begin(turns), std::end(turns), [&](const auto& sign) {
            return words.compare(at, sign.first.size(), sign.first) == 0;
        });
        if (turn == std::end(turns)) {
            turned += words[at++];
            continue;
        }
        turned += turn->second;
        at += turn->first.size();
    }
    return turned;
}

bool showsScreen(Scene* scene, const std::string& name) {
    std::vector<std::string> names = screenNames(scene);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Words are read where their middle shows: a text or picture half off the screen's edge, such as a bar
// waiting below it, is not read.
bool middleIsOnScreen(const Node* node) {
    Vec2 middle = worldCentreOf(node);
    Rect screen = screenBounds();
    return middle.x > screen.getMinX() && middle.x < screen.getMaxX() && middle.y > screen.getMinY() &&
           middle.y < screen.getMaxY();
}

// A text of several lines keeps every line after its first indented under it, so that none reads as a
// line of the terminal's own.
std::string indentedLines(const std::string& text) {
    std::string indented;
    for (char c : text) {
        indented += c;
        if (c == '\n')
            indented += "   ";
    }
    return indented;
}

std::vector<ShownText> textsToRead(Scene* scene) {
    std::vector<ShownText> texts;
    for (const ShownText& text : textsOnScreen(scene))
        if (middleIsOnScreen(text.node))
            texts.push_back(text);
    return texts;
}

// The placeholder art's labels, by picture name, from the list its tool writes beside the pictures: a
// line "NAME LABEL". Real art comes without one, and its items keep their file names.
std::map<std::string, std::string> readPictureLabels() {
    std::map<std::string, std::string> labels;
    const std::string& assets = FileUtils::getInstance()->getAssetRoot();
    if (assets.empty())
        return labels;
    std::string file = assets + "/" + FrontEnd::pictureLabelsFile;
    std::optional<std::string> text = FileUtils::readFileAtPath(file);
    if (!text)
        return labels;
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t gap = line.find(' ');
        size_t label = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
        if (gap == 0 || label == std::string::npos) {
            log("qoru: %s:%d is not NAME LABEL; skipped", file.c_str(), number);
            continue;
        }
        labels.emplace(line.substr(0, gap), line.substr(label));
    }
    return labels;
}

std::string formatPoint(const Vec2& point) {
    return formatted("(%g, %g)", static_cast<double>(std::round(point.x)), static_cast<double>(std::round(point.y)));
}

// The game's screens whose own touch listener tells the parts it presses apart by their place, and those
// parts: the nodes of one of the game's classes, or those that show one of some pictures.
struct ScreenParts {
    const char* screen;
    const char* partClass;
    std::vector<std::string> pictures;
};

const std::vector<ScreenParts>& screenParts() {
    static const std::vector<ScreenParts> parts{
        {"FlopGameLayer", "FlopCard", {}},
        {"GameLayer", "FruitSprite", {}},
        {"WhiteBlockGame", "WhiteBlock", {}},
        {"HotSpring", nullptr, {"btn_mark_jian.png", "btn_mark_jia.png"}},
        {"PopFrameLayer", nullptr, {"btn_mark_jian.png", "btn_mark_jia.png"}},
    };
    return parts;
}

PartRule partsPressedOn(const Node* listening) {
    std::string screen = classNameOf(listening);
    for (const ScreenParts& parts : screenParts()) {
        if (screen != parts.screen)
            continue;
        return [&parts](const Node* node) {
            if (parts.partClass)
                return classNameOf(node) == parts.partClass;
            return std::find(parts.pictures.begin(), parts.pictures.end(), pictureOfNode(node)) != parts.pictures.end();
        };
    }
    return nullptr;
}

std::vector<TappableNode> itemsOnScreen(Scene* scene) { return tappablesOnScreen(scene, partsPressedOn); }

} // namespace

FrontEnd::FrontEnd(std::FILE* out, bool fast) : out_(out), fast_(fast), pictureLabels_(readPictureLabels()) {
    if (!fast_)
        return;
    setDeviceTime(deviceTime());
    // Requests are stamped with the game time, so that a reply the server holds back is awaited only once
    // that much game time has passed: until then the frames run on and the player may leave the screen.
    replyDelay_ = std::max(0, Settings::shared().getInt("server.reply_delay_ms", 0)) / 1000.0;
    HttpClient::getInstance()->setSendClock([this] { return gameSeconds_; });
}

FrontEnd::~FrontEnd() {
    if (fast_)
        HttpClient::getInstance()->setSendClock(nullptr);
}

void FrontEnd::print(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void FrontEnd::frame(float dt) {
    // Played fast, a frame takes no real time, while the game server answers in real time: the frame
    // waits for the answers in flight, so a script's replies come when they would on a phone.
    if (fast_)
        settleNetwork();
    Director::getInstance()->mainLoop(dt);
    gameSeconds_ += dt;
    // A clock fixed at a date (fast play, or --clock) moves with the frames; the real one by itself.
    if (!isDeviceTimeFixed())
        return;
    pendingClock_ += dt;
    if (pendingClock_ >= 1) {
        auto whole = static_cast<int64_t>(pendingClock_);
        advanceDeviceTime(whole);
        pendingClock_ -= static_cast<double>(whole);
    }
}

void FrontEnd::settleNetwork() {
    HttpClient* client = HttpClient::getInstance();
    double dueBy = gameSeconds_ - replyDelay_;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(maxNetworkWaitSeconds);
    while (client->pendingSentBy(dueBy) > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client->poll();
    }
}

bool FrontEnd::ended() const { return Director::getInstance()->hasEnded() || JavaHost::shared().exitRequested(); }

void FrontEnd::printScreen() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) {
        print("== no scene");
        return;
    }
    std::string title;
    for (const std::string& name : screenNames(scene))
        title += (title.empty() ? "" : ", ") + name;
    print("== scene: " + (title.empty() ? scene->getDescription() : title));
    std::vector<ShownText> texts = textsToRead(scene);
    if (!texts.empty()) {
        print("texts:");
        for (const ShownText& text : texts)
            print("  \"" + indentedLines(text.text) + "\"");
    }
    std::vector<TappableNode> items = itemsOnScreen(scene);
    std::vector<std::string> words = pictureWords(scene, items);
    if (!words.empty()) {
        std::string line = "in pictures:";
        for (const std::string& word : words)
            line += " \"" + word + "\"";
        print(line);
    }
    if (!items.empty()) {
        print("items:");
        for (size_t i = 0; i < items.size(); ++i)
            print("  [" + std::to_string(i + 1) + "] " + describeItem(items[i]));
    }
    // What the phone shows over the scene: the keyboard, and the Java side's own dialogs.
    if (EditBox* box = EditBox::getFocusedEditBox())
        print(std::string("keyboard: \"") + box->getDisplayedText() + "\"" +
              (box->isShowingPlaceholder() ? " (placeholder)" : "") + " at " + formatPoint(worldCentreOf(box)));
    JavaHost& java = JavaHost::shared();
    std::vector<int> payments = java.pendingPayments();
    if (!payments.empty())
        print("payment pending: product " + std::to_string(payments.front()) + " (pay ok / pay fail)");
    if (java.isGiftDialogOpen())
        print("gift-code dialog open (gift CODE)");
}

// What the item is, then its point: the label its placeholder picture carries, its caption, and its
// node's name when that says something more.
std::string FrontEnd::describeItem(const TappableNode& item) const {
    std::string line;
    std::string label = labelOf(item.caption, item.face);
    if (!label.empty())
        line = label + "  ";
    if (!item.caption.empty())
        line += "\"" + item.caption + "\"";
    if (!item.name.empty() && item.name != item.caption)
        line += (item.caption.empty() ? "" : " ") + item.name;
    return line + " at " + formatPoint(item.point);
}

std::string FrontEnd::labelOf(const std::string& picture, const Node* face) const {
    auto label = pictureLabels_.find(picture);
    if (label == pictureLabels_.end())
        return "";
    return face && drawnMirrored(face) ? pointingTheOtherWay(label->second) : label->second;
}

// The words of the placeholder pictures that show and are not the faces of items, which say theirs in
// their own lines: each label once, in drawing order.
std::vector<std::string> FrontEnd::pictureWords(Scene* scene, const std::vector<TappableNode>& items) const {
    std::set<const Node*> faces;
    for (const TappableNode& item : items) {
        faces.insert(item.node);
        faces.insert(item.face);
    }
    std::vector<std::string> words;
    for (const Node* picture : picturesOnScreen(scene)) {
        if (faces.count(picture) || picture->getOpacity() == 0 || !middleIsOnScreen(picture))
            continue;
        std::string label = labelOf(pictureOfNode(picture), picture);
        if (!label.empty() && std::find(words.begin(), words.end(), label) == words.end())
            words.push_back(label);
    }
    return words;
}

// A text or an item's caption that holds the text, or a picture's words (an item's label among them)
// that are the text: the words of a picture are read whole, as its name is.
bool FrontEnd::isShown(Scene* scene, const std::string& text) const {
    auto holds = [&](const std::string& shown) { return shown.find(text) != std::string::npos; };
    for (const ShownText& shown : textsToRead(scene))
        if (holds(shown.text))
            return true;
    std::vector<TappableNode> items = itemsOnScreen(scene);
    for (const TappableNode& item : items)
        if (holds(item.caption) || labelOf(item.caption, item.face) == text)
            return true;
    std::vector<std::string> words = pictureWords(scene, items);
    return std::find(words.begin(), words.end(), text) != words.end();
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
    case HostCommand::Kind::DRAG: return drag(Vec2(command.x, command.y), Vec2(command.toX, command.toY));
    case HostCommand::Kind::TOUCH_DOWN:
    case HostCommand::Kind::TOUCH_MOVE:
    case HostCommand::Kind::TOUCH_UP: return touch(command.kind, Vec2(command.x, command.y), command.number);
    case HostCommand::Kind::BACK: return pressKey(EventKeyboard::KeyCode::KEY_BACK, "back");
    case HostCommand::Kind::MENU_KEY: return pressKey(EventKeyboard::KeyCode::KEY_MENU, "key menu");
    case HostCommand::Kind::TYPE: return typeText(command.text);
    case HostCommand::Kind::RETURN: return pressReturn();
    case HostCommand::Kind::ERASE: return erase();
    case HostCommand::Kind::PAY: return pay(command.succeed);
    case HostCommand::Kind::GIFT: return gift(command.text);
    case HostCommand::Kind::WAIT: return wait(command.seconds);
    case HostCommand::Kind::TREE: printTree(); return Outcome::CONTINUE;
    case HostCommand::Kind::SCREEN: printScreen(); return Outcome::CONTINUE;
    case HostCommand::Kind::EXPECT:
    case HostCommand::Kind::EXPECT_NO:
    case HostCommand::Kind::EXPECT_PICTURE:
    case HostCommand::Kind::EXPECT_NO_PICTURE:
    case HostCommand::Kind::EXPECT_SCENE:
    case HostCommand::Kind::EXPECT_NO_SCENE: return expect(command);
    case HostCommand::Kind::SHOT: return shot(command.text);
    case HostCommand::Kind::EVENT: return open("event", {std::to_string(command.number)});
    case HostCommand::Kind::OPEN:
        if (command.text.empty())
            return listEntries();
        return open(command.text, command.arguments);
    case HostCommand::Kind::HELP: std::fputs(hostCommandHelp().c_str(), out_); return Outcome::CONTINUE;
    case HostCommand::Kind::QUIT: return Outcome::QUIT;
    }
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::tapNumber(int number) {
    std::vector<TappableNode> items = itemsOnScreen(Director::getInstance()->getRunningScene());
    if (number < 1 || static_cast<size_t>(number) > items.size()) {
        print("tap: no item " + std::to_string(number) + " (there are " + std::to_string(items.size()) + ")");
        return Outcome::FAILED;
    }
    return tapPoint(items[static_cast<size_t>(number) - 1].point);
}

FrontEnd::Outcome FrontEnd::tapName(const std::string& name) {
    Scene* scene = Director::getInstance()->getRunningScene();
    for (const TappableNode& item : itemsOnScreen(scene))
        if (item.caption == name || item.name == name || labelOf(item.caption, item.face) == name)
            return tapPoint(item.point);
    for (auto* finder : {&findNodesByName, &findNodesByText, &findNodesByPicture}) {
        std::vector<Node*> found = (*finder)(scene, name);
        if (!found.empty())
            return tapPoint(worldCentreOf(found.back()));
    }
    print("tap: nothing named \"" + name + "\" on screen");
    return Outcome::FAILED;
}

// A finger touches the screen only; the view would take a point beyond it as given.
bool FrontEnd::isOnScreen(const std::string& verb, const Vec2& point) {
    Rect screen = screenBounds();
    if (screen.containsPoint(point))
        return true;
    print(verb + ": " + formatPoint(point) + " is outside the " +
          formatted("%gx%g", double(screen.size.width), double(screen.size.height)) + " screen");
    return false;
}

FrontEnd::Outcome FrontEnd::tapPoint(const Vec2& point) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        print("tap: no view");
        return Outcome::FAILED;
    }
    if (!isOnScreen("tap", point))
        return Outcome::FAILED;
    print("-- tap at " + formatPoint(point));
    int id = nextTouchId_++;
    Vec2 framePoint = view->convertToFrameSpace(point);
    view->handleTouchesBegin({{id, framePoint}});
    view->handleTouchesEnd({{id, framePoint}});
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::drag(const Vec2& from, const Vec2& to) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        print("drag: no view");
        return Outcome::FAILED;
    }
    if (!isOnScreen("drag", from) || !isOnScreen("drag", to))
        return Outcome::FAILED;
    print("-- drag from " + formatPoint(from) + " to " + formatPoint(to));
    int id = nextTouchId_++;
    view->handleTouchesBegin({{id, view->convertToFrameSpace(from)}});
    frame(FRAME);
    for (int step = 1; step <= DRAG_STEPS; ++step) {
        float part = static_cast<float>(step) / DRAG_STEPS;
        view->handleTouchesMove({{id, view->convertToFrameSpace(from + (to - from) * part)}});
        frame(FRAME);
    }
    view->handleTouchesEnd({{id, view->convertToFrameSpace(to)}});
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::touch(HostCommand::Kind phase, const Vec2& point, int finger) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        print("touch: no view");
        return Outcome::FAILED;
    }
    std::string fingerName = "finger " + std::to_string(finger);
    bool held = fingersDown_.count(finger) != 0;
    if (phase == HostCommand::Kind::TOUCH_DOWN && held) {
        print("down: " + fingerName + " is down already (up X Y first)");
        return Outcome::FAILED;
    }
    if (phase != HostCommand::Kind::TOUCH_DOWN && !held) {
        print(std::string(phase == HostCommand::Kind::TOUCH_MOVE ? "move" : "up") + ": " + fingerName +
              " is not down (down X Y first)");
        return Outcome::FAILED;
    }
    // A held finger lifts wherever it is named; it is not put down or moved off the screen.
    if (phase != HostCommand::Kind::TOUCH_UP &&
        !isOnScreen(phase == HostCommand::Kind::TOUCH_DOWN ? "down" : "move", point))
        return Outcome::FAILED;
    std::vector<std::pair<int, Vec2>> touches{{FINGER_TOUCH_IDS + finger, view->convertToFrameSpace(point)}};
    if (phase == HostCommand::Kind::TOUCH_DOWN) {
        print("-- down " + fingerName + " at " + formatPoint(point));
        fingersDown_.insert(finger);
        view->handleTouchesBegin(touches);
    } else if (phase == HostCommand::Kind::TOUCH_MOVE) {
        print("-- move " + fingerName + " to " + formatPoint(point));
        view->handleTouchesMove(touches);
    } else {
        print("-- up " + fingerName + " at " + formatPoint(point));
        fingersDown_.erase(finger);
        view->handleTouchesEnd(touches);
    }
    frame(FRAME);
    if (phase != HostCommand::Kind::TOUCH_MOVE)
        printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::typeText(const std::string& text) {
    EditBox* box = EditBox::getFocusedEditBox();
    if (!box) {
        print("type: no text box has the keyboard (tap one first)");
        return Outcome::FAILED;
    }
    // The text may be a password: the transcript shows what the box shows.
    box->typeText(text);
    print("-- type: \"" + box->getDisplayedText() + "\"");
    frame(FRAME);
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::pressReturn() {
    EditBox* box = EditBox::getFocusedEditBox();
    if (!box) {
        print("return: no text box has the keyboard");
        return Outcome::FAILED;
    }
    print("-- return");
    box->pressReturn();
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::erase() {
    EditBox* box = EditBox::getFocusedEditBox();
    if (!box) {
        print("erase: no text box has the keyboard");
        return Outcome::FAILED;
    }
    box->deleteBackward();
    print("-- erase: \"" + box->getDisplayedText() + "\"");
    frame(FRAME);
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::pay(bool succeed) {
    JavaHost& java = JavaHost::shared();
    std::vector<int> payments = java.pendingPayments();
    if (payments.empty() || !java.answerPayment(succeed)) {
        print("pay: no payment is pending");
        return Outcome::FAILED;
    }
    print("-- pay " + std::string(succeed ? "ok" : "fail") + ": product " + std::to_string(payments.front()));
    return afterJava();
}

FrontEnd::Outcome FrontEnd::gift(const std::string& code) {
    JavaHost& java = JavaHost::shared();
    if (!java.isGiftDialogOpen()) {
        print("gift: the gift-code dialog is not open");
        return Outcome::FAILED;
    }
    // The code stays out of the transcript: it is worth something.
    bool accepted = java.enterGiftCode(code);
    print(std::string("-- gift code ") + (accepted ? "accepted" : "rejected"));
    return afterJava();
}

FrontEnd::Outcome FrontEnd::afterJava() {
    JavaHost::shared().waitUntilIdle(JAVA_ANSWER_LIMIT);
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::pressKey(EventKeyboard::KeyCode key, const std::string& label) {
    print("-- " + label);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventKeyboard pressed(key, true);
    dispatcher->dispatchEvent(&pressed);
    EventKeyboard released(key, false);
    dispatcher->dispatchEvent(&released);
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::wait(float seconds) {
    const std::string text = formatted("-- wait %g s", static_cast<double>(seconds));
    print(text);
    // Played fast, a long wait (hours, a day) takes its time beyond the first minute in frames of a second,
    // so that it runs in seconds; every clock and timer still sees the whole time pass.
    float fine = fast_ ? std::min(seconds, longWaitAfter) : seconds;
    auto frames = static_cast<long>(std::lround(fine / FRAME));
    auto coarse = static_cast<long>(std::floor((seconds - fine) / longWaitFrame));
    float rest = seconds - fine - static_cast<float>(coarse) * longWaitFrame;
    // The Java side answers in real time (a video ends after its seconds): a fast wait still gives it up
    // to the time waited to finish what it is doing, so that its answer lands within the wait.
    if (fast_)
        JavaHost::shared().waitUntilIdle(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < frames && !ended(); ++i) {
        if (!fast_)
            std::this_thread::sleep_until(start + std::chrono::duration<double>((i + 1) * double(FRAME)));
        frame(FRAME);
    }
    for (long i = 0; i < coarse && !ended(); ++i)
        frame(longWaitFrame);
    for (long i = 0; i < static_cast<long>(std::lround(rest / FRAME)) && !ended(); ++i)
        frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

// Passes when the text, picture or screen shows, or for the "no" forms when it does not; a failure says
// why and prints what does show (the tree, for pictures, which the screen lists only as items).
FrontEnd::Outcome FrontEnd::expect(const HostCommand& command) {
    using Kind = HostCommand::Kind;
    Scene* scene = Director::getInstance()->getRunningScene();
    const std::string quoted = "\"" + command.text + "\"";
    bool absent = command.kind == Kind::EXPECT_NO || command.kind == Kind::EXPECT_NO_PICTURE ||
                  command.kind == Kind::EXPECT_NO_SCENE;
    bool picture = command.kind == Kind::EXPECT_PICTURE || command.kind == Kind::EXPECT_NO_PICTURE;
    bool screen = command.kind == Kind::EXPECT_SCENE || command.kind == Kind::EXPECT_NO_SCENE;
    bool shows = scene && (picture  ? !findNodesByPicture(scene, command.text).empty()
                           : screen ? showsScreen(scene, command.text)
                                    : isShown(scene, command.text));
    if (shows != absent)
        return Outcome::CONTINUE;
    std::string failure =
        picture  ? (absent ? "the picture " + quoted + " is still on screen" : "no picture " + quoted + " on screen")
        : screen ? (absent ? "the scene still shows " + quoted : "the scene shows no " + quoted)
                 : quoted + (absent ? " is still on screen" : " is not on screen");
    print("expect failed: " + failure);
    if (picture)
        printTree();
    else
        printScreen();
    return Outcome::FAILED;
}

FrontEnd::Outcome FrontEnd::open(const std::string& name, const std::vector<std::string>& arguments) {
    std::string line = "-- open " + name;
    for (const std::string& argument : arguments)
        line += " " + argument;
    print(line);
    std::string error = EntryRegistry::shared().open(name, arguments);
    if (!error.empty()) {
        print("open: " + error);
        return Outcome::FAILED;
    }
    // A replaced scene takes its place at the next frame.
    frame(FRAME);
    printScreen();
    return Outcome::CONTINUE;
}

FrontEnd::Outcome FrontEnd::listEntries() {
    std::vector<std::pair<std::string, std::string>> entries = EntryRegistry::shared().list();
    if (entries.empty()) {
        print("open: the game registered no screens");
        return Outcome::CONTINUE;
    }
    print("screens to open:");
    for (const auto& [name, usage] : entries)
        print("  open " + name + (usage.empty() ? "" : " " + usage));
    return Outcome::CONTINUE;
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
    if (shotCanvas_ && shotCanvas_->width() == width && shotCanvas_->height() == height)
        shotCanvas_->clear(Color4B::BLACK);
    else
        shotCanvas_.emplace(width, height, Color4B::BLACK);
    drawNodeTree(*shotCanvas_, scene, AffineTransform::IDENTITY);
    std::optional<std::string> bytes = shotCanvas_->png(false);
    std::error_code error;
    std::string path = std::filesystem::absolute(file, error).string();
    if (error)
        path = file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (bytes)
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!bytes || out.fail()) {
        print("shot: " + path + " cannot be written");
        return Outcome::FAILED;
    }
    print("-- shot " + path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
    return Outcome::CONTINUE;
}

} // namespace qoru::host
