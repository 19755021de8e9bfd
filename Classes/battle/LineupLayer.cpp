/*
 * Runs the screen where the player fills the battle slots from a scrolling table of companions. A
 * chosen companion has two cards, one in the table that carries the status and one in the slot;
 * slotCards, lineupList and the table statuses must change together. The table's highlight
 * callback prepares a hidden card, and the touch handlers then show, place or discard it. The end
 * of a touch stores the lineup and resets the touch state. The fight button checks the lineup and
 * passes to commit, while the guide has its own table, button and battle.
 */
#include "battle/LineupLayer.h"

#include <cmath>
#include <string>

#include "battle/FriendCardObj.h"
#include "battle/guideAttackLayer.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Touch.h"
#include "screens/MainLayer.h"
#include "story/ChapterDetailsListLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The screen's own frames, loaded by the screen so that a second fight in one section finds them after
// the first battle unloaded its sheets.
constexpr const char* lineupSheet = "textures/tLineup";
constexpr int guideCompanion = 4;
// The same size as a slot, so four cells fill the 576 wide table view.
const Size cellSize(144, 224);

// Prefers a frame that is already in the cache and falls back to a picture file of the same name.
Sprite* frameOrPicture(const std::string& name) {
    if (SpriteFrameCache::getInstance()->findSpriteFrame(name))
        return Sprite::createWithSpriteFrameName(name);
    return ScreenArt::file(name);
}

} // namespace

LineupLayer* LineupLayer::createWithIDs(int worldId, int sectionId) {
    auto* layer = new LineupLayer();
    // Both ids are set before init, which reads them while it prepares the companions.
    layer->worldId = worldId;
    layer->sectionId = sectionId;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Scene* LineupLayer::createSceneWithMapId(int worldId, int sectionId) {
    Scene* scene = Scene::create();
    scene->setName("LineupLayer");
    // When the layer cannot be made the caller still gets a scene, an empty one.
    if (LineupLayer* layer = createWithIDs(worldId, sectionId))
        scene->addChild(layer);
    return scene;
}

LineupLayer::~LineupLayer() {
    // Balances the retain that initialData makes for each card in this list. The slot cards are
    // not released here, as they belong to the layer's children.
    for (FriendCardObj* card : tableCards)
        card->release();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(std::string(lineupSheet) + ".plist");
}

// Slot 0 is centred at x 104 and slot 3 at 536, before the origin is added. The result is a screen
// position, so callers that place a card convert it to node space.
Vec2 LineupLayer::slotCentre(int slot) { return VeyClass::shared()->getOriginPoint() + Vec2(104 + 144.0f * slot, 616); }

bool LineupLayer::init() {
    if (!ELayer::init())
        return false;
    setName("LineupLayer");
    pendingRemovalId = -1;
    // Read before initialData and initUI, which both branch on it.
    guide = m_gameManager->getisGuide();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(lineupSheet) + ".plist");
    // Has to come before initUI, which builds the table and the slot cards from the lists filled
    // here.
    initialData();
    initUI();

    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    // The touch areas match slotCentre: slot 0 spans x 32 to 176 and y 504 to 728, so its middle
    // is (104, 616). Neighbouring areas touch without a gap.
    for (int k = 0; k < slotCount; ++k)
        slotRects[k] = Rect(origin + Vec2(32 + 144.0f * k, 504), Size(144, 224));

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    if (!guide) {
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
    // In the guide a clear layer takes the touches, so nothing below it (the back and the first fight
    // button) can be pressed.
    Layer* cover = Layer::create();
    cover->setName("guideCover");
    addChild(cover, 10);
    // The same handlers serve the guide. They are attached to the cover at order 10, while the
    // table view is added at 11 and so gets its touches first.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, cover);
    if (m_player->forever.limitPower.asInt() > 50) {
        const Size visible = Director::getInstance()->getVisibleSize();
        auto* skip =
            MenuItemSprite::create(frameOrPicture("btn_skip.png"), frameOrPicture("btn_skip.png"), [this](Ref*) {
                // Modifies: the stamina clock, the guide flag; saves the profile.
                m_gameManager->initNowPower();
                m_gameManager->setisGuide(false);
                m_player->saveProfile();
                Director::getInstance()->replaceScene(MainLayer::createScene());
            });
        skip->setName("btn_skip.png");
        const Size size = skip->getContentSize();
        skip->setPosition(Vec2(visible.width - size.width + 50, visible.height - size.height));
        Menu* menu = Menu::createWithItem(skip);
        menu->setPosition(Vec2::ZERO);
        // Order 100 lifts the skip button over the cover, which would otherwise take its taps.
        addChild(menu, 100);
    }
    return true;
}

void LineupLayer::initialData() {
    for (FriendCardObj*& card : slotCards)
        card = nullptr;
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    if (guide) {
        FriendCardObj* card = FriendCardObj::createWithFlag(Value(guideCompanion));
        if (card) {
            // The list needs its own hold on the card, because table cells drop their children
            // when they are reused.
            card->retain();
            tableCards.push_back(card);
            tableRows.push_back(Value(guideCompanion));
        } else {
            log("LineupLayer: companion %d has no portrait; the guide's table is empty", guideCompanion);
        }
        lineupList = ValueVector(slotCount, Value(0));
        Sprite* finger = ScreenArt::file("button_finger.png");
        finger->setOpacity(0);
        finger->setPosition(origin + Vec2(100, 290));
        addChild(finger, 15, fingerTag);
        // The finger travels from (100, 290) to (130, 606), which lies inside slot 0, to show the
        // drag. Place puts it back; without it each round would start another 316 higher.
        Action* point = RepeatForever::create(
            Sequence::create(FadeIn::create(0.5f), MoveBy::create(1.0f, Vec2(30, 316)), FadeOut::create(0.5f),
                             Place::create(origin + Vec2(100, 290)), nullptr));
        // The tag lets guide_showFightBtn stop this movement later.
        point->setTag(fingerActionTag);
        finger->runAction(point);
        return;
    }

    // 0 means that nobody is held back. It can serve so because 0 also marks an empty slot and is
    // never looked up as a companion.
    int excluded = 0;
    if (m_player->player.endWordNum.asInt() == 10 && worldId == 10 && sectionId == 10)
        excluded = 10;
    ValueVector owned = m_player->getTeammatesIds();
    const ValueVector& stored = m_player->player.teammatesList;
    // A damaged save may hold a list of another length: it is read as four slots.
    if (!stored.empty() && stored.size() != slotCount)
        log("LineupLayer: the stored lineup holds %zu entries; it is read as four slots", stored.size());
    lineupList.clear();
    // Slots keep their places: a stored list {3, 7} is read as {3, 7, 0, 0}, and if 3 has fallen
    // it becomes {0, 7, 0, 0}. Unowned and excluded ids are cleared the same way.
    for (size_t k = 0; k < slotCount; ++k) {
        int id = k < stored.size() ? stored[k].asInt() : 0;
        if (id != 0) {
            bool isOwned = VeyClass::containsValueVector(owned, Value(std::to_string(id)));
            bool fallen = valueAt(m_player->getteammateWithId(std::to_string(id)), "death").asInt() == 1;
            if (!isOwned || id == excluded || fallen)
                id = 0;
        }
        lineupList.push_back(Value(id));
    }
    // The cleaned list is written back at once, so the player's record agrees with the screen
    // before any touch.
    m_player->player.teammatesList = lineupList;
    m_player->saveProfile();

    for (const Value& ownedId : owned) {
        if (ownedId.asInt() == excluded && excluded != 0)
            continue;
        ValueMap record = m_player->getteammateWithId(ownedId.asString());
        Value id = valueAt(record, "ID");
        // A record without its own id falls back on the id it was found under.
        if (id.isNull())
            id = ownedId;
        FriendCardObj* card = FriendCardObj::createWithFlag(Value(id.asInt()));
        // Skipped before either list grows: tableRows and tableCards must stay index for index
        // alike.
        if (!card) {
            log("LineupLayer: companion %d has no portrait; it is left out of the table", id.asInt());
            continue;
        }
        card->retain();
        tableRows.push_back(Value(id.asInt()));
        tableCards.push_back(card);
        if (VeyClass::containsValueVector(lineupList, Value(id.asInt())))
            card->setStatus(objStatusInSlot);
        // Set after the slot status, so a fallen companion shows as fallen.
        if (valueAt(record, "death").asInt() == 1)
            card->setStatus(objStatusFallen);
    }
}

void LineupLayer::initUI() {
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    const Size visible = Director::getInstance()->getVisibleSize();
    addChild(GoldLayer::create(false, false), 5);

    Sprite* background = ScreenArt::file("bg/bg_ny.jpg");
    background->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(background);
    Sprite* titleBackground = frameOrPicture("fight_title_bg.png");
    titleBackground->setPosition(origin + Vec2(320, 826));
    addChild(titleBackground);
    Sprite* title = ScreenArt::file(VeyClass::LocalLanguages("fight_title_13.png"));
    title->setPosition(origin + Vec2(320, 826));
    addChild(title);
    Sprite* subtitle = ScreenArt::file(VeyClass::LocalLanguages("fight_title_14.png"));
    subtitle->setPosition(origin + Vec2(320, 748));
    addChild(subtitle);
    for (int k = 0; k < slotCount; ++k) {
        Sprite* empty = frameOrPicture("fightportrait_0.png");
        empty->setPosition(slotCentre(k));
        addChild(empty);
    }
    Sprite* tablePanel = ScreenArt::file("choice_bg_m.png");
    tablePanel->setPosition(origin + Vec2(320, 296));
    addChild(tablePanel);
    Sprite* tableTitle = ScreenArt::file(VeyClass::LocalLanguages("fight_title_15.png"));
    tableTitle->setPosition(origin + Vec2(320, 436));
    addChild(tableTitle);

    tableView = TableView::create(this, Size(576, 224));
    tableView->setDirection(ScrollView::Direction::HORIZONTAL);
    tableView->setDelegate(this);
    tableView->ignoreAnchorPointForPosition(false);
    tableView->setAnchorPoint(Vec2(0.5f, 0.5f));
    tableView->setPosition(origin + Vec2(320, 296));
    // In the guide the table lies above the touch cover at 10, so its cells still respond.
    addChild(tableView, guide ? 11 : 0);
    tableView->reloadData();

    // Slots get cards of their own, tagged with the companion's id, since a node cannot be in the
    // table and in a slot at once. If a card cannot be made, the slot stays empty on screen while
    // lineupList keeps the id until the fight button rebuilds the list.
    for (int k = 0; k < slotCount; ++k) {
        int id = lineupList[static_cast<size_t>(k)].asInt();
        if (id == 0)
            continue;
        if (FriendCardObj* card = FriendCardObj::createWithFlag(Value(id))) {
            card->setTag(id);
            card->setPosition(slotCentre(k));
            addChild(card);
            slotCards[k] = card;
        }
    }

    Sprite* banner = frameOrPicture("banner.png");
    banner->setPosition(origin + Vec2(320, 44));
    addChild(banner);

    std::string backImage = VeyClass::LocalLanguages("companion/btn_back_ss.png");
    auto* back = BoMenuItemSpriteScale::itemFromNormalSprite(
        ScreenArt::file(backImage), ScreenArt::file(backImage), nullptr, [this](Ref*) {
            m_gameManager->getGameAudio()->playEffect(clickEffect);
            Director::getInstance()->replaceScene(ChapterDetailsListLayer::createSceneWithID(worldId));
        });
    back->setName("btn_back_ss.png");
    back->setAnchorPoint(Vec2(0, 1));
    back->setPosition(Vec2(0, visible.height));
    auto* fight =
        BoMenuItemSpriteScale::itemFromNormalSprite(frameOrPicture("btn_fight.png"), frameOrPicture("btn_fight.png"),
                                                    nullptr, [this](Ref* sender) { fightItemClicked(sender); });
    fight->setName("btn_fight.png");
    fight->setPosition(origin + Vec2(320, 64));
    Menu* menu = Menu::create(back, fight);
    menu->setPosition(Vec2::ZERO);
    addChild(menu);
}

void LineupLayer::onEnter() {
    ELayer::onEnter();
    m_gameManager->addCloudBegan(this);
}

void LineupLayer::onExit() {
    pendingRemovalId = -1;
    // The handlers hold this layer as a bare pointer, so they are detached as it leaves. The cover
    // is a separate target and needs its own removal.
    getEventDispatcher()->removeEventListenersForTarget(this);
    if (Node* cover = getChildByName("guideCover"))
        getEventDispatcher()->removeEventListenersForTarget(cover);
    ELayer::onExit();
}

// ---- table

Size LineupLayer::cellSizeForTable(TableView* table) { return cellSize; }

ssize_t LineupLayer::numberOfCellsInTableView(TableView* table) { return static_cast<ssize_t>(tableRows.size()); }

// Creates nothing: it hands out the existing card of a row, tagged with its id, or null for an
// index outside the list.
FriendCardObj* LineupLayer::createCellUnit(int index) {
    if (index < 0 || index >= static_cast<int>(tableCards.size()))
        return nullptr;
    FriendCardObj* card = tableCards[static_cast<size_t>(index)];
    card->setTag(tableRows[static_cast<size_t>(index)].asInt());
    return card;
}

TableViewCell* LineupLayer::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell may still hold another row's card. Taking it out does not destroy it, as
    // tableCards retains it.
    cell->removeAllChildren();
    FriendCardObj* card = createCellUnit(static_cast<int>(idx));
    if (!card)
        return cell;
    // The card may still sit in an older cell, and a node can have only one parent.
    if (card->getParent())
        card->removeFromParent();
    // The middle of a 144 by 224 cell. The name set next is how tableCellHighlight finds the card
    // again.
    card->setPosition(Vec2(72, 112));
    card->setName("item");
    cell->addChild(card);
    return cell;
}

// Finds the card in the table, the one that carries the status, not its twin in a slot. Callers
// must handle null.
FriendCardObj* LineupLayer::tableCardOf(int id) const {
    for (FriendCardObj* card : tableCards)
        if (card->getId().asInt() == id)
            return card;
    return nullptr;
}

// Runs before onTouchBegan for the same finger, while trackedTouch is still -1. A row already in a
// slot is noted for removal by a tap, a free row gets a hidden card to drag, and a fallen row gets
// nothing.
void LineupLayer::tableCellHighlight(TableView* table, TableViewCell* cell) {
    // A second finger on the table prepares nothing while the first one is followed.
    if (trackedTouch != -1)
        return;
    // 0 means not measured yet; onTouchMoved fills it in.
    offset = 0;
    Node* item = cell->getChildByName("item");
    if (!item)
        return;
    int id = item->getTag();
    FriendCardObj* card = tableCardOf(id);
    if (!card)
        return;
    if (card->getStatus() == objStatusInSlot) {
        // In the guide a placed companion cannot be taken out again by tapping its row.
        if (!guide)
            pendingRemovalId = id;
        return;
    }
    if (card->getStatus() != objStatusFree || movingCard)
        return;
    FriendCardObj* moving = FriendCardObj::createWithFlag(Value(id));
    if (!moving)
        return;
    moving->setTag(id);
    // The cell's corner goes through world space into the layer's space, because the new card is a
    // child of the layer and not of the scrolling table.
    Vec2 place = cell->convertToWorldSpace(Vec2::ZERO) + Vec2(74, 112);
    moving->setPosition(convertToNodeSpace(place));
    tableStartPosition = moving->getPosition();
    // Stays hidden until an upward drag or a placement, so scrolling the table shows no stray
    // card.
    moving->setVisible(false);
    addChild(moving, 12);
    movingCard = moving;
}

// ---- touches

int LineupLayer::slotAt(const Vec2& point) const {
    // Expects a screen position, as touch locations are, and gives -1 when no slot holds it.
    for (int k = 0; k < slotCount; ++k)
        if (slotRects[k].containsPoint(point))
            return k;
    return -1;
}

// Every touch is claimed, also a second finger's, and the later handlers then ignore any finger
// other than trackedTouch.
bool LineupLayer::onTouchBegan(Touch* touch, Event* event) {
    // One finger at a time: a second one would take over the card the first is moving.
    if (trackedTouch != -1 && trackedTouch != touch->getID())
        return true;
    trackedTouch = touch->getID();
    touchStart = touch->getLocation();
    // The guide stops here, so a companion already in a slot cannot be picked up.
    if (guide)
        return true;
    int slot = slotAt(touchStart);
    if (slot >= 0 && slotCards[slot]) {
        // A card the table prepared for a touch that did not reach here is not the one being moved.
        if (movingCard && movingCard != slotCards[slot])
            removeMovingCard();
        movingCard = slotCards[slot];
        slotDrag = true;
        moveStartPosition = movingCard->getPosition();
        moveStartSlot = slot;
        // Keeps the dragged card above its neighbours; the end or cancel of the drag puts the
        // order back to 0.
        movingCard->setLocalZOrder(100);
    }
    return true;
}

void LineupLayer::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getID() != trackedTouch)
        return;
    const Vec2 finger = touch->getLocation();
    if (slotDrag) {
        movingCard->setPosition(convertToNodeSpace(finger));
        return;
    }
    // The height of the finger above the card's centre at the start. With the finger at 320 and
    // the card at 296 the offset is 24, and the card is then drawn 24 below the finger instead of
    // jumping to it.
    if (offset == 0)
        offset = touchStart.y - tableStartPosition.y;
    float dy = finger.y - touchStart.y;
    float dx = finger.x - touchStart.x;
    // A sideways move of 10 or more without a rise of 10 counts as scrolling and discards the
    // prepared card. This also holds after an upward drag has begun, if the finger comes back
    // down.
    if (dy < 10 && std::fabs(dx) >= 10) {
        tableScroll = true;
        removeMovingCard();
        return;
    }
    // Once a touch has scrolled, it cannot turn into a drag.
    if (tableScroll) {
        removeMovingCard();
        return;
    }
    if (dy >= 10 && !tableDrag) {
        tableDrag = true;
        // Ends the touch for the table, so it does not keep scrolling under the dragged card.
        // tableDrag makes this happen once per touch.
        tableView->onTouchEnded(touch, event);
    }
    if (tableDrag && movingCard) {
        movingCard->setVisible(true);
        movingCard->setScale(1.1f);
        movingCard->setPosition(convertToNodeSpace(Vec2(finger.x, finger.y - offset)));
    }
}

// Less than 5 between start and end is a tap, anything more is a drop. Together with movingCard
// and slotDrag this picks the case: tap on a placed row, tap on a slot, tap on a free row, drop
// from a slot, or drop from the table.
void LineupLayer::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getID() != trackedTouch)
        return;
    const Vec2 end = touch->getLocation();
    const float distance = touchStart.distance(end);
    bool dropped = false;
    if (!movingCard) {
        if (distance < 5 && pendingRemovalId != -1) {
            if (FriendCardObj* card = tableCardOf(pendingRemovalId))
                card->setStatus(objStatusFree);
            for (int k = 0; k < slotCount; ++k)
                if (slotCards[k] && slotCards[k]->getTag() == pendingRemovalId)
                    emptySlot(k);
        }
    } else if (distance < 5) {
        if (slotDrag) {
            // The table card is freed first, because emptySlot clears movingCard and its tag could
            // not be read afterwards.
            if (FriendCardObj* card = tableCardOf(movingCard->getTag()))
                card->setStatus(objStatusFree);
            movingCard->setLocalZOrder(0);
            emptySlot(moveStartSlot);
        } else {
            // Takes the first empty slot from the left: with {3, 0, 7, 0} the tapped companion
            // goes to slot 1. With no slot free, the prepared card is thrown away.
            int free = -1;
            for (int k = 0; k < slotCount && free < 0; ++k)
                if (!slotCards[k])
                    free = k;
            if (free >= 0) {
                placeInSlot(free, movingCard);
                if (FriendCardObj* card = tableCardOf(movingCard->getTag()))
                    card->setStatus(objStatusInSlot);
                if (guide)
                    guide_showFightBtn();
            } else {
                removeMovingCard();
            }
        }
    } else if (slotDrag) {
        dropped = true;
        movingCard->setLocalZOrder(0);
        int target = slotAt(end);
        // Dropped outside the slots, the companion leaves the lineup just as after a tap.
        if (target < 0) {
            if (FriendCardObj* card = tableCardOf(movingCard->getTag()))
                card->setStatus(objStatusFree);
            emptySlot(moveStartSlot);
        } else if (target == moveStartSlot) {
            movingCard->setPosition(convertToNodeSpace(slotCentre(target)));
        } else if (!slotCards[target]) {
            // The old slot is cleared here because placeInSlot writes only the new one.
            slotCards[moveStartSlot] = nullptr;
            lineupList[static_cast<size_t>(moveStartSlot)] = Value(0);
            placeInSlot(target, movingCard);
        } else {
            // Swaps the two: dragging 3 onto 7 in {3, 7, 0, 0} gives {7, 3, 0, 0}. The other card
            // must move first, since placeInSlot overwrites the target. Both stay in the lineup,
            // so no table status changes.
            FriendCardObj* other = slotCards[target];
            other->setPosition(moveStartPosition);
            slotCards[moveStartSlot] = other;
            lineupList[static_cast<size_t>(moveStartSlot)] = Value(other->getTag());
            placeInSlot(target, movingCard);
        }
    } else {
        dropped = true;
        movingCard->setScale(1.0f);
        int target = slotAt(end);
        if (target < 0) {
            removeMovingCard();
        } else {
            // A companion dragged from the table replaces the one in the slot, whose table card
            // becomes free again.
            if (slotCards[target]) {
                if (FriendCardObj* card = tableCardOf(slotCards[target]->getTag()))
                    card->setStatus(objStatusFree);
                emptySlot(target);
            }
            placeInSlot(target, movingCard);
        }
        // Null here means that the card was dropped outside the slots and has already been
        // removed.
        if (movingCard) {
            if (FriendCardObj* card = tableCardOf(movingCard->getTag()))
                card->setStatus(objStatusInSlot);
            if (guide)
                guide_showFightBtn();
        }
    }
    // A drop saves the profile; a tap changes only the lineup in memory, which commit saves later.
    // This must precede resetTouch, which clears the state of the touch.
    storeLineup(dropped);
    resetTouch();
}

void LineupLayer::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getID() != trackedTouch)
        return;
    // A cancelled touch changes no lineup: a slot card returns to its slot, and a card prepared
    // from the table is removed.
    if (movingCard && slotDrag) {
        movingCard->setLocalZOrder(0);
        movingCard->setPosition(convertToNodeSpace(slotCentre(moveStartSlot)));
    } else if (movingCard) {
        removeMovingCard();
    }
    resetTouch();
}

// Writes slotCards and lineupList together and undoes the hiding and the 1.1 scale of a drag. The
// slot must be empty or its card already moved, and the caller sets the status of the table card.
void LineupLayer::placeInSlot(int slot, FriendCardObj* card) {
    card->setPosition(convertToNodeSpace(slotCentre(slot)));
    card->setVisible(true);
    card->setScale(1.0f);
    slotCards[slot] = card;
    lineupList[static_cast<size_t>(slot)] = Value(card->getTag());
    log("%d 上阵打仗了呀", card->getTag());
}

void LineupLayer::emptySlot(int slot) {
    FriendCardObj* card = slotCards[slot];
    if (!card)
        return;
    log("%d 号被换下阵来了", card->getTag());
    // Cleared before the removal, because the child list holds slot cards alive and
    // removeFromParent may destroy this one. Freeing the table card is left to the caller.
    if (card == movingCard)
        movingCard = nullptr;
    card->removeFromParent();
    slotCards[slot] = nullptr;
    lineupList[static_cast<size_t>(slot)] = Value(0);
}

void LineupLayer::removeMovingCard() {
    if (!movingCard)
        return;
    // A card that stands in a slot is left alone; removing it would leave slotCards with a pointer
    // to a card that is gone.
    for (FriendCardObj* card : slotCards)
        if (card == movingCard)
            return;
    movingCard->removeFromParent();
    movingCard = nullptr;
}

void LineupLayer::storeLineup(bool save) {
    // The guide's lineup is its own: the stored one is neither read nor written.
    if (guide)
        return;
    m_player->player.teammatesList = lineupList;
    if (save)
        m_player->saveProfile();
}

// Forgets the card without removing it, so by now it must stand in a slot or be gone already.
// Setting trackedTouch to -1 lets the next finger in.
void LineupLayer::resetTouch() {
    slotDrag = false;
    tableDrag = false;
    tableScroll = false;
    movingCard = nullptr;
    pendingRemovalId = -1;
    trackedTouch = -1;
    moveStartSlot = -1;
}

void LineupLayer::guide_showFightBtn() {
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    // The button is made once, however often this is called. Its order of 14 puts it above the
    // cover and the table, so it can be pressed.
    if (!getChildByName("guideFight")) {
        auto* fight = MenuItemSprite::create(frameOrPicture("btn_fight.png"), frameOrPicture("btn_fight.png"),
                                             [this](Ref* sender) { fightItemClicked(sender); });
        fight->setName("btn_fight.png");
        fight->setPosition(origin + Vec2(320, 64));
        // Three pulses of 0.6 s and a pause of 0.3 s make a round of 2.1 s.
        fight->runAction(RepeatForever::create(Sequence::create(
            Repeat::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f), nullptr), 3),
            DelayTime::create(0.3f), nullptr)));
        Menu* menu = Menu::createWithItem(fight);
        menu->setName("guideFight");
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 14);
    }
    Node* finger = getChildByTag(fingerTag);
    if (!finger) {
        finger = ScreenArt::file("button_finger.png");
        addChild(finger, 15, fingerTag);
    }
    // The drag hint can be stopped anywhere along its path, so position and opacity are set afresh
    // before the finger blinks at the fight button.
    finger->stopActionByTag(fingerActionTag);
    finger->setPosition(origin + Vec2(320, 14));
    finger->setOpacity(0);
    finger->runAction(RepeatForever::create(
        Sequence::create(FadeIn::create(0.5f), DelayTime::create(1.0f), FadeOut::create(0.5f), nullptr)));
}

// ---- the fight button

void LineupLayer::fightItemClicked(Ref* sender) {
    log("on fight btn ");
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    // The guide goes straight to its own battle and stores no lineup.
    if (guide) {
        Director::getInstance()->replaceScene(guideAttackLayer::createScene());
        return;
    }
    bool anyLiving = false;
    for (const auto& [key, record] : m_player->player.teammatesMap)
        if (record.getType() == Value::Type::MAP && valueAt(record.asValueMap(), "death").asInt() != 1)
            anyLiving = true;
    if (!anyLiving) {
        m_gameManager->addALertWithStr(this, "没有可以出战的同伴");
        return;
    }
    // A power of 4 is refused and 5 passes. The amount is only tested here, not taken.
    if (m_player->player.power.asInt() < 5) {
        m_gameManager->addNoItemTipsLayer(this, 2);
        return;
    }
    int chosen = 0;
    for (int k = 0; k < slotCount; ++k) {
        // Rebuilt from the cards that stand in the slots, which drops any id whose card could not
        // be made.
        lineupList[static_cast<size_t>(k)] = Value(slotCards[k] ? slotCards[k]->getTag() : 0);
        if (slotCards[k])
            ++chosen;
    }
    if (chosen == 0) {
        m_gameManager->addALertWithStr(this, "未选择出战的同伴");
        return;
    }
    // Asks only when the player owns enough companions to fill the slots: three chosen out of
    // three goes on, three chosen out of four asks first.
    if (chosen < slotCount && m_player->getTeammatesIds().size() >= slotCount) {
        PopUpLayer* confirm = PopUpLayer::createPopUpLayer();
        QORU_FAIL_IF_VOID(!confirm, "LineupLayer: the confirmation could not be made");
        confirm->setName("confirmFewer");
        confirm->initTipsLayer("w_fight_notenough.png", "btn_fight_s.png", [this, confirm](Ref*) {
            m_gameManager->getGameAudio()->playEffect(clickEffect);
            confirm->removeFromParent();
            commit();
        });
        addChild(confirm, 100);
        return;
    }
    commit();
}

void LineupLayer::commit() {
    // Without a parent the layer has already left, so a repeated press does not start the battle
    // twice.
    if (!getParent())
        return;
    // Stored and saved before the event, so whoever answers "attackBegin" finds the chosen lineup
    // in the player's record.
    m_player->player.teammatesList = lineupList;
    m_player->saveProfile();
    // Held, as leaving takes this layer out of the scene.
    RefGuard<LineupLayer> self(this);
    getEventDispatcher()->dispatchCustomEvent("attackBegin");
    removeFromParentAndCleanup(true);
}
