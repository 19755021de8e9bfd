#pragma once

#include <type_traits>
#include <vector>

#include "platform/engine/Layer.h"
#include "platform/engine/MenuItem.h"

namespace qoru {

class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;

// A layer of menu items that turns touches into presses. It hears touches through a swallowing one-by-one
// listener with its scene-graph priority; a touch that begins on its front-most enabled visible item is
// tracked: moving re-selects the item under the finger, lifting activates the tracked item, a cancel
// unselects it. By default the menu covers the window with its bottom-left corner at the window's centre
// (anchor ignored), so items at (0, 0) sit in the middle of the screen.
class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* create();
    // Items up to the first null (as in the usual null-terminated lists).
    template <class... Items> static Menu* create(MenuItem* first, Items... rest) {
        std::vector<MenuItem*> items;
        bool ended = false;
        for (MenuItem* item : {first, MenuItemToggle::itemOrNull(rest)...}) {
            ended = ended || item == nullptr;
            if (!ended)
                items.push_back(item);
        }
        return createWithArray(items);
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }
    EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Items stack from the top down, centred on the menu's origin, with padding between them.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

    std::string getDescription() const override;

protected:
    Menu() = default;
    ~Menu() override;

    // The front-most enabled visible item under the touch, seen through the camera; null when none.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);
    // Whether the menu and every ancestor are visible.
    bool isShownWithAncestors() const;

    bool enabled_ = true;
    State state_ = State::WAITING;
    MenuItem* selectedItem_ = nullptr;
    const Camera* selectedWithCamera_ = nullptr;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
};

} // namespace qoru
