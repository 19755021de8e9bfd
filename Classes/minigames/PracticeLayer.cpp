/*
 * Builds the mini-game menu and starts the chosen game. Initialisation first brings the unlocks up
 * to date and fixes the row order in gameList, then builds a table that asks this layer for its
 * rows; row indices are positions in gameList, so the list must be ready before the table loads. A
 * touched row leads to playGame, which shows the lock text or hands over to the free or paid
 * start. IsScrolled is shared between the scroll callback and the row builder and decides whether
 * new rows slide in.
 */
#include "minigames/PracticeLayer.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/SmallGames.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/MainLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* menuSheet = "textures/tPractice_default.plist";

} // namespace

Scene* PracticeLayer::createScene() {
    Scene* scene = Scene::create();
    scene->setName("PracticeLayer");
    // When the layer cannot be made the scene is still returned, only without a menu in it.
    if (PracticeLayer* layer = create())
        scene->addChild(layer);
    return scene;
}

bool PracticeLayer::init() {
    if (!ELayer::init())
        return false;
    setName("PracticeLayer");
    // Rows built while this is false slide in from the left.
    IsScrolled = false;
    m_gameManager->getGameAudio()->playMusci(music);
    // Both frame loads come before initUI, which looks its button pictures up by frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(VeyClass::LocalLanguages(menuSheet));
    SmallGames::loadCommonFrames();
    initData();
    initUI();
    return true;
}

void PracticeLayer::onEnter() {
    ELayer::onEnter();
    m_gameManager->addCloudBegan(this);
}

void PracticeLayer::onExit() {
    // The path is put together as in init, so the sheet removed is the one that was loaded there.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(VeyClass::LocalLanguages(menuSheet));
    ELayer::onExit();
}

bool PracticeLayer::isUnlocked(int gameId) const {
    return VeyClass::containsValueVector(m_player->forever.smallGamesUnlock, Value(gameId));
}

void PracticeLayer::initData() {
    const ValueVector& seen = m_player->player.EventArray;
    const ValueVector& pictures = m_player->forever.photoEventArray;
    for (int id = SmallGames::firstGame; id <= SmallGames::lastGame; ++id) {
        // A game already in the list is skipped, so opening the menu again adds no duplicates.
        if (isUnlocked(id))
            continue;
        // The table row is the id less the first id: with ids from 2 to 6, game 4 reads row 2,
        // events 10413 and 10420. Either event counts, whether it is found in the player's
        // EventArray or in the lasting photoEventArray.
        for (int event : unlockEvents[id - SmallGames::firstGame]) {
            if (VeyClass::containsValueVector(seen, Value(event)) ||
                VeyClass::containsValueVector(pictures, Value(event))) {
                m_player->forever.smallGamesUnlock.push_back(Value(id));
                // Stops at the first match; otherwise a row such as {210, 210} would add the same
                // game twice.
                break;
            }
        }
    }
    gameList.clear();
    // One downward pass gives both orders. With 2 and 5 unlocked the list grows as 6; 5 6; 5 6 4;
    // 5 6 4 3; and ends as 2 5 6 4 3.
    for (int id = SmallGames::lastGame; id >= SmallGames::firstGame; --id) {
        if (isUnlocked(id))
            gameList.insert(gameList.begin(), id);
        else
            gameList.push_back(id);
    }
    // Unlocked games were inserted from the highest down, so they stand in ascending order.
}

void PracticeLayer::initUI() {
    Size size = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();

    Sprite* background = ScreenArt::file("bg/bg_ny.jpg");
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background, -1);
    Sprite* top = ScreenArt::file("img_cutoff.png");
    top->setPosition(Vec2(size.width / 2, size.height - 100));
    addChild(top, 1);
    Sprite* bottom = ScreenArt::file("img_cutoff.png");
    bottom->setPosition(origin + Vec2(320, 120));
    addChild(bottom, 1);
    Sprite* wave = ScreenArt::file("wave_1.png");
    wave->setPosition(origin + Vec2(320, 48));
    addChild(wave, -1);

    MenuItem* back =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_back_m.png"), nullptr, nullptr, [this](Ref*) {
            m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
            Director::getInstance()->replaceScene(MainLayer::createScene());
        });
    back->setName("back");
    back->setPosition(origin + Vec2(320, 68));
    Menu* menu = Menu::create(back, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu);

    // The bar is optional: if it cannot be made, the menu is shown without it.
    if (GoldLayer* bar = GoldLayer::create(true, false)) {
        bar->setPosition(Vec2::ZERO);
        addChild(bar);
    }

    // The view's top lies 104 below the screen's top, and the 228 taken from its height leaves 124
    // plus origin.y at the bottom. With a height of 960 and a zero origin it is 732 tall and spans
    // y 124 to 856.
    table = TableView::create(this, Size(size.width, size.height - 228 - origin.y));
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    // A scroll view places its corner by default; the table hangs from its top centre.
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(Vec2(0.5f, 1));
    table->setPosition(Vec2(size.width / 2, size.height - 104));
    table->setDelegate(this);
    // Comes after the direction, fill order and delegate are set, so the rows are laid out with
    // these settings.
    table->reloadData();
    addChild(table);
}

Size PracticeLayer::tableCellSizeForIndex(TableView* view, ssize_t idx) {
    return Size(Director::getInstance()->getVisibleSize().width, cellHeight);
}

ssize_t PracticeLayer::numberOfCellsInTableView(TableView* view) { return static_cast<ssize_t>(gameList.size()); }

TableViewCell* PracticeLayer::tableCellAtIndex(TableView* view, ssize_t idx) {
    TableViewCell* cell = view->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell still holds the button of the row it showed before, so it is emptied and built
    // anew.
    cell->removeAllChildren();
    // An index outside the list gives back the empty cell, not null, so the table still gets a
    // cell to place.
    QORU_FAIL_IF(idx < 0 || static_cast<size_t>(idx) >= gameList.size(), cell, "PracticeLayer: no game at row %zd",
                 idx);
    float width = Director::getInstance()->getVisibleSize().width;
    int id = gameList[static_cast<size_t>(idx)];
    const std::string frame = formatted("game_btn_%d.png", id);
    bool unlocked = isUnlocked(id);
    Sprite* button = unlocked ? ScreenArt::frame(frame) : SmallGames::graySprite(frame);
    button->setName(frame);
    cell->addChild(button);

    // Counted from 1 so that each lower row starts further left and takes longer. Row 0 starts at
    // -1.15 widths and moves for 0.33 s, row 4 at -1.35 widths for 0.45 s, both after a wait of
    // 0.5 s.
    auto place = static_cast<float>(idx + 1);
    if (!IsScrolled) {
        button->setPosition(Vec2(-width * (0.05f * place + 1.1f), 68));
        button->runAction(
            Sequence::create(DelayTime::create(0.5f),
                             EaseBackOut::create(MoveTo::create(0.03f * place + 0.3f, Vec2(width / 2, 68))), nullptr));
    } else {
        button->setPosition(Vec2(width / 2, 68));
    }

    // A locked game shows only its grey button, with no free mark and no price. The marks are
    // children of the button, so they slide in with it.
    if (unlocked) {
        if (SmallGames::hasFreePlay(m_player, id)) {
            Sprite* mark = ScreenArt::frame("mark_free.png");
            mark->setName("mark_free.png");
            mark->setPosition(Vec2(516, 60));
            button->addChild(mark);
        } else {
            Sprite* mark = ScreenArt::frame("mark_jingshi_s.png");
            mark->setName("mark_jingshi_s.png");
            mark->setPosition(Vec2(524, 92));
            button->addChild(mark);
            Label* price = Label::createWithSystemFont(std::to_string(SmallGames::playPrice(id)), "Arial", 24);
            price->setAnchorPoint(Vec2(0, 0.5f));
            price->setPosition(Vec2(544, 92));
            button->addChild(price);
        }
    }
    return cell;
}

// After the first scroll, rows that come into view are put straight in their place; the slide-in
// would otherwise leave them missing for half a second.
void PracticeLayer::scrollViewDidScroll(ScrollView* view) { setIsScrolled(true); }

void PracticeLayer::tableCellTouched(TableView* view, TableViewCell* cell) {
    m_gameManager->getGameAudio()->playEffect(SmallGames::clickEffect);
    // Cells are reused, so the game is found through the cell's current index and not through
    // anything kept in the cell.
    ssize_t idx = cell->getIdx();
    QORU_FAIL_IF_VOID(idx < 0 || static_cast<size_t>(idx) >= gameList.size(), "PracticeLayer: no game at row %zd", idx);
    playGame(gameList[static_cast<size_t>(idx)]);
}

void PracticeLayer::playGame(int id) {
    const ValueMap& row = SmallGames::row(id);
    // Tested before either start, so a locked game neither uses up a free play nor costs anything.
    if (!isUnlocked(id)) {
        m_gameManager->addALertWithStr(this, valueAt(row, "lockDetail").asString());
        return;
    }
    // The free play goes first; the price is asked only when none is left.
    if (SmallGames::hasFreePlay(m_player, id))
        SmallGames::startFreePlay(this, id);
    else
        SmallGames::startPaidPlay(this, id, SmallGames::playPrice(id));
}

void PracticeLayer::smallGamesItemClicked(int gameId, bool freePlay) {
    // Without a scene for the id the menu simply stays on screen.
    if (Scene* scene = SmallGames::practiceScene(gameId, freePlay))
        Director::getInstance()->replaceScene(scene);
}
