#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/engine/Layer.h"

namespace qoru {

class Event;
class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // Every change of the content offset, animated steps included.
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

// A window of viewSize onto a larger container that moves under it. The container's position is the content
// offset: (0, 0) shows the container's bottom-left corner at the view's bottom-left corner, and the offset runs
// from minContainerOffset() (the container's top-right corner in view) to maxContainerOffset(). Children added
// to the view go into the container. The node's own content size is the view size; getContentSize and
// setContentSize on a ScrollView speak of the container.
//
// Touches: a one-by-one listener that does not swallow, so the nodes behind hear the same touch. One finger
// drags the container once it has moved more than MOVE_INCH; on release the container glides on by
// its last step, DECELERATION_RATE times less each frame, and comes back within its offsets when it stops. A
// bouncing view may be dragged and glide up to a fifth of the view beyond its ends and springs back; a view
// that does not bounce is held at its ends. Two fingers zoom between the minimum and maximum scale.
class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Below this distance (in inches on the screen) a finger has not moved; the move that crosses it does not
    // scroll either. At the headless 160 dpi and a design size equal to the frame it is 7 points.
    static constexpr float MOVE_INCH = 7.0f / 160;
    static constexpr float DECELERATION_RATE = 0.95f;
    // A glide whose step is at most this long on both axes has stopped.
    static constexpr float DECELERATION_STOP = 1.0f;
    // How far beyond its ends a bouncing view may go, as a part of the view size.
    static constexpr float BOUNCE_PART = 0.2f;
    static constexpr float ANIMATED_SCROLL_TIME = 0.15f;

    // Autoreleased. Without a container the view makes its own empty one.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    static ScrollView* create();
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    // The container, replaced with its children; a null container is refused.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    virtual void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    // Offset. Not animated, a view that does not bounce clamps it into its offsets; the delegate hears of it.
    virtual void setContentOffset(const Vec2& offset, bool animated = false);
    // Moves the container there evenly over the duration, reporting every step; a drag stops it.
    virtual void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Brings the container back within its offsets. Content smaller than the view rests at its top-left.
    void relocateContainer(bool animated);
    bool isAnimatingScroll() const { return isScheduled(ANIMATED_SCROLL_KEY); }

    // Zoom scales the container about the view's centre, within the minimum and maximum scale (both 1 unless
    // set).
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale() const;
    void setMinScale(float scale);
    void setMaxScale(float scale);
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }

    virtual void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    // Nothing is drawn here; the flag says the view shows only what lies inside it.
    void setClippingToBounds(bool clipping) { clippingToBounds_ = clipping; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Replaces the touch listener: on, a new one; off, none, and the current touches are forgotten.
    virtual void setTouchEnabled(bool enabled);
    // Off as well once a cleanup took the listener away.
    bool isTouchEnabled() const;
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // The view's rectangle in world space.
    Rect getViewRect() const;
    // Whether a node of the container shows, at least in part, in the view.
    bool isNodeVisible(Node* node) const;

    // The listener's handlers. Public so that an owner can tell the view that its touch ended (it stops
    // following the finger and glides).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Children go into the container (the container itself excepted).
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildByTag(int tag, bool cleanup = true) override;
    void removeChildByName(const std::string& name, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    void onExit() override;
    std::string getDescription() const override;

    // Scheduler keys, for subclasses that run their own glide.
    static constexpr const char* DECELERATE_KEY = "ScrollView.decelerate";
    static constexpr const char* ANIMATED_SCROLL_KEY = "ScrollView.animatedScroll";

protected:
    ScrollView() = default;

    // One frame of the glide after a release.
    virtual void deaccelerateScrolling(float dt);
    // One frame of an animated offset change, and its end.
    virtual void performedAnimatedScroll(float dt);
    virtual void stoppedAnimatedScroll();
    void stopAnimatedScroll();
    void updateInset();
    // Points of design space as inches on the screen: through the view's mean scale and the device's density.
    static float convertDistanceFromPointToInch(float points);
    // The offset moved: the delegate hears of it.
    void notifyScrolled();
    Vec2 clampedOffset(const Vec2& offset, const Vec2& low, const Vec2& high) const;
    bool hasVisibleAncestry() const;
    bool isTracked(const Touch* touch) const;
    void forget(const Touch* touch);

    Node* container_ = nullptr;
    Size viewSize_;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    EventListenerTouchOneByOne* touchListener_ = nullptr;

    // Touch state, in the order the handlers set it. touches_ are the fingers this view follows (the
    // dispatcher owns them); touchPoint_ is the last finger point (the two fingers' midpoint when zooming) in
    // the view's space; scrollDistance_ the last drag step; touchLength_ the fingers' distance when a pinch
    // began, in the container's space.
    std::vector<Touch*> touches_;
    Vec2 touchPoint_;
    Vec2 scrollDistance_;
    float touchLength_ = 0;
    bool dragging_ = false;
    bool touchMoved_ = false;

    float minScale_ = 1, maxScale_ = 1;
    Vec2 minInset_, maxInset_;

    Vec2 animationStart_, animationTarget_;
    float animationDuration_ = 0, animationElapsed_ = 0;
};

} // namespace qoru
