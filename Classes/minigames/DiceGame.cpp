/*
 * Plays one round of guessing whether a die lands on 1 to 3 or on 4 to 6. init builds the board at
 * once or waits for an opening event, whose end reaches onEventFin. The choice buttons keep the
 * stake in CoinNum and the guess in GuessNum; startGameClicked takes the stake, draws the face and
 * schedules endGame. The face is settled before the animation, so the later steps only show it and
 * pay by comparing GuessNum1 with GuessNum. In story mode there is no stake and the guess comes
 * true.
 */
#include "minigames/DiceGame.h"

#include <vector>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/SmallGameRewardLayer.h"
#include "minigames/SmallGames.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Animate.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "story/EventLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/PopUpLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* diceSheet = "textures/tDiceGame.plist";
constexpr const char* wordsSheet = "textures/tDiceGameLanguage.plist";
constexpr int chooseEffect = 33;
constexpr int rollEffect = 36;
constexpr int startEffect = 37;
constexpr int overlayZ = 10;
constexpr float frameTime = 0.1f;

} // namespace

DiceGame* DiceGame::createDiceGameLayer(bool storyMode, bool freeRoll) {
    auto* layer = new DiceGame();
    if (!layer->init(storyMode, freeRoll)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Scene* DiceGame::createScene(bool storyMode, bool freeRoll) {
    Scene* scene = Scene::create();
    scene->setName("DiceGame");
    // If the layer cannot be made, the caller still gets a scene, only an empty one.
    if (DiceGame* layer = createDiceGameLayer(storyMode, freeRoll))
        scene->addChild(layer);
    return scene;
}

DiceGame::~DiceGame() {
    // A game closed before its board was built has loaded no sheets, so it has none to give back.
    if (!boardBuilt)
        return;
    // A play started by the again button builds its board before this game goes; the frame cache keeps
    // the sheets for it.
    ScreenArt::releaseSheet(diceSheet, "textures/tDiceGame.png");
    ScreenArt::releaseSheet(VeyClass::LocalLanguages(wordsSheet),
                            VeyClass::LocalLanguages("textures/tDiceGameLanguage.png"));
}

bool DiceGame::init(bool storyMode, bool freeRoll) {
    if (!ELayer::init())
        return false;
    setName("DiceGame");
    plot = storyMode;
    this->freeRoll = freeRoll;
    GuessNum1 = 0;
    StartGameEventID = 0;
    SmallGames::loadCommonFrames();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Size size = Director::getInstance()->getVisibleSize();
    Sprite* background = ScreenArt::file("bg/guess_bg.jpg");
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background);

    // Story mode goes straight to the board: it queues no opening event and marks none as played.
    if (plot) {
        startGame();
        return true;
    }
    // An id of 0 means there is no event to wait for, so the board is built now. With another id
    // init returns with just the background showing, and onEventFin goes on from there.
    setStartGameEventID(SmallGames::queueOpeningEvent(this, SmallGames::diceId, false));
    if (getStartGameEventID() == 0) {
        startGame();
        SmallGames::markFirstEventPlayed(SmallGames::diceId);
    }
    return true;
}

void DiceGame::onEventFin(EventLayer* event) {
    // Only the event queued by init may start the board, and only once: the end of another event,
    // or a second report of the same one, changes nothing.
    if (!event || event->geteventId() != getStartGameEventID() || boardBuilt)
        return;
    startGame();
    SmallGames::markFirstEventPlayed(SmallGames::diceId);
}

void DiceGame::startGame() {
    // The board is built once; the destructor gives back the sheets of that one build.
    if (!boardBuilt) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile(diceSheet);
        frames->addSpriteFramesWithFile(VeyClass::LocalLanguages(wordsSheet));
    }
    boardBuilt = true;
    Vec2 origin = VeyClass::shared()->getOriginPoint();

    dice = ScreenArt::frame("dice_1.png");
    dice->setName("dice");
    dice->setPosition(origin + Vec2(320, 696));
    addChild(dice);

    if (!plot) {
        coinMenu = Menu::create();
        coinMenu->setPosition(Vec2::ZERO);
        for (int i = 0; i < 3; ++i) {
            std::string frame = formatted("btn_%dcoin.png", bets[i]);
            // The chosen button is the disabled one, so the plain frame is passed as the disabled
            // image and the gray ones serve the buttons that can still be pressed. The tag carries
            // the stake for chooseCoinClicked.
            auto* bet =
                MenuItemSprite::create(SmallGames::graySprite(frame), SmallGames::graySprite(frame),
                                       ScreenArt::frame(frame), [this](Ref* sender) { chooseCoinClicked(sender); });
            bet->setTag(bets[i]);
            bet->setName(frame);
            bet->setPosition(origin + Vec2(112 + 208 * static_cast<float>(i), 384));
            coinMenu->addChild(bet);
            // Marks the stake already held in CoinNum; a value that is not in bets would leave no
            // button marked.
            if (bets[i] == CoinNum) {
                bet->setScale(1.2f);
                bet->setEnabled(false);
            }
        }
        addChild(coinMenu);
    }

    // The name is a format with one number: 1 gives the look of a button that can be pressed, 2
    // that of the chosen, disabled one.
    auto guessButton = [this, origin](const char* name, int tag, Vec2 at) {
        std::string normal = formatted(name, 1);
        auto* item = MenuItemSprite::create(ScreenArt::frame(normal), ScreenArt::frame(normal),
                                            ScreenArt::frame(formatted(name, 2)),
                                            [this](Ref* sender) { chooseGuessClicked(sender); });
        item->setTag(tag);
        item->setName(normal);
        item->setPosition(origin + at);
        return item;
    };
    MenuItem* guessBig = guessButton("guess_btn_4-6_%d.png", big, Vec2(200, 232));
    MenuItem* guessSmall = guessButton("guess_btn_1-3_%d.png", small, Vec2(440, 232));
    guessMenu = Menu::create(guessBig, guessSmall, nullptr);
    guessMenu->setPosition(Vec2::ZERO);
    addChild(guessMenu);
    // A guess is set from the start, with its button disabled to match, so the player can roll
    // without choosing.
    GuessNum = big;
    guessBig->setEnabled(false);

    startButton = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_gamestart.png"), nullptr,
                                                              SmallGames::graySprite("btn_gamestart.png"),
                                                              [this](Ref* sender) { startGameClicked(sender); });
    startButton->setName("btn_gamestart.png");
    startButton->setPosition(origin + Vec2(320, 80));
    startMenu = Menu::create(startButton, nullptr);
    startMenu->setPosition(Vec2::ZERO);
    addChild(startMenu);

    if (plot) {
        PopUpLayer* rules = PopUpLayer::createPopUpLayer();
        // The board is complete by now, so a missing pop-up costs only the rules.
        QORU_FAIL_IF_VOID(!rules, "DiceGame: no pop-up for the rules");
        rules->initTipsLayer1(storyRules, [this, rules](Ref*) {
            m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
            rules->removeFromParent();
        });
        addChild(rules, overlayZ);
    }
}

void DiceGame::chooseCoinClicked(Ref* sender) {
    auto* pressed = dynamic_cast<MenuItem*>(sender);
    QORU_FAIL_IF_VOID(!pressed || !coinMenu, "DiceGame: a bet without its button");
    // The message does not stop the choice: the stake is still selected, and startGameClicked
    // tests the gold again before taking any.
    if (m_player->forever.gold.asInt() < pressed->getTag())
        m_gameManager->addALertWithStr(this, noGoldForBet);
    m_gameManager->getGameAudio()->playEffect(chooseEffect);
    // The loop resets every button, the pressed one included, so the new choice has to be marked
    // after it.
    for (Node* child : coinMenu->getChildren()) {
        if (auto* bet = dynamic_cast<MenuItem*>(child)) {
            bet->setScale(1.0f);
            bet->setEnabled(true);
        }
    }
    pressed->setScale(1.2f);
    pressed->setEnabled(false);
    setCoinNum(pressed->getTag());
}

void DiceGame::chooseGuessClicked(Ref* sender) {
    auto* pressed = dynamic_cast<MenuItem*>(sender);
    QORU_FAIL_IF_VOID(!pressed || !guessMenu, "DiceGame: a guess without its button");
    m_gameManager->getGameAudio()->playEffect(chooseEffect);
    for (Node* child : guessMenu->getChildren()) {
        if (auto* guess = dynamic_cast<MenuItem*>(child))
            guess->setEnabled(true);
    }
    pressed->setEnabled(false);
    setGuessNum(pressed->getTag());
}

// Plain play draws one face from 1 to 6 and derives the half from it; the other modes settle the
// half first and then draw one of its three faces. Story mode takes the player's own half. With
// freeRoll, a number that 5 does not divide gives the guessed half: 12 leaves 2 and wins, 10
// leaves 0 and loses. Each way sets GuessNum1, which endGame relies on.
int DiceGame::drawFace() {
    Random& random = Random::shared();
    int half;
    if (plot) {
        half = GuessNum;
    } else if (freeRoll) {
        bool lucky = random.next() % 5 != 0;
        half = lucky ? GuessNum : (GuessNum == small ? big : small);
    } else {
        int face = random.below(6) + 1;
        setGuessNum1(face <= 3 ? small : big);
        return face;
    }
    setGuessNum1(half);
    return half == small ? random.below(3) + 1 : random.below(3) + 4;
}

void DiceGame::startGameClicked(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(startEffect);
    // This comes before anything is disabled, so after the message the player can still pick a
    // smaller stake. A freeRoll game pays its stake like a plain one.
    if (!plot && m_player->forever.gold.asInt() < CoinNum) {
        m_gameManager->addNoItemTipsLayer(this, 0);
        return;
    }
    // All choices go off before the roll, so a second press cannot take the stake twice and the
    // guess cannot change before endGame compares it. In story mode coinMenu is null.
    if (coinMenu)
        coinMenu->setEnabled(false);
    guessMenu->setEnabled(false);
    startButton->setEnabled(false);
    if (!plot) {
        // The stake is paid and saved before the roll, so leaving during the animation does not
        // bring it back.
        m_player->forever.gold = Value(m_player->forever.gold.asInt() - CoinNum);
        m_player->saveProfile();
        SmallGames::post("ResourcesToModify");
    }

    int face = drawFace();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> frames;
    // Three passes over ten frames make up the tumbling, and one more frame shows the result: face
    // 4 ends on dice_14.png. A missing frame cuts its pass short.
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 1; i <= 10; ++i) {
            SpriteFrame* frame = cache->getSpriteFrameByName(formatted("dice_%d.png", i));
            if (!frame)
                break;
            frames.push_back(frame);
        }
    }
    if (SpriteFrame* last = cache->getSpriteFrameByName(formatted("dice_%d.png", face + 10)))
        frames.push_back(last);
    else
        log("DiceGame: no frame for face %d", face);
    if (!frames.empty())
        dice->runAction(Animate::create(Animation::createWithSpriteFrames(frames, frameTime)));
    GameAudio* audio = m_gameManager->getGameAudio();
    runAction(Repeat::create(Sequence::create(CallFunc::create([audio] { audio->playEffect(rollEffect); }),
                                              DelayTime::create(0.2f), nullptr),
                             15));
    // With all 31 frames the roll lasts 3.1 seconds and endGame comes after 3.6, while the sounds
    // fill the first 3. Taking the wait from the number of frames keeps the result behind the
    // animation even when some are missing.
    scheduleOnce([this](float dt) { endGame(dt); }, frameTime * static_cast<float>(frames.size()) + 0.5f, "endGame");
}

void DiceGame::endGame(float dt) {
    dice->setScale(1.1f);
    Sprite* badge = ScreenArt::frame(GuessNum1 == small ? "guess_small.png" : "guess_big.png");
    badge->setPosition(VeyClass::shared()->getOriginPoint() + Vec2(325, 780));
    addChild(badge);

    if (plot) {
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { showStoryWin(); }), nullptr));
        return;
    }
    ValueMap result;
    // A stake of 100 hands 300 to payWin. A loss takes no gold here, since the stake left in
    // startGameClicked; the map only reports its amount.
    if (GuessNum1 == GuessNum) {
        result = SmallGames::payWin(3 * CoinNum);
    } else {
        result = {{"result", Value(0)}, {"gold", Value(CoinNum)}};
    }
    // The lambda copies the result because endGame has long returned when showResult runs a second
    // later.
    runAction(
        Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, result] { showResult(result); }), nullptr));
}

void DiceGame::showResult(const ValueMap& result) {
    if (SmallGameRewardLayer* popUp = SmallGameRewardLayer::createSmallGameRewardLayer(SmallGames::diceId, result))
        addChild(popUp, SmallGames::diceResultZ);
}

// The text follows the drawn half, which in story mode is the half the player guessed. The
// pop-up's button is what ends the game, so without a pop-up the layer stays.
void DiceGame::showStoryWin() {
    PopUpLayer* message = PopUpLayer::createPopUpLayer();
    QORU_FAIL_IF_VOID(!message, "DiceGame: no pop-up for the win message");
    message->initTipsLayer1(GuessNum1 == small ? storyWinSmall : storyWinBig, [this, message](Ref*) {
        // Held: posting hands the section on, and the layer removes itself below.
        RefGuard<DiceGame> self(this);
        m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
        message->removeFromParent();
        SmallGames::post("attackOver");
        removeFromParent();
    });
    addChild(message, overlayZ);
}
