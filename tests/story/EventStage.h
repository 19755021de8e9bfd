#pragma once

#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/GameAudio.h"
#include "core/StoreCodec.h"
#include "core/VeyUserDefault.h"
#include "core/VeyClass.h"
#include "core/gameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "story/EventLayer.h"
#include "StoryStage.h"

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

// The story stage with a host screen on it.
class EventStage : public StoryStage {
protected:
    void SetUp() override {
        StoryStage::SetUp();
        qoru::Scene* scene = qoru::Scene::create();
        host = EventHost::create();
        scene->addChild(host);
        stage.run(scene);
    }
    void TearDown() override {
        EventLayer::setNamingScene(nullptr);
        StoryStage::TearDown();
    }

    EventLayer* start(int id, bool allowSkip = false) { return manager()->addEvent(host, id, 10, allowSkip); }
    // The numbered effects played so far; 0, which every row with an empty sound cell asks for, left out.
    static std::vector<int> effects() {
        std::vector<int> numbers;
        for (int number : soundNumbers("playEffect"))
            if (number != 0)
                numbers.push_back(number);
        return numbers;
    }
    bool seen(int id) { return VeyClass::containsValueVector(profile().player.EventArray, qoru::Value(id)); }
    // The event layer on the stage, or null.
    EventLayer* event() { return stage.find<EventLayer>(); }
    bool onStage(qoru::Node* node) {
        for (qoru::Node* at = node; at; at = at->getParent())
            if (at == stage.scene())
                return true;
        return false;
    }

    EventHost* host = nullptr;
};
