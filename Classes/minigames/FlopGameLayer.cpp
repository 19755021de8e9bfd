/*
 * Runs a pairs game as a chain of delayed steps. The deal waits for the opening event if there is
 * one; after that two touches, or two random openings by the opponent, fill firstPick and
 * secondPick, and addTipsArm compares them. checkWhoesTurn then clears the pair or passes the
 * turn, and starts the opponent or, with no cards left, the settlement. Both sides share the two
 * picks, and isBusy keeps touches out from the second pick until the comparison has been dealt
 * with.
 */
#include "minigames/FlopGameLayer.h"

#include <algorithm>
#include <string>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/FlopCard.h"
#include "minigames/SmallGameRewardLayer.h"
#include "minigames/SmallGames.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "story/EventLayer.h"
#include "ui/GoldLayer.h"
#include "ui/MaskLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* cardFront = "flop/card_btn_front.png";
constexpr const char* cardBack = "flop/card_btn_back.png";
constexpr int maskZ = 100;
// Delays in seconds. The comparison waits longer than the 0.5 of a flip, so the second card is
// fully seen first; turning back is given exactly one flip.
constexpr float compareDelay = 1.0f;
constexpr float secondCardDelay = 0.2f;
constexpr float turnBackDelay = 0.5f;
constexpr float opponentDelay = 0.5f;
// Measured inside the portrait that carries the marker, so the same point serves both sides.
const Vec2 markerPlace(64, 20);

// The pairs every deal holds: a goods item, diamonds and gold.
constexpr int fixedPairs[] = {25, 38, 39};
// Goods 57 and 59 are dealt while the player lacks the cloth they make (56 and 58).
constexpr int firstClothGoods = 57;
constexpr int firstCloth = 56;
constexpr int secondClothGoods = 59;
constexpr int secondCloth = 58;

// Takes the drawn goods out of the pool, so that repeated calls give no entry twice. The pool must
// not be empty, as the index is drawn below its size.
int drawFromPool(std::vector<int>& pool) {
    size_t index = static_cast<size_t>(Random::shared().below(static_cast<int>(pool.size())));
    int goods = pool[index];
    pool.erase(pool.begin() + static_cast<long>(index));
    return goods;
}

} // namespace

FlopGameLayer::FlopGameLayer() {
    // Kept by the layer so that it survives its moves between the portraits.
    turnMarker = ScreenArt::file("flop/card_turn.png");
    turnMarker->retain();
}

// Gives back the reference taken in the constructor.
FlopGameLayer::~FlopGameLayer() { turnMarker->release(); }

FlopGameLayer* FlopGameLayer::create(bool storyMode) {
    auto* layer = new FlopGameLayer();
    if (!layer->init(storyMode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// When the layer fails, the caller still gets a scene, but an empty one.
Scene* FlopGameLayer::createScene(bool storyMode) {
    Scene* scene = Scene::create();
    scene->setName("FlopGameLayer");
    if (FlopGameLayer* layer = create(storyMode))
        scene->addChild(layer);
    return scene;
}

bool FlopGameLayer::init(bool storyMode) {
    if (!ELayer::init())
        return false;
    setName("FlopGameLayer");
    plot = storyMode;
    m_gameManager->getGameAudio()->playMusci(music);
    SmallGames::loadCommonFrames();
    setStartGameEventID(0);

    Size size = Director::getInstance()->getVisibleSize();
    background = ScreenArt::file("flop/card_bg.jpg");
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background);

    setStartGameEventID(SmallGames::queueOpeningEvent(this, SmallGames::cardsId, true));
    // An id of 0 means there is no event to wait for, so the board is built now. Otherwise
    // onEventFin builds it once the event with this id ends.
    if (getStartGameEventID() == 0) {
        initPublicUI();
        initGame();
    }
    return true;
}

void FlopGameLayer::onExit() {
    // The listener's callbacks hold a bare pointer to this layer, so they must not outlast its
    // time on the stage.
    getEventDispatcher()->removeEventListenersForTarget(this);
    ELayer::onExit();
}

void FlopGameLayer::onEventFin(EventLayer* event) {
    // The started flag keeps a repeated notice from adding a second listener and dealing another
    // sixteen cards.
    if (!event || event->geteventId() != getStartGameEventID() || started)
        return;
    initPublicUI();
    initGame();
}

void FlopGameLayer::initPublicUI() {
    started = true;
    auto* listener = EventListenerTouchOneByOne::create();
    // onTouchBegan claims touches that hit no card too; without swallowing, other listeners still
    // receive them.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    if (GoldLayer* bar = GoldLayer::create(false, false)) {
        bar->setPosition(Vec2::ZERO);
        addChild(bar);
    }
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    banner = ScreenArt::file("flop/card_banner.png");
    banner->setPosition(origin + Vec2(320, 840));
    addChild(banner);
    heroine = ScreenArt::file("flop/card_nvzhu.png");
    heroine->setPosition(origin + Vec2(72, 840));
    addChild(heroine);
    opponent = ScreenArt::file("flop/card_jianan.png");
    opponent->setPosition(origin + Vec2(568, 840));
    addChild(opponent);
}

// Needs the portraits from initPublicUI. The data step comes before the cards because it fills the
// board places and the card size that dealing and touch tests use.
void FlopGameLayer::initGame() {
    initCardData();
    initCardUI();
    heroine->setScale(1.1f);
    turnMarker->removeFromParent();
    turnMarker->setPosition(markerPlace);
    heroine->addChild(turnMarker);
}

void FlopGameLayer::initCardData() {
    isPlayerTurn = true;
    firstPick = nullptr;
    secondPick = nullptr;
    tipsMask = nullptr;
    isBusy = false;
    playerPileSlots.clear();
    npcPileSlots.clear();
    boardPositions.clear();
    for (int i = 0; i < 8; ++i) {
        // Both piles have two columns and four rows, filled from the top. Slot 3 lies at (212,
        // 864) for the player and (476, 864) for the opponent.
        float y = 912 - 48 * static_cast<float>(i / 2);
        playerPileSlots.emplace_back(164 + 48 * static_cast<float>(i % 2), y);
        npcPileSlots.emplace_back(428 + 48 * static_cast<float>(i % 2), y);
    }
    // Four rows of four, counted from the top left: place 6 is column 2 of row 1, at (396, 448)
    // before the origin is added.
    for (int i = 0; i < 16; ++i)
        boardPositions.emplace_back(92 + 152 * static_cast<float>(i % 4), 624 - 176 * static_cast<float>(i / 4));
    Sprite* front = Sprite::create(cardFront);
    // The size is used for touch tests; the fallback keeps cards touchable when the front image
    // does not load.
    cardSize = front ? front->getContentSize() : Size(144, 160);
}

// Three fixed goods, four from the bonus pool and one last choice make the eight. They have to
// differ, because updateData removes every card of a won type and a repeated type would clear four
// cards for one pair.
std::vector<int> FlopGameLayer::drawCardTypes(const ValueVector& clothes) {
    std::vector<int> types(std::begin(fixedPairs), std::end(fixedPairs));
    std::vector<int> pool;
    for (int goods = SmallGames::firstBonus; goods < SmallGames::firstBonus + SmallGames::bonusKinds; ++goods)
        pool.push_back(goods);
    for (int i = 0; i < 4; ++i)
        types.push_back(drawFromPool(pool));

    bool hasFirst = VeyClass::containsValueVector(clothes, Value(firstCloth));
    bool hasSecond = VeyClass::containsValueVector(clothes, Value(secondCloth));
    // With neither cloth held, an even number deals 57 and an odd one 59. With only 56 held both
    // branches lead to 59, and with only 58 held both lead to 57. With both held the number is
    // drawn but not used, and a fifth bonus item is dealt.
    bool firstChoice = Random::shared().next() % 2 == 0;
    if (hasFirst && hasSecond)
        types.push_back(drawFromPool(pool));
    else if (firstChoice)
        types.push_back(hasFirst ? secondClothGoods : firstClothGoods);
    else
        types.push_back(hasSecond ? firstClothGoods : secondClothGoods);
    return types;
}

void FlopGameLayer::initCardUI() {
    cardTypes = drawCardTypes(m_player->forever.clothesArray);
    // A copy, because each card uses up its place here while boardPosition goes on reading the
    // full list. Eight goods twice take exactly the sixteen places.
    std::vector<Vec2> places = boardPositions;
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    for (int goods : cardTypes) {
        for (int copy = 0; copy < 2; ++copy) {
            size_t index = static_cast<size_t>(Random::shared().below(static_cast<int>(places.size())));
            Vec2 place = places[index];
            places.erase(places.begin() + static_cast<long>(index));
            FlopCard* card = produceCard(goods);
            if (!card)
                continue;
            card->setPosition(origin + place);
            addChild(card);
            // The list holds bare pointers; the card lives as a child of the layer, so it has to
            // leave both together, as in updateData.
            cards.push_back(card);
        }
    }
}

FlopCard* FlopGameLayer::produceCard(int goodsId) {
    FlopCard* card = FlopCard::create(ScreenArt::file(cardFront), ScreenArt::file(cardBack), flipTime);
    QORU_FAIL_IF(!card, nullptr, "FlopGameLayer: no card for goods %d", goodsId);
    card->setCardType(goodsId);
    return card;
}

Vec2 FlopGameLayer::boardPosition(int index) const {
    QORU_FAIL_IF(index < 0 || static_cast<size_t>(index) >= boardPositions.size(), Vec2::ZERO,
                 "FlopGameLayer: no board place %d", index);
    return VeyClass::shared()->getOriginPoint() + boardPositions[static_cast<size_t>(index)];
}

// Refusing the touch here also means that no onTouchEnded follows for it.
bool FlopGameLayer::onTouchBegan(Touch* touch, Event*) {
    if (!isPlayerTurn || isBusy || settled)
        return false;
    Vec2 at = touch->getLocation();
    for (FlopCard* card : cards) {
        Vec2 centre = card->getPosition();
        Rect area(centre.x - cardSize.width / 2, centre.y - cardSize.height / 2, cardSize.width, cardSize.height);
        if (!area.containsPoint(at))
            continue;
        // A card counts as open as soon as its flip starts, so the first pick cannot be chosen
        // again as the second.
        if (card->getisOpen() || (firstPick && secondPick))
            break;
        if (!firstPick)
            firstPick = card;
        else
            secondPick = card;
        card->openCard();
        m_gameManager->getGameAudio()->playEffect(openEffect);
        break;
    }
    return true;
}

void FlopGameLayer::onTouchEnded(Touch*, Event*) {
    // After the first pick the second is still null and nothing happens. Once both are set, isBusy
    // keeps further lifted fingers from scheduling the comparison again.
    if (!firstPick || !secondPick || isBusy)
        return;
    isBusy = true;
    runLater(compareDelay, [this] { addTipsArm(); });
}

// Each step of a turn schedules the next through this call, so the order of play rests on one step
// being pending at a time.
void FlopGameLayer::runLater(float delay, const std::function<void()>& step) {
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(step), nullptr));
}

std::vector<FlopCard*> FlopGameLayer::closedCards() const {
    std::vector<FlopCard*> closed;
    for (FlopCard* card : cards) {
        if (!card->getisOpen())
            closed.push_back(card);
    }
    return closed;
}

// Runs with isBusy already set by checkWhoesTurn. Opening the first card marks it open at once, so
// NPCOpenTwo, 0.2 seconds later, leaves it out of its draw though it is still turning.
void FlopGameLayer::NPCOpenOne() {
    std::vector<FlopCard*> closed = closedCards();
    QORU_FAIL_IF_VOID(closed.size() < 2, "FlopGameLayer: the opponent finds no two closed cards");
    firstPick = closed[static_cast<size_t>(Random::shared().below(static_cast<int>(closed.size())))];
    firstPick->openCard();
    runLater(secondCardDelay, [this] { NPCOpenTwo(); });
}

void FlopGameLayer::NPCOpenTwo() {
    std::vector<FlopCard*> closed = closedCards();
    QORU_FAIL_IF_VOID(closed.empty(), "FlopGameLayer: the opponent finds no second closed card");
    secondPick = closed[static_cast<size_t>(Random::shared().below(static_cast<int>(closed.size())))];
    secondPick->openCard();
    runLater(compareDelay, [this] { addTipsArm(); });
}

// A missing pick counts as a miss.
bool FlopGameLayer::picksMatch() const {
    return firstPick && secondPick && firstPick->getCardType() == secondPick->getCardType();
}

void FlopGameLayer::addTipsArm() {
    tipsMask = MaskLayer::create();
    if (tipsMask) {
        tipsMask->setPosition(Vec2::ZERO);
        addChild(tipsMask, maskZ);
    }
    // On a match the mask goes again within the same call; on a miss it stays until the cards have
    // turned back.
    if (picksMatch()) {
        removeTipsArm();
        checkWhoesTurn(true);
        return;
    }
    turnBack();
    runLater(turnBackDelay, [this] {
        // flashArm has to come before checkWhoesTurn: it reads isPlayerTurn as the side that has
        // just missed and highlights the other one. After the switch it would highlight the wrong
        // portrait.
        flashArm();
        removeTipsArm();
        checkWhoesTurn(false);
    });
}

// openCard toggles, so this closes the picks only because both are open at this point.
void FlopGameLayer::turnBack() {
    if (firstPick)
        firstPick->openCard();
    if (secondPick)
        secondPick->openCard();
}

void FlopGameLayer::flashArm() {
    Sprite* next = isPlayerTurn ? opponent : heroine;
    Sprite* last = isPlayerTurn ? heroine : opponent;
    next->setScale(1.1f);
    last->setScale(1.0f);
    // A node has one parent at a time, so the marker leaves the old portrait before it joins the
    // next.
    turnMarker->removeFromParent();
    turnMarker->setPosition(markerPlace);
    next->addChild(turnMarker);
}

void FlopGameLayer::removeTipsArm() {
    if (tipsMask)
        tipsMask->removeFromParent();
    tipsMask = nullptr;
}

// A match leaves isPlayerTurn alone, which gives the same side another try. The empty board is
// tested before the opponent is scheduled, since NPCOpenOne needs two closed cards.
void FlopGameLayer::checkWhoesTurn(bool matched) {
    if (matched) {
        m_gameManager->getGameAudio()->playEffect(matchEffect);
        updateData();
    } else {
        m_gameManager->getGameAudio()->playEffect(missEffect);
        firstPick = nullptr;
        secondPick = nullptr;
        isPlayerTurn = !isPlayerTurn;
    }
    isBusy = false;
    if (cards.empty()) {
        gameSettlement();
        return;
    }
    if (!isPlayerTurn) {
        // Set again right after being cleared, so that the opponent's whole turn stays closed to
        // touches.
        isBusy = true;
        runLater(opponentDelay, [this] { NPCOpenOne(); });
    }
}

void FlopGameLayer::updateData() {
    QORU_FAIL_IF_VOID(!firstPick, "FlopGameLayer: a pair without its cards");
    // The pair is recorded before the icons start, because getBezierAct takes the pile slot from
    // the number of pairs won.
    int goods = firstPick->getCardType();
    (isPlayerTurn ? playerPairs : npcPairs).push_back(goods);
    // The cards are gathered first because erasing from the list while walking it would invalidate
    // the loop. In the second loop starAction goes first, as it reads the card's type and position
    // and removal may free the card.
    std::vector<FlopCard*> won;
    for (FlopCard* card : cards) {
        if (card->getCardType() == goods)
            won.push_back(card);
    }
    for (FlopCard* card : won) {
        starAction(card);
        cards.erase(std::find(cards.begin(), cards.end(), card));
        card->removeFromParent();
    }
    firstPick = nullptr;
    secondPick = nullptr;
}

void FlopGameLayer::starAction(FlopCard* card) {
    Sprite* icon = ScreenArt::file("goods/icon_" + std::to_string(card->getCardType()) + ".jpg");
    icon->setName("pairIcon");
    // The icon belongs to the layer, not to the card, so it outlives the card's removal. The 20
    // matches its place on the face: on a card of 144 by 160 the centre is (72, 80) and the icon
    // sits at (72, 100).
    icon->setPosition(card->getPosition() + Vec2(0, 20));
    addChild(icon);
    icon->runAction(Sequence::create(ScaleTo::create(0.5f, 1.1f), getBezierAct(card),
                                     CallFuncN::create([this](Node* node) { onDestination(node); }), nullptr));
}

ActionInterval* FlopGameLayer::getBezierAct(FlopCard* card) {
    const std::vector<Vec2>& slots = isPlayerTurn ? playerPileSlots : npcPileSlots;
    size_t won = (isPlayerTurn ? playerPairs : npcPairs).size();
    // The third pair takes slot 2, which is (164, 864) in the player's pile. The test for zero
    // avoids wrapping the unsigned count, and the minimum keeps any further pair on the last slot.
    size_t slot = std::min(won == 0 ? 0 : won - 1, slots.size() - 1);
    Vec2 from = card->getPosition();
    BezierConfig path;
    path.controlPoint_1 = from + Vec2(0, 50);
    path.controlPoint_2 = from + Vec2(0, 100);
    path.endPosition = VeyClass::shared()->getOriginPoint() + slots[slot];
    return BezierTo::create(0.5f, path);
}

// The icon is not removed after its flight; it stays on the pile at this size as the record of the
// pair.
void FlopGameLayer::onDestination(Node* icon) { icon->setScale(0.3f); }

void FlopGameLayer::gameSettlement() {
    if (settled)
        return;
    // Besides stopping a second payout, this makes onTouchBegan refuse touches from now on.
    settled = true;
    if (plot) {
        // No section plays this game; a story play ends as the story games do, with nothing granted.
        RefGuard<FlopGameLayer> self(this);
        // The guard holds a reference until the return, so removing the layer from its parent
        // cannot free it while this method still runs.
        SmallGames::post("attackOver");
        removeFromParent();
        return;
    }
    // The "result" entry is 1 however many pairs the player won, even none. Winning goods 25 and
    // the gold pair adds "25" with 1 and "39" with 1000, and the same amounts go to the player.
    ValueMap result{{"result", Value(1)}};
    for (int goods : playerPairs) {
        if (goods == SmallGames::goldId) {
            result["39"] = Value(goldPairPay);
            m_player->addGoods(SmallGames::goldId, goldPairPay);
        } else {
            result[std::to_string(goods)] = Value(1);
            m_player->addGoods(goods, 1);
        }
    }
    m_player->saveProfile();
    if (SmallGameRewardLayer* popUp = SmallGameRewardLayer::createSmallGameRewardLayer(SmallGames::cardsId, result))
        addChild(popUp, SmallGames::resultZ);
}
