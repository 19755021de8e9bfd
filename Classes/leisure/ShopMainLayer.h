#pragma once

#include <string>
#include <sys/types.h>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class MenuItem;
class Scene;
} // namespace qoru

// The shop: five tabs over one list. Tab 0 sells goods and tab 1 gold for diamonds through the quantity
// chooser, tabs 2 (diamond packs) and 3 (gift bags) start real-money payments on the Java side, whose
// grants the bridge makes, and tab 4 exchanges the day's special offers once each. While the shop shows,
// the game manager's scene tag is 5.
class ShopMainLayer : public ELayer,
                      public gameObject,
                      public qoru::TableViewDelegate,
                      public qoru::TableViewDataSource {
public:
    // A new scene named "ShopMainLayer" holding the shop on the tab (0 to 4; another number opens tab 0).
    static qoru::Scene* createScene(int tab);
    static ShopMainLayer* createWithIndex(int tab);

    virtual bool initWithIndex(int tab);

    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}
    qoru::Size cellSizeForTable(qoru::TableView* table) override { return qoru::Size(608, 144); }
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void scrollViewDidScroll(qoru::ScrollView* view) override { setIsScrolled(true); }
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    virtual bool getIsScrolled() const { return isScrolled; }
    virtual void setIsScrolled(bool value) { isScrolled = value; }

    // Reads the shop's table and the day's offers. Modifies: the offers, when their map is empty.
    void initData();
    void initUI();
    void onItemOnlyCallBack(qoru::Ref* sender);

    // Fill a row's frame with the row at that place of the current list.
    void intoData_props(qoru::Node* frame, int row);
    void intoData_coins(qoru::Node* frame, int row);
    void intoData_diamond(qoru::Node* frame, int row);
    void intoData_IAP(qoru::Node* frame, int row);
    void intoData_special(qoru::Node* frame, int row);

    // Redraws after a payment, each only while its tab shows.
    void updateData_IAP(int productId);
    void updateData_DiamondFirstBuy();

    int getTabIndex() const { return tabIndex; }
    // The tab that shows.
    int getPage() const { return tabIndex; }
    qoru::TableView* getTableView() const { return tableView; }
    const qoru::ValueVector& getNowList() const { return nowList; }

    static constexpr int sceneTag = 5;
    static constexpr int tabCount = 5;
    static constexpr int clickEffect = 18;
    static constexpr float giftBagRedrawDelay = 0.5f;

private:
    ShopMainLayer() = default;
    // Keeps the gift bags not yet bought.
    void filterGiftBags();
    const qoru::ValueVector& listOf(int tab) const;
    void showList(const qoru::ValueVector& list);
    // The currency paid, the offer marked as exchanged, the goods granted and shown.
    // Modifies: "gold" or "diamond", the offer's "getted" and the goods; saves the profile.
    void exchangeOffer(const std::string& key, qoru::MenuItem* button);

    bool isScrolled = false;
    int tabIndex = 0;
    int tableExtraHeight = 0;
    qoru::ValueVector nowList;
    qoru::ValueVector propsList;
    qoru::ValueVector coinsList;
    qoru::ValueVector diamondsList;
    qoru::ValueVector iapList;
    qoru::ValueVector specialList;
    qoru::TableView* tableView = nullptr;
};
