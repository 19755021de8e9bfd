/*
 * Gives one companion of the stored lineup a set of stat gains and plays that companion's event.
 * The title and panel fly in first, and the menu opens once they have settled. Tapping a card
 * stores its id in companionID and enables the send button; sending writes the gains, saves, fades
 * the screen and starts the event. The end of that event, or its absence, leads to goOn, which
 * hands over to LevelUpLayer and needs this layer to have a parent.
 */
#include "battle/SendLiJHLayer.h"

#include <string>

#include "battle/LevelUpLayer.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "story/EventLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ScreenArt.h"

using namespace qoru;

SendLiJHLayer* SendLiJHLayer::createSendLiJHLayer(bool isLevelUp) {
    auto* layer = new SendLiJHLayer();
    if (!layer->init(isLevelUp)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SendLiJHLayer::init(bool levelUp) {
    if (!ELayer::init())
        return false;
    setName("SendLiJHLayer");
    eventId = 0;
    setIsLevelUp(levelUp);
    // The RefPtr keeps the frame alive while companionClicked takes it off its parent to move it.
    // With the anchor at zero, its position is its lower left corner.
    selectionFrame.reset(ScreenArt::file("portrait/fightportrait_kuang.png"));
    selectionFrame->setAnchorPoint(Vec2::ZERO);
    selectionFrame->setName("fightportrait_kuang.png");

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 centre(visible.width / 2, visible.height / 2);
    const Vec2 origin = VeyClass::shared()->getOriginPoint();

    Sprite* background = ScreenArt::file("bg/bg_main.jpg");
    background->setPosition(centre);
    addChild(background);

    Sprite* glow = ScreenArt::file("storymovie/pic_light_1.png");
    glow->setPosition(centre);
    addChild(glow, 2);
    glow->runAction(RepeatForever::create(Sequence::create(FadeOut::create(1), FadeIn::create(1), nullptr)));
    Sprite* glow2 = ScreenArt::file("storymovie/pic_light_2.png");
    glow2->setPosition(centre);
    glow2->setOpacity(0);
    addChild(glow2, 2);
    glow2->runAction(RepeatForever::create(Sequence::create(FadeIn::create(1), FadeOut::create(1), nullptr)));

    title = ScreenArt::file("img_lljh.png");
    title->setPosition(centre);
    addChild(title);
    title->runAction(MoveTo::create(1.0f, origin + Vec2(320, 688)));
    title->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.05f), ScaleTo::create(0.4f, 1.0f), nullptr)));

    hint = ScreenArt::frame("point_s_lljh.png");
    hint->setPosition(origin + Vec2(320, 568));
    hint->setOpacity(0);
    addChild(hint);
    hint->runAction(Sequence::create(DelayTime::create(1.0f), FadeIn::create(0.5f), nullptr));
    m_gameManager->getGameAudio()->playEffect(openEffect);

    panel = ScreenArt::file("choice_bg_m.png");
    panel->setCascadeOpacityEnabled(true);
    panel->setPosition(Vec2(visible.width / 2, -500));
    addChild(panel);
    panel->runAction(Sequence::create(DelayTime::create(1.0f),
                                      EaseBackOut::create(MoveTo::create(0.5f, origin + Vec2(320, 304))), nullptr));
    const float panelWidth = panel->getContentSize().width;
    Sprite* caption = ScreenArt::frame("w_lljh.png");
    caption->setPosition(Vec2(panelWidth / 2, 300));
    panel->addChild(caption);

    menu = Menu::create();
    menu->setPosition(Vec2(panelWidth / 2, 0));
    // The panel waits 1.0 s and rises for 0.5 s, so the menu stays shut for the same 1.5 s. A tap
    // on a moving card would leave the selection frame behind it.
    menu->setEnabled(false);
    panel->addChild(menu);
    menu->runAction(
        Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { menu->setEnabled(true); }), nullptr));

    int shown = 0;
    // Zero marks an empty slot. It is skipped without advancing shown, so the cards close up from
    // the left.
    for (const Value& entry : m_player->player.teammatesList) {
        int id = entry.asInt();
        if (id == 0)
            continue;
        bool fallen = valueAt(m_player->getteammateWithId(std::to_string(id)), "death").asInt() == 1;
        std::string file =
            formatted(fallen ? "portrait/fightportrait_%d_2.png" : "portrait/fightportrait_%d_1.png", id);
        auto* item = MenuItemSprite::create(ScreenArt::file(file), ScreenArt::file(file),
                                            [this](Ref* sender) { companionClicked(sender); });
        item->setTag(id);
        item->setName(formatted("companion_%d", id));
        // Four cards come out centred: at a width of 640 the factors -1.5, -0.5, 0.5 and 1.5 give
        // about -211, -70, 70 and 211. A shorter lineup fills the left places and is not centred
        // again.
        item->setPosition(Vec2((shown - 1.5f) * 0.22f * visible.width, 152));
        if (fallen) {
            Sprite* mark = ScreenArt::file(VeyClass::LocalLanguages("companion/mark_hurt.png"));
            mark->setPosition(Vec2(75, 48));
            mark->setScale(0.75f);
            item->addChild(mark);
        }
        menu->addChild(item);
        ++shown;
    }
    if (shown == 0)
        log("SendLiJHLayer: the lineup names no companion to give the essence to");

    sendItem = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_sent.png"), nullptr,
                                                           VeyClass::createGraySpriteWithFrameName("btn_sent.png"),
                                                           [this](Ref* sender) { sendItemClicked(sender); });
    sendItem->setName("btn_sent.png");
    sendItem->setPosition(Vec2(0, -64));
    sendItem->setEnabled(false);
    menu->addChild(sendItem);
    return true;
}

void SendLiJHLayer::companionClicked(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    auto* item = static_cast<MenuItem*>(sender);
    if (selectionFrame->getParent())
        selectionFrame->removeFromParent();
    // The card sits in the menu inside the panel, but the frame is a child of this layer, so the
    // corner has to pass through world coordinates.
    Vec2 corner = item->convertToWorldSpace(Vec2::ZERO);
    selectionFrame->setPosition(convertToNodeSpace(corner));
    addChild(selectionFrame.get());
    setCompanionID(Value(item->getTag()));
    if (sendItem)
        sendItem->setEnabled(true);
}

void SendLiJHLayer::sendItemClicked(Ref* sender) {
    if (!sendItem || companionID.isNull())
        return;
    // Disabled before anything is written, so that a second tap cannot pay the gift twice.
    sendItem->setEnabled(false);
    m_gameManager->getGameAudio()->playEffect(clickEffect);

    // A row that is missing or not a map becomes an empty map: the gains read as zero, no stat is
    // touched, and the flow still goes on to the event.
    const Value& row = valueAt(m_gameManager->rewardMap, "41");
    ValueMap essence = row.getType() == Value::Type::MAP ? row.asValueMap() : ValueMap();
    if (essence.empty())
        log("SendLiJHLayer: the goods table has no essence row 41; the gift raises nothing");
    const std::string id = companionID.asString();
    int blood = valueAt(essence, "blood").asInt();
    if (blood != 0) {
        // A living companion gains the same amount in maximum and current health: 60 of 100 with a
        // gain of 20 becomes 80 of 120. A fallen one gains the maximum only, so its current health
        // does not rise while it still counts as dead.
        m_player->teammateAttributeWithId(id, "maxHp", blood);
        if (valueAt(m_player->getteammateWithId(id), "death").asInt() == 0)
            m_player->teammateAttributeWithId(id, "hp", blood);
    }
    // Each pair is the goods column and the companion's stat. The two sides spell defence
    // differently, so one name cannot serve for both.
    const std::pair<const char*, const char*> stats[] = {
        {"attack", "attack"}, {"defence", "defense"}, {"crit", "crit"}};
    for (const auto& [column, stat] : stats) {
        int gain = valueAt(essence, column).asInt();
        if (gain != 0)
            m_player->teammateAttributeWithId(id, stat, gain);
    }
    m_player->saveProfile();
    m_gameManager->getGameAudio()->playEffect(sentEffect);

    const Size visible = Director::getInstance()->getVisibleSize();
    // The title is still pulsing in an endless loop, which would fight the final scaling to 3.0 if
    // it were not stopped.
    title->stopAllActions();
    title->runAction(Spawn::create(FadeOut::create(2.0f), ScaleTo::create(2.0f, 3.0f),
                                   MoveTo::create(2.0f, Vec2(visible.width / 2, visible.height / 2)), nullptr));
    hint->runAction(FadeOut::create(0.3f));
    panel->runAction(FadeOut::create(0.3f));
    selectionFrame->runAction(FadeOut::create(0.3f));
    // The pointer is cleared together with the removal, because companionClicked and
    // sendItemClicked test it before use.
    menu->removeChild(sendItem, true);
    sendItem = nullptr;
    menu->setEnabled(false);
    runAction(Sequence::create(DelayTime::create(2.1f), CallFunc::create([this] { startCompanionEvent(); }), nullptr));
}

void SendLiJHLayer::startCompanionEvent() {
    const Value& entry = valueAt(m_gameManager->otherEventMap, companionID.asString());
    const Value& energy = entry.getType() == Value::Type::MAP ? valueAt(entry.asValueMap(), "energy") : Value::Null;
    if (energy.isNull()) {
        // Without its event nothing would ever end this screen, which takes every touch.
        log("SendLiJHLayer: companion %s has no essence event; the road goes on", companionID.asString().c_str());
        goOn();
        return;
    }
    // Stored before the event starts, since onEventFin recognises the event by this id.
    eventId = energy.asInt();
    if (!m_gameManager->addEvent(this, eventId, eventZ, false)) {
        log("SendLiJHLayer: essence event %d could not be started; the road goes on", eventId);
        goOn();
    }
}

// Other events may report here too; a null event or one with another id must not end the screen.
void SendLiJHLayer::onEventFin(EventLayer* event) {
    if (!event || event->geteventId() != eventId)
        return;
    goOn();
}

// Reached from the event's end or from either failure in startCompanionEvent, and guarded so that
// the handover happens once. The parent is checked before goneOn is set, so a call without a
// parent does not use up that one chance.
void SendLiJHLayer::goOn() {
    if (goneOn)
        return;
    QORU_FAIL_IF_VOID(!getParent(), "SendLiJHLayer: the essence gift has no battle under it");
    goneOn = true;
    bool levelRose = getIsLevelUp();
    setIsLevelUp(false);
    LevelUpLayer::followWin(this, levelRose);
}
