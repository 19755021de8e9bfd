#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/UiStage.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "leisure/GiftMainLayer.h"
#include "platform/base/Clock.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TableView.h"
#include "ui/ChoseOnlyMenu.h"

// The gift centre on a tall phone (every sign-in row in view at once) with the sample reward tables and a
// new game: companions 2 and 4, 20 diamonds, nothing claimed. The panel sits in a scene as the hub holds
// it, and opens the way the hub's task button opens it.
class GiftStage : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        stage.view()->setFrameSize(640, 1400);
        stage.view()->setDesignResolutionSize(640, 960, qoru::ResolutionPolicy::FIXED_WIDTH);
        VeyClass::shared()->forgetOriginPoint();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        profile().newGameFile();
        onDay(0);
    }

    // Noon of the local day n days after the first day of the test.
    void onDay(int n, int hour = 12) {
        qoru::setDeviceTime(firstMidnight() + static_cast<int64_t>(n) * 86400 + hour * 3600);
        // Across a change of the offset, noon is found again from that day's own midnight.
        qoru::setDeviceTime(VeyClass::getTodayTime() + hour * 3600);
    }
    virtual int64_t firstMidnight() { return now - 12 * 3600; }
    int64_t today() { return VeyClass::getTodayTime(); }

    GiftMainLayer* openPanel() {
        qoru::Scene* scene = qoru::Scene::create();
        panel = GiftMainLayer::createWhithIndex();
        scene->addChild(panel, 2);
        stage.run(scene);
        panel->showUI();
        stage.advance(1.2f);
        return panel;
    }
    // The tab button as a player taps it.
    void chooseTab(int tab) {
        qoru::Node* item = panel->getTabMenu()->getChildByTag(tab);
        ASSERT_NE(item, nullptr) << "tab " << tab;
        ASSERT_TRUE(stage.tap(item));
        stage.advance(0.6f);
    }
    std::vector<int> tabsBuilt() const {
        std::vector<int> tabs;
        for (qoru::Node* item : panel->getTabMenu()->getChildren())
            tabs.push_back(item->getTag());
        return tabs;
    }
    std::vector<int> redPoints() const {
        std::vector<int> tabs;
        for (qoru::Node* item : panel->getTabMenu()->getChildren())
            if (item->getChildByTag(GiftMainLayer::redPointTag))
                tabs.push_back(item->getTag());
        return tabs;
    }

    // The key of a shown row: its day or amount, or its task id.
    static int keyOf(const qoru::ValueMap& row) {
        return row.count("TaskID") ? qoru::valueAt(row, "TaskID").asInt() : qoru::valueAt(row, "target").asInt();
    }
    std::vector<int> shownKeys() const {
        std::vector<int> keys;
        for (const qoru::Value& row : panel->getShownRows())
            keys.push_back(keyOf(row.asValueMap()));
        return keys;
    }

    // The frame of the row with the key among the cells in view, or null.
    qoru::Node* frameOf(int key) const {
        const qoru::ValueVector& rows = panel->getShownRows();
        for (qoru::TableViewCell* cell : panel->getTable()->getCellsInUse()) {
            size_t row = rows.size() - 1 - static_cast<size_t>(cell->getIdx());
            if (keyOf(rows[row].asValueMap()) == key)
                return cell->getChildByName("rowFrame");
        }
        return nullptr;
    }
    qoru::MenuItemSprite* buttonOf(int key) const {
        qoru::Node* frame = frameOf(key);
        if (!frame)
            return nullptr;
        for (qoru::Node* child : frame->getChildren())
            if (auto* menu = dynamic_cast<qoru::Menu*>(child))
                for (qoru::Node* item : menu->getChildren())
                    return dynamic_cast<qoru::MenuItemSprite*>(item);
        return nullptr;
    }
    // What the row shows where its button goes: the picture a player sees there.
    std::string stateOf(int key) const {
        qoru::Node* frame = frameOf(key);
        if (!frame)
            return "not in view";
        if (qoru::MenuItemSprite* button = buttonOf(key)) {
            qoru::Node* shown = button->isEnabled() ? button->getNormalImage() : button->getDisabledImage();
            auto* sprite = dynamic_cast<qoru::Sprite*>(shown);
            return sprite ? sprite->getPictureName() : "?";
        }
        for (qoru::Node* child : frame->getChildren())
            if (auto* sprite = dynamic_cast<qoru::Sprite*>(child))
                if (child->getPosition().x == 504)
                    return sprite->getPictureName();
        return "nothing";
    }
    std::map<int, std::string> states(const std::vector<int>& keys) const {
        std::map<int, std::string> shown;
        for (int key : keys)
            shown[key] = stateOf(key);
        return shown;
    }
    // Taps the row's button as a player does.
    bool claim(int key) {
        qoru::MenuItemSprite* button = buttonOf(key);
        if (!button || !stage.tap(button))
            return false;
        stage.frames(1);
        return true;
    }

    // Counts "removeGiftLayer" posts from now on.
    int* countClosings() {
        closings = 0;
        auto* listener =
            qoru::EventListenerCustom::create("removeGiftLayer", [this](qoru::EventCustom*) { ++closings; });
        qoru::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        closingListener = listener;
        return &closings;
    }
    void TearDown() override {
        if (closingListener)
            qoru::Director::getInstance()->getEventDispatcher()->removeEventListener(closingListener);
        UiStage::TearDown();
    }

    boForever& account() { return profile().forever; }

public:
    static qoru::ValueVector ints(std::initializer_list<int> values) {
        qoru::ValueVector list;
        for (int value : values)
            list.push_back(qoru::Value(value));
        return list;
    }
    // The account as the store holds it after the last save.
    static std::vector<std::string> storedList(const std::string& key) {
        return VeyUserDefault::shared()->loadVectorString(key);
    }

protected:
    GiftMainLayer* panel = nullptr;
    int closings = 0;
    qoru::EventListener* closingListener = nullptr;

public:
    static constexpr const char* claimable = "btn_get_2.png";
    static constexpr const char* waiting = "btn_get_1.png";
    static constexpr const char* claimed = "mark_get.png";
    static constexpr const char* makeUp = "btn_sign.png";
    static constexpr const char* notReached = "mark_notget.png";
};
