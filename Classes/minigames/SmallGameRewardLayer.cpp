/*
 * Shows the result of a practice play as a pop-up over a dimmed screen. The result map drives it:
 * "result" equal to 1 chooses a win layout, one for the card game and one for the others, and any
 * other value the loss layout. "gold" holds a loss amount, and the remaining keys are goods ids
 * with their counts, drawn as icons. The layouts hang their parts on a panel found by its tag, so
 * the panel must be added first, and each ends up with the same two buttons: back to the menu, or
 * a further paid play.
 */
#include "minigames/SmallGameRewardLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "minigames/PracticeLayer.h"
#include "minigames/SmallGames.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The goods of a result, gold first and then by id, so the icons keep one order from play to play.
std::vector<std::string> goodsOf(const ValueMap& result) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : result) {
        // These two keys are not goods: one is the outcome, the other the amount shown on a loss.
        if (key != "result" && key != "gold")
            keys.push_back(key);
    }
    // Ids are compared as numbers, since as text "12" would come before "5". The keys 12, 39 and 5
    // come out as 39, 5, 12.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        if ((a == "39") != (b == "39"))
            return a == "39";
        return textToInt(a) < textToInt(b);
    });
    return keys;
}

// A goods icon with its ":count"; a goods id without a picture shows the gold icon.
Sprite* goodsIcon(const std::string& goodsId, int count) {
    std::string file = "goods/icon_" + goodsId + ".jpg";
    if (!FileUtils::getInstance()->isFileExist(file)) {
        log("SmallGameRewardLayer: no icon %s; the default icon stands in", file.c_str());
        file = ItemSprite::fallbackIcon;
    }
    Sprite* icon = ScreenArt::file(file);
    ItemSprite::addCountLabel(icon, count, 10);
    return icon;
}

} // namespace

SmallGameRewardLayer* SmallGameRewardLayer::createSmallGameRewardLayer(int gameId, const ValueMap& result) {
    auto* layer = new SmallGameRewardLayer();
    // The layer joins the autorelease pool only after init succeeds, so a failed one is deleted by
    // hand here.
    if (!layer->init(gameId, result)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SmallGameRewardLayer::init(int gameId, ValueMap result) {
    if (!ELayer::init())
        return false;
    setSmallGameID(gameId);
    SmallGames::loadCommonFrames();
    auto* listener = EventListenerTouchOneByOne::create();
    // A touch claimed by onTouchBegan goes no further, which keeps the screen under the pop-up
    // from reacting to it.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [](Touch*, Event*) {};
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    addChild(LayerColor::create(Color4B(0, 0, 0, 128)), -1);
    Size size = Director::getInstance()->getVisibleSize();
    Sprite* board = ScreenArt::file("pop_3.png");
    board->setPosition(Vec2(size.width / 2, size.height / 2));
    // The tag is how panel() finds the board again, so this must come before the layout calls
    // below.
    addChild(board, 0, panelTag);
    ScreenArt::popIn(board);

    // Anything but 1 is treated as a loss.
    if (valueAt(result, "result").asInt() == 1) {
        if (gameId == SmallGames::cardsId)
            initSmallGameRewardLayer3(result);
        else
            initSmallGameRewardLayer1(gameId, result);
    } else {
        initSmallGameFailedLayer(gameId, result);
    }
    return true;
}

// The cast is unchecked: panelTag must stay reserved for the board sprite among this layer's
// children, and the result is null before init has added it.
Sprite* SmallGameRewardLayer::panel() const { return static_cast<Sprite*>(getChildByTag(panelTag)); }

// Needs the panel in place. The positions are relative to it, because the menu is its child.
void SmallGameRewardLayer::addButtons(int gameId) {
    MenuItem* back = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_back_s.png"),
                                                                 ScreenArt::frame("btn_back_s.png"), nullptr,
                                                                 [this](Ref* sender) { btnBackClicked(sender); });
    back->setName("back");
    back->setPosition(Vec2(160, 80));
    std::string againFrame = gameId == SmallGames::cardsId ? "btn_again10.png" : "btn_again3.png";
    MenuItem* again =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame(againFrame), ScreenArt::frame(againFrame), nullptr,
                                                    [this](Ref* sender) { btnAgainGameClicked(sender); });
    again->setName("again");
    // btnAgainGameClicked reads the game id back from this tag.
    again->setTag(gameId);
    again->setPosition(Vec2(400, 80));
    Menu* menu = Menu::create(back, again, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel()->addChild(menu);
}

void SmallGameRewardLayer::initSmallGameRewardLayer1(int gameId, const ValueMap& result) {
    // The picture is chosen by id: game 2 uses "game_win_2.png".
    const std::string title = formatted("game_win_%d.png", gameId);
    Sprite* picture = ScreenArt::file(title);
    picture->setPosition(Vec2(280, 535));
    panel()->addChild(picture);
    Sprite* words = ScreenArt::frame("w_congratulation.png");
    words->setPosition(Vec2(280, 320));
    panel()->addChild(words);
    addButtons(gameId);

    std::vector<std::string> goods = goodsOf(result);
    for (size_t k = 0; k < goods.size(); ++k) {
        Sprite* icon = goodsIcon(goods[k], valueAt(result, goods[k]).asInt());
        // A single icon stands in the middle at x 280. Two stand at 176 and 384, evenly on both
        // sides of it.
        icon->setPosition(goods.size() == 1 ? Vec2(280, 208) : Vec2(176 + 208 * static_cast<float>(k), 208));
        panel()->addChild(icon);
    }
}

void SmallGameRewardLayer::initSmallGameRewardLayer3(const ValueMap& result) {
    Sprite* words = ScreenArt::frame("w_congratulation.png");
    words->setPosition(Vec2(280, 480));
    panel()->addChild(words);
    addButtons(SmallGames::cardsId);

    std::vector<std::string> goods = goodsOf(result);
    for (size_t k = 0; k < goods.size(); ++k) {
        Sprite* icon = goodsIcon(goods[k], valueAt(result, goods[k]).asInt());
        // Four icons to a row, filled from the left and then downwards. Icon 5 is in column 1 of
        // row 1: x = 88 + 128 = 216, y = 368 - 152 = 216.
        icon->setPosition(Vec2(88 + 128 * static_cast<float>(k % 4), 368 - 152 * static_cast<float>(k / 4)));
        panel()->addChild(icon);
    }
}

void SmallGameRewardLayer::initSmallGameFailedLayer(int gameId, const ValueMap& result) {
    Sprite* picture = ScreenArt::file("settle/fight_lose.png");
    picture->setScale(0.8f);
    picture->setPosition(Vec2(280, 535));
    panel()->addChild(picture);
    Sprite* words = ScreenArt::frame("w_lose.png");
    words->setPosition(Vec2(280, 320));
    panel()->addChild(words);
    int lost = valueAt(result, "gold").asInt();
    // A loss that cost no gold shows no amount, only the picture and the words.
    if (lost != 0) {
        const std::string text = formatted(lossText, lost);
        Label* label = Label::createWithSystemFont(text, "Arial", 30);
        label->setColor(Color3B(0, 0, 0));
        label->setPosition(Vec2(280, 208));
        panel()->addChild(label);
    }
    addButtons(gameId);
}

void SmallGameRewardLayer::btnBackClicked(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
    // Builds a fresh menu, so its unlocks and free-play marks are worked out again after this
    // play.
    Director::getInstance()->replaceScene(PracticeLayer::createScene());
}

void SmallGameRewardLayer::btnAgainGameClicked(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
    auto* button = dynamic_cast<Node*>(sender);
    // The button's tag names the game; the id stored by init serves when the sender is null or not
    // a node.
    int gameId = button ? button->getTag() : getSmallGameID();
    // A repeat from here is charged at againPrice without looking for a free play, unlike a start
    // from the menu.
    SmallGames::startPaidPlay(this, gameId, againPrice(gameId));
}
