#pragma once

#include <string>
#include <vector>

#include "../ui/UiStage.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/java/JavaHost.h"

// The game on a phone with the sample assets and the sheets the title loads, the simulated Java side and no
// game server address, so the start request is refused with a log line instead of leaving the machine.
class ScreenStage : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        qoru::Settings::shared().set("server.api", "");
        qoru::JavaHost::shared().reset();
        qoru::Random::shared().clearQueue();
        qoru::SpriteFrameCache* frames = qoru::SpriteFrameCache::getInstance();
        for (const char* sheet :
             {"textures/tCommon.plist", "zh-cn/textures/tStartGameLanguage.plist", "zh-cn/textures/tCommonLGU.plist",
              "zh-cn/textures/tMainLangu.plist", "textures/tMainDefault.plist"})
            frames->addSpriteFramesWithFile(sheet);
    }

    void TearDown() override {
        qoru::JavaHost::shared().reset();
        qoru::Random::shared().clearQueue();
        UiStage::TearDown();
        qoru::Settings::shared().clear();
    }

    void java(const std::string& key, bool value) { qoru::JavaHost::shared().set(key, value ? "true" : "false"); }

    // A game saved as a player who has played a while leaves it.
    Player& savedGame(const std::string& name = "雪儿") {
        profile().newGameFile();
        profile().player.name = qoru::Value(name);
        profile().saveProfile();
        return profile();
    }

    // The screen layer of the running scene by its name.
    template <class T> T* screen(const std::string& name) {
        qoru::Scene* scene = running();
        return scene ? dynamic_cast<T*>(scene->getChildByName(name)) : nullptr;
    }

    // Menu items on screen whose name is given, in drawing order.
    std::vector<qoru::MenuItem*> itemsNamed(const std::string& name) {
        std::vector<qoru::MenuItem*> items;
        for (qoru::Node* node : stage.collect([&](qoru::Node* n) { return n->getName() == name; }))
            if (auto* item = dynamic_cast<qoru::MenuItem*>(node))
                items.push_back(item);
        return items;
    }

    int javaCalls(const std::string& method) { return qoru::JavaHost::shared().callCount(method); }
};
