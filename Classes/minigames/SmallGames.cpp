/*
 * Serves the mini-games with table lookups, opening events, free-play stamps, prices, launches and
 * payouts. Both ways to start a play meet in startPlay, which checks the funds, builds the scene,
 * then takes the stamp or the diamonds, saves and switches scenes. At the other end
 * settleScoreGame records the score, pays through payWin and shows the result. All lasting state
 * sits in the player's "forever" record; the event marks and free-play stamps are only changed in
 * memory here, so the caller has to save them.
 */
#include "minigames/SmallGames.h"

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/DiceGame.h"
#include "minigames/FlopGameLayer.h"
#include "minigames/GameScene.h"
#include "minigames/LinkLayer.h"
#include "minigames/SmallGameRewardLayer.h"
#include "minigames/WhiteBlockGame.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "story/EventLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

const ValueMap& SmallGames::row(int gameId) {
    // The function returns a reference, so the empty row must outlive the call.
    static const ValueMap none;
    const Value& found = valueAt(GameManager::shareGameManager()->smallGamesMap, std::to_string(gameId));
    QORU_FAIL_IF(found.getType() != Value::Type::MAP, none, "SmallGames: the mini-game table has no row %d", gameId);
    return found.asValueMap();
}

int SmallGames::queueOpeningEvent(Layer* game, int gameId, bool markWhenQueued) {
    GameManager* manager = GameManager::shareGameManager();
    // The list of games seen decides the event: a game absent from it gets "firstEvent".
    bool first = !VeyClass::containsValueVector(manager->getPlayer()->forever.smallGamesEvents, Value(gameId));
    int eventId = valueAt(row(gameId), first ? "firstEvent" : "startEvent").asInt();
    QORU_FAIL_IF(eventId == 0, 0, "SmallGames: game %d names no opening event; play starts at once", gameId);
    QORU_FAIL_IF(!manager->addEvent(game, eventId, eventZ, false), 0,
                 "SmallGames: opening event %d of game %d cannot play; play starts at once", eventId, gameId);
    // The mark comes only after the event was queued, so a first event that could not play is
    // tried again at the next play.
    if (first && markWhenQueued)
        markFirstEventPlayed(gameId);
    return eventId;
}

void SmallGames::markFirstEventPlayed(int gameId) {
    ValueVector& events = GameManager::shareGameManager()->getPlayer()->forever.smallGamesEvents;
    // Each game is entered once, however often this is called.
    if (!VeyClass::containsValueVector(events, Value(gameId)))
        events.push_back(Value(gameId));
}

int SmallGames::playPrice(int gameId) {
    const Value& price = valueAt(row(gameId), "diamond");
    // Only a missing price falls back; a row that says 0 makes the play cost nothing.
    if (!price.isNull())
        return price.asInt();
    int fallback = SmallGameRewardLayer::againPrice(gameId);
    log("SmallGames: game %d has no price; %d diamonds stand in", gameId, fallback);
    return fallback;
}

// The draw runs from 0 to 10, so the result runs from 12 + 0 to 12 + 10.
int SmallGames::drawBonusItem() { return firstBonus + Random::shared().below(bonusKinds); }

int64_t SmallGames::freePlayStamp(Player* player, int gameId) {
    const ValueVector& stamps = player->forever.smallGamesTime;
    // Stamps are stored by id minus one, so game 2 reads entry 1. A list too short for the game
    // gives 0, which hasFreePlay takes as never played.
    if (gameId < 1 || static_cast<size_t>(gameId) > stamps.size())
        return 0;
    return stamps[static_cast<size_t>(gameId - 1)].asInt64();
}

bool SmallGames::hasFreePlay(Player* player, int gameId) {
    // A stamp holds the midnight of the day it was made, so it equals today's midnight until the
    // day ends and the strict comparison refuses a second free play.
    return VeyClass::getTodayTime() > freePlayStamp(player, gameId);
}

void SmallGames::stampFreePlay(Player* player, int gameId) {
    QORU_FAIL_IF_VOID(gameId < 1 || gameId > lastGame, "SmallGames: no free play for game %d", gameId);
    ValueVector& stamps = player->forever.smallGamesTime;
    // Padding with 0 makes the entry exist before it is written and leaves the other games' free
    // plays untouched.
    while (stamps.size() < static_cast<size_t>(lastGame))
        stamps.push_back(Value(0));
    stamps[static_cast<size_t>(gameId - 1)] = Value(VeyClass::getTodayTime());
}

Scene* SmallGames::practiceScene(int gameId, bool freePlay) {
    // Only the dice game is told whether the play is free. Id 1 has no case and gives null, which
    // startPlay treats as nothing to charge.
    switch (gameId) {
    case diceId: return DiceGame::createScene(false, freePlay);
    case linkId: return LinkLayer::createScene(false);
    case fruitId: return GameScene::create();
    case tileId: return WhiteBlockGame::createScene(false);
    case cardsId: return FlopGameLayer::createScene(false);
    default: log("SmallGames: no game %d", gameId); return nullptr;
    }
}

namespace {

// A practice play, free or paid, from the menu or the result pop-up; a game without a practice scene is
// charged nothing. Modifies: "smallGamesTime" or "diamond"; saves the profile.
void startPlay(Node* host, int gameId, bool freePlay, int price) {
    GameManager* manager = GameManager::shareGameManager();
    Player* player = manager->getPlayer();
    boForever& account = player->forever;
    if (!freePlay && account.diamond.asInt() < price) {
        manager->addNoItemTipsLayer(host, 1);
        return;
    }
    // This check stands outside the free-play condition because the dice need gold in either case.
    if (gameId == SmallGames::diceId && account.gold.asInt() < SmallGames::diceGoldNeeded) {
        manager->addNoItemTipsLayer(host, 0);
        return;
    }
    // A play that cannot be shown takes nothing: the scene comes before the charge.
    Scene* play = SmallGames::practiceScene(gameId, freePlay);
    if (!play)
        return;
    // A play takes either the day's stamp or the diamonds, never both.
    if (freePlay)
        SmallGames::stampFreePlay(player, gameId);
    else
        account.diamond = Value(account.diamond.asInt() - price);
    // Saving before the scene changes keeps the charge even if the app is ended during the play.
    player->saveProfile();
    Director::getInstance()->replaceScene(play);
}

} // namespace

void SmallGames::startPaidPlay(Node* host, int gameId, int price) { startPlay(host, gameId, false, price); }

void SmallGames::startFreePlay(Node* host, int gameId) { startPlay(host, gameId, true, 0); }

void SmallGames::loadCommonFrames() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(ScreenArt::commonSheet);
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages("textures/tSmallGameReward.plist"));
}

Sprite* SmallGames::graySprite(const std::string& frame) {
    Sprite* sprite = VeyClass::createGraySpriteWithFrameName(frame);
    // Callers get a sprite in either case and can position it without a null check.
    return sprite ? sprite : Sprite::create();
}

void SmallGames::post(const std::string& eventName) {
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName);
}

std::string SmallGames::scoreText(int score) { return "当前得分：" + std::to_string(score); }

Label* SmallGames::addScoreLabels(Node* game, int best) {
    Size size = Director::getInstance()->getVisibleSize();
    Label* bestLabel = Label::createWithSystemFont("最高分：" + std::to_string(best), "Arial", 30);
    bestLabel->setColor(Color3B::BLACK);
    // Anchored at its left edge, the label grows to the right as the number gets longer; the
    // running score below is anchored at its right edge and grows to the left.
    bestLabel->setAnchorPoint(Vec2(0, 0.5f));
    bestLabel->setPosition(Vec2(30, size.height - 50));
    game->addChild(bestLabel, 1);
    Label* score = Label::createWithSystemFont(scoreText(0), "Arial", 30);
    score->setName("score");
    score->setColor(Color3B::BLACK);
    score->setAnchorPoint(Vec2(1, 0.5f));
    score->setPosition(Vec2(size.width - 30, size.height - 50));
    game->addChild(score, 1);
    return score;
}

ValueMap SmallGames::payWin(int gold) {
    Player* player = GameManager::shareGameManager()->getPlayer();
    player->addGoods(goldId, gold);
    int bonus = drawBonusItem();
    player->addGoods(bonus, 1);
    player->saveProfile();
    // The bonus ids 12 to 22 cannot collide with the gold's 39, so no entry overwrites another. A
    // win of 250 with bonus 15 gives "result" 1, "39" 250 and "15" 1.
    return {{"result", Value(1)}, {std::to_string(goldId), Value(gold)}, {std::to_string(bonus), Value(1)}};
}

void SmallGames::settleScoreGame(Layer* game, int gameId, const std::string& bestKey, int score) {
    ValueMap& best = GameManager::shareGameManager()->getPlayer()->forever.highestScoreOfSmallGameMap;
    // The best score must be written before payWin, whose save is the one that stores it. An equal
    // score changes nothing.
    if (valueAt(best, bestKey).asInt() < score)
        best[bestKey] = Value(score);
    ValueMap result = payWin(score);
    // The pay is already granted and saved here, so a pop-up that cannot be made costs the player
    // only the display.
    if (SmallGameRewardLayer* popUp = SmallGameRewardLayer::createSmallGameRewardLayer(gameId, result))
        game->addChild(popUp, resultZ);
}
