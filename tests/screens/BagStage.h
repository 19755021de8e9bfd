#pragma once

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Random.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "screens/Knapsack.h"
#include "screens/KnapsackItemDetailsLayer.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/UiStage.h"

// The bag of a saved game on the sample assets: a loaded game record at 50 stamina, sound on, and a bag
// that each test fills. Fixture goods rows and gift lists can be laid over the sample tables.
class BagStage : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        qoru::Random::shared().clearQueue();
        profile().newGameFile();
        profile().player.power = qoru::Value(50);
        profile().forever.bagMap.clear();
    }

    void TearDown() override {
        qoru::Random::shared().clearQueue();
        UiStage::TearDown();
    }

    void give(const std::string& id, int count) { profile().forever.bagMap[id] = qoru::Value(count); }
    void goodsRow(const std::string& id, const qoru::ValueMap& row) { manager()->rewardMap[id] = qoru::Value(row); }
    // The gift list the packs draw from, laid over the sample one.
    void giftList(const std::vector<int>& ids) {
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
        for (int id : ids)
            plist += "<integer>" + std::to_string(id) + "</integer>\n";
        plist += "</array>\n</plist>\n";
        pictures.write("zh-cn/data/giftProps.plist", plist);
    }

    // Opens the bag as the bottom bar does and lets its icons grow in.
    Knapsack* openBag() {
        stage.run(Knapsack::createScene());
        stage.advance(0.5f);
        return bag();
    }
    Knapsack* bag() const { return stage.find<Knapsack>(); }
    KnapsackItemDetailsLayer* details() const { return stage.find<KnapsackItemDetailsLayer>(); }

    // The icons of the grid, in grid order.
    std::vector<qoru::MenuItem*> icons() const {
        std::vector<qoru::MenuItem*> items;
        for (qoru::Node* child : bag()->getContainer()->getChildren())
            if (auto* item = dynamic_cast<qoru::MenuItem*>(child))
                items.push_back(item);
        return items;
    }
    std::vector<int> iconTags() const {
        std::vector<int> tags;
        for (qoru::MenuItem* item : icons())
            tags.push_back(item->getTag());
        return tags;
    }
    qoru::MenuItem* icon(int id) const {
        for (qoru::MenuItem* item : icons())
            if (item->getTag() == id)
                return item;
        return nullptr;
    }

    // Taps the goods' icon in the bag and waits for the details to pop in.
    KnapsackItemDetailsLayer* openDetails(int id) {
        qoru::MenuItem* item = icon(id);
        EXPECT_NE(item, nullptr) << id;
        if (!item || !stage.tap(item))
            return nullptr;
        stage.advance(0.5f);
        return details();
    }
    bool tapButton(const std::string& name) {
        qoru::Node* button = stage.findByName(name);
        return button && stage.tap(button);
    }

    // The account as the save file holds it: a new process reads it back.
    boForever savedAccount() {
        stage.run(qoru::Scene::create());
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        return profile().forever;
    }
};
