#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Scene;
} // namespace qoru

// The mini-game menu: the five games as a table of picture buttons, unlocked by story progress, with one
// free play per game and calendar day and a diamond price for further plays. A tap starts the chosen game
// by replacing the running scene; the back button returns to the hub.
class PracticeLayer : public ELayer,
                      public gameObject,
                      public qoru::TableViewDelegate,
                      public qoru::TableViewDataSource {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(PracticeLayer)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override;
    qoru::Size tableCellSizeForIndex(qoru::TableView* table, ssize_t idx) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void scrollViewDidScroll(qoru::ScrollView* view) override;
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    virtual bool getIsScrolled() const { return IsScrolled; }
    virtual void setIsScrolled(bool value) { IsScrolled = value; }

    // Replaces the running scene by a practice play of the game.
    void smallGamesItemClicked(int gameId, bool freePlay);
    // Unlocks the games whose events the story has reached and lists them: unlocked ones in ascending
    // order, then locked ones in descending order. Modifies: "smallGamesUnlock" (not saved).
    void initData();
    void initUI();

    const std::vector<int>& getGameList() const { return gameList; }
    qoru::TableView* getTable() const { return table; }
    bool isUnlocked(int gameId) const;

    static constexpr int music = 28;
    // The two story events of which either unlocks a game, by game id 2 to 6.
    static constexpr int unlockEvents[5][2] = {{210, 210}, {506, 506}, {10413, 10420}, {10913, 10920}, {10713, 10720}};
    static constexpr float cellHeight = 144;

private:
    PracticeLayer() = default;
    // Charges or stamps the play and starts it, or shows why it cannot start.
    // Modifies: "smallGamesTime" or "diamond", saved at once.
    void playGame(int gameId);

    std::vector<int> gameList;
    bool IsScrolled = false;
    qoru::TableView* table = nullptr;
};
