#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/engine/Scheduler.h"

namespace qoru {

class Action;
class ActionManager;
class Scheduler;
class EventDispatcher;
class Scene;
class Touch;

// A node of the scene graph. Children are kept sorted by local z order and then by the order in which
// they were added, so a later sibling at the same z draws on top and is hit first.
class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    QORU_CREATE_FUNC(Node)
    virtual bool init();
    ~Node() override;

    // Tree.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // A removed child is released at the end of the frame, not at once: a call-back may remove its own
    // ancestors and go on running.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The child cast to the type the caller knows it has: getChildByTag<Sprite*>(3).
    template <class T> T getChildByTag(int tag) const { return static_cast<T>(getChildByTag(tag)); }
    template <class T> T getChildByName(const std::string& name) const { return static_cast<T>(getChildByName(name)); }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setParent(Node* parent) { parent_ = parent; }
    // The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    // A new z also makes the node the latest arrival among its siblings.
    virtual void setLocalZOrder(int z);
    virtual void reorderChild(Node* child, int localZOrder);
    int getLocalZOrder() const { return localZOrder_; }
    // Order of arrival among siblings; later arrivals draw on top at the same z.
    unsigned int getOrderOfArrival() const { return orderOfArrival_; }
    void sortAllChildren();

    virtual void setTag(int tag) { tag_ = tag; }
    virtual int getTag() const { return tag_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual const std::string& getName() const { return name_; }

    // Placement. The position is that of the anchor point in the parent's space, unless the anchor is
    // ignored for positioning, in which case it is that of the bottom-left corner.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const;
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // Look: opacity and colour pass on to the children when cascading is enabled.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Geometry and coordinate spaces.
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // Life cycle: onEnter when the node joins a running scene, onExit when it leaves; cleanup stops its
    // actions and schedules. Listeners stay with a node until it is destroyed (they are not called while it
    // is off the stage), so a node moved to another parent keeps answering touches.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Actions, run by this node's action manager (the director's unless set otherwise). Actions given to
    // a node that is not running start paused and run once it enters.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    // Giving the manager the node already has changes nothing; a real change stops the running actions.
    void setActionManager(ActionManager* manager);
    ActionManager* getActionManager() const { return actionManager_; }

    // Schedules, on this node's scheduler (the director's unless set otherwise); paused while not running.
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const { return scheduler_; }
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // A keyed callback: interval 0 runs every frame; repeat is the number of calls after the first,
    // REPEAT_FOREVER for ever.
    void schedule(const SchedulerFunc& callback, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Member selectors (QORU_SCHEDULE_SELECTOR(Class::method)), with the same timing.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void unscheduleAllCallbacks();
    void resume();
    void pause();

    EventDispatcher* getEventDispatcher() const;

    // Drawing is done by whoever walks the tree (the picture renderer); visit orders the children: those
    // below z 0, then this node's draw(), then the others. Invisible nodes are skipped with their children.
    virtual void visit();
    virtual void draw() {}

    // Free data the game may hang on a node.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }

    // A one-line description for the host's scene tree and tests.
    virtual std::string getDescription() const;

protected:
    Node();
    void childrenChanged();

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenSorted_ = true;
    int localZOrder_ = 0;
    unsigned int orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;

    Vec2 position_;
    Vec2 anchorPoint_;
    bool ignoreAnchorPointForPosition_ = false;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool visible_ = true;

    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    bool running_ = false;
    ActionManager* actionManager_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
};

} // namespace qoru
