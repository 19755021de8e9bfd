/*
 * Builds the pop-up and turns touches and button presses into a purchase. The chosen quantity is
 * the shared state: the signs change it, the total is computed from it, and after a step the total
 * is compared with the player's diamonds to switch the confirm button. A touch on a sign steps at
 * once and starts a repeating callback that runs until the touch ends. Confirming checks the
 * balance again, then changes and saves the profile before the pop-up removes itself.
 */
#include "leisure/PopFrameLayer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* reduceKey = "PopFrameLayer.reduse";
constexpr const char* increaseKey = "PopFrameLayer.increase";

// The sign's own size around its place, in world space.
bool hits(const Sprite* sign, const Vec2& location) {
    // A sign that is not built yet or has no parent has no place in the world, so it cannot be
    // hit.
    if (!sign || !sign->getParent())
        return false;
    Size size = sign->getContentSize();
    // The position is given in the parent's space, so the parent converts it. The rectangle then
    // spreads half the size to each side: a sign 60 wide centred at x 200 covers 170 to 230.
    Vec2 centre = sign->getParent()->convertToWorldSpace(sign->getPosition());
    Rect area(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
    return area.containsPoint(location);
}

} // namespace

PopFrameLayer* PopFrameLayer::create(const Value& goodsId, const Value& perUnit, const Value& unitPrice) {
    auto* layer = new PopFrameLayer();
    if (layer->init(goodsId, perUnit, unitPrice)) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

bool PopFrameLayer::init(const Value& goods, const Value& perUnitCount, const Value& price) {
    if (!ELayer::init())
        return false;
    // The inputs are reduced to plain ints once, here. A price of -250 is kept as 250, and INT_MIN
    // is widened to 2147483648 and then capped at 2147483647.
    goodsId = Value(goods.asInt());
    perUnit = Value(perUnitCount.asInt());
    // INT_MIN has no absolute value in an int.
    unitPrice = Value(static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(price.asInt())), INT_MAX)));

    const Value& row = valueAt(getGameManager()->rewardMap, std::to_string(goodsId.asInt()));
    if (row.getType() != Value::Type::MAP)
        log("PopFrameLayer: goods %d is not in the goods table", goodsId.asInt());
    detailsText = valueAt(row.asValueMap(), "details").asString();
    titleText = valueAt(row.asValueMap(), "title").asString();

    // Added before the panel, so the half-transparent black lies behind it and over what is below
    // the pop-up.
    addChild(LayerColor::create(Color4B(0, 0, 0, 128)));
    initUI();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // A cancelled touch must end a hold too, or the repeat would go on with no finger down.
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void PopFrameLayer::initUI() {
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    panel = ScreenArt::file("pop_3.png");
    panel->setPosition(origin + Vec2(320, 480));
    addChild(panel);
    ScreenArt::popIn(panel);

    Label* title = Label::createWithSystemFont(titleText, "Arial", 28);
    title->setColor(Color3B(0, 0, 0));
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(208, 460);
    panel->addChild(title);

    // The width of 275 wraps the text and the height of 0 leaves the number of lines open; with
    // the anchor at the top left, longer texts grow downwards.
    Label* details = Label::createWithSystemFont(detailsText, "Arial", 24, Size(275, 0));
    details->setColor(Color3B(168, 97, 81));
    details->setAnchorPoint(Vec2(0, 1));
    details->setPosition(208, 434);
    panel->addChild(details);

    Sprite* icon = ScreenArt::file("goods/icon_" + std::to_string(goodsId.asInt()) + ".jpg");
    icon->setPosition(136, 432);
    panel->addChild(icon);
    std::string perUnitText = std::to_string(perUnit.asInt());
    perUnitText.insert(0, "×");
    Label* count = Label::createWithSystemFont(perUnitText, "Arial", 24);
    count->setAnchorPoint(Vec2(1, 0));
    count->setPosition(icon->getContentSize().width, 0);
    icon->addChild(count);

    Sprite* box = ScreenArt::frame("w_shop.png");
    box->setPosition(280, 248);
    panel->addChild(box);
    quantityLabel = Label::createWithSystemFont("1", "Arial", 30);
    quantityLabel->setColor(Color3B(255, 255, 255));
    quantityLabel->setPosition(280, 248);
    panel->addChild(quantityLabel);

    // The quantity starts at 1, so the first total is the unit price itself.
    totalLabel = Label::createWithSystemFont(std::to_string(unitPrice.asInt()), "Arial", 30);
    totalLabel->setColor(Color3B(0, 0, 0));
    totalLabel->setAnchorPoint(Vec2(0, 0.5f));
    totalLabel->setPosition(320, 180);
    panel->addChild(totalLabel);

    // The callbacks keep the pop-up alive while they run: each of them may remove it.
    auto button = [this](const std::string& frame, bool pressedGray, bool disabledGray, std::function<void()> action) {
        // A gray picture is supplied for the states that need one. Of the three buttons confirm
        // alone gets a disabled picture, because it is the one this class disables. The action is
        // captured by value since it must outlive initUI.
        return BoMenuItemSpriteScale::itemFromNormalSprite(
            ScreenArt::frame(frame), pressedGray ? VeyClass::createGraySpriteWithFrameName(frame) : nullptr,
            disabledGray ? VeyClass::createGraySpriteWithFrameName(frame) : nullptr, [this, action](Ref*) {
                RefGuard<PopFrameLayer> self(this);
                getGameManager()->getGameAudio()->playEffect(clickEffect);
                action();
            });
    };
    MenuItem* cancel = button("btn_cancel_s.png", true, false, [this] { removeFromParent(); });
    cancel->setPosition(160, 80);
    confirmButton = button("btn_sure_s.png", true, true, [this] { confirm(); });
    confirmButton->setPosition(402, 80);
    MenuItem* close = button("btn_x.png", false, false, [this] { closeWithShrink(); });
    close->setPosition(540, 524);
    Menu* menu = Menu::create(cancel, confirmButton, close, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);

    // The signs are plain sprites, not menu items: onTouchBegan tests them itself, which is what
    // lets a held touch repeat.
    minusSign = ScreenArt::frame("btn_mark_jian.png");
    minusSign->setPosition(184, 248);
    panel->addChild(minusSign, 1);
    plusSign = ScreenArt::frame("btn_mark_jia.png");
    plusSign->setPosition(376, 248);
    panel->addChild(plusSign, 1);

    if (!affordable())
        confirmButton->setEnabled(false);
}

// The comparison is made in 64 bits. The largest total, 100 times 2147483647, would not fit an
// int.
bool PopFrameLayer::affordable() { return total() <= getPlayer()->forever.diamond.asInt(); }

void PopFrameLayer::showQuantity() {
    quantityLabel->setString(std::to_string(quantity));
    totalLabel->setString(std::to_string(total()));
}

void PopFrameLayer::reduse() {
    if (quantity > minimumQuantity) {
        --quantity;
        showQuantity();
    }
    // Tested even when the quantity is already at its minimum. With 100 diamonds and a unit price
    // of 30, going from 4 (120) to 3 (90) makes the button usable again.
    if (affordable())
        confirmButton->setEnabled(true);
}

void PopFrameLayer::increase() {
    // The quantity may pass what the player can pay, up to the maximum; the button is then
    // switched off instead of the step being refused.
    if (quantity < maximumQuantity) {
        ++quantity;
        showQuantity();
    }
    if (!affordable())
        confirmButton->setEnabled(false);
}

void PopFrameLayer::update_reduse(float) {
    // The touch itself made the first step, so two ticks are let pass. At 0.1 seconds a tick, the
    // repeat starts after about 0.3 seconds, and a short tap changes the quantity by one.
    if (++holdTicks > 2)
        reduse();
}

void PopFrameLayer::update_increase(float) {
    if (++holdTicks > 2)
        increase();
}

bool PopFrameLayer::onTouchBegan(Touch* touch, Event*) {
    holdTicks = 0;
    Vec2 location = touch->getLocation();
    if (hits(minusSign, location)) {
        minusSign->setScale(1.1f);
        schedule([this](float dt) { update_reduse(dt); }, repeatInterval, reduceKey);
        reduse();
    } else if (hits(plusSign, location)) {
        plusSign->setScale(1.1f);
        schedule([this](float dt) { update_increase(dt); }, repeatInterval, increaseKey);
        increase();
    }
    // Claiming touches outside the signs as well keeps them from what lies below and makes sure
    // the matching end arrives here.
    return true;
}

void PopFrameLayer::onTouchEnded(Touch*, Event*) {
    minusSign->setScale(1);
    plusSign->setScale(1);
    // Stops whichever repeat was started, so the method need not know which sign was held.
    unscheduleAllCallbacks();
}

void PopFrameLayer::confirm() {
    Player& profile = *getPlayer();
    int diamonds = profile.forever.diamond.asInt();
    // The diamonds may have changed since the button was last enabled (a payment, another screen).
    if (!affordable()) {
        log("PopFrameLayer: %lld diamonds for %d of goods %d, but only %d are left", static_cast<long long>(total()),
            quantity, goodsId.asInt(), diamonds);
        confirmButton->setEnabled(false);
        return;
    }
    // Multiplied in 64 bits and brought back into an int: 100 units of 50000000 make 5000000000,
    // which an int cannot hold.
    int granted = clampToInt(static_cast<int64_t>(quantity) * perUnit.asInt());
    // The check above guarantees a total between 0 and the balance, so the difference is not
    // negative and fits an int.
    profile.forever.diamond = Value(static_cast<int>(diamonds - total()));
    profile.addGoods(goodsId.asInt(), granted);
    // The alert hangs on the parent, not on this pop-up, so it stays on screen after the removal
    // below.
    getGameManager()->addAlertwithReward(getParent(), GameManager::getRewardValueMap(goodsId, Value(granted)));
    profile.saveProfile();
    // Announced while the pop-up is still whole; the removal comes last.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    removeFromParent();
}

void PopFrameLayer::closeWithShrink() { ScreenArt::popOut(this, panel); }
