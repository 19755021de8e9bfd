/*
 * Follows one touch at a time from press to lift and passes it on to the items. onTouchBegan finds
 * an item and starts tracking, onTouchMoved shifts the selection, and onTouchEnded or
 * onTouchCancelled returns to WAITING. These steps share state_ and selectedItem_, so removeChild
 * and onExit reset them too when an item or the menu goes away in mid-press. The alignment methods
 * place the children once and must be called again after items or their sizes change.
 */
#include "platform/engine/Menu.h"

#include "platform/base/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Touch.h"

namespace qoru {

namespace {

template <class Init> Menu* made(Menu* menu, Init init) {
    if (init(menu)) {
        menu->autorelease();
        return menu;
    }
    // Released, not deleted, because Menu's destructor is protected.
    menu->release();
    return nullptr;
}

} // namespace

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return made(new Menu(), [&](Menu* menu) { return menu->initWithArray(items); });
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray(item ? std::vector<MenuItem*>{item} : std::vector<MenuItem*>());
}

Menu::~Menu() {
    if (touchListener_)
        touchListener_->release();
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init())
        return false;
    enabled_ = true;
    Size window = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(window);
    setPosition(window.width / 2, window.height / 2);
    int z = 0;
    // Later items get a higher z, so where two overlap the later one takes the touch. Null entries
    // are skipped and use up no z.
    for (MenuItem* item : items)
        if (item)
            addChild(item, z++);
    selectedItem_ = nullptr;
    state_ = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The handlers call virtual methods, so a subclass's overrides are reached. They hold a bare
    // pointer to the menu and must not run once it is gone.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    listener->retain();
    if (touchListener_)
        touchListener_->release();
    touchListener_ = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    if (!touch || !camera)
        return nullptr;
    // The children must be in drawing order before the backward walk, or the first hit might not
    // be the front-most item.
    sortAllChildren();
    Vec2 location = touch->getLocation();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        // The box is in the item's own space, starting at zero; the transform accounts for where
        // the item stands and how it is scaled.
        Rect box(Vec2::ZERO, item->getContentSize());
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), box, nullptr))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    const Camera* camera = Camera::getVisitingCamera();
    // A second finger is declined while one is being tracked.
    if (state_ != State::WAITING || !enabled_ || !camera || !isShownWithAncestors())
        return false;
    selectedItem_ = getItemForTouch(touch, camera);
    if (!selectedItem_)
        return false;
    state_ = State::TRACKING_TOUCH;
    // Later moves are tested through the camera that saw the press.
    selectedWithCamera_ = camera;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (state_ != State::TRACKING_TOUCH)
        return;
    MenuItem* item = getItemForTouch(touch, selectedWithCamera_);
    if (item == selectedItem_)
        return;
    if (selectedItem_)
        selectedItem_->unselected();
    // Sliding off the items leaves this null while tracking goes on, so sliding back selects again
    // and lifting outside activates nothing.
    selectedItem_ = item;
    if (selectedItem_)
        selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    // Callbacks often remove the menu, or replace the whole scene.
    RefGuard<Menu> keep(this);
    if (state_ != State::TRACKING_TOUCH)
        return;
    // Reset before the callback runs, so that a callback removing the menu finds no tracking left
    // for onExit to undo.
    state_ = State::WAITING;
    selectedWithCamera_ = nullptr;
    MenuItem* item = selectedItem_;
    if (item) {
        RefGuard<MenuItem> keepItem(item);
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    RefGuard<Menu> keep(this);
    if (selectedItem_)
        selectedItem_->unselected();
    state_ = State::WAITING;
    selectedWithCamera_ = nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Forget the item before it may be destroyed. Going back to WAITING makes the rest of this
    // touch do nothing.
    if (child == selectedItem_) {
        selectedItem_ = nullptr;
        if (state_ == State::TRACKING_TOUCH)
            state_ = State::WAITING;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    if (state_ == State::TRACKING_TOUCH) {
        if (selectedItem_) {
            selectedItem_->unselected();
            selectedItem_ = nullptr;
        }
        state_ = State::WAITING;
    }
    Layer::onExit();
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting one padding short leaves gaps only between items. Heights 20 and 30 with padding 5
    // total 55, so the centres land at 17.5 and -12.5.
    float height = -padding;
    for (Node* child : children_)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : children_) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : children_)
        width += child->getContentSize().width * child->getScaleX() + padding;
    // Widths 40 and 60 with padding 10 total 110: x starts at -55 and the centres land at -35 and
    // 25.
    float x = -width / 2;
    for (Node* child : children_) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

std::string Menu::getDescription() const { return enabled_ ? "<Menu>" : "<Menu | disabled>"; }

} // namespace qoru
