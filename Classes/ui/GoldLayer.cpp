/*
 * Builds the bars and the tip line from the player's profile and keeps them in step with it. A
 * resource event rewrites the labels and the ring through updateShow, while an experience gain
 * goes through updateExpPercentWithAnimation, which stores the result at once and lets actions
 * replay it on the ring and a spark. The node pointers double as state: hideFrame nulls those of
 * the bars it removes, and the updating methods test them before use.
 */
#include "ui/GoldLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "leisure/ShopMainLayer.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/CardinalSpline.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/CompanionList.h"
#include "screens/Knapsack.h"
#include "screens/MainLayer.h"
#include "story/ChaptersList.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// Both clocks are scheduled on the same node, so each needs its own key.
constexpr const char* powerClockKey = "GoldLayer.powerTime";
constexpr const char* tipsClockKey = "GoldLayer.tips";
constexpr float arcRadius = 95;
constexpr float pi = 3.14159265358979f;

std::string number(int value) { return std::to_string(value); }

std::string powerText(const Player& profile) {
    return number(profile.player.power.asInt()) + "/" + number(profile.forever.limitPower.asInt());
}

// Minutes are not folded into hours: 125 gives "02:05" and 3600 gives "60:00".
std::string clockText(int seconds) { return formatted("%02d:%02d", seconds / 60, seconds % 60); }

// The experience left over in the current level, from the total.
int restOf(int exp) {
    int rest = exp;
    // The thresholds 30, 80, 130 and so on equal levelCost of 1, 2, 3, so this loop and levelCost
    // have to change together. A total of 120 loses 30, then 80, and the 10 left is below 130: 10
    // experience into level 3.
    int threshold = 30;
    int next = 80;
    while (rest >= threshold) {
        rest -= threshold;
        threshold = next;
        next += 50;
    }
    return rest;
}

} // namespace

// The flags are set before init because init builds the bars from them. A layer whose init fails
// is released here, so the caller gets an autoreleased layer or null.
GoldLayer* GoldLayer::create(bool showTop, bool showBottom) {
    auto* layer = new GoldLayer();
    layer->showTop = showTop;
    layer->showBottom = showBottom;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

bool GoldLayer::init() {
    // The plain layer's: this layer does not hear the start reply.
    if (!Layer::init())
        return false;
    // Both listeners have this layer as their target, which lets onExit drop them with one call.
    EventDispatcher* dispatcher = getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ResourcesToModify", [this](EventCustom*) { updateShow(); }), this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("useExpPropsSuccess",
                                    [this](EventCustom* event) {
                                        auto* gain = static_cast<int*>(event->getUserData());
                                        QORU_FAIL_IF_VOID(!gain, "GoldLayer: an experience item without its gain");
                                        // The first bar to hear a gain takes it, so that it reaches the profile
                                        // once however many bars are alive.
                                        if (*gain == 0)
                                            return;
                                        int value = *gain;
                                        *gain = 0;
                                        updateExpPercentWithAnimation(value);
                                    }),
        this);
    // Loaded before initUI, since addTip picks its first text from this list.
    tips = FileUtils::getInstance()->getValueVectorFromFile(VeyClass::LocalCSVPath("data/tipstrings.plist"));
    initUI();
    return true;
}

void GoldLayer::onEnter() { Layer::onEnter(); }

// The listeners are added in init and onEnter adds none, so a layer that has left the stage hears
// neither event again.
void GoldLayer::onExit() {
    getEventDispatcher()->removeEventListenersForTarget(this);
    Layer::onExit();
}

void GoldLayer::initUI() {
    // Made even when the top bar is not wanted, so once initUI has run a null topLayer means that
    // hideFrame took it away.
    topLayer = Layer::create();
    topLayer->setPosition(0, 0);
    addChild(topLayer);
    if (showTop)
        addTop();
    if (showBottom)
        addButtomMenu();
    addTip();
}

void GoldLayer::openShop(int page) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Director::getInstance()->replaceScene(ShopMainLayer::createScene(page));
}

void GoldLayer::addTop() {
    Size visible = Director::getInstance()->getVisibleSize();
    // The bar is laid out for a width of 640 and centred on wider screens: a width of 768 gives x
    // = 64.
    float x = visible.width == 640 ? 0 : (visible.width - 640) / 2;
    Player& profile = *getPlayer();

    Sprite* wave = ScreenArt::file("wave_1.png");
    wave->setFlippedY(true);
    wave->setPosition(visible.width / 2, visible.height - wave->getContentSize().height / 2);
    topLayer->addChild(wave);

    // This one frame's height sets the centre line of all three buttons; without the frame it
    // counts as 0 and the row is centred on the top edge.
    SpriteFrame* stamina = SpriteFrameCache::getInstance()->getSpriteFrameByName("main_zhenqi.png");
    float height = stamina ? stamina->getOriginalSize().height : 0;
    float y = visible.height - height / 2;

    // The label is handed back through the reference so that updateShow can rewrite it later. The
    // callback copies page, because it runs after addTop has returned.
    auto button = [&](const char* frame, float at, Label*& label, const std::string& text, const Vec2& labelAt,
                      int page) {
        MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame(frame), nullptr, nullptr,
                                                                     [this, page](Ref*) { openShop(page); });
        item->setPosition(at, y);
        label = Label::createWithSystemFont(text, "Helvetica", 24);
        // Anchored at its right edge, so longer numbers grow to the left.
        label->setAnchorPoint(Vec2(1, 0.5f));
        label->setPosition(labelAt);
        item->addChild(label);
        return item;
    };
    MenuItem* power = button("main_zhenqi.png", x + 184, powerLabel, powerText(profile), Vec2(144, 32), 0);
    MenuItem* diamond =
        button("main_jingyu.png", x + 344, diamondLabel, number(profile.forever.diamond.asInt()), Vec2(144, 32), 2);
    MenuItem* gold =
        button("main_money.png", x + 528, goldLabel, number(profile.forever.gold.asInt()), Vec2(192, 32), 1);
    Menu* menu = Menu::create(power, diamond, gold, nullptr);
    menu->setPosition(0, 0);
    topLayer->addChild(menu);

    GameManager* manager = getGameManager();
    powerTimeLabel =
        Label::createWithSystemFont(clockText(manager->getPerPowerTime() - manager->getPowerSecond()), "Arial", 16);
    powerTimeLabel->setPosition(x + 220, visible.height - height + 8);
    // Full stamina needs no countdown. updatePowerTimeLabel skips a hidden label, so updateShow
    // has to show it again once stamina falls below the limit.
    powerTimeLabel->setVisible(profile.player.power.asInt() < profile.forever.limitPower.asInt());
    // A child of this layer rather than of topLayer, so hideFrame has to remove it separately.
    addChild(powerTimeLabel, 1);
    schedule([this](float dt) { updatePowerTimeLabel(dt); }, 1.0f, powerClockKey);

    Sprite* ringBackground = ScreenArt::frame("main_rank_bg.png");
    ringBackground->setPosition(0, visible.height);
    topLayer->addChild(ringBackground);

    levelRing = ProgressTimer::create(ScreenArt::frame("main_rank_bar.png"));
    if (levelRing) {
        levelRing->setType(ProgressTimer::Type::RADIAL);
        levelRing->setReverseDirection(true);
        levelRing->setPosition(0, visible.height);
        levelRing->setPercentage(50);
        topLayer->addChild(levelRing);
    }

    levelLabel = Label::createWithSystemFont(number(profile.player.level.asInt()), "Arial", 24);
    levelLabel->setPosition(40, visible.height - 52);
    topLayer->addChild(levelLabel);

    calPercent();
}

// For level 3 with a total of 120, restOf leaves 10 and the cost is 130, so the result is 50 + 25
// * 10 / 130, about 51.9. Level and total have to agree: restOf finds its own level from the
// total, while the cost comes from the level passed in.
float GoldLayer::ringPercentOf(int level, int exp) {
    int cost = levelCost(std::max(1, level));
    return 50.0f + 25.0f * static_cast<float>(restOf(exp)) / static_cast<float>(cost);
}

void GoldLayer::calPercent() {
    const Player& profile = *getPlayer();
    float percent = ringPercentOf(profile.player.level.asInt(), profile.player.exp.asInt());
    if (levelRing)
        levelRing->setPercentage(percent);
}

// Each part is guarded by its own pointer, so without a top bar nothing is redrawn and no sound
// plays.
void GoldLayer::updateShow() {
    const Player& profile = *getPlayer();
    GameAudio* audio = getGameManager()->getGameAudio();
    if (powerTimeLabel)
        powerTimeLabel->setVisible(profile.player.power.asInt() < profile.forever.limitPower.asInt());
    if (goldLabel) {
        goldLabel->setString(number(profile.forever.gold.asInt()));
        audio->playEffect(goldEffect);
    }
    if (powerLabel)
        powerLabel->setString(powerText(profile));
    if (diamondLabel) {
        diamondLabel->setString(number(profile.forever.diamond.asInt()));
        audio->playEffect(diamondEffect);
    }
    calPercent();
}

void GoldLayer::updatePowerTimeLabel(float dt) {
    if (!powerTimeLabel || !powerTimeLabel->isVisible())
        return;
    GameManager* manager = getGameManager();
    powerTimeLabel->setString(clockText(manager->getPerPowerTime() - manager->getPowerSecond()));
}

// The centre is the top left corner. 50 percent points straight down, giving (0, height - 95);
// 62.5 gives about (67, height - 67); 75 points right along the top edge, giving (95, height).
Vec2 GoldLayer::arcPoint(float percent) const {
    float height = Director::getInstance()->getVisibleSize().height;
    float angle = (percent - 50) / 25 * pi / 2;
    return Vec2(arcRadius * std::sin(angle), height - arcRadius * std::cos(angle));
}

// Samples the arc at five evenly spaced percentages and joins them with a spline. The points are
// offsets from the first one because CardinalSplineBy moves relative to where the node stands, so
// the spark must already be at arcPoint(from) when the move starts.
FiniteTimeAction* GoldLayer::createPraticleAction(float from, float to) {
    Vec2 start = arcPoint(from);
    PointArray* points = PointArray::create(5);
    for (int quarter = 0; quarter <= 4; ++quarter)
        points->addControlPoint(arcPoint(from + (to - from) * static_cast<float>(quarter) / 4) - start);
    return CardinalSplineBy::create((to - from) / 25, points, 0);
}

// Walks the gain through the levels and queues the ring's and the spark's steps on the way. With
// level 1, a total of 10 and a gain of 130, the ring starts at about 58.3. The 140 pays 30 for
// level 1 and 80 for level 2, and the 30 left of level 3's 130 puts the ring at about 55.8.
void GoldLayer::updateExpPercentWithAnimation(int gain) {
    Player& profile = *getPlayer();
    Size visible = Director::getInstance()->getVisibleSize();
    int level = std::max(1, profile.player.level.asInt());
    int exp = profile.player.exp.asInt();
    // Taken from the old total, because the gain is added to it below; from the new total the gain
    // would count twice.
    int rest = restOf(exp);
    int need = levelCost(level);
    float from = 50.0f + 25.0f * static_cast<float>(rest) / static_cast<float>(need);
    profile.player.exp = Value(addSaturated(exp, gain));

    // After hideFrame there is no top bar to draw the gain on; the profile still takes it.
    ParticleSystemQuad* spark = topLayer ? ParticleSystemQuad::create("particle/addExpPraticle.plist") : nullptr;
    if (spark) {
        spark->setAnchorPoint(Vec2(-10, 0));
        spark->setPosition(arcPoint(from));
        topLayer->addChild(spark, 1);
    } else if (topLayer) {
        log("GoldLayer: no experience spark");
    }

    std::vector<FiniteTimeAction*> sparkSteps;
    std::vector<FiniteTimeAction*> ringSteps;
    // The label counts from the level the gain starts at, which a stored level below 1 is raised to.
    if (levelLabel)
        levelLabel->setString(number(level));
    // Runs when the ring has reached 75. It puts the spark back at arcPoint(50), where the next
    // relative move has to begin. Ring and spark both take (75 - from) / 25 seconds to fill a
    // level, which keeps the two sequences in step.
    auto levelUp = [this, spark, visible](int reached) {
        if (levelLabel)
            levelLabel->setString(number(reached));
        if (spark)
            spark->setPosition(0, visible.height - arcRadius);
        getGameManager()->getGameAudio()->playEffect(levelUpEffect);
    };

    int gained = addSaturated(rest, gain);
    while (gained >= need) {
        sparkSteps.push_back(createPraticleAction(from, 75));
        ringSteps.push_back(ProgressTo::create((75 - from) / 25, 75));
        // The new level is copied into the callback now, because level may rise further while the
        // steps are queued.
        ringSteps.push_back(CallFunc::create([levelUp, reached = level + 1] { levelUp(reached); }));
        // With no duration, the ring drops back to 50 in one step before it fills for the next
        // level.
        ringSteps.push_back(ProgressTo::create(0, 50));
        gained -= need;
        ++level;
        need = levelCost(level);
        from = 50;
    }
    float to = 50.0f + 25.0f * static_cast<float>(gained) / static_cast<float>(need);
    ringSteps.push_back(ProgressTo::create(static_cast<float>(gained) / static_cast<float>(need), to));
    sparkSteps.push_back(createPraticleAction(from, to));
    sparkSteps.push_back(RemoveSelf::create(true));

    // The level-up sound and the counting label are steps of the ring's sequence, so without a
    // ring neither happens, though the profile still takes the gain.
    if (levelRing)
        levelRing->runAction(Sequence::create(ringSteps));
    if (spark)
        spark->runAction(Sequence::create(sparkSteps));

    profile.player.level = Value(level);
    profile.saveProfile();
}

// Calling this again replaces the old bar instead of stacking a second one on it.
void GoldLayer::addButtomMenu() {
    if (bottomLayer)
        bottomLayer->removeFromParentAndCleanup(true);
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();

    bottomLayer = Layer::create();
    bottomLayer->setPosition(0, 0);
    addChild(bottomLayer, 10);

    Sprite* wave = ScreenArt::file("wave_1.png");
    wave->setPosition(origin + Vec2(320, 48));
    bottomLayer->addChild(wave, -1);

    bottomMenu = Menu::create();
    bottomMenu->setPosition(0, 0);
    bottomLayer->addChild(bottomMenu);

    for (int i = 1; i <= 5; ++i) {
        const std::string frame = formatted("main_btn_%d.png", i);
        MenuItem* item = BoMenuItemSpriteScale::itemFromNormalSprite(
            ScreenArt::frame(frame), nullptr, nullptr, [this](Ref* sender) { onButtomItemCallBack(sender); });
        // onButtomItemCallBack switches on this tag. The buttons stand 120 apart, at x = 80, 200,
        // 320, 440 and 560 from the origin.
        item->setTag(i);
        item->setPosition(origin + Vec2(80 + 120.0f * static_cast<float>(i - 1), 64));
        bottomMenu->addChild(item);
    }

    // Takes the touches on the bar's strip, so they do not reach the screen below.
    Sprite* strip = Sprite::create("blank.png", Rect(0, 0, visible.width, 120));
    if (!strip) {
        log("GoldLayer: no picture blank.png");
        strip = Sprite::create();
        strip->setContentSize(Size(visible.width, 120));
    }
    // It has no callback, so a tap on it starts nothing, and z-order -1 puts it beneath the five
    // buttons.
    MenuItemSprite* blank = MenuItemSprite::create(strip, nullptr);
    blank->setPosition(origin + Vec2(320, 60));
    bottomMenu->addChild(blank, -1);
}

void GoldLayer::hiddenBottomLayer() {
    QORU_FAIL_IF_VOID(!bottomLayer, "GoldLayer: no bottom bar to hide");
    // The bar sliding away takes no taps; it takes them again when it comes back.
    ScreenArt::stopTaps(bottomLayer);
    bottomLayer->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, -200))));
}

void GoldLayer::showBottomLayer() {
    QORU_FAIL_IF_VOID(!bottomLayer, "GoldLayer: no bottom bar to show");
    ScreenArt::resumeTaps(bottomLayer);
    // The place addButtomMenu gave the bar; the target is absolute, so showing a bar that is
    // already up leaves it there.
    bottomLayer->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, 0))));
}

void GoldLayer::onButtomItemCallBack(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "GoldLayer: a bottom button without a tag");
    switch (item->getTag()) {
    case 1: onZoneCallBack(); break;
    case 2: onFriendCallBack(); break;
    case 3: onMapCallBacK(); break;
    case 4: onBagCallBack(); break;
    case 5: onShopCallBack(); break;
    default: break;
    }
}

// With scene tag 1 there is no scene to change to, so the button only sends "removeGiftLayer". The
// other four buttons do nothing when the current scene has their own tag.
void GoldLayer::onZoneCallBack() {
    if (getGameManager()->getsceneTag() == 1) {
        getEventDispatcher()->dispatchCustomEvent("removeGiftLayer");
        return;
    }
    Director::getInstance()->replaceScene(MainLayer::createScene());
}

void GoldLayer::onFriendCallBack() {
    if (getGameManager()->getsceneTag() != 2)
        Director::getInstance()->replaceScene(CompanionList::createScene());
}

void GoldLayer::onMapCallBacK() {
    if (getGameManager()->getsceneTag() != 3)
        Director::getInstance()->replaceScene(ChaptersList::createScene());
}

void GoldLayer::onBagCallBack() {
    if (getGameManager()->getsceneTag() != 4)
        Director::getInstance()->replaceScene(Knapsack::createScene());
}

// The bottom bar opens page 3, while the top bar's buttons open pages 0, 1 and 2.
void GoldLayer::onShopCallBack() {
    if (getGameManager()->getsceneTag() != 5)
        Director::getInstance()->replaceScene(ShopMainLayer::createScene(3));
}

void GoldLayer::addTip() {
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* background = ScreenArt::file("tip_bg.png");
    background->setPosition(origin + Vec2(320, -38));
    // A child of this layer and not of a bar, so hideFrame leaves the tip line in place.
    addChild(background);
    // Without tips only the background shows, and no tip clock is started.
    if (tips.empty()) {
        log("GoldLayer: no tips to show");
        return;
    }
    tipsLabel = Label::createWithSystemFont(
        tips[static_cast<size_t>(Random::shared().below(static_cast<int>(tips.size())))].asString(), "Arial", 26);
    tipsLabel->setColor(Color3B(125, 57, 54));
    Size size = background->getContentSize();
    tipsLabel->setPosition(size.width / 2, size.height / 2);
    tipsLabel->setOpacity(0);
    background->addChild(tipsLabel);
    tipsLabel->runAction(FadeIn::create(1.0f));
    schedule([this](float dt) { updateTipsLabel(dt); }, tipInterval, tipsClockKey);
}

// The next text is drawn now but set between the two fades, while the label is invisible. A change
// takes 2 seconds, well inside the 8 between calls, so changes do not overlap. The same tip can
// come up twice in a row.
void GoldLayer::updateTipsLabel(float dt) {
    if (!tipsLabel || tips.empty())
        return;
    std::string tip = tips[static_cast<size_t>(Random::shared().below(static_cast<int>(tips.size())))].asString();
    Label* label = tipsLabel;
    tipsLabel->runAction(Sequence::create(FadeOut::create(1.0f),
                                          CallFunc::create([label, tip] { label->setString(tip); }),
                                          FadeIn::create(1.0f), nullptr));
}

void GoldLayer::hideFrame(bool keepTop, bool keepBottom) {
    if (!keepTop && topLayer) {
        // This stops the tip clock along with the stamina clock, so no new tip is drawn
        // afterwards.
        unscheduleAllCallbacks();
        topLayer->removeFromParentAndCleanup(true);
        topLayer = nullptr;
        if (powerTimeLabel)
            powerTimeLabel->removeFromParentAndCleanup(true);
        // These nodes are gone from the stage by now; the nulls make updateShow and later
        // experience gains skip them.
        powerTimeLabel = goldLabel = powerLabel = diamondLabel = levelLabel = nullptr;
        levelRing = nullptr;
    }
    if (!keepBottom && bottomLayer) {
        bottomLayer->removeFromParentAndCleanup(true);
        bottomLayer = nullptr;
        bottomMenu = nullptr;
    }
}
