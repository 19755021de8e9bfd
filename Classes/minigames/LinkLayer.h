#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

namespace qoru {
class LabelAtlas;
class Menu;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
} // namespace qoru

class LinkItem;

// Mini-game 3: 24 picture tiles in a 4 by 6 block inside an empty ring; two tiles of one kind vanish when
// a line of at most three straight segments through empty cells joins them. The board must be cleared
// before the countdown ends. In story mode a cleared board hands the section back with "attackOver" and a
// time-out plays event 500 and deals again.
class LinkLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails.
    static LinkLayer* create(bool storyMode);
    // A practice play in a new scene.
    static qoru::Scene* createScene(bool storyMode);
    ~LinkLayer() override;

    virtual bool init(bool storyMode);
    virtual int getStartGameEventID() const { return StartGameEventID; }
    virtual void setStartGameEventID(int value) { StartGameEventID = value; }
    void onEventFin(EventLayer* event) override;

    // The deal: a layout drawn from "link/LinkLook.plist", then its board.
    void initGame();
    void initData();
    void initChess();
    // A tap on a tile.
    void onSelect(qoru::Ref* sender);
    void selectItemBig(int mapOrder);
    // The cell of the live tile of the order; (0, 0) when none.
    qoru::Vec2 transWithOrder(int mapOrder) const;
    // The kind of the live tile on the cell; 0 when none.
    int transWithVec2(const qoru::Vec2& cell) const;
    // Same kind, not empty, and joined by a path of at most two turns through empty cells.
    bool canClearTwo(const qoru::Vec2& tapped, const qoru::Vec2& selected) const;
    bool checkCanGroup(const qoru::Vec2& a, const qoru::Vec2& b) const;
    // One straight segment; a skipped end is not tested for emptiness.
    bool checkLine(const qoru::Vec2& p, const qoru::Vec2& q, bool skipP, bool skipQ) const;
    bool checkNull(const qoru::Vec2& cell) const;
    // The path rule on any board of columns by rows cells, given which cells are empty: a line of at most
    // three straight segments joins a and b, tried straight, then with one turn at either corner, then with
    // two turns through a row or a column. The game's board and the sample set's check both use it.
    using EmptyCell = std::function<bool(const qoru::Vec2& cell)>;
    static bool pathJoins(const qoru::Vec2& a, const qoru::Vec2& b, const EmptyCell& empty);
    static bool lineIsFree(const qoru::Vec2& p, const qoru::Vec2& q, bool skipP, bool skipQ, const EmptyCell& empty);
    void deleteWithOrder(int first, int second);
    void checkCombo(const qoru::Vec2& cell);
    bool checkIsOver() const;
    void gameUpdate(float dt);
    // Modifies: on a cleared practice board "gold" and the bag, saved before the pop-up shows.
    void gameEnd();

    // "a" to "k" are the kinds 0 to 10; anything else is 0, an empty cell.
    static int whichNum(const std::string& letter);
    // The kinds of a layout that occur an odd number of times: such a board can never be cleared.
    static std::vector<int> oddKinds(const qoru::ValueMap& layout);

    int getSelectedOrder() const { return selectedOrder; }
    int getComboNum() const { return comboNum; }
    int getComboLeft() const { return comboLeft; }
    bool isComboArmed() const { return comboArmed; }
    int getTimeLeft() const { return timeLeft; }
    int getTotalTime() const { return totalTime; }
    const std::vector<LinkItem*>& getLiveItems() const { return liveItems; }
    const qoru::ValueMap& getCellMap() const { return cellMap; }
    qoru::Sprite* getBoard() const { return board; }
    // A tile's place on the board picture.
    static qoru::Vec2 boardPoint(int column, int row);

    static constexpr int columns = 6;
    static constexpr int rows = 8;
    static constexpr int innerCells = 24;
    static constexpr int timeOutEvent = 500;
    static constexpr int music = 39;
    static constexpr int defaultTime = 60;
    static constexpr int defaultCombo = 3;

private:
    LinkLayer() = default;
    // A cell's key in cellMap: the point as VeyClass::PointToStringFunc writes it, which checkNull looks up.
    static std::string cellKey(int column, int row);
    void setCell(int column, int row, int kind);
    LinkItem* liveItem(int mapOrder) const;

    bool plot = false;
    int StartGameEventID = 0;
    int selectedOrder = -1;
    int comboWindow = 0;
    int comboLeft = 0;
    int comboNum = 0;
    bool comboArmed = false;
    int totalTime = 0;
    int timeLeft = 0;
    bool ended = false;
    bool sheetLoaded = false;
    qoru::ValueMap layout;
    std::vector<std::string> letters;
    std::vector<int> kinds;
    qoru::ValueMap cellMap;
    std::vector<LinkItem*> liveItems;
    qoru::Sprite* board = nullptr;
    qoru::Menu* chessMenu = nullptr;
    qoru::ProgressTimer* timeBar = nullptr;
    qoru::LabelAtlas* timeLabel = nullptr;
};
