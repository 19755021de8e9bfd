#pragma once

#include <string>

#include "BattleStage.h"
#include "battle/LevelUpLayer.h"
#include "battle/SendLiJHLayer.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

// A battle on the stage that is already decided, so that what follows it can be played: the settlement,
// the essence gift and the level-up pop-up. It counts the "attackOver" it hears.
class BattleRoad : public BattleStage {
protected:
    void SetUp() override {
        BattleStage::SetUp();
        listener = qoru::EventListenerCustom::create("attackOver", [this](qoru::EventCustom*) { ++over; });
        qoru::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        qoru::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        BattleStage::TearDown();
    }

    // The battle of the row, halted, with a settlement of the stars on it that draws the given values.
    SettleMentLayer* settle(int row, int stars, const std::vector<int>& draws = {95}) {
        battle = open(row);
        if (!battle)
            return nullptr;
        battle->stopAllActions();
        qoru::Random::shared().clearQueue();
        qoru::Random::shared().queue(draws);
        SettleMentLayer* shown = SettleMentLayer::createSettleMentLayer(1, 2, row, stars);
        battle->addChild(shown, attackLayer::settlementZ, attackLayer::settlementTag);
        return shown;
    }
    // Lets the stars and rewards show, then presses OK; false when there was none to press.
    bool pressOk() {
        stage.advance(5);
        return stage.tap(stage.findByName("btn_sure_m.png"));
    }
    // A fight row of the test's own.
    void fightRow(const std::string& id, qoru::ValueMap row) {
        row["bg"] = qoru::Value("3");
        row["position1"] = qoru::Value("101");
        manager()->fightMap[id] = qoru::Value(row);
    }
    // Whether the battle has left the stage, once the frame that removed it is over.
    bool battleGone() {
        stage.frames(2);
        return stage.find<attackLayer>() == nullptr;
    }

    attackLayer* battle = nullptr;
    int over = 0;
    qoru::EventListenerCustom* listener = nullptr;
};
