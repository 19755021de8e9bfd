/*
 * Shows the level-up pop-up, pays the level's gifts and then ends the won battle. followWin is the
 * way in from another pop-up: it either creates this layer or announces the end and removes the
 * battle. init does the paying and saving, and blocks touches until updateTouchEvent arms the
 * closing tap a second later. That tap calls followWin again, with this layer as the pop-up and no
 * rise, which takes the ending branch.
 */
#include "battle/LevelUpLayer.h"

#include <string>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Sprite.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

LevelUpLayer* LevelUpLayer::createLevelUpLayer() {
    auto* layer = new LevelUpLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Level 2 gives key 1, level 11 gives key 10 and level 12 starts again at 1. Level 1 leaves a
// remainder of -1, which becomes 9 and so key 10.
int LevelUpLayer::giftKeyForLevel(int level) {
    // A non-negative remainder, so that a level below 2 still names an entry of the table.
    int cycle = (level - 2) % 10;
    if (cycle < 0)
        cycle += 10;
    return cycle + 1;
}

void LevelUpLayer::followWin(Node* popUp, bool levelRose) {
    if (levelRose) {
        // Creating the layer already pays the gifts, through init, so it must happen once per
        // rise. With levelRose set, popUp has to be on the battle layer, as its parent is used
        // unchecked.
        if (LevelUpLayer* levelUp = createLevelUpLayer()) {
            popUp->getParent()->addChild(levelUp, popUp->getLocalZOrder() + 1);
            return;
        }
        log("%s: the level-up pop-up could not be made; the section goes on", popUp->getName().c_str());
    }
    // Held, as the battle going takes the pop-up with it.
    RefGuard<Node> self(popUp);
    popUp->getEventDispatcher()->dispatchCustomEvent("attackOver");
    // Read after the event, because a listener may already have taken the pop-up or the battle
    // away. Both are checked before anything is removed.
    Node* battle = popUp->getParent();
    if (battle && battle->getParent())
        battle->removeFromParentAndCleanup(true);
}

bool LevelUpLayer::init() {
    if (!ELayer::init())
        return false;
    setName("LevelUpLayer");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claims each touch and does nothing with it, so neither the battle below nor an early tap
    // reacts during the first second.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    m_gameManager->getGameAudio()->playEffect(openEffect);

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    dim->setPosition(Vec2::ZERO);
    addChild(dim, -1);

    const Size visible = Director::getInstance()->getVisibleSize();
    Sprite* panel = ScreenArt::file("pop_3.png");
    panel->setName("pop_3.png");
    // Starts one full screen height above its resting place and drops to the centre in half a
    // second.
    panel->setPosition(Vec2(0.5f * visible.width, 1.5f * visible.height));
    addChild(panel);
    panel->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(visible.width / 2, visible.height / 2))));

    Sprite* heading = ScreenArt::file("settle/img_leveup.png");
    heading->setPosition(Vec2(280, 472));
    panel->addChild(heading);
    Sprite* banner = ScreenArt::frame("w_levelup.png");
    banner->setPosition(Vec2(280, 256));
    panel->addChild(banner);
    Sprite* giftsTitle = ScreenArt::frame("fight_jiangli.png");
    giftsTitle->setPosition(Vec2(280, 188));
    panel->addChild(giftsTitle);

    // The player's level has already been raised when this runs: a stored 5 is shown as 4 and 5.
    int level = m_player->player.level.asInt();
    const std::string text = formatted("等级%d\t\t\t等级%d", level - 1, level);
    Label* levels = Label::createWithSystemFont(text, "Arial", 30);
    levels->setTextColor(Color4B(78, 184, 0, 255));
    levels->setPosition(Vec2(192, 20));
    banner->addChild(levels);

    ValueMap table = FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalLanguages("data/levelGift.plist"));
    const Value& gifts = valueAt(table, std::to_string(giftKeyForLevel(level)));
    // A missing entry is only logged. The pop-up still opens without gifts, so the player can go
    // on.
    if (gifts.getType() != Value::Type::VECTOR)
        log("LevelUpLayer: the level gifts have no entry for level %d", level);
    // Counts the gifts shown, not the entries read, so a skipped entry leaves no gap. The icons
    // stand at x 112, 280, 448 and so on.
    int index = 0;
    if (gifts.getType() == Value::Type::VECTOR) {
        for (const Value& gift : gifts.asValueVector()) {
            if (gift.getType() != Value::Type::MAP)
                continue;
            int rewardId = valueAt(gift.asValueMap(), "rewardId").asInt();
            int num = valueAt(gift.asValueMap(), "num").asInt();
            m_player->addGoods(rewardId, num);
            Sprite* icon = ScreenArt::file(formatted("goods/icon_%d.jpg", rewardId));
            icon->setName(formatted("gift_%d", rewardId));
            icon->setPosition(Vec2(112 + 168.0f * index, 96));
            panel->addChild(icon);
            ItemSprite::addCountLabel(icon, num, 10);
            ++index;
        }
    }
    // One save after the loop covers all the gifts added above.
    m_player->saveProfile();
    scheduleOnce([this](float dt) { updateTouchEvent(dt); }, 1.0f, "updateTouchEvent");
    return true;
}

void LevelUpLayer::updateTouchEvent(float dt) {
    // Drops the blocking listener from init before the closing one takes its place.
    getEventDispatcher()->removeEventListenersForTarget(this);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) {
        m_gameManager->getGameAudio()->playEffect(closeEffect);
        // Removed before followWin, so a further tap cannot end the battle a second time.
        getEventDispatcher()->removeEventListenersForTarget(this);
        followWin(this, false);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}
