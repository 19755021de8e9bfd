/*
 * Builds the gift buttons by looking up each id of the game manager's gift list in the player's
 * bag, and keeps the picked id in itemID, where 0 means nothing is picked. Tapping a gift sets
 * itemID and moves one shared frame to it; the send button then reads itemID, spends the gift and
 * starts an event on the parent layer. Sending and tapping outside the panel both bring back the
 * parent's buttons, which works only while this layer is a child of the companion details.
 */
#include "screens/SendGiftLayer.h"

#include <string>
#include <vector>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "screens/CompanionDetailsLayer.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

void playClick() { GameManager::shareGameManager()->getGameAudio()->playEffect(SendGiftLayer::clickEffect); }

} // namespace

// The layer belongs to this function until autorelease, so a failed initialisation is deleted
// here. The destructor copes with that, because the frame is still null when the base
// initialisation fails.
SendGiftLayer* SendGiftLayer::createSendGiftLayer(int companionId) {
    auto* layer = new SendGiftLayer();
    if (!layer->initSendGiftLayer(companionId)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SendGiftLayer::~SendGiftLayer() {
    if (selectionFrame)
        selectionFrame->release();
}

// The division is a whole-number one, so gifts are counted in pairs. With a visible width of 640,
// up to 8 gifts give 690, 9 and 10 give 850, and 11 gives 1010. The extra 50 keeps the content
// wider than the view, which is 12 narrower than the screen.
float SendGiftLayer::contentWidth(float visibleWidth, int gifts) {
    float width = visibleWidth + 50;
    if (gifts > 8)
        width += static_cast<float>((gifts - 9) / 2 + 1) * 160;
    return width;
}

bool SendGiftLayer::initSendGiftLayer(int companionId) {
    if (!ELayer::init())
        return false;
    setName("SendGiftLayer");
    // Zero stands for no choice, and sendItemClicked does nothing while it is set.
    itemID = Value(0);
    comPanionID = companionId;
    selectionFrame = ScreenArt::file("companion/btn_icon_kuang.png");
    // The frame has no parent until the first tap and is later taken off and added again. This
    // reference keeps it alive in between, and the destructor gives it back.
    selectionFrame->retain();
    selectionFrame->setName("selectionFrame");

    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    addChild(LayerColor::create(Color4B(0, 0, 0, 128)), -1);

    auto* listener = EventListenerTouchOneByOne::create();
    // Together with onTouchBegan returning true, this keeps touches from reaching the details
    // screen underneath.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Sprite* panel = ScreenArt::file("choice_bg_m.png");
    panel->setPosition(origin + Vec2(320, 288));
    panel->setName("giftPanel");
    addChild(panel, 0, panelTag);

    scrollView = BoScrollview::create(Size(visible.width - 12, 352));
    scrollView->setDirection(ScrollView::Direction::HORIZONTAL);
    scrollView->setBounceable(true);
    scrollView->setDelegate(this);
    container = BoScrollviewMenu::create();
    container->setPosition(Vec2::ZERO);
    // Needs both the scroll view and the menu: it sets the content size of the first and fills the
    // second.
    updateContainerNode();
    scrollView->addChild(container, 10);
    scrollView->setPosition(Vec2(6, 0));
    panel->addChild(scrollView);

    ScreenArt::popIn(panel);

    Sprite* gray = VeyClass::createGraySprite(VeyClass::LocalLanguages("companion/btn_send.png"));
    // The button starts grey and turns coloured on the first pick. An empty sprite stands in if
    // the grey picture cannot be made, so the item still has an image to replace.
    sendItem =
        MenuItemSprite::create(gray ? gray : Sprite::create(), nullptr, [this](Ref* item) { sendItemClicked(item); });
    sendItem->setPosition(origin + Vec2(320, 64));
    sendItem->setName("send");
    Menu* menu = Menu::create(sendItem, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 3);
    return true;
}

// Adds items without removing earlier ones, so it is meant to run once for each menu.
void SendGiftLayer::updateContainerNode() {
    const ValueMap& bag = getPlayer()->forever.bagMap;
    std::vector<std::pair<std::string, int>> gifts;
    for (const Value& id : getGameManager()->giftProps) {
        // Being in the bag decides whether a gift is listed; its count is only shown on the label.
        auto found = bag.find(id.asString());
        if (found != bag.end())
            gifts.emplace_back(found->first, found->second.asInt());
    }
    Size visible = Director::getInstance()->getVisibleSize();
    scrollView->setContentSize(Size(contentWidth(visible.width, static_cast<int>(gifts.size())), 352));
    for (size_t i = 0; i < gifts.size(); ++i) {
        const auto& [key, count] = gifts[i];
        Sprite* icon = ScreenArt::file("goods/icon_" + key + ".jpg");
        MenuItemSprite* item = MenuItemSprite::create(icon, nullptr, [this](Ref* sender) { itemsClicked(sender); });
        // The tag carries the goods id to itemsClicked, so ids have to be numeric.
        item->setTag(std::atoi(key.c_str()));
        item->setName("gift_" + key);
        // Columns fill from top to bottom before moving right: gift 0 is at (120, 256), gift 1 at
        // (120, 104), gift 2 at (280, 256).
        item->setPosition(Vec2(static_cast<float>(i / 2) * 160 + 120, 256 - static_cast<float>(i % 2) * 152));
        container->addChild(item);
        item->setScale(0.5f);
        item->runAction(ScaleTo::create(0.2f, 1.0f));
        ItemSprite::addCountLabel(item, count, 13);
    }
}

void SendGiftLayer::itemsClicked(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item)
        return;
    playClick();
    itemID = Value(item->getTag());
    // A node can have only one parent, so the frame leaves its old place before it is added again.
    if (selectionFrame->getParent())
        selectionFrame->removeFromParent();
    // The gift menu sits at zero in the scroll view, so the item's position serves for the frame
    // unchanged.
    selectionFrame->setPosition(item->getPosition());
    scrollView->getContainer()->addChild(selectionFrame, 5);
    sendItem->setNormalImage(ScreenArt::file(VeyClass::LocalLanguages("companion/btn_send.png")));
}

// Reaches the details through the parent, so it has to run while this layer is still attached.
// With another parent, or no menu there, it does nothing.
void SendGiftLayer::showDetailsButtons() {
    if (auto* details = dynamic_cast<CompanionDetailsLayer*>(getParent()); details && details->getButtonMenu())
        details->getButtonMenu()->setVisible(true);
}

void SendGiftLayer::sendItemClicked(Ref*) {
    if (itemID.asInt() == 0)
        return;
    playClick();
    int gift = itemID.asInt();
    Player* player = getPlayer();
    player->removeGoods(gift, 1);
    // The saturating add holds the counter at its limit instead of letting it overflow.
    player->player.giveGiftNum = Value(addSaturated(player->player.giveGiftNum.asInt(), 1));
    auto* details = dynamic_cast<CompanionDetailsLayer*>(getParent());
    if (!details && getParent())
        log("SendGiftLayer: the parent is not the companion details; no gift dialogue");
    if (details) {
        showDetailsButtons();
        // A companion without events still takes the gift and the count still rises; only the
        // dialogue is left out.
        const Value& entry = valueAt(getGameManager()->otherEventMap, std::to_string(comPanionID));
        if (entry.getType() == Value::Type::MAP && !entry.asValueMap().empty()) {
            const ValueMap& events = entry.asValueMap();
            ValueMap record = player->getteammateWithId(std::to_string(comPanionID));
            Size visible = Director::getInstance()->getVisibleSize();
            Sprite* backdrop = ScreenArt::file("bg/bg_main.jpg");
            backdrop->setPosition(Vec2(visible.width / 2, visible.height / 2));
            backdrop->setName("giftBackdrop");
            details->addChild(backdrop, 10, CompanionDetailsLayer::giftBackdropTag);
            Sprite* glow = ScreenArt::file("storymovie/pic_light_1.png");
            glow->setPosition(Vec2(visible.width / 2, visible.height / 2));
            glow->runAction(
                RepeatForever::create(Sequence::create(FadeOut::create(1.0f), FadeIn::create(1.0f), nullptr)));
            backdrop->addChild(glow, 2);
            Sprite* glowBack = ScreenArt::file("storymovie/pic_light_2.png");
            glowBack->setPosition(Vec2(visible.width / 2, visible.height / 2));
            // This glow starts invisible and fades in while the other fades out. Each cycle takes
            // two seconds, so the two cross over continuously.
            glowBack->setOpacity(0);
            glowBack->runAction(
                RepeatForever::create(Sequence::create(FadeIn::create(1.0f), FadeOut::create(1.0f), nullptr)));
            backdrop->addChild(glowBack, 2);
            // The favourite is compared by goods id: if the record holds 12, sending 12 picks the
            // "specialgift" event and any other gift picks "gift". A record without a favourite
            // takes the ordinary event.
            bool special = !valueAt(record, "specialGift").isNull() && valueAt(record, "specialGift").asInt() == gift;
            int eventId = valueAt(events, special ? "specialgift" : "gift").asInt();
            // Without its dialogue nothing would ever take the backdrop away again.
            if (!getGameManager()->addEvent(details, eventId, 10, false))
                details->removeChildByTag(CompanionDetailsLayer::giftBackdropTag);
        }
    }
    // Comes last because it may destroy this layer, and the steps above still need its parent and
    // members.
    removeFromParent();
}

void SendGiftLayer::onTouchEnded(Touch* touch, Event*) {
    Node* panel = getChildByTag(panelTag);
    if (!panel || panel->getBoundingBox().containsPoint(touch->getLocation()))
        return;
    // The details buttons return through the callback of the closing animation, not at the moment
    // of the tap.
    ScreenArt::popOut(this, panel, [this] { showDetailsButtons(); });
}
