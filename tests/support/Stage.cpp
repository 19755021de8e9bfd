/*
 * Drives the engine's single director from a test: it sets up a view, puts scenes on, steps the
 * main loop by hand and feeds touches and keys in. Time moves only through frames(), which
 * advance() and a scene replacement also use. Lookups walk the running scene or ask the scene
 * query helpers afresh at each call, and the tap helpers build on them. Because the director is
 * shared, a second stage made while one is alive resets the first one's director.
 */
#include "support/Stage.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/SceneQuery.h"

using namespace qoru;

namespace {

// Depth first: a node is tested before its children, so the front of the found list is the
// outermost, earliest match, which findByName(), findByTag() and find() rely on.
void walk(Node* node, const std::function<bool(Node*)>& predicate, std::vector<Node*>& found) {
    if (predicate(node))
        found.push_back(node);
    for (Node* child : node->getChildren())
        walk(child, predicate, found);
}

} // namespace

Stage::Stage(Size frameSize, Size designSize, ResolutionPolicy policy) {
    Director* director = Director::getInstance();
    // The reset comes before the view is set, so that the new view goes to a director holding
    // nothing from an earlier test.
    director->reset();
    view_ = GLView::create("qoru");
    view_->setFrameSize(frameSize.width, frameSize.height);
    view_->setDesignResolutionSize(designSize.width, designSize.height, policy);
    director->setOpenGLView(view_);
}

Stage::~Stage() { Director::getInstance()->reset(); }

void Stage::run(Scene* scene) {
    Director* director = Director::getInstance();
    // The first scene is only handed over and gets no frame here; a replacement gets one. A test
    // that needs the first scene updated must call frames() itself.
    if (!director->getRunningScene()) {
        director->runWithScene(scene);
        return;
    }
    director->replaceScene(scene);
    frames(1);
}

Scene* Stage::scene() const { return Director::getInstance()->getRunningScene(); }

void Stage::frames(int count) {
    for (int i = 0; i < count; ++i)
        Director::getInstance()->mainLoop(FRAME);
}

// Rounding keeps float error from losing a frame: 0.1 s is 6 frames even if the division gives
// 5.9999. Under half a frame, such as 0.005 s, runs none.
void Stage::advance(float seconds) { frames(static_cast<int>(std::lround(seconds / FRAME))); }

void Stage::touchBegan(const Vec2& point, int touchId) {
    // Tests give design points but the view takes frame points, so each touch method converts
    // first; the two differ once the frame and design sizes do.
    view_->handleTouchesBegin({{touchId, view_->convertToFrameSpace(point)}});
}

void Stage::touchMoved(const Vec2& point, int touchId) {
    view_->handleTouchesMove({{touchId, view_->convertToFrameSpace(point)}});
}

void Stage::touchEnded(const Vec2& point, int touchId) {
    view_->handleTouchesEnd({{touchId, view_->convertToFrameSpace(point)}});
}

void Stage::touchCancelled(const Vec2& point, int touchId) {
    view_->handleTouchesCancel({{touchId, view_->convertToFrameSpace(point)}});
}

void Stage::tap(const Vec2& point, int touchId) {
    touchBegan(point, touchId);
    touchEnded(point, touchId);
}

bool Stage::tap(const Node* node, int touchId) {
    // A node that was found earlier may have left the stage since, so being non-null is not
    // enough.
    if (!node || !node->isRunning())
        return false;
    tap(centreOf(node), touchId);
    return true;
}

void Stage::drag(const Vec2& from, const Vec2& to, int steps, int touchId) {
    touchBegan(from, touchId);
    // At least one step, which avoids a division by zero and makes the last move land on the end
    // point. From x 0 to 100 in 5 steps the moves are at 20, 40, 60, 80 and 100.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
        touchMoved(from + (to - from) * (static_cast<float>(i) / steps), touchId);
    touchEnded(to, touchId);
}

void Stage::pressKey(EventKeyboard::KeyCode key) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventKeyboard pressed(key, true);
    dispatcher->dispatchEvent(&pressed);
    EventKeyboard released(key, false);
    dispatcher->dispatchEvent(&released);
}

std::vector<Node*> Stage::collect(const std::function<bool(Node*)>& predicate) const {
    std::vector<Node*> found;
    if (Scene* running = scene())
        walk(running, predicate, found);
    return found;
}

Node* Stage::findByName(const std::string& name) const {
    auto found = collect([&](Node* node) { return node->getName() == name; });
    return found.empty() ? nullptr : found.front();
}

Node* Stage::findByTag(int tag) const {
    auto found = collect([&](Node* node) { return node->getTag() == tag; });
    return found.empty() ? nullptr : found.front();
}

// The middle is taken in the node's own space and then converted, so scale, rotation and the
// parents' positions count.
Vec2 Stage::centreOf(const Node* node) {
    const Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Rect Stage::boxOf(const Node* node) {
    const Size size = node->getContentSize();
    // Opposite corners may swap places when a node is flipped; the minimum and the absolute
    // difference keep the origin at the lower left and the size positive.
    Vec2 one = node->convertToWorldSpace(Vec2::ZERO);
    Vec2 other = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(one.x, other.x), std::min(one.y, other.y), std::abs(other.x - one.x),
                std::abs(other.y - one.y));
}

bool Stage::holds(const Rect& outer, const Rect& inner) {
    // Half a unit of tolerance, so that rounding in the conversions does not fail boxes whose
    // edges meet.
    constexpr float slack = 0.5f;
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

Color4B Stage::drawnAt(const Vec2& point) const {
    const Size size = Director::getInstance()->getWinSize();
    Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height), Color4B::BLACK);
    if (Scene* shown = scene())
        drawNodeTree(canvas, shown, AffineTransform::IDENTITY);
    // Points count up from the bottom and bitmap rows down from the top: on a canvas 960 high, y 0
    // reads row 959. The point must lie inside the window size.
    return canvas.bitmap().pixelAt(static_cast<int>(point.x), canvas.height() - 1 - static_cast<int>(point.y));
}

Node* Stage::findByText(const std::string& text) const {
    std::vector<Node*> found = findNodesByText(scene(), text);
    // The last match is the one in front, unlike findByName(), which takes the first.
    return found.empty() ? nullptr : found.back();
}

Node* Stage::findByPicture(const std::string& picture) const {
    std::vector<Node*> found = findNodesByPicture(scene(), picture);
    return found.empty() ? nullptr : found.back();
}

std::vector<std::string> Stage::texts() const {
    std::vector<std::string> out;
    for (const ShownText& shown : textsOnScreen(scene()))
        out.push_back(shown.text);
    return out;
}

bool Stage::showsText(const std::string& fragment) const {
    for (const std::string& text : texts())
        if (text.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> Stage::tappables() const {
    std::vector<std::string> out;
    for (const TappableNode& item : tappablesOnScreen(scene()))
        out.push_back(item.caption);
    return out;
}

bool Stage::tapText(const std::string& text, int touchId) { return tap(findByText(text), touchId); }

bool Stage::tapPicture(const std::string& picture, int touchId) { return tap(findByPicture(picture), touchId); }
