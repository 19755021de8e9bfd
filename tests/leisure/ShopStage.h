/*
 * Builds the stage on which the shop tests run. SetUp clears the shared Java host and task queue,
 * writes the shop table and pictures, fills the reward rows and saves a profile with known
 * balances, so the shop has its data before openShop creates it. Tests then act through taps and
 * read results from the node tree: the finders start at shop(), narrow to row frames, and from
 * there to labels, buttons and sprites. Most finders dereference shop(), so a shop scene must be
 * running first. reopen() checks what reached the save file and not just memory.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/UiStage.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "leisure/PopFrameLayer.h"
#include "leisure/ShopMainLayer.h"
#include "platform/base/TaskQueue.h"
#include "platform/engine/Label.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TableView.h"
#include "platform/java/JavaHost.h"
#include "platform/java/JavaNatives.h"
#include "ui/ChoseOnlyMenu.h"
#include "ui/PopUpLayer.h"

// The shop on a phone: a new game with set currencies, a small shop table and goods table of its own,
// the simulated Java side answering payments only when told.
class ShopStage : public UiStage {
protected:
    void SetUp() override {
        // The base stage comes first because the lines below already use its pictures, manager and
        // profile.
        UiStage::SetUp();
        // The Java host and the task queue are shared by the whole process, so calls or tasks left
        // by an earlier test would otherwise run in this one.
        qoru::JavaHost::shared().reset();
        qoru::JavaNatives::install(qoru::JavaNatives::exported());
        qoru::TaskQueue::shared().clear();
        pictures.write("zh-cn/data/shop_android.plist", shopTable);
        for (const char* file : {"goods/icon_60.jpg", "goods/icon_70.jpg", "goods/gold_1.jpg", "goods/iap_1.jpg",
                                 "goods/iap_2.jpg", "goods/iap_15.jpg", "goods/iap_16.jpg", "goods/iap_11.jpg"})
            addPicture(file, {100, 100});
        goodsRow("60", "玉簪", "精致的发簪", 10);
        goodsRow("70", "小经验书", "使用后获得1000经验", 5);
        goodsRow("39", "金币", "常用的货币", 1);
        Player& player = profile();
        player.newGameFile();
        player.forever.diamond = qoru::Value(25);
        player.forever.gold = qoru::Value(1000);
        // Saved at once, so that reopen() finds these balances even when a test saves nothing
        // itself.
        player.saveProfile();
    }

    void TearDown() override {
        // The players made by reopen() are released before the base stage goes down, because they
        // were given its manager's tables.
        for (Player* again : reopened)
            again->release();
        qoru::JavaHost::shared().reset();
        qoru::TaskQueue::shared().clear();
        UiStage::TearDown();
    }

    // The row is stored under the id as text, and a second call with the same id replaces the
    // first.
    void goodsRow(const std::string& id, const std::string& title, const std::string& details, int diamonds) {
        manager()->rewardMap[id] = qoru::Value(qoru::ValueMap{
            {"title", qoru::Value(title)}, {"details", qoru::Value(details)}, {"diamonds", qoru::Value(diamonds)}});
    }

    // Opens the shop on the tab and lets its rows slide in.
    ShopMainLayer* openShop(int tab) {
        stage.run(ShopMainLayer::createScene(tab));
        stage.advance(1);
        return shop();
    }
    // Gives null when no scene is running or the scene has no child of that name and type, for
    // example after another scene has replaced the shop.
    ShopMainLayer* shop() const {
        return running() ? dynamic_cast<ShopMainLayer*>(running()->getChildByName("ShopMainLayer")) : nullptr;
    }

    // The titles of the rows in view, top to bottom.
    std::vector<std::string> rowTitles() const {
        std::vector<std::pair<float, std::string>> found;
        for (qoru::Node* frame : rowFrames())
            for (qoru::Node* child : frame->getChildren())
                if (auto* label = dynamic_cast<qoru::Label*>(child);
                    label && label->getPosition() == qoru::Vec2(144, 112))
                    found.emplace_back(frame->convertToWorldSpace(qoru::Vec2::ZERO).y, label->getString());
        // World y grows upwards, so the larger value is the higher row: frames at 300 and 180 list
        // the one at 300 first. Sorting is needed because the table's own order need not be the
        // order on screen.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> titles;
        for (const auto& entry : found)
            titles.push_back(entry.second);
        return titles;
    }
    // The frames of the cells in view, in the order the table placed them.
    std::vector<qoru::Node*> rowFrames() const {
        std::vector<qoru::Node*> frames;
        // Cells without children hold no row and are skipped; for the others the first child is
        // taken to be the frame.
        for (qoru::TableViewCell* cell : shop()->getTableView()->getCellsInUse())
            if (!cell->getChildren().empty())
                frames.push_back(cell->getChildren().front());
        return frames;
    }
    // The frame of the row with the title, or of the offer row at the place from the top.
    qoru::Node* rowWithTitle(const std::string& title) const {
        for (qoru::Node* frame : rowFrames())
            for (qoru::Node* child : frame->getChildren())
                if (auto* label = dynamic_cast<qoru::Label*>(child); label && label->getString() == title)
                    return frame;
        return nullptr;
    }
    // Accepts null and passes it on, so it can take the result of rowWithTitle() directly. It
    // returns the first menu item found, which relies on the row's buy button coming before other
    // items.
    static qoru::MenuItem* buyButton(qoru::Node* frame) {
        if (!frame)
            return nullptr;
        for (qoru::Node* child : frame->getChildren())
            if (auto* menu = dynamic_cast<qoru::Menu*>(child))
                for (qoru::Node* item : menu->getChildren())
                    if (auto* button = dynamic_cast<qoru::MenuItem*>(item))
                        return button;
        return nullptr;
    }
    // Looks at direct children only; a sprite nested deeper is not found. The node must not be
    // null.
    static bool hasFrame(qoru::Node* node, const std::string& frameName) {
        for (qoru::Node* child : node->getChildren())
            if (auto* sprite = dynamic_cast<qoru::Sprite*>(child); sprite && sprite->getPictureName() == frameName)
                return true;
        return false;
    }
    // Taps the buy button of the row with the title.
    bool buy(const std::string& title) { return stage.tap(buyButton(rowWithTitle(title))); }

    // The tab number is the tag of the button inside the menu, and the search ends at the first
    // ChoseOnlyMenu, with null if that menu has no such tag.
    qoru::MenuItem* tabButton(int tab) const {
        for (qoru::Node* child : shop()->getChildren())
            if (auto* menu = dynamic_cast<ChoseOnlyMenu*>(child))
                return dynamic_cast<qoru::MenuItem*>(menu->getChildByTag(tab));
        return nullptr;
    }
    void tapTab(int tab) {
        // Taps a point given in the button's own coordinates, turned into world space. The tab
        // must exist, since the button is used without a check.
        stage.tap(tabButton(tab)->convertToWorldSpace(qoru::Vec2(60, 32)));
        stage.frames(1);
    }

    PopFrameLayer* chooser() const {
        for (qoru::Node* child : shop()->getChildren())
            if (auto* layer = dynamic_cast<PopFrameLayer*>(child))
                return layer;
        return nullptr;
    }
    // The reward displays and the prompts on the shop.
    std::vector<PopUpLayer*> popUps() const {
        std::vector<PopUpLayer*> found;
        for (qoru::Node* child : shop()->getChildren())
            if (auto* layer = dynamic_cast<PopUpLayer*>(child))
                found.push_back(layer);
        return found;
    }

    // The Java side answers the oldest payment and the answer reaches the frame loop.
    void answerPayment(bool succeed) {
        // A failed assertion here returns from this helper only, so the calling test goes on and
        // reports its own failures as well.
        ASSERT_TRUE(qoru::JavaHost::shared().answerPayment(succeed));
        // Waiting comes before the frame: a frame run while the Java side is still busy could miss
        // the answer.
        ASSERT_TRUE(qoru::JavaHost::shared().waitUntilIdle());
        stage.frames(1);
    }

    // The profile as a new process would read it from the save file.
    Player& reopen() {
        // Without dropping the shared store first, the new player could read values still held in
        // memory and hide a missing save.
        VeyUserDefault::purgeShared();
        Player* again = new Player();
        // The tables are set before loading, so that they are in place while the profile is read.
        again->setTables(manager());
        again->loadProfile();
        // The stage keeps the pointer until TearDown, so the returned reference stays valid for
        // the rest of the test. Callers must not release it.
        reopened.push_back(again);
        return *again;
    }

    // The bag is keyed by the id as decimal text, so 70 is looked up as "70".
    int bagCount(const Player& player, int id) const {
        return qoru::valueAt(player.forever.bagMap, std::to_string(id)).asInt();
    }

    // Goods 60 and 70; gold by the bag and the crate; diamond packs 1 and 2; gift bags 15, 11 and 16.
    static constexpr const char* shopTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>props</key><array><integer>60</integer><integer>70</integer></array>
<key>coins</key><array>
<dict><key>ID</key><integer>1</integer><key>name</key><string>一袋金币</string><key>detail</key><string>1000金币</string><key>price</key><integer>10</integer><key>num</key><integer>1000</integer></dict>
<dict><key>ID</key><integer>2</integer><key>name</key><string>一箱金币</string><key>detail</key><string>5000金币</string><key>price</key><integer>45</integer><key>num</key><integer>5000</integer></dict>
</array>
<key>diamonds</key><array>
<dict><key>ID</key><integer>1</integer><key>name</key><string>10元宝</string><key>detail</key><string>获得10元宝||首充三倍</string><key>price</key><string>1</string></dict>
<dict><key>ID</key><integer>2</integer><key>name</key><string>35元宝</string><key>detail</key><string>获得35元宝</string><key>price</key><string>3</string></dict>
</array>
<key>IAP</key><array>
<dict><key>ID</key><integer>15</integer><key>name</key><string>新手礼包</string><key>detail</key><string>珍稀道具</string><key>price</key><string>1</string></dict>
<dict><key>ID</key><integer>11</integer><key>name</key><string>福袋礼包</string><key>detail</key><string>金币与钥匙</string><key>price</key><string>6</string></dict>
<dict><key>ID</key><integer>16</integer><key>name</key><string>华服礼包</string><key>detail</key><string>华服材料</string><key>price</key><string>6</string></dict>
</array>
</dict></plist>
)";

private:
    std::vector<Player*> reopened;
};
