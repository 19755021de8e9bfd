#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

namespace qoru {

class Touch;

enum class ResolutionPolicy {
    // The whole design area is shown, stretched to the frame.
    EXACT_FIT,
    // The frame is filled; the design area is cropped on the longer side.
    NO_BORDER,
    // The whole design area is shown, with borders on the longer side.
    SHOW_ALL,
    // The design height is kept; the design width grows or shrinks to the frame's shape.
    FIXED_HEIGHT,
    // The design width is kept; the design height grows or shrinks to the frame's shape.
    FIXED_WIDTH,
};

// The phone's screen. Frame space is the screen's pixels, from the top-left corner, y downwards, as the phone
// reports touches; design space is the game's points, from the bottom-left corner, y upwards.
class GLView : public Ref {
public:
    // Autoreleased. The frame starts at 640 x 960 until the host or a test sets it.
    static GLView* create(const std::string& viewName);

    const std::string& getViewName() const { return viewName_; }

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    // FIXED_WIDTH and FIXED_HEIGHT change the design size to the frame's shape (rounded up).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The part of the design area that is on the screen.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    // Where the design area lies on the frame, in frame pixels from the bottom-left corner.
    const Rect& getViewPortRect() const { return viewPortRect_; }

    Vec2 convertToDesignSpace(const Vec2& framePoint) const;
    Vec2 convertToFrameSpace(const Vec2& designPoint) const;

    // Touch entry points for the host and tests: (touch id, frame point) pairs, dispatched through the
    // director's event dispatcher. A touch id is known from its began until its ended or cancelled.
    using TouchPoints = std::vector<std::pair<int, Vec2>>;
    void handleTouchesBegin(const TouchPoints& touches);
    void handleTouchesMove(const TouchPoints& touches);
    void handleTouchesEnd(const TouchPoints& touches);
    void handleTouchesCancel(const TouchPoints& touches);
    size_t getActiveTouchCount() const { return activeTouches_.size(); }
    // Cancels every touch still down (the view going away).
    void cancelAllTouches();

    bool isOpenGLReady() const { return true; }
    void setIMEKeyboardState(bool open) { imeKeyboardOpen_ = open; }
    bool isIMEKeyboardOpen() const { return imeKeyboardOpen_; }
    void end() {}

    ~GLView() override;

private:
    GLView() = default;
    void updateDesignResolution();
    void handleTouchesEndOrCancel(const TouchPoints& touches, bool cancelled);

    std::string viewName_;
    Size frameSize_{640, 960};
    Size requestedDesignSize_{640, 960};
    Size designSize_{640, 960};
    ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
    float scaleX_ = 1, scaleY_ = 1;
    Rect viewPortRect_{0, 0, 640, 960};
    std::map<int, Touch*> activeTouches_;
    bool imeKeyboardOpen_ = false;
};

} // namespace qoru
