/*
 * Fits the design area to the screen and turns the host's touch reports into touch events in
 * design coordinates. Changing the frame or the design size recomputes the scales and viewport,
 * which the coordinate conversions then use. Touches pass from the begin handler into a map by id,
 * are updated there by moves and leave it on end or cancel; each handler sends its changes as one
 * event through the director's dispatcher.
 */
#include "platform/engine/GLView.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Touch.h"

namespace qoru {

GLView* GLView::create(const std::string& viewName) {
    auto* view = new GLView();
    view->viewName_ = viewName;
    view->autorelease();
    return view;
}

GLView::~GLView() {
    // Gives back the map's references without sending an event; listeners hear of touches still
    // down only if cancelAllTouches runs first.
    for (auto& [id, touch] : activeTouches_)
        touch->release();
}

void GLView::setFrameSize(float width, float height) {
    // A refused size leaves the former one in force and keeps zero out of the scale divisions.
    QORU_FAIL_IF_VOID(width <= 0 || height <= 0, "GLView::setFrameSize: %g x %g is not a size", width, height);
    frameSize_ = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    QORU_FAIL_IF_VOID(width <= 0 || height <= 0, "GLView::setDesignResolutionSize: %g x %g is not a size", width,
                      height);
    requestedDesignSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolution();
}

// For a 750 x 1334 frame and a 640 x 960 design the raw scales are about 1.172 and 1.390. SHOW_ALL
// takes the smaller, giving a view 1125 high with borders of 104.5 above and below; NO_BORDER
// takes the larger, giving a view about 889 wide that starts near -70.
void GLView::updateDesignResolution() {
    // Starts from the requested size, not the last result, so that repeated frame changes do not
    // build on an earlier adjusted width or height.
    designSize_ = requestedDesignSize_;
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::EXACT_FIT: break;
    case ResolutionPolicy::NO_BORDER: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
    case ResolutionPolicy::SHOW_ALL: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
    case ResolutionPolicy::FIXED_HEIGHT:
        scaleX_ = scaleY_;
        designSize_.width = std::ceil(frameSize_.width / scaleX_);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        scaleY_ = scaleX_;
        // With the same numbers, 1334 / 1.171875 is about 1138.4 and becomes 1139. Rounding up
        // covers the frame fully, at the cost of less than one point lying outside it.
        designSize_.height = std::ceil(frameSize_.height / scaleY_);
        break;
    }
    const float viewWidth = designSize_.width * scaleX_, viewHeight = designSize_.height * scaleY_;
    viewPortRect_ =
        Rect((frameSize_.width - viewWidth) / 2, (frameSize_.height - viewHeight) / 2, viewWidth, viewHeight);
}

Size GLView::getVisibleSize() const {
    // Only this policy crops by design: the frame divided by the scale is what remains in view,
    // about 540 of 640 points across in the example above.
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return Vec2((designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

// Flips y before removing the viewport offset, as the viewport is measured from the bottom. A
// point on a border gives coordinates below zero or beyond the design size; it is not clamped.
Vec2 GLView::convertToDesignSpace(const Vec2& framePoint) const {
    const float fromBottom = frameSize_.height - framePoint.y;
    return Vec2((framePoint.x - viewPortRect_.origin.x) / scaleX_, (fromBottom - viewPortRect_.origin.y) / scaleY_);
}

Vec2 GLView::convertToFrameSpace(const Vec2& designPoint) const {
    const float fromBottom = designPoint.y * scaleY_ + viewPortRect_.origin.y;
    return Vec2(designPoint.x * scaleX_ + viewPortRect_.origin.x, frameSize_.height - fromBottom);
}

void GLView::handleTouchesBegin(const TouchPoints& touches) {
    // A listener may drop the last outside reference to the view during dispatch, so the handler
    // holds its own.
    RefGuard<GLView> self(this);
    std::vector<Touch*> began;
    for (const auto& [id, point] : touches) {
        if (activeTouches_.count(id)) {
            log("GLView: touch %d began again before it ended; ignored", id);
            continue;
        }
        Touch* touch = Touch::create(id, convertToDesignSpace(point));
        // This reference belongs to the map and is given back on end, on cancel or in the
        // destructor.
        touch->retain();
        activeTouches_[id] = touch;
        began.push_back(touch);
    }
    if (began.empty())
        return;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches(began);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesMove(const TouchPoints& touches) {
    RefGuard<GLView> self(this);
    std::vector<Touch*> moved;
    for (const auto& [id, point] : touches) {
        auto it = activeTouches_.find(id);
        // An id that never began, or has already ended, is passed over silently.
        if (it == activeTouches_.end())
            continue;
        it->second->setTouchInfo(id, convertToDesignSpace(point));
        moved.push_back(it->second);
    }
    if (moved.empty())
        return;
    // A listener may end one of these touches while the event is still being dispatched, which
    // releases the map's reference; these keep the touches alive until the handler returns.
    std::vector<RefPtr<Touch>> alive(moved.begin(), moved.end());
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::MOVED);
    event.setTouches(moved);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesEndOrCancel(const TouchPoints& touches, bool cancelled) {
    RefGuard<GLView> self(this);
    std::vector<RefPtr<Touch>> ending;
    std::vector<Touch*> raw;
    for (const auto& [id, point] : touches) {
        auto it = activeTouches_.find(id);
        if (it == activeTouches_.end())
            continue;
        Touch* touch = it->second;
        touch->setTouchInfo(id, convertToDesignSpace(point));
        // The touch leaves the map before dispatch, so a listener that looks at the active count
        // no longer finds it, and its id may begin again at once.
        activeTouches_.erase(it);
        // The new holder must come before the release, or the map's reference could be the last
        // and the touch would be gone before its event.
        ending.emplace_back(touch);
        touch->release();
        raw.push_back(touch);
    }
    if (raw.empty())
        return;
    EventTouch event;
    event.setEventCode(cancelled ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED);
    event.setTouches(raw);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesEnd(const TouchPoints& touches) { handleTouchesEndOrCancel(touches, false); }

void GLView::handleTouchesCancel(const TouchPoints& touches) { handleTouchesEndOrCancel(touches, true); }

void GLView::cancelAllTouches() {
    // The points are collected first because cancelling erases from the map being walked.
    // Converting to frame space undoes the conversion the handler makes, so each touch is
    // cancelled where it last was.
    TouchPoints down;
    for (const auto& [id, touch] : activeTouches_)
        down.emplace_back(id, convertToFrameSpace(touch->getLocation()));
    handleTouchesCancel(down);
}

} // namespace qoru
