#pragma once

#include <string>
#include <vector>

#include "../core/GameStart.h"
#include "battle/SettleMentLayer.h"
#include "battle/attackLayer.h"
#include "battle/monsterCard.h"
#include "battle/teammatesCard.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"

// The packed sample assets, a new game with companions 2 and 4 in the first two slots of the lineup, the
// game's random source seeded, and a battle layer in a scene of its own on the stage.
class BattleStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        VeyClass::shared()->forgetOriginPoint();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        qoru::Random::shared().clearQueue();
        qoru::Random::shared().seed(7);
        profile().newGameFile();
        profile().openNewWordWithID(1, 3);
        lineupOf({2, 4, 0, 0});
    }
    void TearDown() override {
        qoru::Random::shared().clearQueue();
        qoru::SpriteFrameCache::getInstance()->removeSpriteFrames();
        qoru::TextureCache::getInstance()->removeAllTextures();
        VeyClass::shared()->forgetOriginPoint();
        GameStart::TearDown();
    }

    void lineupOf(const std::vector<int>& ids) {
        qoru::ValueVector list;
        for (int id : ids)
            list.push_back(qoru::Value(id));
        profile().player.teammatesList = list;
    }
    void owns(const std::string& id) { profile().newTeammateWithId(id); }

    // The battle of the row on the stage; null when it could not be made.
    attackLayer* open(int row, int chapter = 1, int section = 1) {
        attackLayer* layer = attackLayer::creatWithStageId(row, chapter, section);
        if (!layer)
            return nullptr;
        qoru::Scene* scene = qoru::Scene::create();
        scene->addChild(layer);
        stage.run(scene);
        return layer;
    }
    // The settlement on the battle, or null.
    SettleMentLayer* settlement(attackLayer* layer) const {
        return static_cast<SettleMentLayer*>(layer->getChildByTag(attackLayer::settlementTag));
    }
    // Lets the battle run until the settlement shows, at most the given seconds; the seconds it took.
    float runToEnd(attackLayer* layer, float most = 600) {
        float passed = 0;
        while (!settlement(layer) && passed < most) {
            stage.frames(1);
            passed += Stage::FRAME;
        }
        return passed;
    }
    void setSpeed(float speed) { manager()->getBattleScheduler()->setTimeScale(speed); }

    int storedHp(const std::string& id) { return qoru::valueAt(profile().getteammateWithId(id), "hp").asInt(); }
    int storedDeath(const std::string& id) { return qoru::valueAt(profile().getteammateWithId(id), "death").asInt(); }
    static std::string music() {
        std::vector<std::string> played = qoru::SimpleAudioEngine::getInstance()->pathsOf("playBackgroundMusic");
        return played.empty() ? "" : played.back();
    }
};
