/*
 * Shows one goods entry in a pop-up over the bag and carries out its use or exchange. Building it
 * reads the count from the profile and the row from the goods table, and the row's type decides
 * which button, if any, is added. The button callbacks change the profile, have it saved, put
 * their messages and gift shows on the parent node, and end in finish(), which removes the pop-up
 * and has the bag rebuild. Whatever must outlast the pop-up therefore belongs to the parent and
 * must not reach back into this layer. The close button and a touch beside the panel take another
 * way out that leaves the profile alone.
 */
#include "screens/KnapsackItemDetailsLayer.h"

#include <algorithm>
#include <string>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Touch.h"
#include "screens/Knapsack.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The common buttons' sheet holds the close button; the bag's own sheet the use and exchange buttons.
const char* const bagSheet = "textures/knapsack.plist";
const char* const giftParticle = "particle/showSpecialGift.plist";

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// The particle system removes itself when it has played out, so the host needs no clean-up for it.
void addGiftParticle(Node* host) {
    ParticleSystem* sparkle = ParticleSystemQuad::create(giftParticle);
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(visibleSize().width / 2, visibleSize().height / 2);
    host->addChild(sparkle, KnapsackItemDetailsLayer::particleZ);
}

} // namespace

// The new layer starts with one reference. A failed init gives it back at once, and a successful
// one hands it to the autorelease pool, so the caller must add the layer to a parent to keep it.
KnapsackItemDetailsLayer* KnapsackItemDetailsLayer::createKnapsackItemDetailsLayer(int itemId) {
    auto* layer = new KnapsackItemDetailsLayer();
    if (!layer->init(itemId)) {
        layer->release();
        return nullptr;
    }
    layer->setName("KnapsackItemDetailsLayer");
    layer->autorelease();
    return layer;
}

bool KnapsackItemDetailsLayer::init(int itemId) {
    if (!ELayer::init())
        return false;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(ScreenArt::commonSheet);
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages(bagSheet));

    setDetailsLayerItemID(itemId);
    std::string id = std::to_string(itemId);
    // The count is taken once, here. It feeds the label, the fragment text and the check on the
    // exchange button, and it isn't refreshed, which is enough because a use or an exchange closes
    // the pop-up.
    itemCount = valueAt(getPlayer()->forever.bagMap, id).asInt();
    const Value& goods = valueAt(getGameManager()->rewardMap, id);
    ValueMap row;
    if (goods.getType() == Value::Type::MAP)
        row = goods.asValueMap();
    else
        log("KnapsackItemDetailsLayer: goods %d has no row in the goods table", itemId);
    // Goods without a row have the empty map here and so count as type 0, which gets neither a use
    // nor an exchange button; the pop-up can just be closed.
    int type = valueAt(row, "type").asInt();

    // The listener swallows each touch it claims, so the icons of the bag under the pop-up can't
    // be pressed while it is open.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    addChild(LayerColor::create(Color4B(0, 0, 0, 128)), -1);
    Size visible = visibleSize();
    panel = ScreenArt::file("pop_1.png");
    panel->setTag(0);
    panel->setPosition(visible.width * 0.5f, visible.height * 0.55f);
    addChild(panel);

    Sprite* icon = ScreenArt::file(formatted("goods/icon_%d.jpg", itemId));
    icon->setPosition(136, 220);
    panel->addChild(icon);
    ItemSprite::addCountLabel(icon, itemCount, 10);

    Label* title = Label::createWithSystemFont(valueAt(row, "title").asString(), "Arial", 28, Size(256, 40),
                                               TextHAlignment::LEFT, TextVAlignment::CENTER);
    title->setColor(Color3B(0, 0, 0));
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(208, 260);
    panel->addChild(title);
    // For fragments the progress, such as "37/100", takes the place of the row's description. The
    // 100 is written into the text, so a change of fragmentsPerCloth must be made here too.
    std::string description = type == 2 ? formatted("%d/100", itemCount) : valueAt(row, "details").asString();
    // The height 0 lets the text wrap at a width of 275 and grow as tall as it needs. The top left
    // anchor set below makes it grow downwards from a fixed first line.
    Label* details =
        Label::createWithSystemFont(description, "Arial", 24, Size(275, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
    details->setColor(Color3B(168, 97, 81));
    details->setAnchorPoint(Vec2(0, 1));
    details->setPosition(208, 240);
    panel->addChild(details);

    auto* close =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_x.png"), nullptr, nullptr, [this](Ref*) {
            getGameManager()->getGameAudio()->playEffect(clickEffect);
            closeLayer();
        });
    close->setName("close");
    close->setPosition(540, 320);
    Menu* menu = Menu::create(close, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);

    if (type == 1 || type == 4) {
        useButton = BoMenuItemSpriteScale::itemFromNormalSprite(
            ScreenArt::frame("btn_use_2.png"), ScreenArt::frame("btn_use_2.png"), ScreenArt::frame("btn_use_1.png"),
            [this](Ref* sender) { useItemCallBack(sender); });
        useButton->setName("use");
        // useItemCallBack takes the goods to use from this tag.
        useButton->setTag(itemId);
        useButton->setPosition(280, 88);
        menu->addChild(useButton);
    } else if (type == 2) {
        exchangeButton = BoMenuItemSpriteScale::itemFromNormalSprite(
            ScreenArt::frame("btn_exchange_2.png"), ScreenArt::frame("btn_exchange_2.png"),
            ScreenArt::frame("btn_exchange_1.png"), [this](Ref* sender) { exchangeCallBack(sender); });
        exchangeButton->setName("exchange");
        exchangeButton->setPosition(280, 88);
        const ValueVector& owned = getPlayer()->forever.clothesArray;
        // clothForFragment returns an owned cloth only when all the clothes of this fragment are
        // owned. The ownership test below therefore means that nothing is left to exchange for,
        // not just that one cloth is there.
        int cloth = clothForFragment(getGameManager()->clothesMap, itemId, owned);
        exchangeButton->setTag(cloth);
        // The order of the cases decides what the player sees. No cloth hides the button; fewer
        // than 100 fragments leave it visible but disabled, even if the cloth is owned; with 100
        // or more, an owned cloth hides it. Only when none of these holds does the button stay
        // enabled.
        if (cloth == 0) {
            // Without a cloth to give, an exchange would only take the fragments.
            log("KnapsackItemDetailsLayer: no cloth is made of fragment %d", itemId);
            exchangeButton->setEnabled(false);
            exchangeButton->setVisible(false);
        } else if (itemCount < fragmentsPerCloth) {
            exchangeButton->setEnabled(false);
        } else if (VeyClass::containsValueVector(owned, Value(cloth))) {
            exchangeButton->setEnabled(false);
            exchangeButton->setVisible(false);
        }
        menu->addChild(exchangeButton);
    }

    ScreenArt::popIn(panel);
    return true;
}

// Claiming every touch is what brings onTouchEnded and, together with swallowing, keeps the touch
// from the bag below.
bool KnapsackItemDetailsLayer::onTouchBegan(Touch*, Event*) { return true; }

// The panel's bounding box is in the coordinates of this layer, its parent, so the touch is
// converted to the same space before the test. A touch that ends on the panel does nothing.
void KnapsackItemDetailsLayer::onTouchEnded(Touch* touch, Event*) {
    if (!panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
        closeLayer();
}

void KnapsackItemDetailsLayer::closeLayer() { ScreenArt::popOut(this, panel); }

// The table maps a cloth id to its fragment id, so the search runs over all its entries. If
// clothes 9 and 12 are both made of fragment 40, a player who owns 9 gets 12, and one who owns
// both gets 9 back. Keys that aren't positive numbers are passed over, because 0 is the answer for
// no cloth.
int KnapsackItemDetailsLayer::clothForFragment(const ValueMap& clothes, int fragmentId, const ValueVector& owned) {
    std::vector<int> made;
    for (const auto& [cloth, fragment] : clothes) {
        int clothId = Value(cloth).asInt();
        if (clothId > 0 && fragment.asInt() == fragmentId)
            made.push_back(clothId);
    }
    if (made.empty())
        return 0;
    // The map gives its keys in text order, with "12" before "9"; the numeric sort is what makes
    // the first match the lowest id.
    std::sort(made.begin(), made.end());
    for (int cloth : made) {
        if (!VeyClass::containsValueVector(owned, Value(cloth)))
            return cloth;
    }
    return made.front();
}

// The list comes by value, so the erasing below works on a copy and the caller's list stays whole.
// From {5, 8, 9} with two draws, index 1 takes 8 and leaves {5, 9} for the second draw. Distinct
// means distinct places in the list: goods listed twice can be drawn twice.
std::vector<int> KnapsackItemDetailsLayer::drawFromList(ValueVector list, int draws) {
    std::vector<int> drawn;
    for (int i = 0; i < draws && !list.empty(); ++i) {
        // The loop condition keeps the bound for the random index at 1 or more.
        int index = Random::shared().below(static_cast<int>(list.size()));
        drawn.push_back(list[static_cast<size_t>(index)].asInt());
        list.erase(list.begin() + index);
    }
    return drawn;
}

// The goods id alone chooses the effect; the type has only decided that the button exists. A new
// usable item therefore needs a case here, or its use just logs, takes nothing and closes the
// pop-up. Without a sender the id stored by init is used.
void KnapsackItemDetailsLayer::useItemCallBack(Ref* sender) {
    GameManager* manager = getGameManager();
    Player* player = getPlayer();
    manager->getGameAudio()->playEffect(clickEffect);
    int itemId = sender ? static_cast<Node*>(sender)->getTag() : getDetailsLayerItemID();
    // The parent is optional: without one the effect still happens and only the message is left
    // out.
    Node* bag = getParent();
    switch (itemId) {
    case 23: openGiftPack(itemId, 3); break;
    case 24: openGiftPack(itemId, 10); break;
    case 25:
    case 26: {
        int gain = itemId == 25 ? 10 : 30;
        player->removeGoods(itemId, 1);
        // The power is changed before the event goes out, so a listener that reads the profile
        // finds the new value.
        player->player.power = Value(addSaturated(player->player.power.asInt(), gain));
        getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
        player->saveProfile();
        if (bag)
            manager->addALertWithStr(bag, formatted("体力增加%d", gain));
        break;
    }
    case 70:
    case 71: {
        int gain = itemId == 70 ? 1000 : 3000;
        // The item is removed before the event, so the save made by the resource bar already
        // includes its loss.
        player->removeGoods(itemId, 1);
        // The resource bar takes the experience and saves the profile.
        int taken = gain;
        // The listener gets the address of a local variable, which is valid only during this call;
        // it must read the number at once and not keep the pointer.
        getEventDispatcher()->dispatchCustomEvent("useExpPropsSuccess", &taken);
        if (bag)
            manager->addALertWithStr(bag, formatted("经验增加%d", gain));
        break;
    }
    default: log("KnapsackItemDetailsLayer: goods %d has no use", itemId); break;
    }
    // Every case ends here, also an unknown id and a gift pack whose list is empty, so the pop-up
    // closes even when nothing was used.
    finish();
}

// The gift list is read and checked before the pack is taken, which is why a list that fails to
// load costs the player nothing. A list shorter than the draws is only logged: the pack is used up
// and gives what there is.
bool KnapsackItemDetailsLayer::openGiftPack(int itemId, int draws) {
    ValueVector gifts =
        FileUtils::getInstance()->getValueVectorFromFile(VeyClass::LocalLanguages("data/giftProps.plist"));
    QORU_FAIL_IF(gifts.empty(), false, "KnapsackItemDetailsLayer: the gift list is empty; goods %d is kept", itemId);
    if (static_cast<int>(gifts.size()) < draws)
        log("KnapsackItemDetailsLayer: the gift list holds %zu goods, fewer than the %d draws of goods %d",
            gifts.size(), draws, itemId);
    Player* player = getPlayer();
    player->removeGoods(itemId, 1);
    std::vector<int> drawn = drawFromList(gifts, draws);
    // The same draw is kept in two forms: plain ids for the icon panel, and maps with "rewardId"
    // and "num" for the reward alert.
    ValueVector rewards;
    for (int goods : drawn) {
        player->addGoods(goods, 1);
        ValueMap reward;
        reward["rewardId"] = Value(goods);
        reward["num"] = Value(1);
        rewards.push_back(Value(std::move(reward)));
    }
    // The gifts are saved before any show starts, so leaving the bag during the animation can't
    // lose them. They are also kept when there is no parent to show them on.
    player->saveProfile();
    if (Node* bag = getParent()) {
        if (itemId == 23)
            showFewGifts(bag, rewards);
        else
            showManyGifts(bag, drawn);
    }
    return true;
}

// The sparkle at z 15 plays over the dim layer at z 10 for half a second; then the dim layer goes
// and the reward alert takes over. The callback copies rewards, because the vector belongs to
// openGiftPack and is gone by the time it runs.
void KnapsackItemDetailsLayer::showFewGifts(Node* bag, const ValueVector& rewards) {
    addGiftParticle(bag);
    getGameManager()->getGameAudio()->playEffect(giftEffect);
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    bag->addChild(dim, giftDimZ);
    // The bag runs the rest: the pop-up is gone by then.
    bag->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([bag, dim, rewards] {
                                        dim->removeFromParent();
                                        // The manager is fetched through the static call because
                                        // the pop-up's own getter would need a this that no longer
                                        // exists.
                                        GameManager::shareGameManager()->addAlertwithReward(bag, rewards);
                                    }),
                                    nullptr));
}

// The result hangs on the bag, not in its icon menu, so the rebuild after the pop-up's removal
// leaves it alone. The dim layer owns the sparkle, the panel and the touch listener; a touch
// anywhere removes it and all of them with it.
void KnapsackItemDetailsLayer::showManyGifts(Node* bag, const std::vector<int>& drawn) {
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    dim->setName("giftResult");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [dim](Touch*, Event*) { dim->removeFromParent(); };
    dim->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dim);
    bag->addChild(dim, giftPanelZ);

    addGiftParticle(dim);
    getGameManager()->getGameAudio()->playEffect(giftEffect);
    Sprite* result = ScreenArt::file("point_l.png");
    result->setPosition(visibleSize().width / 2, visibleSize().height / 2);
    dim->addChild(result);
    for (size_t i = 0; i < drawn.size(); ++i) {
        Sprite* icon = ScreenArt::file(formatted("goods/icon_%d.jpg", drawn[i]));
        icon->setScale(0.8f);
        // Five icons go to a row: icon 7 is in column 2, row 1, at x 100 + 220 = 320 and y 260 -
        // 150 = 110. The ten draws of pack 24 fill two rows.
        icon->setPosition(100 + 110 * static_cast<float>(i % 5), 260 - 150 * static_cast<float>(i / 5));
        result->addChild(icon);
        // The atlas starts at '0', and ':' follows '9' in ASCII, so it picks the glyph after the
        // ten digits. Every draw is one piece, hence the fixed 1.
        LabelAtlas* one = LabelAtlas::create(":1", "num_w26.png", 16, 24, '0');
        one->ignoreAnchorPointForPosition(false);
        one->setAnchorPoint(Vec2(1, 0));
        one->setPosition(110, 0);
        icon->addChild(one);
    }
    // At scale 0 the panel can't be seen while the sparkle plays alone for half a second; then it
    // pops in.
    result->setScale(0);
    result->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([result] { ScreenArt::popIn(result); }), nullptr));
}

// The count and the ownership aren't checked again here: init leaves the button enabled only with
// at least 100 fragments and a cloth not yet owned. Any other caller must make sure of both first.
void KnapsackItemDetailsLayer::exchangeCallBack(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!button, "KnapsackItemDetailsLayer: an exchange without its button");
    GameManager* manager = getGameManager();
    Player* player = getPlayer();
    manager->getGameAudio()->playEffect(clickEffect);
    int cloth = button->getTag();
    std::string clothKey = std::to_string(cloth);
    // The button carries only the cloth, so the fragment to pay with is looked up backwards in the
    // table that clothForFragment searched.
    int fragment = valueAt(manager->clothesMap, clothKey).asInt();
    player->addGoods(cloth, 1);
    player->removeGoods(fragment, fragmentsPerCloth);
    // One save covers both the cloth and the payment, so the stored profile gets them together. Of
    // 130 fragments, 30 remain.
    player->saveProfile();
    std::string title = valueAt(valueAt(manager->rewardMap, clothKey).asValueMap(), "title").asString();
    if (Node* bag = getParent())
        manager->addALertWithStr(bag, "恭喜获得了服装" + title);
    finish();
}

// The parent is fetched first because the removal clears it. A parent that isn't a Knapsack, or
// none at all, just skips the rebuild.
void KnapsackItemDetailsLayer::finish() {
    auto* bag = dynamic_cast<Knapsack*>(getParent());
    // The pop-up lives until the end of the frame, so the rebuild may follow its removal.
    removeFromParent();
    if (bag)
        bag->updateContainerNode();
}
