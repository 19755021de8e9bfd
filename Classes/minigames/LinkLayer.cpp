/*
 * Deals a link-up board, clears pairs of like tiles that a free path joins, and settles the play
 * when the board is empty or the time is up. A deal runs initData before initChess, which reads
 * the kinds and the time chosen there. The state of the board is held twice and must change
 * together: cellMap has a kind for every cell, 0 for empty, and serves the path search, while
 * liveItems has the tiles still in play. Taps through onSelect and the one-second gameUpdate both
 * lead to gameEnd, which acts once per deal.
 */
#include "minigames/LinkLayer.h"

#include <algorithm>
#include <map>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/LinkItem.h"
#include "minigames/SmallGameRewardLayer.h"
#include "minigames/SmallGames.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "story/EventLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* chessSheet = "link/chess.plist";
constexpr const char* layoutFile = "link/LinkLook.plist";
constexpr int tapEffect = 37;
constexpr int comboEffect = 38;
constexpr int winEffect = 19;

// Stands in for a layout file without a usable layout, so that a broken file still gives a board that
// can be cleared.
ValueMap fallbackLayout() {
    // Every letter occurs an even number of times, b and c four times and d to k twice, so no tile
    // is left without a partner. The letter a is absent because whichNum reads it as an empty
    // cell.
    ValueVector chess;
    for (const char* letter : {"b", "b", "c", "c", "d", "d", "e", "e", "f", "f", "g", "g",
                               "h", "h", "i", "i", "j", "j", "k", "k", "b", "b", "c", "c"})
        chess.push_back(Value(letter));
    return {{"chessArray", Value(chess)},
            {"combo", Value(LinkLayer::defaultCombo)},
            {"time", Value(LinkLayer::defaultTime)}};
}

} // namespace

LinkLayer* LinkLayer::create(bool storyMode) {
    auto* layer = new LinkLayer();
    if (!layer->init(storyMode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Scene* LinkLayer::createScene(bool storyMode) {
    Scene* scene = Scene::create();
    scene->setName("LinkLayer");
    // The scene is returned even when the layer cannot be made; it is then empty.
    if (LinkLayer* layer = create(storyMode))
        scene->addChild(layer);
    return scene;
}

LinkLayer::~LinkLayer() {
    // A game closed before its first deal has not loaded the sheet, so it has none to release.
    if (!sheetLoaded)
        return;
    // A play started by the again button deals before this game goes; the frame cache keeps the sheet
    // for it.
    ScreenArt::releaseSheet(chessSheet, "link/chess.png");
}

bool LinkLayer::init(bool storyMode) {
    if (!ELayer::init())
        return false;
    setName("LinkLayer");
    m_gameManager->getGameAudio()->playMusci(music);
    Size size = Director::getInstance()->getVisibleSize();
    StartGameEventID = 0;
    plot = storyMode;
    SmallGames::loadCommonFrames();

    Sprite* background = ScreenArt::file("link/llk_bg_bg.jpg");
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background);

    // With an id of 0 the board is dealt at once; otherwise the first deal waits for onEventFin.
    setStartGameEventID(SmallGames::queueOpeningEvent(this, SmallGames::linkId, true));
    if (getStartGameEventID() == 0)
        initGame();
    return true;
}

void LinkLayer::onEventFin(EventLayer* event) {
    int id = event ? event->geteventId() : 0;
    // A missing board marks the first deal as still to come, so a later event with the same id
    // does not deal over a running game.
    if (id == getStartGameEventID() && !board) {
        initGame();
        return;
    }
    // The story's time-out event is the cue for a new try on a fresh board.
    if (id == timeOutEvent)
        initGame();
    m_gameManager->getGameAudio()->playMusci(music);
}

// ---- the deal

void LinkLayer::initGame() {
    initData();
    initChess();
}

void LinkLayer::initData() {
    if (!sheetLoaded)
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(chessSheet);
    sheetLoaded = true;
    // This also runs for a new board in the same layer, so what the last deal left behind must go
    // first; old letters, for one, would shift the new ones out of place.
    liveItems.clear();
    cellMap.clear();
    kinds.clear();
    letters.clear();

    ValueVector layouts = FileUtils::getInstance()->getValueVectorFromFile(layoutFile);
    // Entries that are not maps are dropped first, because the code below reads each one as a map.
    layouts.erase(std::remove_if(layouts.begin(), layouts.end(),
                                 [](const Value& entry) { return entry.getType() != Value::Type::MAP; }),
                  layouts.end());
    // A layout with an odd count of a kind can never be cleared, so it is dealt only when no other is left.
    ValueVector clearable;
    for (size_t k = 0; k < layouts.size(); ++k) {
        if (oddKinds(layouts[k].asValueMap()).empty())
            clearable.push_back(layouts[k]);
        else
            log("LinkLayer: layout %zu of %s has a kind an odd number of times; it is not dealt", k + 1, layoutFile);
    }
    if (!clearable.empty())
        layouts.swap(clearable);
    else if (!layouts.empty())
        log("LinkLayer: no layout of %s can be cleared; one is dealt all the same", layoutFile);
    if (layouts.empty()) {
        log("LinkLayer: %s holds no layout; a built-in board stands in", layoutFile);
        layout = fallbackLayout();
    } else {
        layout = layouts[static_cast<size_t>(Random::shared().below(static_cast<int>(layouts.size())))].asValueMap();
    }
    // No tile is selected: -1 cannot clash with a tile's order, which counts from 0.
    selectedOrder = -1;
    const Value& chess = valueAt(layout, "chessArray");
    if (chess.getType() == Value::Type::VECTOR) {
        for (const Value& letter : chess.asValueVector())
            letters.push_back(letter.asString());
    }
    if (letters.size() < innerCells)
        log("LinkLayer: a layout has %zu letters of %d; the rest are empty cells", letters.size(), innerCells);
    // Brings the list to exactly one letter per inner cell, as initChess indexes it without a
    // check. Surplus letters are cut off, and missing ones become empty strings, which whichNum
    // turns into 0.
    letters.resize(innerCells);
    const Value& combo = valueAt(layout, "combo");
    // The default stands in for a missing combo entry alone; a written 0 is kept and leaves no
    // time for combos.
    comboWindow = combo.isNull() ? defaultCombo : combo.asInt();
    totalTime = valueAt(layout, "time").asInt();
    // A total above zero is required, because gameUpdate divides by it.
    if (totalTime <= 0) {
        log("LinkLayer: a layout without a time; %d seconds stand in", defaultTime);
        totalTime = defaultTime;
    }
    timeLeft = totalTime;
    for (const std::string& letter : letters)
        kinds.push_back(whichNum(letter));
    for (int kind : oddKinds(layout))
        log("LinkLayer: kind %d occurs an odd number of times; the board cannot be cleared", kind);
}

void LinkLayer::initChess() {
    // Lets gameEnd act again, which a new deal after a lost story play depends on.
    ended = false;
    // The old bar, label, tiles and badges are children of the old board and leave with it; the
    // pointers to the bar and the label are set anew below.
    if (board)
        board->removeFromParentAndCleanup(true);
    Size size = Director::getInstance()->getVisibleSize();
    board = ScreenArt::file("link/llk_bg.png");
    // Without its picture the board has no size, and the tiles, placed from its corner, would leave the
    // screen; the screen's size stands in, so that the game can still be played.
    if (!board->getTexture())
        board->setContentSize(size);
    board->setName("board");
    board->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(board);
    chessMenu = Menu::create();
    chessMenu->setPosition(Vec2::ZERO);
    board->addChild(chessMenu);

    timeBar = ProgressTimer::create(ScreenArt::frame("llk_bar.png"));
    timeBar->setType(ProgressTimer::Type::BAR);
    // Midpoint 0 and a change rate along x alone make the bar shrink sideways towards its left
    // end.
    timeBar->setMidpoint(Vec2(0, 0));
    timeBar->setBarChangeRate(Vec2(1, 0));
    timeBar->setPercentage(100);
    timeBar->setPosition(Vec2(256, 812));
    board->addChild(timeBar);
    timeLabel = LabelAtlas::create(std::to_string(timeLeft), "link/llk_num.png", 40, 56, '0');
    timeLabel->setName("time");
    timeLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    timeLabel->setPosition(Vec2(256, 816));
    board->addChild(timeLabel);

    // Counts the inner cells row by row, empty ones included, so a tile's order is also its place
    // in kinds and letters.
    int index = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The outermost cells stay empty so that a path can run round the outside of the
            // tiles.
            bool ring = row == 0 || row == rows - 1 || column == 0 || column == columns - 1;
            if (ring) {
                setCell(column, row, 0);
                continue;
            }
            int kind = kinds[static_cast<size_t>(index)];
            setCell(column, row, kind);
            if (kind != 0) {
                LinkItem* tile = LinkItem::createWithMatchID(kind, index, cellKey(column, row),
                                                             [this](Ref* sender) { onSelect(sender); });
                tile->setPosition(boardPoint(column, row));
                // The tile pops up from nothing: 0.3 s to slightly over its size, then 0.2 s back
                // to normal.
                tile->setScale(0);
                chessMenu->addChild(tile);
                liveItems.push_back(tile);
                tile->runAction(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.2f, 1.0f), nullptr));
            }
            ++index;
        }
    }
    // The name is the handle by which gameEnd stops the clock.
    schedule([this](float dt) { gameUpdate(dt); }, 1.0f, "gameUpdate");
}

// ---- taps and paths

void LinkLayer::onSelect(Ref* sender) {
    auto* tapped = dynamic_cast<LinkItem*>(sender);
    QORU_FAIL_IF_VOID(!tapped, "LinkLayer: a tap without its tile");
    m_gameManager->getGameAudio()->playEffect(tapEffect);
    selectItemBig(tapped->getMapOrder());
    // The first tap of a pair just marks its tile.
    if (selectedOrder == -1) {
        selectedOrder = tapped->getMapOrder();
        return;
    }
    if (selectedOrder == tapped->getMapOrder())
        return;
    // A tile that does not match becomes the new selection. With 3 selected, a failed tap on 7
    // leaves 7 selected, and the next tap is compared with 7.
    if (canClearTwo(tapped->getMapPosition(), transWithOrder(selectedOrder)))
        deleteWithOrder(selectedOrder, tapped->getMapOrder());
    else
        selectedOrder = tapped->getMapOrder();
    if (checkIsOver())
        gameEnd();
}

// Tiles other than the chosen one are sent back to normal size, so the previous highlight needs no
// separate record.
void LinkLayer::selectItemBig(int mapOrder) {
    for (LinkItem* tile : liveItems) {
        if (tile->getMapOrder() == mapOrder)
            tile->selectBig();
        else
            tile->selectNormal();
    }
}

LinkItem* LinkLayer::liveItem(int mapOrder) const {
    for (LinkItem* tile : liveItems) {
        if (tile->getMapOrder() == mapOrder)
            return tile;
    }
    return nullptr;
}

Vec2 LinkLayer::transWithOrder(int mapOrder) const {
    LinkItem* tile = liveItem(mapOrder);
    // The zero point is a corner of the empty ring, where no tile lies. A vanished tile therefore
    // yields kind 0 in transWithVec2, and canClearTwo refuses the pair.
    return tile ? tile->getMapPosition() : Vec2::ZERO;
}

int LinkLayer::transWithVec2(const Vec2& cell) const {
    for (LinkItem* tile : liveItems) {
        if (tile->getMapPosition() == cell)
            return tile->getSpriteID();
    }
    return 0;
}

bool LinkLayer::canClearTwo(const Vec2& tapped, const Vec2& selected) const {
    int kind = transWithVec2(tapped);
    // Kind 0 means no tile at that cell. The path search, the costly part, runs last and just for
    // tiles of the same kind.
    return kind != 0 && kind == transWithVec2(selected) && checkCanGroup(tapped, selected);
}

bool LinkLayer::checkCanGroup(const Vec2& a, const Vec2& b) const {
    return pathJoins(a, b, [this](const Vec2& cell) { return checkNull(cell); });
}

bool LinkLayer::checkLine(const Vec2& p, const Vec2& q, bool skipP, bool skipQ) const {
    return lineIsFree(p, q, skipP, skipQ, [this](const Vec2& cell) { return checkNull(cell); });
}

// Looks for a path with at most two corners, trying the straight line, then one corner, then two.
// The tiles at a and b are skipped, as their cells are occupied, while the corner cells must be
// empty. The emptiness test is passed in, so the search does not depend on a live board.
bool LinkLayer::pathJoins(const Vec2& a, const Vec2& b, const EmptyCell& empty) {
    auto line = [&empty](const Vec2& p, const Vec2& q, bool skipP, bool skipQ) {
        return lineIsFree(p, q, skipP, skipQ, empty);
    };
    if (line(a, b, true, true))
        return true;
    // The two possible single corners: for a at (1,1) and b at (3,2) they are (1,2) and (3,1).
    for (const Vec2& p : {Vec2(a.x, b.y), Vec2(b.x, a.y)}) {
        if (line(a, p, true, false) && line(p, b, false, true))
            return true;
    }
    // Two corners in a shared row k. For a at (1,1) and b at (3,2), row 0 leads over (1,0) and
    // (3,0) through the ring. When k is a's own row, p falls on a: the first leg passes with no
    // length, and the second fails on a's tile.
    for (int k = 0; k < rows; ++k) {
        Vec2 p(a.x, static_cast<float>(k));
        Vec2 q(b.x, static_cast<float>(k));
        if (line(a, p, true, false) && line(p, q, false, false) && line(q, b, false, true))
            return true;
    }
    // The same search turned round, with both corners in a shared column k.
    for (int k = 0; k < columns; ++k) {
        Vec2 p(static_cast<float>(k), a.y);
        Vec2 q(static_cast<float>(k), b.y);
        if (line(a, p, true, false) && line(p, q, false, false) && line(q, b, false, true))
            return true;
    }
    return false;
}

bool LinkLayer::lineIsFree(const Vec2& p, const Vec2& q, bool skipP, bool skipQ, const EmptyCell& empty) {
    // A leg of no length passes without a look at its cell; where that cell matters, the
    // neighbouring leg tests it.
    if (p == q)
        return true;
    // Must come before the walk: stepping along both axes could pass q by and not stop, as from
    // (0,0) to (2,1), which goes over (1,1) to (2,2).
    if (p.x != q.x && p.y != q.y)
        return false;
    int stepX = q.x > p.x ? 1 : (q.x < p.x ? -1 : 0);
    int stepY = q.y > p.y ? 1 : (q.y < p.y ? -1 : 0);
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    int endX = static_cast<int>(q.x), endY = static_cast<int>(q.y);
    // Walks from p to q with both ends included, less the skipped ones: from (1,2) to (4,2) with
    // both skips it tests (2,2) and (3,2).
    while (true) {
        bool atP = x == static_cast<int>(p.x) && y == static_cast<int>(p.y);
        bool atQ = x == endX && y == endY;
        if (!((atP && skipP) || (atQ && skipQ)) && !empty(Vec2(static_cast<float>(x), static_cast<float>(y))))
            return false;
        if (atQ)
            return true;
        x += stepX;
        y += stepY;
    }
}

bool LinkLayer::checkNull(const Vec2& cell) const {
    // Compared as text, because setCell stores the kinds as strings.
    return valueAt(cellMap, VeyClass::PointToStringFunc(cell)).asString() == "0";
}

void LinkLayer::deleteWithOrder(int first, int second) {
    // Both tiles are looked up before anything changes, so a missing one leaves the board as it
    // was.
    LinkItem* pair[2] = {liveItem(first), liveItem(second)};
    QORU_FAIL_IF_VOID(!pair[0] || !pair[1], "LinkLayer: no live tiles %d and %d to remove", first, second);
    for (LinkItem* tile : pair)
        liveItems.erase(std::find(liveItems.begin(), liveItems.end(), tile));
    for (LinkItem* tile : pair) {
        // Disabled at once, since the vanishing takes 0.4 s and the tile stays a child of the
        // menu, hidden, until the board goes.
        tile->setEnabled(false);
        tile->runAction(Sequence::create(ScaleTo::create(0.1f, 1.3f), ScaleTo::create(0.1f, 1.0f),
                                         Spawn::create(ScaleTo::create(0.1f, 0), FadeOut::create(0.2f)), Hide::create(),
                                         nullptr));
    }
    // The second tile is the one just tapped, so the combo badge appears there.
    checkCombo(pair[1]->getMapPosition());
    for (LinkItem* tile : pair) {
        Vec2 cell = tile->getMapPosition();
        setCell(static_cast<int>(cell.x), static_cast<int>(cell.y), 0);
    }
    selectedOrder = -1;
}

void LinkLayer::checkCombo(const Vec2& cell) {
    // The bar pauses here; the next tick moves it on from where it stopped.
    if (timeBar)
        timeBar->stopAllActions();
    // The first pair just opens the window. With a window of 3, a pair cleared two ticks later
    // still finds comboLeft at 1, so it counts as combo 1 and sets the window back to 3; after a
    // third tick it would have been a first pair again.
    if (!comboArmed) {
        comboArmed = true;
        comboLeft = comboWindow;
        return;
    }
    if (comboLeft <= 0)
        return;
    ++comboNum;
    comboLeft = comboWindow;
    m_gameManager->getGameAudio()->playEffect(comboEffect);

    Sprite* badge = ScreenArt::file("link/llk_combo.png");
    badge->setName("combo");
    badge->setPosition(boardPoint(static_cast<int>(cell.x), static_cast<int>(cell.y)));
    badge->setScale(0);
    LabelAtlas* count = LabelAtlas::create(std::to_string(comboNum), "link/llk_num.png", 40, 56, '0');
    count->setAnchorPoint(Vec2(0, 0.5f));
    Size badgeSize = badge->getContentSize();
    count->setPosition(Vec2(badgeSize.width, badgeSize.height / 2));
    badge->addChild(count, 1);
    board->addChild(badge, 1);
    badge->runAction(Sequence::create(ScaleTo::create(0.3f, 1.0f), DelayTime::create(1.0f), ScaleTo::create(0.3f, 0),
                                      RemoveSelf::create(), nullptr));
}

bool LinkLayer::checkIsOver() const {
    // Reads the cells, not the tiles, so the pair just removed already counts as gone while its
    // animation still runs. The ring cells hold 0 and do not get in the way.
    for (const auto& [cell, kind] : cellMap) {
        if (kind.asInt() != 0)
            return false;
    }
    return true;
}

// ---- the clock and the end

void LinkLayer::gameUpdate(float dt) {
    if (timeBar)
        timeBar->stopAllActions();
    // Holding the count at 0 keeps it from sinking below while no combo runs. The chain is lost as
    // well, so the reward in gameEnd counts just the combo still alive at the end.
    if (--comboLeft <= 0) {
        comboLeft = 0;
        comboNum = 0;
        comboArmed = false;
    }
    --timeLeft;
    // With 45 of 60 seconds left this gives 75.
    float percent = std::clamp(static_cast<float>(timeLeft) / static_cast<float>(totalTime) * 100, 0.0f, 100.0f);
    log("progressbartime is %f", percent);
    if (timeBar)
        timeBar->runAction(ProgressFromTo::create(1.0f, timeBar->getPercentage(), percent));
    if (timeLabel)
        timeLabel->setString(std::to_string(timeLeft));
    if (timeLeft <= 0)
        gameEnd();
}

void LinkLayer::gameEnd() {
    // Both the last pair and the clock can lead here; the flag stops a second settlement until
    // initChess clears it for a new deal.
    if (ended)
        return;
    ended = true;
    unschedule("gameUpdate");
    if (plot) {
        // Time left means the board was cleared, since the clock itself calls this at 0 or below.
        if (timeLeft > 0) {
            // Leaving the parent may drop the last reference; the guard holds the layer until the
            // block ends.
            RefGuard<LinkLayer> self(this);
            SmallGames::post("attackOver");
            removeFromParentAndCleanup(true);
            return;
        }
        // When the event does play, onEventFin deals the new board after it.
        if (!m_gameManager->addEvent(this, timeOutEvent, SmallGames::eventZ, false)) {
            log("LinkLayer: event %d cannot play; a new board is dealt at once", timeOutEvent);
            initGame();
        }
        return;
    }
    ValueMap result;
    if (timeLeft > 0) {
        m_gameManager->getGameAudio()->playEffect(winEffect);
        // With 20 seconds left and a combo of 3 this is 1000 + 2000 + 300 = 3300.
        result = SmallGames::payWin(1000 + 100 * timeLeft + 100 * comboNum);
    } else {
        result = {{"result", Value(0)}, {"gold", Value(0)}};
    }
    if (SmallGameRewardLayer* popUp = SmallGameRewardLayer::createSmallGameRewardLayer(SmallGames::linkId, result))
        addChild(popUp, SmallGames::resultZ);
}

// ---- cells

int LinkLayer::whichNum(const std::string& letter) {
    // The letter a gives 0, an empty cell, b gives 1 and k gives 10; whatever else the layout
    // holds counts as empty too.
    if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'k')
        return letter[0] - 'a';
    return 0;
}

// Lists the kinds that cannot be paired off: the letters b, b, c give kind 2, as c occurs once.
// Letters past innerCells are left out, because initData cuts them off, and so is kind 0, which
// needs no partner.
std::vector<int> LinkLayer::oddKinds(const ValueMap& layout) {
    std::map<int, int> counts;
    const Value& chess = valueAt(layout, "chessArray");
    if (chess.getType() == Value::Type::VECTOR) {
        const ValueVector& letters = chess.asValueVector();
        for (size_t i = 0; i < letters.size() && i < innerCells; ++i)
            ++counts[whichNum(letters[i].asString())];
    }
    std::vector<int> odd;
    for (const auto& [kind, count] : counts) {
        if (kind != 0 && count % 2 != 0)
            odd.push_back(kind);
    }
    return odd;
}

Vec2 LinkLayer::boardPoint(int column, int row) {
    // Cells are 128 apart and rows run downwards: column 1, row 1 lies at (64, 704) and row 2 at y
    // 576. Column 0 of the ring falls at x -64, left of the board.
    return Vec2(64 + 128 * static_cast<float>(column - 1), 832 - 128 * static_cast<float>(row));
}

std::string LinkLayer::cellKey(int column, int row) {
    return VeyClass::PointToStringFunc(Vec2(static_cast<float>(column), static_cast<float>(row)));
}

// The key has the same form as a tile's own cell text, so checkNull and the tiles speak of the
// same cell.
void LinkLayer::setCell(int column, int row, int kind) { cellMap[cellKey(column, row)] = Value(std::to_string(kind)); }
