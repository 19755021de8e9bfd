/*
 * Runs a play of the tile game from the opening event to the settled score. Building the layer
 * lays out two chained backgrounds and five lines of tiles, then play starts at once or when the
 * opening event ends. From there a timer scrolls the tiles and recycles the tapped ones, while
 * touches shift the line indexes that decide which tile counts. Both ways of losing first stop the
 * timer and the touches, then show a short animation, and only after it call endGame.
 */
#include "minigames/WhiteBlockGame.h"

#include <string>
#include <vector>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "minigames/SmallGames.h"
#include "minigames/WhiteBlock.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Touch.h"
#include "story/EventLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* bestKey = "5";

} // namespace

// The tile list is static, so a new game empties it and its first line gets index 1 again.
WhiteBlockGame::WhiteBlockGame() { WhiteBlock::clearBlocks(); }

// Repeats what onExit does, for a layer deleted without having been on screen. It runs before the
// base destructor, while the tiles still name this layer as their parent.
WhiteBlockGame::~WhiteBlockGame() { WhiteBlock::forgetBlocksOf(this); }

WhiteBlockGame* WhiteBlockGame::createWhiteBlockLayer(bool storyMode) {
    auto* layer = new WhiteBlockGame();
    if (!layer->init(storyMode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Scene* WhiteBlockGame::createScene(bool storyMode) {
    Scene* scene = Scene::create();
    scene->setName("WhiteBlockGame");
    if (WhiteBlockGame* layer = createWhiteBlockLayer(storyMode))
        scene->addChild(layer);
    return scene;
}

bool WhiteBlockGame::init(bool storyMode) {
    if (!ELayer::init())
        return false;
    setName("WhiteBlockGame");
    gameIsStarted = false;
    m_gameManager->getGameAudio()->playMusci(music);
    plot = storyMode;
    StartGameEventID = 0;
    tapCount = 0;
    visibleSize = Director::getInstance()->getVisibleSize();
    SmallGames::loadCommonFrames();

    background1 = ScreenArt::file("whiteBlock/tile_bg.jpg");
    background1->setAnchorPoint(Vec2(0.5f, 0));
    background1->setPosition(Vec2(visibleSize.width / 2, 0));
    addChild(background1, -1);
    background2 = ScreenArt::file("whiteBlock/tile_bg.jpg");
    background2->setAnchorPoint(Vec2(0.5f, 0));
    background2->setPosition(Vec2(visibleSize.width / 2, background1->getContentSize().height));
    addChild(background2, -1);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    setStartGameEventID(SmallGames::queueOpeningEvent(this, SmallGames::tileId, false));

    // The heights lie one lineGap of 260 apart, from the bottom up, so the lowest tile gets index
    // 1 and the top one 5.
    for (float y : {520.0f, 780.0f, 1040.0f, 1300.0f, 1560.0f})
        addNormalLine(y);

    int best = valueAt(m_player->forever.highestScoreOfSmallGameMap, bestKey).asInt();
    scoreLabel = SmallGames::addScoreLabels(this, best);

    // Without an opening event nothing would call onEventFin, so the play starts here.
    if (getStartGameEventID() == 0) {
        startGame();
        SmallGames::markFirstEventPlayed(SmallGames::tileId);
    }
    return true;
}

void WhiteBlockGame::onExit() {
    WhiteBlock::forgetBlocksOf(this);
    ELayer::onExit();
}

void WhiteBlockGame::onEventFin(EventLayer* event) {
    if (!event || event->geteventId() != getStartGameEventID())
        return;
    startGame();
    SmallGames::markFirstEventPlayed(SmallGames::tileId);
}

void WhiteBlockGame::addNormalLine(float y) {
    // Lanes 1, 2 and 3 centre the tile at a quarter, a half and three quarters of the width.
    int lane = Random::shared().below(3) + 1;
    WhiteBlock* block = WhiteBlock::CreateWhiteBlock();
    QORU_FAIL_IF_VOID(!block, "WhiteBlockGame: no tile for a new line");
    block->setPosition(Vec2(static_cast<float>(lane) * visibleSize.width * 0.25f, y));
    addChild(block, 0);
}

void WhiteBlockGame::startGame() {
    m_gameManager->addALertWithStr(this, startMessage);
    scheduleOnce(
        [this](float) {
            // Tiles already answer taps during the two-second wait, so the flag keeps a finished
            // play from starting to scroll.
            if (ended)
                return;
            scrolling = true;
            schedule([this](float dt) { updateBG(dt); }, tickInterval, "updateBG");
        },
        2.0f, "startScrolling");
}

// The integer division makes the speed rise in stages: 4 taps give 3.0, 5 give 3.5 and 12 give
// 4.0.
float WhiteBlockGame::speed() const { return 3.0f + 0.5f * static_cast<float>(tapCount / 5); }

void WhiteBlockGame::updateBG(float) {
    float step = speed();
    background1->setPositionY(background1->getPositionY() - step);
    background2->setPositionY(background2->getPositionY() - step);
    // The anchor is at the bottom edge, so a picture is out of view once it lies a full height
    // below 0; it then goes directly on top of the other one.
    if (background1->getPositionY() < -background1->getContentSize().height)
        background1->setPositionY(background2->getPositionY() + background2->getContentSize().height);
    if (background2->getPositionY() < -background2->getContentSize().height)
        background2->setPositionY(background1->getPositionY() + background1->getContentSize().height);

    // Lines added in this pass first move in the next tick.
    std::vector<WhiteBlock*> pass = WhiteBlock::blocks;
    // The loop walks a copy because addNormalLine and removeblock change the list, which would
    // invalidate its iterators.
    for (WhiteBlock* block : pass) {
        block->setPositionY(block->getPositionY() - step);
        if (block->getPositionY() > passLine)
            continue;
        // Index 1 is the lowest untapped tile, and losing it ends the play. Other tiles that get
        // this far were tapped before and are recycled.
        if (block->getLineIndex() == 1) {
            lostByPassing(block);
            return;
        }
        // Five gaps up is one gap above the present top line: a tile at -121 is replaced by one at
        // 1179. Measuring from the tile's own height keeps the spacing exact at any speed.
        addNormalLine(block->getPositionY() + 5 * lineGap);
        block->removeblock();
    }
}

void WhiteBlockGame::stopPlay() {
    ended = true;
    getEventDispatcher()->removeEventListenersForTarget(this);
    unschedule("updateBG");
    unschedule("startScrolling");
}

void WhiteBlockGame::lostByPassing(WhiteBlock* passed) {
    stopPlay();
    // One gap up brings the missed tile back into view, from about -121 to 139, before it blinks.
    for (WhiteBlock* block : WhiteBlock::blocks)
        block->runAction(MoveBy::create(0.3f, Vec2(0, lineGap)));
    passed->runAction(Sequence::create(DelayTime::create(0.3f), Blink::create(0.5f, 4), CallFunc::create([passed] {
                                           passed->setOpacity(255);
                                           passed->setVisible(true);
                                       }),
                                       CallFunc::create([this] { endGame(); }), nullptr));
}

bool WhiteBlockGame::onTouchBegan(Touch* touch, Event*) {
    if (ended)
        return true;
    Vec2 at = touch->getLocation();
    for (WhiteBlock* block : WhiteBlock::blocks) {
        if (!block->getBoundingBox().containsPoint(at))
            continue;
        setGameIsStarted(true);
        // A tile out of turn costs nothing, but touching it has already marked the game as
        // started.
        if (block->getLineIndex() != 1) {
            log(">>>>lineLindex = %d", block->getLineIndex());
            return true;
        }
        m_gameManager->getGameAudio()->playEffect(tapEffect);
        block->setColor(Color3B::GRAY);
        WhiteBlock::moveDown();
        ++tapCount;
        scoreLabel->setString(SmallGames::scoreText(pointsPerTile * tapCount));
        return true;
    }
    // A tap on empty screen loses only after some tile has been touched.
    if (!getGameIsStarted())
        return true;
    m_gameManager->getGameAudio()->playEffect(missEffect);
    stopPlay();
    Sprite* drop = ScreenArt::file("whiteBlock/tile_drop.png");
    drop->setPosition(at);
    drop->setScale(0.1f);
    addChild(drop, 2);
    drop->runAction(Sequence::create(ScaleTo::create(0.6f, 1.2f), ScaleTo::create(0.2f, 0.1f), DelayTime::create(0.2f),
                                     CallFunc::create([this] { endGame(); }), nullptr));
    return true;
}

void WhiteBlockGame::endGame() {
    // A story play settles no score here. Otherwise 12 tiles, for example, settle as 360 points.
    if (plot)
        return;
    int score = pointsPerTile * tapCount;
    SmallGames::settleScoreGame(this, SmallGames::tileId, bestKey, score);
}
