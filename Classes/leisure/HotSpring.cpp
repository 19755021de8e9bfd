/*
 * Runs the hot spring screen as one layer that shows either of two child layers, choseLayer or
 * bathLayer, and writes the bath itself to the profile. init asks initData which one to build;
 * startSpring leads from the chooser to the bath, while updateTime and endSpringNowSureClicked
 * lead back. On such a change dataClear first nulls the pointers to labels and buttons, then the
 * builder drops the old layer through removeViews. Touches, scheduled ticks and the
 * "HotSpringTimeChanged" event belong to the whole screen and can arrive in either view, so their
 * handlers test those pointers before using them.
 */
#include "leisure/HotSpring.h"

#include <cstdint>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "leisure/SpringCloudLayer.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Touch.h"
#include "screens/MainLayer.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The order is the unlock order, not the id order: the entry at index i opens at spring level i +
// 1. Id 2 is open at level 1, id 7 (index 3) at level 4, and id 5 comes last at level 14. The 14
// entries match maxLevel, so moving or adding an entry changes what each level unlocks.
const int companions[] = {2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 61, 62, 5};
const char* const sheet = "textures/hotSpring_default.plist";
const SEL_SCHEDULE downTick = QORU_SCHEDULE_SELECTOR(HotSpring::downUpdate);
const SEL_SCHEDULE upTick = QORU_SCHEDULE_SELECTOR(HotSpring::upUpdate);
// mainUI and endSpringNowSureClicked must pass the same selector to stop the flowers as was used
// to start them, hence one shared constant.
const SEL_SCHEDULE flowerTick = QORU_SCHEDULE_SELECTOR(HotSpring::createFlower);

Label* label(const std::string& text, float size, const Color3B& colour = Color3B(255, 255, 255)) {
    Label* shown = Label::createWithSystemFont(text, "Arial", size);
    shown->setColor(colour);
    return shown;
}

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }
Vec2 visibleOrigin() { return Director::getInstance()->getVisibleOrigin(); }
// A point of the centred 640x960 design area.
Vec2 designPoint(float x, float y) { return VeyClass::shared()->getOriginPoint() + Vec2(x, y); }
// A point measured from the bottom-left of the visible area.
Vec2 visiblePoint(float x, float y) { return visibleOrigin() + Vec2(x, y); }
// The x of the design area's left edge when 640 units are centred in the visible width: a width of
// 720 gives 40, a width of 600 gives -20. The top bars add it to their design x but measure y from
// the visible top, so they stay at the screen's edge while lining up with the centred content.
float leftOfDesign() {
    float width = visibleSize().width;
    return width != 640 ? (width - 640) / 2 : 0;
}

// The dim layer swallows every touch, so nothing below it can be touched while it is up.
void swallowTouches(LayerColor* dim, const std::function<void(Touch*)>& onEnded) {
    // Claiming the touch in onTouchBegan is what makes the listener swallow it and later receive
    // its end. The end handler is optional; when given, the lambda keeps its own copy, because the
    // reference passed in is gone by the time a finger lifts.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    if (onEnded)
        listener->onTouchEnded = [onEnded](Touch* touch, Event*) { onEnded(touch); };
    dim->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dim);
}

} // namespace

// If init fails, create gives null and the scene is returned without the layer, so a caller still
// gets a scene to show.
Scene* HotSpring::createScene() {
    Scene* scene = Scene::create();
    if (HotSpring* layer = create())
        scene->addChild(layer);
    scene->setName("HotSpring");
    return scene;
}

// The selection frame is one sprite that moves from cell to cell and at times has no parent. The
// extra retain keeps it alive in between; the destructor gives it back.
HotSpring::HotSpring() {
    selectFrame = ScreenArt::picture("portrait/fightportrait_kuang.png");
    selectFrame->retain();
}

// Balances the two retains this class takes: the selection frame's from the constructor and the
// time listener's from mainUI. The listener exists only if a bath view was ever built.
HotSpring::~HotSpring() {
    selectFrame->removeFromParent();
    selectFrame->release();
    // Only this layer's own listener: another spring made before this one is gone keeps its own.
    if (timeListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(timeListener_);
        timeListener_->release();
    }
}

bool HotSpring::init() {
    if (!ELayer::init())
        return false;
    setName("HotSpring");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(VeyClass::LocalLanguages(sheet));

    // This listener serves both views: holds on the plus and minus signs in the chooser, and
    // double taps in the bath view.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Sprite* background = ScreenArt::picture("bg/bg_ny.jpg");
    background->setPosition(visibleOrigin() + Vec2(visibleSize().width / 2, visibleSize().height / 2));
    addChild(background, -1);

    lastTapTime = 0;
    // initData must run first, since both builders depend on what it fills: the table reads
    // personList, and randEvent, called by mainUI, reads personId.
    if (initData())
        mainUI();
    else
        initChoseUI();

    // Added beside the views rather than inside one, so the bar stays when removeViews replaces
    // them; its z of 10 keeps it above them.
    if (GoldLayer* bar = GoldLayer::create(false, false)) {
        bar->setPosition(0, 0);
        addChild(bar, 10);
    }
    return true;
}

void HotSpring::onEnter() {
    ELayer::onEnter();
    getGameManager()->addCloudBegan(this);
}

// The sheet's name goes through LocalLanguages just as in init, so the frames taken out are those
// of the file that was loaded.
void HotSpring::onExit() {
    ELayer::onExit();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(VeyClass::LocalLanguages(sheet));
}

// hotSpringTimeLine holds the second at which the bath ends, not its length. The comparison is
// strict, so in the ending second itself the bath already counts as over.
bool HotSpring::isBathRunning() { return VeyClass::getNowTime() < getPlayer()->forever.hotSpringTimeLine.asInt64(); }

// Returns a copy, so a caller may keep the row while the level changes. A level the table lacks
// gives an empty map, which isTopLevel treats as the top; that is why callers ask isTopLevel
// before they act on "hours" or "diamond".
ValueMap HotSpring::levelRow() {
    const Value& row = valueAt(getGameManager()->hotSpringsLevelMap, getPlayer()->forever.hotSpringLevel.asString());
    if (row.getType() != Value::Type::MAP) {
        log("HotSpring: spring level %d has no row", getPlayer()->forever.hotSpringLevel.asInt());
        return ValueMap();
    }
    return row.asValueMap();
}

// Rebuilds the list from scratch, so a second call does not double it. Without a bath personId
// becomes 0, which randEvent takes as "no one here"; initChoseUI then sets it to the first
// companion.
bool HotSpring::initData() {
    personList.clear();
    for (int id : companions)
        personList.push_back(Value(id));
    if (!isBathRunning()) {
        personId = 0;
        return false;
    }
    personId = getPlayer()->forever.hotSpringPersonID.asInt();
    // A bath in the profile whose clock is not counting (the game was opened straight onto this screen)
    // is resumed, so the view counts down instead of standing at 00:00:00.
    if (getGameManager()->getHotSpringTime() < 1)
        getGameManager()->initHotSpringTime();
    return true;
}

bool HotSpring::isTopLevel(const ValueMap& row) {
    // A level without a row cannot be left, as the highest one cannot.
    return getPlayer()->forever.hotSpringLevel.asInt() >= maxLevel || row.empty();
}

// The hours needed are inclusive: with 20 asked, 20 bathed is enough. The top is tested first so
// that an empty row is never read as asking for nothing. levelUpClicked does not lower
// hotSpringHours, so the next level's "hours" is compared with the same running count.
bool HotSpring::canLevelUp(const ValueMap& row) {
    return !isTopLevel(row) && getPlayer()->forever.hotSpringHours.asInt() >= valueAt(row, "hours").asInt();
}

// Leaves both layer pointers null, which createFlower and updateTime read as "no bath view". The
// selection frame is detached apart from its cell, and personTable is cleared because the table
// was a child of choseLayer. The label and button pointers are dataClear's part.
void HotSpring::removeViews() {
    if (bathLayer) {
        bathLayer->removeFromParent();
        bathLayer = nullptr;
    }
    if (choseLayer) {
        choseLayer->removeFromParent();
        choseLayer = nullptr;
    }
    selectFrame->removeFromParent();
    personTable = nullptr;
}

// Nulls pointers without removing their nodes; the builder called next does that. Run it when
// leaving a view, as step, stopStepping and updateTime take a null here to mean that the control
// is not on screen.
void HotSpring::dataClear() {
    selectFrame->removeFromParent();
    minusSprite = nullptr;
    plusSprite = nullptr;
    hoursLabel = nullptr;
    timeLabel = nullptr;
    costLabel = nullptr;
    powerBar = nullptr;
}

// Also called while the chooser is already up, after a level rise, to redraw it. In that case the
// old button and label pointers are not cleared first but replaced further down, and nothing in
// between reads them.
void HotSpring::initChoseUI() {
    removeViews();
    // The bath's sound belongs to the bath view; it does not play on over the chooser.
    stopActionByTag(bathSoundTag);
    // Must agree with the starting texts below: hoursLabel shows "1" and costLabel the price of
    // one hour. After this, step is what changes the number and both labels together.
    bathHours = 1;
    // The first companion is chosen when the chooser is built; rebuilt cells keep the player's choice.
    personId = valueAt(personList, 0).asInt();
    getGameManager()->getGameAudio()->playMusci(chooserMusic);

    choseLayer = Layer::create();
    choseLayer->setPosition(0, 0);
    addChild(choseLayer);

    const ValueMap row = levelRow();
    const boForever& account = getPlayer()->forever;
    int level = account.hotSpringLevel.asInt();
    int hours = account.hotSpringHours.asInt();
    int need = valueAt(row, "hours").asInt();
    Size visible = visibleSize();
    float x0 = leftOfDesign();

    Sprite* backdrop = ScreenArt::picture("bg_spring_choose.jpg");
    backdrop->setPosition(designPoint(320, 831));
    choseLayer->addChild(backdrop);
    Sprite* wave = ScreenArt::picture("wave_1.png");
    wave->setFlippedY(true);
    wave->setAnchorPoint(Vec2(0.5f, 1));
    wave->setPosition(visiblePoint(visible.width / 2, visible.height));
    choseLayer->addChild(wave);

    float barY = visible.height - 32;
    Sprite* timeIcon = ScreenArt::picture("icon_spring_time.png");
    timeIcon->setPosition(visiblePoint(x0 + 240, barY));
    choseLayer->addChild(timeIcon);
    Sprite* diamondIcon = ScreenArt::picture("icon_spring_diamond.png");
    diamondIcon->setPosition(visiblePoint(x0 + 552, barY));
    choseLayer->addChild(diamondIcon);
    Label* levelLabel = label(formatted("%d", level), 24);
    levelLabel->setPosition(visiblePoint(x0 + 160, barY));
    choseLayer->addChild(levelLabel);
    Label* periodLabel = label(formatted("%d", valueAt(row, "time").asInt()), 24);
    periodLabel->setPosition(visiblePoint(x0 + 416, barY));
    choseLayer->addChild(periodLabel);
    Label* diamondLabel = label(formatted("%d", account.diamond.asInt()), 24);
    diamondLabel->setAnchorPoint(Vec2(1, 0.5f));
    diamondLabel->setPosition(visiblePoint(x0 + 616, barY));
    choseLayer->addChild(diamondLabel);

    Sprite* frame = ScreenArt::picture("kuang_spring_choose.png");
    frame->setPosition(designPoint(320, 363));
    choseLayer->addChild(frame);
    Sprite* title = ScreenArt::picture("w_spring_choice.png");
    title->setPosition(designPoint(320, 547));
    choseLayer->addChild(title);

    // The table is 576 wide and a cell 144, so four companions show at once. Its position is its
    // lower left corner: subtracting half of each side, 288 and 112, centres it on design point
    // (320, 393).
    personTable = TableView::create(this, Size(576, 224));
    personTable->setDirection(ScrollView::Direction::HORIZONTAL);
    personTable->setDelegate(this);
    personTable->setPosition(designPoint(320 - 288, 393 - 112));
    choseLayer->addChild(personTable);
    // Builds the cells through tableCellAtIndex, which compares each companion with personId to
    // place the selection frame; personId therefore has to be set before this.
    personTable->reloadData();

    // Opens the dialog whatever the level or hours; levelUpFrame decides whether it offers the
    // rise or just tells how things stand.
    MenuItem* levelUp = ScreenArt::pictureButton("btn_springup.png", [this](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        levelUpFrame();
    });
    levelUp->setPosition(visiblePoint(72, visible.height - 148));
    ParticleSystemQuad* sparkle = ParticleSystemQuad::create("particle/particleButton.plist");
    sparkle->setPosition(levelUp->getContentSize().width / 2, levelUp->getContentSize().height / 2);
    levelUp->addChild(sparkle);

    // The top is tested first, because at a level without a row "need" has no meaning. Otherwise
    // the hint counts down the missing hours: 20 needed and 13 bathed shows 7. The subtraction is
    // done in 64 bits and then clamped, so extreme values cannot overflow int.
    Label* hint = nullptr;
    if (isTopLevel(row))
        hint = label("温泉已达最高级", 18);
    else if (hours < need)
        hint = label(formatted("已泡温泉%d小时\n", hours) +
                         formatted("再泡%d小时后可升级", clampToInt(int64_t{need} - hours)),
                     20);
    else
        hint = label("温泉可升级", 18);
    hint->setAnchorPoint(Vec2(0, 1));
    hint->setPosition(visiblePoint(20, visible.height - 220));
    choseLayer->addChild(hint);

    Sprite* hoursRow = ScreenArt::picture("w_spring_time.png");
    hoursRow->setPosition(designPoint(320, 211));
    choseLayer->addChild(hoursRow);
    // The two signs are plain sprites, not menu items: onTouchBegan tests them by hand, so that a
    // press can step at once and then repeat while held. Both are created here and nulled together
    // in dataClear, which lets stopStepping test just one of them.
    minusSprite = ScreenArt::picture("btn_mark_jian.png");
    minusSprite->setPosition(designPoint(224, 240));
    choseLayer->addChild(minusSprite);
    hoursLabel = label("1", 30);
    hoursLabel->setPosition(designPoint(304, 240));
    choseLayer->addChild(hoursLabel);
    plusSprite = ScreenArt::picture("btn_mark_jia.png");
    plusSprite->setPosition(designPoint(416, 240));
    choseLayer->addChild(plusSprite);
    costLabel = label(formatted("%d", pricePerHour), 30, Color3B(0, 0, 0));
    costLabel->setAnchorPoint(Vec2(0, 0.5f));
    costLabel->setPosition(designPoint(384, 180));
    choseLayer->addChild(costLabel);

    Sprite* lowerWave = ScreenArt::picture("wave_1.png");
    lowerWave->setPosition(designPoint(320, 40));
    choseLayer->addChild(lowerWave, -1);

    MenuItem* back = ScreenArt::pictureButton("btn_back_m.png", [this](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        log("返回啦！");
        Director::getInstance()->replaceScene(MainLayer::createScene());
    });
    back->setPosition(designPoint(160, 60));
    MenuItem* start = ScreenArt::pictureButton("btn_start.png", [this](Ref* sender) { startSpring(sender); });
    start->setPosition(designPoint(480, 60));
    Menu* menu = Menu::create(levelUp, back, start, nullptr);
    menu->setPosition(0, 0);
    choseLayer->addChild(menu);
}

Size HotSpring::cellSizeForTable(TableView*) { return Size(144, 224); }

ssize_t HotSpring::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(personList.size()); }

// Recycled cells are emptied and filled again for the new index, so all that a cell shows must be
// derived here from idx, the spring level and personId.
TableViewCell* HotSpring::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (cell) {
        // The shared frame is taken out before the cell is emptied. If this index holds the chosen
        // companion it is put back below; otherwise it waits without a parent until that
        // companion's cell is built again.
        if (selectFrame->getParent() == cell)
            selectFrame->removeFromParent();
        cell->removeAllChildren();
    } else {
        cell = TableViewCell::create();
    }
    int companion = valueAt(personList, static_cast<size_t>(idx)).asInt();
    Sprite* portrait = ScreenArt::picture(formatted("portrait/fightportrait_%d_1.png", companion));
    portrait->setPosition(72, 112);
    cell->addChild(portrait);
    // idx counts from 0 and levels from 1. At level 3 the indexes 0 to 2 are open, and index 3 is
    // covered with a label naming level 4. tableCellTouched uses the same test; keep the two
    // alike.
    if (idx >= getPlayer()->forever.hotSpringLevel.asInt()) {
        Sprite* lock = ScreenArt::picture("kuang_spring.png");
        lock->setPosition(72, 112);
        cell->addChild(lock);
        Label* unlock = Label::createWithSystemFont(formatted("温泉等级*%ld可解锁", static_cast<long>(idx + 1)),
                                                    "Arial", 22, Size(120, 0), TextHAlignment::CENTER);
        unlock->setColor(Color3B(255, 255, 255));
        unlock->setPosition(72, 40);
        // A child of the lock picture, so its position is measured from the lock's corner, not the
        // cell's.
        lock->addChild(unlock);
    }
    if (companion == personId) {
        selectFrame->removeFromParent();
        selectFrame->setPosition(72, 112);
        cell->addChild(selectFrame, 1);
    }
    return cell;
}

// A touch on a locked companion leaves the choice as it was, so startSpring, which stores personId
// without testing it again, gets an unlocked one from here. The frame is moved by hand, with no
// reload of the table.
void HotSpring::tableCellTouched(TableView*, TableViewCell* cell) {
    ssize_t idx = cell->getIdx();
    if (idx >= getPlayer()->forever.hotSpringLevel.asInt())
        return;
    selectFrame->removeFromParent();
    selectFrame->setPosition(72, 112);
    cell->addChild(selectFrame, 1);
    personId = valueAt(personList, static_cast<size_t>(idx)).asInt();
}

// Returns true even when neither sign is hit, because onTouchEnded needs the end of any touch to
// notice double taps in the bath view. A bounding box is in the parent's coordinates, hence the
// conversion through the parent.
bool HotSpring::onTouchBegan(Touch* touch, Event*) {
    holdTicks = 0;
    if (minusSprite &&
        minusSprite->getBoundingBox().containsPoint(minusSprite->getParent()->convertTouchToNodeSpace(touch))) {
        log("-------");
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        minusSprite->setScale(1.1f);
        // The tick starts with the press, but its first two calls do nothing, so a short tap
        // changes the hours once, through the direct step below.
        schedule(downTick, 0.1f);
        step(-1);
    } else if (plusSprite &&
               plusSprite->getBoundingBox().containsPoint(plusSprite->getParent()->convertTouchToNodeSpace(touch))) {
        log("++++++");
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        plusSprite->setScale(1.1f);
        schedule(upTick, 0.1f);
        step(1);
    }
    return true;
}

// A double tap here means two touches that end within the same clock second, as getNowTime counts
// whole seconds. Taps ending at 100 and 100 play an event; taps at 100 and 101 do not, however
// close they were. A third tap in the same second plays another.
void HotSpring::onTouchEnded(Touch*, Event*) {
    stopStepping();
    if (!isBathRunning())
        return;
    int64_t now = VeyClass::getNowTime();
    if (now == lastTapTime)
        randEvent();
    lastTapTime = now;
}

// A touch the phone cancels is no tap: it only ends a hold.
void HotSpring::onTouchCancelled(Touch*, Event*) { stopStepping(); }

void HotSpring::stopStepping() {
    // The test also protects the flowers: unscheduleAllCallbacks stops every tick of this layer,
    // flowerTick included. In the bath view minusSprite is null, so lifting a finger there leaves
    // the flowers running.
    if (minusSprite) {
        minusSprite->setScale(1);
        plusSprite->setScale(1);
        unscheduleAllCallbacks();
    }
}

// A step out of range does nothing at all, not even a sound: at 10 hours a further +1 gives 11 and
// returns. From 4 hours, +1 shows 5 hours and a cost of 10.
void HotSpring::step(int delta) {
    int hours = bathHours + delta;
    if (hours < 1 || hours > maxHours)
        return;
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    bathHours = hours;
    if (hoursLabel)
        hoursLabel->setString(formatted("%d", bathHours));
    if (costLabel)
        costLabel->setString(formatted("%d", pricePerHour * bathHours));
}

// The press has already taken one step and set holdTicks to 0. Ticks 1 and 2 are skipped, so
// repeating begins about 0.3 seconds into the hold and goes on every 0.1 seconds. upUpdate works
// the same way.
void HotSpring::downUpdate(float) {
    if (++holdTicks > 2)
        step(-1);
}

void HotSpring::upUpdate(float) {
    if (++holdTicks > 2)
        step(1);
}

// Pays and records the bath, then changes view. For 3 hours the price is 6 diamonds and the end is
// set 10800 seconds ahead. With too few diamonds it returns before anything is written, and the
// chooser stays as it was.
void HotSpring::startSpring(Ref*) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    log("开始泡温泉啦！");
    int price = pricePerHour * bathHours;
    boForever& account = getPlayer()->forever;
    if (account.diamond.asInt() < price) {
        getGameManager()->addNoItemTipsLayer(this, 1);
        return;
    }
    account.diamond = Value(account.diamond.asInt() - price);
    account.hotSpringTimeLine = Value(VeyClass::getNowTime() + 3600 * bathHours);
    account.hotSpringTimeHour = Value(bathHours);
    account.hotSpringPersonID = Value(personId);
    // The profile and the clock are both set before mainUI, which takes the picture from
    // hotSpringPersonID and the first countdown text from the manager's clock.
    getGameManager()->initHotSpringTime();
    getPlayer()->saveProfile();
    dataClear();
    mainUI();
}

// ---- the bath view

void HotSpring::mainUI() {
    removeViews();
    getGameManager()->getGameAudio()->playMusci(bathMusic);
    // One sound loop however many baths start in one visit.
    if (!getActionByTag(bathSoundTag)) {
        GameAudio* audio = getGameManager()->getGameAudio();
        // Runs on this layer, not on bathLayer, so removing the bath view does not end it;
        // initChoseUI stops it by its tag. The sound comes first in the sequence, so it is heard
        // at once and then every 12 seconds.
        Action* loop =
            RepeatForever::create(Sequence::create(CallFunc::create([audio] { audio->playEffect(bathSoundEffect); }),
                                                   DelayTime::create(bathSoundInterval), nullptr));
        loop->setTag(bathSoundTag);
        runAction(loop);
    }

    bathLayer = Layer::create();
    bathLayer->setPosition(0, 0);
    addChild(bathLayer);

    Size visible = visibleSize();
    float x0 = leftOfDesign();
    // The companion comes from the profile, so a bath resumed after the scene was left shows the
    // one who started it.
    Sprite* bath = ScreenArt::picture(formatted("cg/spring_cg_%d.jpg", getPlayer()->forever.hotSpringPersonID.asInt()));
    bath->setPosition(visiblePoint(visible.width / 2, visible.height / 2));
    bathLayer->addChild(bath, -1);
    if (SpringCloudLayer* steam = SpringCloudLayer::createSpringCloudLayer())
        bathLayer->addChild(steam, -1);

    Sprite* wave = ScreenArt::picture("wave_1.png");
    wave->setFlippedY(true);
    wave->setAnchorPoint(Vec2(0.5f, 1));
    wave->setPosition(visiblePoint(visible.width / 2, visible.height));
    bathLayer->addChild(wave, 10);

    float barY = visible.height - 32;
    Sprite* powerIcon = ScreenArt::picture("icon_spring_power.png");
    powerIcon->setPosition(visiblePoint(x0 + 212, barY));
    bathLayer->addChild(powerIcon, 10);
    Sprite* clockIcon = ScreenArt::picture("icon_spring_clock.png");
    clockIcon->setPosition(visiblePoint(x0 + 528, barY));
    bathLayer->addChild(clockIcon, 10);
    if ((powerBar = ProgressTimer::create(ScreenArt::picture("main_tili_bar.png")))) {
        powerBar->setType(ProgressTimer::Type::BAR);
        // The midpoint at the left edge and a change rate along x alone make the bar grow from
        // left to right at full height.
        powerBar->setMidpoint(Vec2(0, 0.5f));
        powerBar->setBarChangeRate(Vec2(1, 0));
        powerBar->setAnchorPoint(Vec2(0, 0.5f));
        powerBar->setPosition(visiblePoint(x0 + 240, barY));
        powerBar->setPercentage(powerPercent());
        bathLayer->addChild(powerBar, 10);
    }
    timeLabel = label(formatTime(), 24);
    timeLabel->setAnchorPoint(Vec2(1, 0.5f));
    timeLabel->setPosition(visiblePoint(x0 + 616, barY));
    bathLayer->addChild(timeLabel, 10);

    MenuItem* back = ScreenArt::pictureButton(VeyClass::LocalLanguages("companion/btn_back_ss.png"), [this](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        Director::getInstance()->replaceScene(MainLayer::createScene());
    });
    back->setAnchorPoint(Vec2(0, 1));
    back->setPosition(visiblePoint(0, visible.height - 70));
    MenuItem* end = ScreenArt::pictureButton("btn_springend.png", [this](Ref* sender) { endSpringNowClicked(sender); });
    end->setAnchorPoint(Vec2(1, 1));
    end->setPosition(visiblePoint(visible.width - 30, visible.height - 70));
    Menu* menu = Menu::create(back, end, nullptr);
    menu->setPosition(0, 0);
    bathLayer->addChild(menu, 10);

    // One listener for the layer's life, however many baths it shows.
    if (!timeListener_) {
        timeListener_ = EventListenerCustom::create("HotSpringTimeChanged", [this](EventCustom*) { updateTime(); });
        timeListener_->retain();
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(timeListener_, this);
    }
    // A bath that ran out leaves this tick scheduled, as updateTime does not stop it. Dropping it
    // first makes a new bath start with a full interval and a single tick.
    unschedule(flowerTick);
    schedule(flowerTick, flowerInterval);
    randEvent();
    log("泡温泉界面");
}

// Splits the remaining seconds by division: 7325 gives 2 hours, then 125 / 60 = 2 minutes, then 5
// seconds, shown as 02:02:05.
std::string HotSpring::formatTime() {
    int seconds = getGameManager()->getHotSpringTime();
    int hours = seconds / 3600;
    int minutes = (seconds - 3600 * hours) / 60;
    seconds = seconds - 3600 * hours - 60 * minutes;
    return formatted("%02d:%02d:%02d", hours, minutes, seconds);
}

// Multiplies before dividing, in 64 bits, so the product cannot overflow int. The division drops
// the fraction: 45 of 60 gives 75, 1 of 3 gives 33. A limit of 0 or less gives an empty bar
// instead of a division by zero.
float HotSpring::powerPercent() {
    int limit = getPlayer()->forever.limitPower.asInt();
    return limit > 0 ? static_cast<float>(int64_t(getPlayer()->player.power.asInt()) * 100 / limit) : 0;
}

// While the chooser is up both pointers and bathLayer are null, so a tick then does nothing. The
// bathLayer test also makes the change back happen once per bath, since initChoseUI sets it to
// null.
void HotSpring::updateTime() {
    if (timeLabel)
        timeLabel->setString(formatTime());
    if (powerBar)
        powerBar->setPercentage(powerPercent());
    // The manager has already credited the bath's hours and saved before it posted the last tick.
    if (getGameManager()->getHotSpringTime() < 1 && bathLayer) {
        dataClear();
        initChoseUI();
    }
}

void HotSpring::createFlower(float) {
    // The tick may still be scheduled after a bath has run out; with no bath view there is nothing
    // to add a flower to.
    if (!bathLayer)
        return;
    int kind = Random::shared().below(3);
    Size visible = visibleSize();
    ParticleSystemQuad* flower = ParticleSystemQuad::create(formatted("particle/springFlower_%d.plist", kind));
    // A definition that could not be read gives an emitter that has already ended and would never leave.
    if (!flower->isActive())
        return;
    // Spreads the three kinds over the width, starting 20 above the top edge. At a width of 640,
    // kinds 0, 1 and 2 start at x = 96, 320 and 544.
    flower->setPosition(visiblePoint(visible.width * 0.5f + (kind - 1) * 0.35f * visible.width, visible.height + 20));
    // Covers emitters that end by themselves; the ones that never end are taken away by the timed
    // action below.
    flower->setAutoRemoveOnFinish(true);
    bathLayer->addChild(flower, 1);
    // An emitter without an end would pile up, one every few seconds for hours.
    if (flower->getDuration() == ParticleSystem::DURATION_INFINITY)
        flower->runAction(Sequence::create(DelayTime::create(flowerLife), RemoveSelf::create(), nullptr));
}

// Called when the bath view opens and on a double tap. The events are listed under the companion's
// id as text, so personId 2 looks up "2"; a companion with no list, or an empty one, plays
// nothing. The empty case must return before the draw, which needs at least one entry.
void HotSpring::randEvent() {
    if (personId == 0) {
        log("现在不播放事件了");
        return;
    }
    const Value& entry = valueAt(getGameManager()->hotSpringEventMap, formatted("%d", personId));
    if (entry.getType() != Value::Type::VECTOR || entry.asValueVector().empty())
        return;
    const ValueVector& events = entry.asValueVector();
    int eventId = valueAt(events, static_cast<size_t>(Random::shared().below(static_cast<int>(events.size())))).asInt();
    getGameManager()->addEvent(this, eventId, modalZ, false);
}

// ---- the dialogs

LayerColor* HotSpring::addModal(int z, int tag, Sprite*& panel) {
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    dim->setPosition(0, 0);
    addChild(dim, z, tag);
    panel = ScreenArt::picture("pop_1.png");
    panel->setPosition(visibleOrigin() + Vec2(visibleSize().width / 2, visibleSize().height / 2));
    dim->addChild(panel);
    ScreenArt::popIn(panel);
    return dim;
}

void HotSpring::closeModal(LayerColor* dim) {
    Node* panel = dim->getChildren().empty() ? nullptr : dim->getChildren().front();
    if (!panel) {
        dim->removeFromParent();
        return;
    }
    ScreenArt::popOut(dim, panel);
}

// No end handler is passed, so a tap beside the panel is swallowed without closing it; the player
// has to answer with one of the two buttons.
void HotSpring::endSpringNowClicked(Ref*) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Sprite* panel = nullptr;
    LayerColor* dim = addModal(modalZ, endDialogTag, panel);
    swallowTouches(dim, nullptr);
    Size size = panel->getContentSize();

    Sprite* text = ScreenArt::picture("w_springend.png");
    text->setPosition(size.width * 0.5f, size.height * 0.66f);
    panel->addChild(text);
    MenuItem* close = ScreenArt::pictureButton("btn_x.png", [this, dim](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        closeModal(dim);
    });
    close->setPosition(size.width - 30, size.height - 30);
    MenuItem* sure =
        ScreenArt::pictureButton("btn_sure_m.png", [this](Ref* sender) { endSpringNowSureClicked(sender); });
    sure->setPosition(size.width * 0.5f, size.height * 0.25f);
    Menu* menu = Menu::create(close, sure, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

void HotSpring::endSpringNowSureClicked(Ref*) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    // Removes the dialog at once rather than through closeModal, as the whole view below it is
    // replaced in the same call.
    removeChildByTag(endDialogTag);
    unschedule(flowerTick);
    dataClear();
    initChoseUI();
    GameManager* manager = getGameManager();
    // The clock stops here, so that no later tick builds the chooser a second time.
    manager->stopUpdateHotSpringTime();
    boForever& account = getPlayer()->forever;
    // One second in the past makes the strict test in isBathRunning fail from this moment on.
    account.hotSpringTimeLine = Value(VeyClass::getNowTime() - 1);
    account.hotSpringTimeHour = Value(0);
    // The bath is over: the manager restores the normal stamina period, clears its clock and saves.
    manager->initHotSpringTime();
}

void HotSpring::levelUpFrame() {
    Sprite* panel = nullptr;
    LayerColor* dim = addModal(levelUpZ, levelUpFrameTag, panel);
    // Any touch that ends outside the panel closes the dialog. The panel's box is in the dim
    // layer's coordinates, so the touch is converted to the same space.
    swallowTouches(dim, [this, dim, panel](Touch* touch) {
        if (!panel->getBoundingBox().containsPoint(dim->convertTouchToNodeSpace(touch)))
            closeModal(dim);
    });

    const ValueMap row = levelRow();
    int hours = getPlayer()->forever.hotSpringHours.asInt();
    int need = valueAt(row, "hours").asInt();
    bool top = isTopLevel(row);
    Label* text = nullptr;
    if (top)
        text = label("温泉已达最高级", 18, Color3B(0, 0, 0));
    else if (hours < need)
        text = label(formatted("再泡%d小时温泉即可升级", clampToInt(int64_t{need} - hours)), 30, Color3B(0, 0, 0));
    else
        text = label(formatted("是否花费%d花晶石升级温泉", valueAt(row, "diamond").asInt()), 30, Color3B(0, 0, 0));
    text->setPosition(280, 220);
    panel->addChild(text);

    // The buttons appear just when a rise is possible. At the top level or with hours missing the
    // panel holds text alone, and a tap beside it is the way out.
    if (canLevelUp(row)) {
        MenuItem* levelUp =
            ScreenArt::pictureButton("btn_leveup_2.png", [this](Ref* sender) { levelUpClicked(sender); });
        levelUp->setPosition(405, 80);
        MenuItem* back = ScreenArt::pictureButton("btn_back_s.png", [this, dim](Ref*) {
            getGameManager()->getGameAudio()->playEffect(clickEffect);
            closeModal(dim);
        });
        back->setPosition(155, 80);
        Menu* menu = Menu::create(levelUp, back, nullptr);
        menu->setPosition(0, 0);
        panel->addChild(menu);
    }
    log("level up frame");
}

void HotSpring::levelUpClicked(Ref*) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    const ValueMap row = levelRow();
    int price = valueAt(row, "diamond").asInt();
    boForever& account = getPlayer()->forever;
    // Judged again as it pays: the level may have risen since the frame was built.
    if (!canLevelUp(row)) {
        log("HotSpring: spring level %d cannot rise with %d hours bathed", account.hotSpringLevel.asInt(),
            account.hotSpringHours.asInt());
        return;
    }
    // Too few diamonds shows the tip and leaves the dialog open, with neither diamonds nor level
    // changed.
    if (account.diamond.asInt() < price) {
        getGameManager()->addNoItemTipsLayer(this, 1);
        return;
    }
    account.diamond = Value(account.diamond.asInt() - price);
    // Raised before initChoseUI, which reads the level anew for its lock covers and hint: going
    // from 3 to 4 opens index 3, companion 7. The rebuild also sets the hours back to 1 and the
    // choice back to the first companion.
    account.hotSpringLevel = Value(account.hotSpringLevel.asInt() + 1);
    // The dialog is a child of this layer, not of choseLayer, so rebuilding the chooser does not
    // remove it; it has to be closed here.
    if (auto* dim = static_cast<LayerColor*>(getChildByTag(levelUpFrameTag)))
        closeModal(dim);
    getPlayer()->saveProfile();
    initChoseUI();
}
