/*
 * Runs the healing screen: the player picks a hurt companion, pays, and taps wounds until the hit
 * points are full. Story events drive the steps: playEvent queues one, and its end, or its failure
 * to play, reaches eventEnded, which chooses what follows. In normal play the path is list,
 * payment, "hurt" event, healing, "treat" event, then the list again or the main screen; the
 * tutorial skips list and payment and follows its own three events. treatState tells a paid
 * healing from a finished one, and healingDone stops taps after the end. Each stage's nodes hang
 * on contentLayer, which is emptied between stages, while wounds, flash and recovered picture hang
 * on the screen itself.
 */
#include "minigames/WhackAMole.h"

#include <algorithm>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/SmallGames.h"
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
#include "platform/engine/Layer.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/MainLayer.h"
#include "story/ChaptersList.h"
#include "story/EventLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* uiSheet = "WhackAMole/treatUI.plist";
constexpr int eventZ = 10;
constexpr int treatEventZ = 1000;
constexpr int tutorialHealedZ = 102;
constexpr int tutorialLastZ = 103;
constexpr int skipZ = 50;
// The end of a healing stacks upwards: the white flash, the recovered picture over it at 101, and
// the closing events above both at 102, 103 or 1000.
constexpr int flashZ = 100;
constexpr int recoveredZ = 101;
constexpr int cureZ = 10;

int field(const ValueMap& record, const char* key) { return valueAt(record, key).asInt(); }

} // namespace

WhackAMole::WhackAMole() {
    selectFrame = ScreenArt::file("portrait/fightportrait_kuang.png");
    // The one frame moves from cell to cell and has no parent in between, so this retain is what
    // keeps it alive when a cell drops it.
    selectFrame->retain();
}

WhackAMole::~WhackAMole() {
    selectFrame->release();
    // The layer is created late in init, so it can still be null when init fails early.
    if (contentLayer)
        contentLayer->release();
}

Scene* WhackAMole::createScene() {
    Scene* scene = Scene::create();
    scene->setName("WhackAMole");
    // A layer that fails to initialise leaves an empty scene, not a null one.
    if (WhackAMole* layer = create())
        scene->addChild(layer);
    return scene;
}

bool WhackAMole::init() {
    if (!ELayer::init())
        return false;
    setName("WhackAMole");
    selectedId = Value(0);
    setStartGameEventID(0);
    SmallGames::loadCommonFrames();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(uiSheet);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Size size = Director::getInstance()->getVisibleSize();
    Sprite* background = ScreenArt::file("bg/bg_main.jpg");
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background, -1);
    // Everything that belongs to one stage goes on this layer, so a stage is cleared by removing
    // its children. The retain matches the release in the destructor.
    contentLayer = Layer::create();
    contentLayer->retain();
    addChild(contentLayer);

    // The tutorial never calls startGame here, so the price table and the list of hurt companions
    // stay unloaded on this path.
    if (m_gameManager->getisGuide()) {
        cgSprite = ScreenArt::file(formatted("WhackAMole/treat_cg_%d_1.jpg", tutorialCompanion));
        cgSprite->setPosition(Vec2(size.width / 2, size.height / 2));
        contentLayer->addChild(cgSprite);
        // The layer and the picture must exist before this call: an event that cannot play ends at
        // once, and the healing is then built inside init.
        playEvent(tutorialIntro, eventZ);
    } else {
        startGame();
    }
    return true;
}

void WhackAMole::onEnter() {
    ELayer::onEnter();
    m_gameManager->addCloudBegan(this);
}

// ---- the list

void WhackAMole::startGame() {
    // This runs again after each healing, so the list is read afresh and has to be filled before
    // reloadData asks for the number of cells.
    hurtIds = hurtTeammates();
    treatMap = FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalLanguages("data/treat.plist"));

    Size size = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    ScreenArt::particles("particle/particleStar.plist", contentLayer, Vec2(size.width / 2, size.height / 2), -1);
    if (GoldLayer* bar = GoldLayer::create(true, false)) {
        bar->setPosition(Vec2::ZERO);
        contentLayer->addChild(bar, 1);
    }
    Sprite* header = ScreenArt::file("WhackAMole/treat_header.png");
    header->setPosition(origin + Vec2(320, 720));
    contentLayer->addChild(header);
    Sprite* panel = ScreenArt::file("WhackAMole/treat_panel.png");
    panel->setPosition(origin + Vec2(320, 352));
    contentLayer->addChild(panel);
    Sprite* title = ScreenArt::file("WhackAMole/treat_title.png");
    title->setPosition(origin + Vec2(320, 500));
    contentLayer->addChild(title);
    Sprite* priceFrame = ScreenArt::file("WhackAMole/treat_price.png");
    priceFrame->setPosition(origin + Vec2(320, 190));
    contentLayer->addChild(priceFrame);

    spendLabel =
        Label::createWithSystemFont("0", "Arial", 30, Size(100, 40), TextHAlignment::LEFT, TextVAlignment::CENTER);
    spendLabel->setName("spend");
    spendLabel->setAnchorPoint(Vec2(0, 0.5f));
    spendLabel->setColor(Color3B::BLACK);
    spendLabel->setPosition(origin + Vec2(368, 190));
    contentLayer->addChild(spendLabel);

    TableView* table = TableView::create(this, Size(600, 224));
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    table->setDelegate(this);
    // With the anchor ignored, the position would set the table's lower left corner instead of its
    // centre.
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(Vec2(0.5f, 0.5f));
    table->setPosition(origin + Vec2(320, 352));
    contentLayer->addChild(table);
    table->reloadData();

    auto* back = BoMenuItemSpriteScale::itemFromNormalSprite(
        ScreenArt::frame("btn_back_m.png"), ScreenArt::frame("btn_back_m.png"), nullptr, [this](Ref*) {
            m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
            Director::getInstance()->replaceScene(MainLayer::createScene());
        });
    back->setName("btn_back_m.png");
    back->setPosition(origin + Vec2(160, 64));
    treatButton = BoMenuItemSpriteScale::itemFromNormalSprite(
        ScreenArt::frame("btn_treat.png"), ScreenArt::frame("btn_treat.png"), SmallGames::graySprite("btn_treat.png"),
        [this](Ref* sender) { treatItemClicked(sender); });
    treatButton->setName("btn_treat.png");
    // The button stays off until a cell is touched; until then selectedId is 0 or the companion of
    // the previous round.
    treatButton->setEnabled(false);
    treatButton->setPosition(origin + Vec2(480, 64));
    Menu* menu = Menu::create(back, treatButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    contentLayer->addChild(menu);
}

ssize_t WhackAMole::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(hurtIds.size()); }

ProgressTimer* WhackAMole::makeBar(const std::string& picture, float percentage) {
    ProgressTimer* bar = ProgressTimer::create(ScreenArt::file(picture));
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint at the left and a change rate along x alone make the bar fill from left to
    // right at full height.
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(percentage);
    return bar;
}

TableViewCell* WhackAMole::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell still carries the portrait and bar of another companion, and perhaps the
    // selection frame, which survives the removal through its own retain.
    cell->removeAllChildren();
    QORU_FAIL_IF(idx < 0 || static_cast<size_t>(idx) >= hurtIds.size(), cell, "WhackAMole: no companion at %zd", idx);
    std::string id = hurtIds[static_cast<size_t>(idx)].asString();
    ValueMap record = m_player->getteammateWithId(id);
    // A dead companion gets the second portrait and a hurt mark in place of the hit point bar.
    bool dead = field(record, "death") == 1;
    Sprite* portrait = ScreenArt::file("portrait/fightportrait_" + id + (dead ? "_2.png" : "_1.png"));
    portrait->setPosition(Vec2(75, 112));
    cell->addChild(portrait);
    if (dead) {
        Sprite* mark = ScreenArt::file(VeyClass::LocalLanguages("companion/mark_hurt.png"));
        mark->setScale(0.75f);
        mark->setPosition(Vec2(75, 48));
        cell->addChild(mark);
        return cell;
    }
    Sprite* barBack = ScreenArt::file("WhackAMole/treat_s_bg.png");
    barBack->setPosition(Vec2(75, 24));
    cell->addChild(barBack);
    int percentage = percentageOf(record);
    ProgressTimer* bar =
        makeBar(formatted("WhackAMole/treat_s_%d.png", barImageOf(percentage)), static_cast<float>(percentage));
    bar->setPosition(Vec2(75, 24));
    cell->addChild(bar, 1);
    return cell;
}

void WhackAMole::tableCellTouched(TableView*, TableViewCell* cell) {
    ssize_t idx = cell->getIdx();
    QORU_FAIL_IF_VOID(idx < 0 || static_cast<size_t>(idx) >= hurtIds.size(), "WhackAMole: a cell without companion");
    // The frame must leave its old cell first, since a node can have only one parent.
    selectFrame->removeFromParent();
    selectFrame->setPosition(Vec2(75, 112));
    cell->addChild(selectFrame);
    selectedId = hurtIds[static_cast<size_t>(idx)];
    updateSpendLabel(selectedId);
    // A companion whose band has no price cannot be paid for.
    treatButton->setEnabled(priceOf(selectedId).has_value());
}

// ---- the price

int WhackAMole::percentageOf(const ValueMap& companion) {
    // The result is rounded down: 45 of 120 points give 37. The product is taken in 64 bits so
    // that large hit points do not overflow, and a maximum of 0 gives 0 instead of a division by
    // zero.
    int most = field(companion, "maxHp");
    return most == 0 ? 0 : clampToInt(int64_t{field(companion, "hp")} * 100 / most);
}

// Integer division drops the last digit, so 37 gives "30", 9 gives "0" and 100 gives "100".
std::string WhackAMole::bandOf(int percentage) { return std::to_string(percentage / 10 * 10); }

// The bar pictures change at 50 and 80. hurtClicked swaps them at the same limits, so both places
// must be changed together.
int WhackAMole::barImageOf(int percentage) { return percentage < 50 ? 1 : percentage < 80 ? 2 : 3; }

// The price is the second "|" field of the companion's band, times one more for every five full
// levels. A field of 20 at level 12 gives 20 * (12 / 5 + 1) = 60. Fewer than two fields mean no
// price, which is not the same as a price of 0.
std::optional<int> WhackAMole::priceOf(const Value& companionId) {
    ValueMap record = m_player->getteammateWithId(companionId.asString());
    std::string band = bandOf(percentageOf(record));
    ValueVector fields = VeyClass::splitToValueVector(valueAt(treatMap, band).asString(), "|");
    QORU_FAIL_IF(fields.size() < 2, std::nullopt, "WhackAMole: band %s of data/treat.plist has no price", band.c_str());
    return clampToInt(int64_t{fields[1].asInt()} * (field(record, "level") / 5 + 1));
}

void WhackAMole::updateSpendLabel(const Value& companionId) {
    std::optional<int> price = priceOf(companionId);
    spendLabel->setString(price ? std::to_string(*price) : "0");
}

void WhackAMole::treatItemClicked(Ref*) {
    m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
    // The price is worked out again from the companion's record, so the label is never the source
    // of what is charged.
    std::optional<int> price = priceOf(selectedId);
    QORU_FAIL_IF_VOID(!price, "WhackAMole: no price for companion %s", selectedId.asString().c_str());
    int gold = m_player->forever.gold.asInt();
    // Gold equal to the price is enough; a refusal leaves the list and the selection as they are.
    if (gold < *price) {
        m_gameManager->addNoItemTipsLayer(this, 0);
        return;
    }
    // The charge is only in memory here; completeHealing saves it together with the restored hit
    // points.
    m_player->forever.gold = Value(addSaturated(gold, -int64_t{*price}));
    SmallGames::post("ResourcesToModify");
    contentLayer->removeAllChildrenWithCleanup(true);
    // The label and the button were freed with the layer's children, so the pointers are cleared
    // until startGame makes new ones.
    spendLabel = nullptr;
    treatButton = nullptr;
    Size size = Director::getInstance()->getVisibleSize();
    cgSprite = ScreenArt::file(formatted("WhackAMole/treat_cg_%d_1.jpg", selectedId.asInt()));
    cgSprite->setPosition(Vec2(size.width / 2, size.height / 2));
    contentLayer->addChild(cgSprite);
    // This must be set before playEvent, which may call eventEnded straight away; with any other
    // state the "hurt" event would not lead to the healing.
    treatState = 1;
    playEvent(companionEvent("hurt"), eventZ);
}

// ---- events

void WhackAMole::playEvent(int eventId, int z) {
    if (eventId != 0 && m_gameManager->addEvent(this, eventId, z, false))
        return;
    log("WhackAMole: event %d cannot play; the screen goes on as if it had ended", eventId);
    eventEnded(eventId);
}

int WhackAMole::companionEvent(const std::string& key) const {
    // The tutorial has no companion events. The 0 keeps its own events, whose ids must not be 0,
    // from matching in eventEnded, so they reach the switch there.
    if (m_gameManager->getisGuide())
        return 0;
    const Value& row = valueAt(m_gameManager->otherEventMap, selectedId.asString());
    return row.getType() == Value::Type::MAP ? valueAt(row.asValueMap(), key).asInt() : 0;
}

ValueVector WhackAMole::hurtTeammates() {
    ValueVector hurt;
    for (const Value& id : m_player->getTeammatesIds()) {
        ValueMap record = m_player->getteammateWithId(id.asString());
        // Any difference from the maximum puts a companion on the list, the dead included when
        // their points are not full.
        if (field(record, "hp") != field(record, "maxHp"))
            hurt.push_back(Value(id.asString()));
    }
    return hurt;
}

void WhackAMole::onEventFin(EventLayer* event) {
    if (event)
        eventEnded(event->geteventId());
}

void WhackAMole::eventEnded(int eventId) {
    // The state is checked along with the id because both events may be missing and share the id
    // 0: 1 means paid and not yet healed, anything else means the healing is over.
    if (eventId == companionEvent("hurt") && treatState == 1) {
        initHealing("", selectedId.asInt());
        return;
    }
    if (eventId == companionEvent("treat") && treatState != 1) {
        // The restored points are already in the record, so the healed companion no longer counts;
        // only others bring the list back.
        bool again = !hurtTeammates().empty();
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, again] {
                                       if (!again) {
                                           Director::getInstance()->replaceScene(MainLayer::createScene());
                                           return;
                                       }
                                       contentLayer->removeAllChildrenWithCleanup(true);
                                       // The recovered picture and the flash are children of the
                                       // screen, so emptying contentLayer does not remove them.
                                       // Left in place, they would cover the new list.
                                       if (cgSprite && cgSprite->getParent())
                                           cgSprite->removeFromParent();
                                       if (whiteLayer)
                                           whiteLayer->removeFromParent();
                                       // Both nodes may be freed by the removal, so the pointers
                                       // are cleared before a new round can use them.
                                       cgSprite = nullptr;
                                       whiteLayer = nullptr;
                                       startGame();
                                   }),
                                   nullptr));
        return;
    }
    // The tutorial runs as a chain: the intro leads to the healing, completeHealing plays the
    // healed event, that one leads to the last, and the last opens the chapter list.
    switch (eventId) {
    case tutorialIntro:
        initHealing("", tutorialCompanion);
        // The skip button appears only with the healing, after the intro, and only for a player
        // whose limitPower is above 50.
        if (m_gameManager->getisGuide() && m_player->forever.limitPower.asInt() > 50)
            addSkipButton();
        break;
    case tutorialHealed: playEvent(tutorialLast, tutorialLastZ); break;
    case tutorialLast: Director::getInstance()->replaceScene(ChaptersList::createScene()); break;
    default: break;
    }
}

void WhackAMole::addSkipButton() {
    Size size = Director::getInstance()->getVisibleSize();
    auto* skip =
        MenuItemSprite::create(ScreenArt::frame("btn_skip.png"), ScreenArt::frame("btn_skip.png"), [this](Ref*) {
            m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
            m_gameManager->initNowPower();
            m_gameManager->setisGuide(false);
            m_player->saveProfile();
            Director::getInstance()->replaceScene(MainLayer::createScene());
        });
    skip->setName("btn_skip.png");
    Size button = skip->getContentSize();
    // The position is the button's centre. On a screen 640 wide, a button 120 wide sits at 570 and
    // ends at 630.
    skip->setPosition(Vec2(size.width - button.width + 50, size.height - button.height));
    Menu* menu = Menu::create(skip, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, skipZ);
}

// ---- the healing game

ProgressTimer* WhackAMole::healingBar() const {
    // Looking the bar up by tag gives null once the layer has been emptied, where a stored pointer
    // would dangle.
    return contentLayer ? dynamic_cast<ProgressTimer*>(contentLayer->getChildByTag(healingBarTag)) : nullptr;
}

void WhackAMole::initHealing(const std::string&, int companionId) {
    // The flag is still set from the previous round and would make hurtClicked ignore every tap.
    healingDone = false;
    m_player->player.cureNum = Value(addSaturated(m_player->player.cureNum.asInt(), 1));
    bool tutorial = m_gameManager->getisGuide();
    ValueMap record = m_player->getteammateWithId(std::to_string(companionId));
    Size size = Director::getInstance()->getVisibleSize();
    Vec2 barPlace(size.width / 2, size.height - 32);
    Sprite* barBack = ScreenArt::file("WhackAMole/treat_l_bg.png");
    barBack->setPosition(barPlace);
    contentLayer->addChild(barBack);
    // The tutorial bar starts empty whatever the companion's real hit points are; only the bar
    // counts there.
    int percentage = tutorial ? 0 : percentageOf(record);
    ProgressTimer* bar = makeBar(formatted("WhackAMole/treat_l_%d.png", tutorial ? 1 : barImageOf(percentage)),
                                 static_cast<float>(percentage));
    bar->setPosition(barPlace);
    // The bar's tag lives on contentLayer and the wound tags on the screen, so the two sets of
    // numbers cannot clash.
    contentLayer->addChild(bar, 1, healingBarTag);

    ValueMap positions =
        FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalLanguages("data/hurtPosition.plist"));
    const Value& list = valueAt(positions, std::to_string(companionId));
    // A companion missing from the table ends up with an empty list and takes the branch below.
    hurtPositions = list.getType() == Value::Type::VECTOR ? list.asValueVector() : ValueVector();
    if (hurtPositions.empty()) {
        // No wound would ever show: the gold is paid, so the companion is healed at once.
        log("WhackAMole: companion %d has no wound positions; it is healed at once", companionId);
        if (tutorial) {
            bar->setPercentage(100);
            completeHealing(formatted("WhackAMole/treat_cg_%d.jpg", tutorialCompanion), tutorialHealed,
                            tutorialHealedZ);
            return;
        }
        // The call takes a change and not a new value: 30 of 120 points pass 90.
        m_player->teammateAttributeWithId(std::to_string(companionId), "hp",
                                          clampToInt(int64_t{field(record, "maxHp")} - field(record, "hp")));
        bar->setPercentage(100);
        completeHealing(formatted("WhackAMole/treat_cg_%d.jpg", companionId), companionEvent("treat"), treatEventZ);
        return;
    }
    // After one second a wound may appear every half second. Each lasts 2.5 seconds if it is not
    // tapped, so about five show at once when there are places enough. completeHealing stops the
    // timer by this name.
    schedule([this](float dt) { updateShowHurt(dt); }, 0.5f, Scheduler::REPEAT_FOREVER, 1.0f, "updateShowHurt");
}

void WhackAMole::updateShowHurt(float) {
    std::vector<size_t> free;
    for (size_t i = 0; i < hurtPositions.size(); ++i) {
        // A child with the tag i is the wound now showing at place i, so only places without one
        // can be drawn.
        if (!getChildByTag(static_cast<int>(i)))
            free.push_back(i);
    }
    // With every place taken this turn adds nothing; a wound that fades or is tapped frees its
    // place for a later turn.
    if (free.empty())
        return;
    // The entry's index is its tag: a place listed twice gives two entries, each with its own wound.
    size_t entry = free[static_cast<size_t>(Random::shared().below(static_cast<int>(free.size())))];
    const Value& picked = hurtPositions[entry];
    int tag = static_cast<int>(entry);
    Sprite* point = ScreenArt::file("WhackAMole/treat_btn_point.png");
    point->setName("wound");
    point->setOpacity(0);
    // The table's positions are relative to the origin point, as the other nodes of the screen
    // are.
    point->setPosition(VeyClass::stringToPointFunc(picked.asString()) + VeyClass::shared()->getOriginPoint());
    // Fading in, waiting and fading out take 0.5 + 1.5 + 0.5 seconds. RemoveSelf then frees the
    // tag, without which the place would stay taken.
    point->runAction(Sequence::create(FadeIn::create(0.5f), DelayTime::create(1.5f), FadeOut::create(0.5f),
                                      RemoveSelf::create(true), nullptr));
    addChild(point, 0, tag);

    Size area = point->getContentSize();
    // The tap target covers the point without being seen.
    Sprite* blank = Sprite::create("blank.png", Rect(0, 0, area.width, area.height));
    // Without the picture the wound is still shown, on an empty target.
    if (!blank)
        blank = Sprite::create();
    blank->setOpacity(0);
    auto* target = MenuItemSprite::create(blank, nullptr, [this](Ref* sender) { hurtClicked(sender); });
    // The target carries the wound's own tag, which is how hurtClicked finds the point to remove.
    target->setTag(tag);
    target->setPosition(Vec2(area.width / 2, area.height / 2));
    Menu* menu = Menu::create(target, nullptr);
    menu->setPosition(Vec2::ZERO);
    point->addChild(menu, 1);
}

void WhackAMole::hurtClicked(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(tapEffect);
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "WhackAMole: a wound without its button");
    if (Node* point = getChildByTag(item->getTag())) {
        // The position is read before the point is removed. The tapped item hangs below the point
        // and goes with it, so it must not be used after the removal.
        ScreenArt::particles("particle/cure.plist", this, point->getPosition(), cureZ);
        point->removeFromParentAndCleanup(true);
    }
    ProgressTimer* bar = healingBar();
    // Wounds still on the screen after the end can be tapped away, but they neither heal nor
    // finish the healing a second time.
    if (!bar || healingDone)
        return;

    if (m_gameManager->getisGuide()) {
        // The tutorial keeps its progress in the bar alone and changes no companion. Each tap adds
        // 1 to 10: from 46 a roll of 7 gives 53 and brings the second picture.
        int shown = static_cast<int>(bar->getPercentage());
        int reached = shown + Random::shared().below(10) + 1;
        if (shown < 50) {
            if (reached >= 50)
                bar->setSprite(ScreenArt::file("WhackAMole/treat_l_2.png"));
        } else if (shown < 80) {
            if (reached >= 80)
                bar->setSprite(ScreenArt::file("WhackAMole/treat_l_3.png"));
        } else if (reached >= 100) {
            bar->setPercentage(100);
            completeHealing(formatted("WhackAMole/treat_cg_%d.jpg", tutorialCompanion), tutorialHealed,
                            tutorialHealedZ);
            return;
        }
        bar->setPercentage(static_cast<float>(reached));
        return;
    }

    std::string id = selectedId.asString();
    ValueMap record = m_player->getteammateWithId(id);
    int hp = field(record, "hp");
    int most = field(record, "maxHp");
    // A companion already at full points gains nothing from the tap.
    if (hp >= most)
        return;
    // The percentage comes from the record and not from the bar. With 45 of 120 points it is 37; a
    // roll of 8 moves the bar to 45 and heals 8 * 120 / 100 = 9 points, and 54 of 120 is 45 again.
    int percentage = percentageOf(record);
    int roll = Random::shared().below(10) + 1;
    int reached = addSaturated(percentage, roll);
    // The picture is swapped only on the tap that crosses a limit.
    if (percentage < 50 && reached >= 50)
        bar->setSprite(ScreenArt::file("WhackAMole/treat_l_2.png"));
    else if (percentage >= 50 && percentage < 80 && reached >= 80)
        bar->setSprite(ScreenArt::file("WhackAMole/treat_l_3.png"));
    bar->setPercentage(static_cast<float>(std::min(reached, 100)));
    // Every tap heals at least one point, so that a small companion can be healed whole.
    int heal = std::max(1, clampToInt(int64_t{roll} * most / 100));
    m_player->teammateAttributeWithId(id, "hp", heal);
    // The record is a copy taken before the healing, so the new points are added here, in 64 bits,
    // to see whether the maximum is reached.
    if (int64_t{hp} + heal >= most) {
        log(">>>>疗伤结束");
        completeHealing(formatted("WhackAMole/treat_cg_%d.jpg", selectedId.asInt()), companionEvent("treat"),
                        treatEventZ);
    }
}

void WhackAMole::completeHealing(const std::string& recoveredPicture, int eventId, int z) {
    // Set first, so that taps during the closing animation are ignored.
    healingDone = true;
    bool tutorial = m_gameManager->getisGuide();
    if (!tutorial) {
        // This stores the gold spent and the points healed in one save. The state then leaves 1,
        // which eventEnded needs before it accepts the end of the "treat" event.
        m_player->saveProfile();
        treatState = 0;
    }
    // No new wounds appear from here on; those on the screen fade out by themselves.
    unschedule("updateShowHurt");
    whiteLayer = LayerColor::create(Color4B(255, 255, 255, 255));
    whiteLayer->setOpacity(0);
    addChild(whiteLayer, flashZ);
    whiteLayer->runAction(FadeIn::create(1.0f));
    m_gameManager->getGameAudio()->playEffect(healedEffect);
    // The picture is swapped after one second, when the flash is fully white and hides the change.
    // The event follows 1.5 seconds later, once the new picture has faded in. The picture's name
    // is captured by value because the parameter is gone by then.
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, recoveredPicture] {
                                   if (cgSprite)
                                       cgSprite->removeFromParentAndCleanup(true);
                                   Size size = Director::getInstance()->getVisibleSize();
                                   cgSprite = ScreenArt::file(recoveredPicture);
                                   cgSprite->setPosition(Vec2(size.width / 2, size.height / 2));
                                   cgSprite->setOpacity(0);
                                   addChild(cgSprite, recoveredZ);
                                   cgSprite->runAction(FadeIn::create(1.0f));
                               }),
                               DelayTime::create(1.5f), CallFunc::create([this, eventId, z] { playEvent(eventId, z); }),
                               nullptr));
}
