#pragma once

#include <cstdint>
#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class MenuItem;
class Node;
class Ref;
class Scene;
class Sprite;
} // namespace qoru

class ChoseOnlyMenu;
class MaskLayer;

enum GiftType : int32_t { GIFT_RECHARGE = 0, GIFT_TASK = 1, GIFT_LOGIN = 2, GIFT_SEVEN = 3 };

// The gift centre: a full-screen panel that lives in the hub below the screen, slides in from the hub's
// task button and pays four kinds of rewards, one tab each: recharge totals, tasks, the daily login and the
// seven-day sign-in. Tabs and the hub's task button carry red points while something can be claimed. It
// runs the plain layer initialisation, so it does not hear the game server's start reply.
class GiftMainLayer : public ELayer,
                      public gameObject,
                      public qoru::TableViewDelegate,
                      public qoru::TableViewDataSource {
public:
    static GiftMainLayer* createWhithIndex();
    // A scene of its own with the panel slid in; the hub embeds the panel instead.
    static qoru::Scene* createScene();
    // The weekday of the device's local date, 0 for Sunday.
    static int todyIs();

    ~GiftMainLayer() override;

    void onEventFin(EventLayer* event) override {}
    virtual bool initWithIndex();

    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}
    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void scrollViewDidScroll(qoru::ScrollView* view) override;
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    virtual bool getisShow() const { return isShow; }
    virtual void setisShow(bool value) { isShow = value; }
    virtual bool getIsScrolled() const { return IsScrolled; }
    virtual void setIsScrolled(bool value) { IsScrolled = value; }

    // Stars, likes and the four row lists, as the next opening shows them.
    void initData();
    // Builds the mask, the tabs and the background; the table follows 0.5 s later.
    void showUI();
    void initTabelView();
    void deleteMaskLayer();
    // Asks the hub to slide the panel away.
    void removeThis();

    // Whether something can be claimed now in the tab, or in any tab.
    bool checkDoneThing(int tab, bool any);
    // The tab's rows: claimable first, then pending, then claimed, each in file order.
    qoru::ValueVector sortEveryThing(GiftType tab);
    // Both sign-in series are over, so the sign-in tab is no longer built.
    bool isSevenOver();
    bool isTaskDone(int id);
    bool isTaskCanComplete(int id);

    void onMenuItemCallBack(qoru::Ref* sender);

    void intoData_recharge(qoru::Node* frame, ssize_t idx);
    void intoData_login(qoru::Node* frame, ssize_t idx);
    void intoData_archive(qoru::Node* frame, ssize_t idx);
    void intoData_seven(qoru::Node* frame, ssize_t idx);
    void intoData_newSeven(qoru::Node* frame, ssize_t idx);

    GiftType getCurrentTab() const { return currentType; }
    const qoru::ValueVector& getShownRows() const { return showVector; }
    qoru::TableView* getTable() const { return tableView; }
    ChoseOnlyMenu* getTabMenu() const { return choseMenu; }
    int getTotalStars() const { return totalStars; }

    // Whole calendar days from one local midnight to another, daylight-saving nights included.
    static int calendarDays(int64_t from, int64_t to);

    static constexpr int clickEffect = 18;
    static constexpr int redPointTag = 99;
    static constexpr int makeUpPrice = 5;
    static constexpr int tableBuildTag = 27;

private:
    GiftMainLayer() = default;

    // The row of a cell: the table numbers its cells from the bottom, the list runs from the top.
    const qoru::ValueMap& rowOfCell(ssize_t idx) const;
    const qoru::ValueVector& rowsOf(GiftType tab) const;
    void removeRedPointIfDone(int tab);
    // Shows the row's goods, grants them. Modifies: the profile (not saved).
    void grantRow(const qoru::ValueMap& row);

    // Claims. Modifies: the profile's gift-centre keys and goods; saved.
    void rechargeClaim(qoru::MenuItem* button, const qoru::ValueMap& row);
    void loginClaim(qoru::MenuItem* button, const qoru::ValueMap& row, int64_t today);
    void sevenClaim(qoru::MenuItem* button, const qoru::ValueMap& row, int64_t today);
    void makeUpClaim(qoru::MenuItem* button, const qoru::ValueMap& row, int64_t today);
    void newSevenClaim(qoru::MenuItem* button, const qoru::ValueMap& row, int64_t today);
    void taskClaim(qoru::MenuItem* button, const qoru::ValueMap& row);

    int endingPictures();
    bool likeAtLeast(int companion, int like);

    bool isShow = false;
    bool IsScrolled = false;
    GiftType currentType = GIFT_SEVEN;
    qoru::ValueVector rechargeVector;
    qoru::ValueVector taskVector;
    qoru::ValueVector loginVector;
    qoru::ValueVector sevenVector;
    qoru::ValueVector showVector;
    qoru::TableView* tableView = nullptr;
    ChoseOnlyMenu* choseMenu = nullptr;
    int totalStars = 0;
    MaskLayer* maskLayer = nullptr;
    qoru::ValueMap likeMap;
};
