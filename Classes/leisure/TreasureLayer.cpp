/*
 * Runs a pop-up with two chests that share their code and differ in a Chest record. init builds
 * both panels and asks the server for the time; the reply sets the countdowns, which a one-second
 * tick then lowers. A press either spends diamonds and opens the chest at once, or notes the chest
 * in pendingChest and shows a video, whose end event settles the voucher or the clock and then
 * opens it. Both ways lead to draw, which grants the goods and saves the profile, so the cost of
 * an opening must be changed in memory before that.
 */
#include "leisure/TreasureLayer.h"

#include <algorithm>

#include "bridge/Plovex_android.h"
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
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "server/HttpServer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* countdownTick = "updateCountdownTime";
constexpr const char* freeImage = "btn_openfree.png";
const Color3B darkRed(133, 0, 0);

// Swallows every touch, so nothing under the layer can be touched.
void swallowTouches(Node* layer, std::function<void()> onEnded = nullptr) {
    // Returning true from onTouchBegan claims the touch; without that nothing would be swallowed
    // and onEnded would not run.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    if (onEnded)
        listener->onTouchEnded = [onEnded](Touch*, Event*) { onEnded(); };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

void showParticles(Node* parent) {
    Size visible = Director::getInstance()->getVisibleSize();
    ScreenArt::particles("particle/showSpecialGift.plist", parent, Vec2(visible.width / 2, visible.height / 2), 15);
}

} // namespace

const TreasureLayer::Chest& TreasureLayer::jinNang() {
    // Four extra ids stand against three draws, so the pool suffices even when giftProps is empty.
    // In liHe ten extra ids cover ten draws in the same way.
    static const Chest chest{jinNangVoucher,   jinNangPeriod,  "lastOpenJinNangTime", jinNangPrice, 3,
                             {69, 67, 75, 77}, "btn_open8.png"};
    return chest;
}

const TreasureLayer::Chest& TreasureLayer::liHe() {
    static const Chest chest{liHeVoucher,     liHePeriod, "lastOpenLiHeTime",
                             liHePrice,       10,         {69, 67, 75, 77, 84, 86, 88, 90, 92, 25},
                             "btn_open28.png"};
    return chest;
}

TreasureLayer* TreasureLayer::createTreasureLayer() {
    auto* layer = new TreasureLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TreasureLayer::~TreasureLayer() {
    // Only this pop-up's own listeners go: other screens may hear the same events.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Both pointers are still null if init failed before making the listeners, and
    // createTreasureLayer deletes the layer in that case.
    if (videoListener)
        dispatcher->removeEventListener(videoListener);
    if (clockListener)
        dispatcher->removeEventListener(clockListener);
}

bool TreasureLayer::init() {
    if (!ELayer::init())
        return false;
    setName("TreasureLayer");
    // One frame stands for the whole sheet: when it is cached, the sheet is not loaded again.
    if (!SpriteFrameCache::getInstance()->findSpriteFrame(freeImage))
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("treasure.plist");
    jinNangCount = 0;
    liHeCount = 0;
    jinNangCountdown = liHeCountdown = 0;
    jinNangClockCounted = liHeClockCounted = false;
    pendingChest = 0;
    // Zero marks the clock as not arrived, so a time left by an earlier request frees nothing. It
    // must be set before the panels are built, because buildChest already asks canGetForFree;
    // until the reply only a voucher makes a chest free.
    getGameManager()->setNowTimeFromServer(0);

    Size visible = Director::getInstance()->getVisibleSize();
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 180));
    shade->setContentSize(visible);
    swallowTouches(shade);
    addChild(shade, -1);

    // The chest opens 0.2 seconds after the event, through an action on this layer, and not inside
    // the event's dispatch.
    videoListener = EventListenerCustom::create("showTVAdsEnd", [this](EventCustom*) {
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { showTVAdsEnd(); }), nullptr));
    });
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(videoListener, this);
    clockListener =
        EventListenerCustom::create("getTimeFromServerSuccess", [this](EventCustom*) { updateUIAfterGetTime(); });
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(clockListener, this);

    Vec2 origin = VeyClass::shared()->getOriginPoint();
    VeyClass::addSprite("title_bg.png", origin + Vec2(320, 900), this, 0);
    Sprite* title = ScreenArt::frame("title_baowu.png");
    title->setPosition(origin + Vec2(320, 900));
    addChild(title);

    // The clock handler uses the labels made here without a null check, so both panels must exist
    // before the time request goes out.
    initJinNangUI();
    initLiHeUI();

    // The sound comes first because the removal can destroy this layer, through which the game
    // manager is reached.
    BoMenuItemSpriteScale* back =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_back_m.png"), nullptr, nullptr, [this](Ref*) {
            getGameManager()->getGameAudio()->playEffect(backEffect);
            removeFromParent();
        });
    back->setPosition(origin + Vec2(320, 100));
    back->setName("back");
    Menu* menu = Menu::create(back, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 1);

    HttpServer::getInstance()->sendTimeRequest();
    return true;
}

Value& TreasureLayer::lastOpen(const Chest& chest) {
    // The result is a reference into the profile: assigning to it in endVideoFor changes the
    // stored time, which the next save writes. A voucher other than jinNangVoucher is taken as the
    // LiHe chest's.
    boForever& forever = getPlayer()->forever;
    return chest.voucher == jinNangVoucher ? forever.lastOpenJinNangTime : forever.lastOpenLiHeTime;
}

int TreasureLayer::vouchers(const Chest& chest) {
    const ValueMap& bag = getPlayer()->forever.bagMap;
    auto found = bag.find(std::to_string(chest.voucher));
    return found == bag.end() ? 0 : found->second.asInt();
}

// A voucher frees the chest whatever the clock says. Without one, more than the whole period must
// have passed: a JinNang chest opened at 1000000 is not yet free at 1028800 but is at 1028801.
bool TreasureLayer::canGetForFree(const Chest& chest) {
    if (vouchers(chest) > 0)
        return true;
    // A server clock that has not arrived, or a time that is no time, opens nothing for free.
    int64_t now = getGameManager()->getNowTimeFromServer();
    if (now <= 0)
        return false;
    return now - lastOpen(chest).asInt64() > chest.period;
}

bool TreasureLayer::canGetJinNangForFree() { return canGetForFree(jinNang()); }

bool TreasureLayer::canGetLiHeForFree() { return canGetForFree(liHe()); }

void TreasureLayer::setImage(BoMenuItemSpriteScale* button, const std::string& frame) {
    if (button)
        button->setNormalImage(ScreenArt::frame(frame));
}

// Builds one panel and hands its labels, count and button back through the reference parameters,
// which are the members kept for that chest. Changes to the layout here affect both chests.
void TreasureLayer::buildChest(const Chest& chest, const std::string& panelImage, const Vec2& at, Label*& timeLabel,
                               Label*& countLabel, Value& count, BoMenuItemSpriteScale*& button,
                               const std::function<void(Ref*)>& onPress) {
    Sprite* panel = ScreenArt::file(panelImage);
    panel->setPosition(VeyClass::shared()->getOriginPoint() + at);
    addChild(panel);

    timeLabel = Label::createWithSystemFont("需要联网获取数据", "Arial", 28);
    timeLabel->setColor(darkRed);
    timeLabel->setAnchorPoint(Vec2(1, 0.5f));
    timeLabel->setPosition(Vec2(525, 280));
    panel->addChild(timeLabel);

    Sprite* caption = ScreenArt::frame("w_freetime.png");
    caption->setPosition(Vec2(435, 106));
    panel->addChild(caption);

    // Only vouchers are counted at this point; the opening that the clock frees is added by
    // updateUIAfterGetTime. A bag without the voucher leaves the 0 set by init.
    if (VeyClass::isContainsKeyforMap(getPlayer()->forever.bagMap, std::to_string(chest.voucher)))
        count = vouchers(chest);
    countLabel = Label::createWithSystemFont(count.asString(), "Arial", 28);
    countLabel->setColor(darkRed);
    countLabel->setPosition(Vec2(473, 106));
    panel->addChild(countLabel);

    button = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame(chest.paidImage), nullptr, nullptr, onPress);
    button->setPosition(Vec2(432, 180));
    button->setName(chest.voucher == jinNangVoucher ? "openJinNang" : "openLiHe");
    if (canGetForFree(chest))
        setImage(button, freeImage);
    Menu* menu = Menu::create(button, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);
}

void TreasureLayer::initJinNangUI() {
    buildChest(jinNang(), "pop_jinnang.png", Vec2(320, 650), jinNangTimeLabel, jinNangCountLabel, jinNangCount,
               jinNangButton, [this](Ref* sender) { openTipsCallBack(sender); });
}

void TreasureLayer::initLiHeUI() {
    buildChest(liHe(), "pop_lihe.png", Vec2(320, 330), liHeTimeLabel, liHeCountLabel, liHeCount, liHeButton,
               [this](Ref* sender) { openChestCallBack(sender); });
}

// For example, 19800 seconds give 05:30:00. Hours are not carried into days, so 100 hours would
// print as 100.
std::string TreasureLayer::countdownText(int seconds) {
    if (seconds <= 0)
        return "00:00:00后免费";
    return formatted("%02d:%02d:%02d后免费", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void TreasureLayer::updateUIAfterGetTime() {
    int64_t now = getGameManager()->getNowTimeFromServer();
    if (now <= 0)
        return;
    // Works out one chest's wait in 64 bits: opened at 1000 with a period of 28800 and the clock
    // at 10000, 19800 seconds remain. The chest's own countdown, count and flag are changed
    // through the references.
    auto arrive = [now](const Chest& chest, int64_t last, int& countdown, Value& count, Label* countLabel,
                        bool& counted) {
        int64_t remaining = last + chest.period - now;
        if (remaining <= 0) {
            countdown = 0;
            // Another screen's request brings the clock again: the opening it frees is counted once.
            if (!counted) {
                counted = true;
                count = addSaturated(count.asInt(), 1);
                countLabel->setString(count.asString());
            }
        } else {
            // A stored time far ahead of the server's would give a wait too long for an int, so it
            // is capped.
            countdown = static_cast<int>(std::min<int64_t>(remaining, INT32_MAX));
        }
    };
    arrive(jinNang(), lastOpen(jinNang()).asInt64(), jinNangCountdown, jinNangCount, jinNangCountLabel,
           jinNangClockCounted);
    arrive(liHe(), lastOpen(liHe()).asInt64(), liHeCountdown, liHeCount, liHeCountLabel, liHeClockCounted);
    // Here the buttons only turn to the free image; the price image comes back in endVideoFor,
    // once the free opening is used.
    if (canGetJinNangForFree())
        setImage(jinNangButton, freeImage);
    if (canGetLiHeForFree())
        setImage(liHeButton, freeImage);
    jinNangTimeLabel->setString(countdownText(jinNangCountdown));
    liHeTimeLabel->setString(countdownText(liHeCountdown));
    // The check keeps a single tick for the layer; a later reply only corrects the countdowns that
    // it lowers.
    if (!isScheduled(countdownTick))
        schedule([this](float dt) { updateCountdownTime(dt); }, 1.0f, countdownTick);
}

// The tick runs on past zero because endVideoFor subtracts the countdown to learn the present
// time. The test against INT32_MIN keeps the decrement from overflowing.
void TreasureLayer::updateCountdownTime(float) {
    // Below zero the countdowns count the seconds since the clock came.
    if (jinNangCountdown > INT32_MIN)
        --jinNangCountdown;
    if (liHeCountdown > INT32_MIN)
        --liHeCountdown;
    if (jinNangCountdown > 0)
        jinNangTimeLabel->setString(countdownText(jinNangCountdown));
    if (liHeCountdown > 0)
        liHeTimeLabel->setString(countdownText(liHeCountdown));
}

// The free way is tried first, so a chest that is free costs no diamonds. It uses up nothing yet:
// the chest's number is noted before the video is asked for, and showTVAdsEnd does the rest when
// the end of the video is reported.
void TreasureLayer::press(const Chest& chest, int chestNumber) {
    if (canGetForFree(chest)) {
        pendingChest = chestNumber;
        getGameManager()->getPlovex()->c2d_showTVAd();
        return;
    }
    Player* player = getPlayer();
    int diamonds = player->forever.diamond.asInt();
    if (diamonds < chest.price) {
        getGameManager()->addNoItemTipsLayer(this, 1);
        return;
    }
    player->forever.diamond = diamonds - chest.price;
    // Opening draws the goods and saves the profile, the price with them.
    if (chestNumber == 1)
        openJinNang();
    else
        openLiHe();
    // Sent last, so listeners find the price paid and the goods already granted.
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
}

void TreasureLayer::openTipsCallBack(Ref*) { press(jinNang(), 1); }

void TreasureLayer::openChestCallBack(Ref*) { press(liHe(), 2); }

// Settles what a free opening uses up. A voucher goes before the clock's free turn, which is then
// kept for later. With no voucher the countdown starts again from the present: if the clock came
// as 5000000 with nothing left to wait and 40 ticks have passed, the countdown is -40 and 5000040
// is stored. Nothing is saved here; the draw that follows does it.
void TreasureLayer::endVideoFor(const Chest& chest, Value& count, Label* countLabel, int& countdown, bool& clockCounted,
                                BoMenuItemSpriteScale* button) {
    Player* player = getPlayer();
    int held = vouchers(chest);
    bool listed = VeyClass::isContainsKeyforMap(player->forever.bagMap, std::to_string(chest.voucher));
    if (listed && held >= 2) {
        player->removeGoods(chest.voucher, 1);
    } else if (listed && held == 1) {
        player->removeGoods(chest.voucher, 1);
        setImage(button, chest.paidImage);
    } else {
        // The countdown has fallen each second since the clock came, so this is the server's time now.
        lastOpen(chest) = Value(getGameManager()->getNowTimeFromServer() - countdown);
        // Clearing the flag along with the new wait lets the next expiry add its opening to the
        // count again.
        countdown = chest.period;
        clockCounted = false;
        setImage(button, chest.paidImage);
    }
    count = addSaturated(count.asInt(), -1);
    countLabel->setString(count.asString());
}

void TreasureLayer::showTVAdsEnd() {
    // One video opens one chest, once: a second end of video finds nothing pending.
    int chest = pendingChest;
    pendingChest = 0;
    if (chest == 1) {
        // Settling must come before opening, so that the save in draw writes the used voucher or
        // the new start time together with the goods.
        endVideoFor(jinNang(), jinNangCount, jinNangCountLabel, jinNangCountdown, jinNangClockCounted, jinNangButton);
        openJinNang();
    } else if (chest == 2) {
        endVideoFor(liHe(), liHeCount, liHeCountLabel, liHeCountdown, liHeClockCounted, liHeButton);
        openLiHe();
    }
}

// Picks places in the pool at random and takes each one out, so no place is drawn twice; an id
// standing in the pool twice could still come twice. An empty pool ends the draws early and gives
// a shorter list.
ValueVector TreasureLayer::draw(const Chest& chest) {
    std::vector<int> pool;
    for (const Value& id : getGameManager()->giftProps)
        pool.push_back(id.asInt());
    pool.insert(pool.end(), chest.extraPool.begin(), chest.extraPool.end());
    ValueVector rewards;
    Player* player = getPlayer();
    for (int i = 0; i < chest.draws && !pool.empty(); ++i) {
        size_t index = static_cast<size_t>(Random::shared().below(static_cast<int>(pool.size())));
        int id = pool[index];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
        player->addGoods(id, 1);
        rewards.push_back(Value(ValueMap{{"rewardId", Value(id)}, {"num", Value(1)}}));
    }
    // One save after the loop covers all the grants and also the price or voucher changed by the
    // caller.
    player->saveProfile();
    return rewards;
}

// The goods are granted and saved before the effects start, so the half second of dimming delays
// only the display. The action keeps its own copy of the rewards, as the local one is gone when it
// runs.
void TreasureLayer::openJinNang() {
    ValueVector rewards = draw(jinNang());
    showParticles(this);
    getGameManager()->getGameAudio()->playEffect(openEffect);
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    dim->setContentSize(Director::getInstance()->getVisibleSize());
    dim->setName("jinNangDim");
    addChild(dim, 10);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, dim, rewards] {
                                   dim->removeFromParent();
                                   getGameManager()->addAlertwithReward(this, rewards);
                               }),
                               nullptr));
}

// Shows the goods on a dimmed layer that closes when a touch ends. The particles, panel and icons
// are all below that layer in the tree, so removing it clears the whole display.
void TreasureLayer::openLiHe() {
    ValueVector rewards = draw(liHe());
    Size visible = Director::getInstance()->getVisibleSize();
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    dim->setContentSize(visible);
    dim->setName("liHeDisplay");
    swallowTouches(dim, [dim] { dim->removeFromParent(); });
    addChild(dim, 100);
    showParticles(dim);
    getGameManager()->getGameAudio()->playEffect(openEffect);
    Sprite* panel = ScreenArt::file("point_l.png");
    panel->setPosition(Vec2(visible.width / 2, visible.height / 2));
    dim->addChild(panel);
    for (size_t i = 0; i < rewards.size(); ++i) {
        int id = rewards[i].asValueMap().at("rewardId").asInt();
        const std::string file = formatted("goods/icon_%d.jpg", id);
        Sprite* icon = ScreenArt::file(file);
        icon->setScale(0.8f);
        int slot = static_cast<int>(i);
        // Five icons go to a row: the eighth, slot 7, falls in column 2 of row 1, which gives x
        // 320 and y 110.
        icon->setPosition(Vec2(static_cast<float>(100 + 110 * (slot % 5)), static_cast<float>(260 - 150 * (slot / 5))));
        panel->addChild(icon);
        // The colon follows 9 in ASCII, so with 0 as the first character it takes the eleventh
        // cell of the atlas image.
        if (LabelAtlas* number = LabelAtlas::create(":1", "num_w26.png", 16, 24, '0')) {
            number->setAnchorPoint(Vec2(1, 0));
            number->setPosition(Vec2(110, 0));
            icon->addChild(number);
        }
    }
    // The panel stays invisible at scale 0 for half a second, then grows past its size, dips below
    // it and settles at 1.
    panel->setScale(0);
    panel->runAction(Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                      ScaleTo::create(0.1f, 1.0f), nullptr));
}
