/*
 * Runs one timed round of fruit cutting. Setup builds the fruit table and the background, then
 * waits for an opening event or goes straight to tipsArm, which schedules gameStart; that makes
 * the labels and starts the frame updates and the touch listener. From then on update throws
 * fruits, runs the clock and drops fallen fruits, while the touch handlers move the shared blade
 * and hand a hit fruit to cut. The clock and the bomb both end in gameOver, which acts once. The
 * list of fruits owns a reference to its entries, so whatever leaves the list has to be released.
 */
#include "minigames/GameLayer.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/FruitSprite.h"
#include "minigames/GameLight.h"
#include "minigames/SmallGames.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "story/EventLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

float GameLayer::throwtime = 1.5f;

namespace {

constexpr const char* bestKey = "4";
constexpr const char* digits = "link/llk_num.png";
constexpr float flightTime = 3.0f;
// A frame whose throwTimer lies between 0.8 and 0.82 throws one extra fruit. At 60 frames a second
// a frame takes about 0.017 s, so the window is just wide enough to catch one; widening it adds
// throws.
constexpr float extraThrowAt = 0.8f;
constexpr float extraThrowWindow = 0.02f;
// Taken off the window in update, so a window opened at 0.5 lasts about 0.5 / 0.02 = 25 frames.
constexpr float comboStep = 0.02f;
constexpr float comboOpen = 0.5f;
constexpr int bladeZ = 10;

} // namespace

GameLayer* GameLayer::create(bool storyMode) {
    auto* layer = new GameLayer();
    if (!layer->initWithFlag(storyMode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Fruits still flying when the layer goes hold the reference that throwAlong took for the list; it
// is given back here.
GameLayer::~GameLayer() {
    for (FruitSprite* fruit : fruits)
        fruit->release();
}

bool GameLayer::initWithFlag(bool storyMode) {
    if (!ELayer::init())
        return false;
    setName("GameLayer");
    m_gameManager->getGameAudio()->playMusci(music);
    plot = storyMode;
    setStartGameEventID(0);
    SmallGames::loadCommonFrames();
    initData();
    initUI();
    // An id of 0 means there is no event to wait for; otherwise the round stays unstarted until
    // onEventFin hears of this very id.
    setStartGameEventID(SmallGames::queueOpeningEvent(this, SmallGames::fruitId, true));
    if (getStartGameEventID() == 0)
        tipsArm();
    return true;
}

void GameLayer::initData() {
    initFruit();
    score = 0;
    isGameOver = 0;
    throwTimer = 0;
    gameTimer = 0;
}

// The position in the table must equal the kind, because cut looks a fruit up by its number. Kind
// 0 gets cut_1.png with the halves cut_1_1.png and cut_1_2.png, kinds 1 to 4 follow, and the bomb
// lands at index 5. The bomb's half frames are not drawn, as cut returns before it reaches them.
void GameLayer::initFruit() {
    fruitTable.clear();
    for (int kind = 0; kind < 5; ++kind) {
        std::string name = "cut_" + std::to_string(kind + 1);
        fruitTable.push_back({kind, 1, name + ".png", name + "_1.png", name + "_2.png"});
    }
    fruitTable.push_back({FruitSprite::bombKind, 1, "cut_6.png", "boomlight1.png", "boomlight1.png"});
}

void GameLayer::initUI() {
    Size size = Director::getInstance()->getVisibleSize();
    Sprite* background = ScreenArt::file("fruit/cut_bg.jpg");
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background, -1);
}

void GameLayer::onEventFin(EventLayer* event) {
    if (!event || event->geteventId() != getStartGameEventID())
        return;
    tipsArm();
}

// The flag makes a second call harmless: without it gameStart could run twice and leave two sets
// of labels and two touch listeners.
void GameLayer::tipsArm() {
    if (started)
        return;
    started = true;
    m_gameManager->addALertWithStr(this, startMessage);
    scheduleOnce([this](float) { gameStart(); }, 0.5f, "gameStart");
}

void GameLayer::gameStart() {
    Size size = Director::getInstance()->getVisibleSize();
    int best = valueAt(m_player->forever.highestScoreOfSmallGameMap, bestKey).asInt();
    scoreLabel = SmallGames::addScoreLabels(this, best);

    countdown = LabelAtlas::create("15", digits, 40, 56, '0');
    countdown->setName("countdown");
    countdown->setColor(Color3B(0, 255, 0));
    countdown->setPosition(Vec2(size.width / 2, size.height - 46));
    addChild(countdown);

    // Updates start after the countdown exists, because update writes to it without a null check.
    scheduleUpdate();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // A cancelled touch ends like a lifted finger, so that the blade does not stay on the layer.
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void GameLayer::update(float dt) {
    // The combo window closes by frames, not by time.
    comboWindow -= comboStep;
    throwTimer += dt;
    // The timer restarts at the regular throw, so a cycle brings the extra fruit soon after 0.8 s
    // and the regular one just after throwtime, 1.5 s by default.
    if (throwTimer > throwtime) {
        throwFruit();
        throwTimer = 0;
    } else if (throwTimer > extraThrowAt && throwTimer < extraThrowAt + extraThrowWindow) {
        throwFruitX();
    }
    gameTimer += dt;
    if (gameTimer >= playTime) {
        gameTimer = 0;
        countdown->setString("0");
        gameOver();
    } else {
        // Whole seconds are subtracted, so the display counts down from 15: after 3.7 s it shows
        // 15 - 3 = 12.
        countdown->setString(std::to_string(static_cast<int>(playTime) - static_cast<int>(gameTimer)));
    }
    checkRemove();
}

FruitSprite* GameLayer::launch(int& dx) {
    Random& random = Random::shared();
    const FruitKind& kind = fruitTable[static_cast<size_t>(random.below(static_cast<int>(fruitTable.size())))];
    FruitSprite* fruit = FruitSprite::createFruit(kind.kind, kind.whole);
    if (!fruit)
        return nullptr;
    // One random number sets both the start and the sideways travel, so a fruit that starts
    // further right also flies further left. With r1 % 200 = 50 it starts at x 650 and dx is -500.
    int r1 = random.next();
    fruit->setPosition(Vec2(static_cast<float>(600 + r1 % 200), 50));
    addChild(fruit);
    dx = -2 * (200 + r1 % 200);
    return fruit;
}

void GameLayer::throwAlong(float left, float topBase, float bottom) {
    int dx = 0;
    FruitSprite* fruit = launch(dx);
    QORU_FAIL_IF_VOID(!fruit, "GameLayer: no fruit to throw");
    int r2 = Random::shared().next();
    float top = topBase + static_cast<float>(r2 % 100);
    // BezierBy takes its points relative to the start. From y 50, with left 0, dx -500, top 630
    // and bottom -200, the fruit climbs towards 630 above its start, drifts 500 to the left and
    // ends at y -150, below removeLine.
    BezierConfig path;
    path.controlPoint_1 = Vec2(left, top);
    path.controlPoint_2 = Vec2(static_cast<float>(dx) + left, top);
    path.endPosition = Vec2(static_cast<float>(dx) + left, bottom);
    float turn = static_cast<float>(Random::shared().below(360));
    fruit->runAction(Spawn::create(BezierBy::create(flightTime, path), RotateBy::create(flightTime, turn), nullptr));
    // The list needs its own reference, since the layer's goes with removeFromParent; checkRemove
    // or the destructor gives it back.
    fruit->retain();
    fruits.push_back(fruit);
}

void GameLayer::throwFruit() {
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    throwAlong(origin.x, origin.y + 600, origin.y - 200);
}

void GameLayer::throwFruitX() { throwAlong(0, Director::getInstance()->getVisibleSize().height, -100); }

void GameLayer::checkRemove() {
    std::vector<FruitSprite*> kept;
    for (FruitSprite* fruit : fruits) {
        // A fruit exactly on the line is removed too. That matters for throwFruitX, whose arc ends
        // at 50 - 100 = -50, the very value of removeLine; a comparison that kept equal values
        // would leave such fruits in the list.
        if (fruit->getPositionY() > removeLine) {
            kept.push_back(fruit);
            continue;
        }
        // Cut fruits arrive here as well, because cut parks them at y -100. Their removal opens
        // the combo window for the next cut, and a fruit that fell uncut opens it in the same way.
        comboFlag = false;
        comboWindow = comboOpen;
        fruit->removeFromParent();
        fruit->release();
    }
    fruits.swap(kept);
}

bool GameLayer::onTouchBegan(Touch* touch, Event*) {
    if (isGameOver == 1)
        return false;
    blade = GameLight::getInstance()->getLight();
    if (blade) {
        blade->setPosition(touch->getLocation());
        blade->resetSystem();
        // The blade is shared between plays and a node has one parent, so it has to leave its
        // former layer before it joins this one.
        if (blade->getParent() != this) {
            blade->removeFromParent();
            addChild(blade, bladeZ);
        }
    }
    return true;
}

void GameLayer::onTouchMoved(Touch* touch, Event*) {
    if (isGameOver == 1)
        return;
    currentPoint = touch->getLocation();
    if (blade)
        blade->setPosition(currentPoint);
    // One move event cuts at most one fruit, the earliest thrown whose box holds the finger.
    for (FruitSprite* fruit : fruits) {
        if (fruit->getBoundingBox().containsPoint(currentPoint)) {
            cut(fruit);
            return;
        }
    }
}

void GameLayer::cut(FruitSprite* fruit) {
    // Position and rotation are read first, because the lines below overwrite the position and the
    // halves need both.
    Vec2 at = fruit->getPosition();
    float rotation = fruit->getRotation();
    // The fruit is hidden rather than removed, since onTouchMoved is still walking the list. Scale
    // 0 shrinks its box so that it is not hit again, stopping the actions keeps the flight from
    // moving it back, and y -100 puts it under removeLine for checkRemove to collect.
    fruit->setScale(0);
    fruit->stopAllActions();
    fruit->setPositionY(-100);
    if (fruit->getNum() == FruitSprite::bombKind) {
        isGameOver = 1;
        gameOver();
        m_gameManager->getGameAudio()->playEffect(bombEffect);
        return;
    }
    comboFlag = true;
    m_gameManager->getGameAudio()->playEffect(cutEffect);
    const FruitKind& kind = fruitTable[static_cast<size_t>(fruit->getNum())];
    showScoreTips(at, kind.points);
    for (int side = 0; side < 2; ++side) {
        Sprite* half = ScreenArt::frame(side == 0 ? kind.half1 : kind.half2);
        half->setPosition(at);
        half->setRotation(rotation);
        addChild(half);
        float x = at.x + (side == 0 ? -200.0f : 200.0f);
        // The halves part from the cut point and fall to the bottom within a second: a fruit cut
        // at x 500 sends one half to x 300 and the other to x 700. The closing callback takes the
        // half off the layer.
        BezierConfig path;
        path.controlPoint_1 = Vec2(x, at.y);
        path.controlPoint_2 = Vec2(x, at.y);
        path.endPosition = Vec2(x, 0);
        half->runAction(Sequence::create(BezierTo::create(1.0f, path),
                                         CallFuncN::create([this](Node* node) { selfremove(node); }), nullptr));
    }
}

void GameLayer::showScoreTips(const Vec2&, int points) {
    // The window must still be open from an earlier removal or combo; a combo opens it afresh, so
    // quick cuts can chain. A one-point fruit then brings 20 + 1 * 100 = 120 instead of 100.
    if (comboWindow > 0 && comboFlag) {
        comboWindow = comboOpen;
        Sprite* combo = ScreenArt::file("link/llk_combo.png");
        combo->setName("combo");
        combo->setPosition(VeyClass::shared()->getOriginPoint() + Vec2(320, 640));
        combo->setScale(0);
        LabelAtlas* number = LabelAtlas::create(std::to_string(points), digits, 40, 56, '0');
        number->setAnchorPoint(Vec2(0, 0.5f));
        Size size = combo->getContentSize();
        number->setPosition(Vec2(size.width, size.height / 2));
        combo->addChild(number, 2);
        addChild(combo);
        combo->runAction(Sequence::create(ScaleTo::create(0.3f, 1), DelayTime::create(1), ScaleTo::create(0.3f, 0),
                                          RemoveSelf::create(), nullptr));
        score += comboBonus;
    }
    score += points * 100;
    if (scoreLabel)
        scoreLabel->setString(SmallGames::scoreText(score));
}

void GameLayer::selfremove(Node* node) { node->removeFromParent(); }

// The parent check leaves the blade alone when another layer has taken it over.
void GameLayer::detachBlade() {
    if (blade && blade->getParent() == this)
        blade->removeFromParent();
}

void GameLayer::onTouchEnded(Touch*, Event*) { detachBlade(); }

void GameLayer::onExit() {
    // The blade serves every play; it must not stay on a layer that is going away.
    detachBlade();
    ELayer::onExit();
}

void GameLayer::gameOver() {
    if (resultShown)
        return;
    resultShown = true;
    // Stops the throws and the clock before the result is settled, so the score can no longer
    // change through a late frame.
    unscheduleAllCallbacks();
    isGameOver = 1;
    if (plot) {
        // No section plays this game; a story play ends as the story games do, with nothing granted.
        RefGuard<GameLayer> self(this);
        SmallGames::post("attackOver");
        removeFromParent();
        return;
    }
    SmallGames::settleScoreGame(this, SmallGames::fruitId, bestKey, score);
}
