#pragma once

#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/GameAudio.h"
#include "core/StoreCodec.h"
#include "core/VeyUserDefault.h"
#include "core/GameStart.h"
#include "core/VeyClass.h"
#include "core/gameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "story/EventLayer.h"

// A screen that hosts events and remembers which ended, in order.
class EventHost : public ELayer, public gameObject {
public:
    QORU_CREATE_FUNC(EventHost)
    void onEventFin(EventLayer* event) override {
        ended.push_back(event->geteventId());
        if (removeEvent)
            event->removeFromParent();
    }
    std::vector<int> ended;
    bool removeEvent = false;
};

// The packed sample assets, a new game for the princess "小满" with sound on, a host screen on the stage,
// and scripts of the test's own in a folder searched before the assets.
class EventStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::FileUtils::getInstance()->addSearchPath(scripts.path(), true);
        VeyUserDefault::shared()->saveBool("ismusic", true);
        profile().newGameFile();
        profile().player.name = qoru::Value("小满");
        qoru::Scene* scene = qoru::Scene::create();
        host = EventHost::create();
        scene->addChild(host);
        stage.run(scene);
    }
    void TearDown() override {
        EventLayer::setNamingScene(nullptr);
        GameStart::TearDown();
    }

    // Writes event id's script, one row a line, enciphered as the game reads it.
    void script(int id, const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\r\n";
        std::string key = qoru::Settings::shared().getString("csv.key");
        scripts.write("zh-tw/csv/" + std::to_string(id) + ".csv", rc4_base64_encrypt(key, text));
    }
    EventLayer* start(int id, bool allowSkip = false) { return manager()->addEvent(host, id, 10, allowSkip); }
    // The numbered effects played so far; 0, which every row with an empty sound cell asks for, left out.
    static std::vector<int> effects() {
        std::vector<int> numbers;
        for (const std::string& path : qoru::SimpleAudioEngine::getInstance()->pathsOf("playEffect")) {
            int number = qoru::textToInt(path.substr(path.find('_') + 1));
            if (number != 0)
                numbers.push_back(number);
        }
        return numbers;
    }
    static bool played(int effect) {
        for (int number : effects())
            if (number == effect)
                return true;
        return false;
    }
    bool seen(int id) { return VeyClass::containsValueVector(profile().player.EventArray, qoru::Value(id)); }
    // The event layer on the stage, or null.
    EventLayer* event() {
        auto found = stage.collect([](qoru::Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; });
        return found.empty() ? nullptr : static_cast<EventLayer*>(found.front());
    }
    bool onStage(qoru::Node* node) {
        for (qoru::Node* at = node; at; at = at->getParent())
            if (at == stage.scene())
                return true;
        return false;
    }

    TestFolder scripts;
    EventHost* host = nullptr;
};
