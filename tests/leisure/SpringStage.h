#pragma once

#include <string>
#include <vector>

#include "ui/UiStage.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "leisure/HotSpring.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "story/EventLayer.h"

// The hot spring on a phone with the sample assets and a new game with sound on: 50 of 100 stamina, the
// stamina clock running, the spring at level 1 (a bath point every 290 s, 5 hours and 20 diamonds to level 2).
class SpringStage : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        qoru::Random::shared().clearQueue();
        profile().newGameFile();
        profile().player.power = qoru::Value(50);
        profile().forever.limitPower = qoru::Value(100);
        profile().player.powerTimeLine = qoru::Value(static_cast<int>(now));
        profile().forever.diamond = qoru::Value(100);
        manager()->initNowPower();
    }

    void TearDown() override {
        qoru::Random::shared().clearQueue();
        UiStage::TearDown();
    }

    // Opens the spring as the hub's button does and waits until its clouds have opened.
    HotSpring* openSpring() {
        stage.run(HotSpring::createScene());
        stage.advance(1.0f);
        return spring();
    }
    HotSpring* spring() const { return stage.find<HotSpring>(); }

    // Real time passes: the device clock and the frame loop move on together, a second at a time.
    void pass(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            qoru::advanceDeviceTime(1);
            stage.advance(1.0f);
        }
    }

    // The story events playing over the spring, by id.
    std::vector<int> eventsShown() const {
        std::vector<int> ids;
        for (qoru::Node* node :
             stage.collect([](qoru::Node* node) { return dynamic_cast<EventLayer*>(node) != nullptr; }))
            ids.push_back(static_cast<EventLayer*>(node)->geteventId());
        return ids;
    }

    int effectCount(int effect) const {
        int count = 0;
        for (int number : effects())
            if (number == effect)
                ++count;
        return count;
    }

    bool chooserShown() const { return stage.findByPicture("btn_start.png") != nullptr; }
    bool bathShown() const { return stage.findByPicture("btn_springend.png") != nullptr; }
    bool bathClockRunning() {
        return qoru::Director::getInstance()->getScheduler()->isScheduled(
            QORU_SCHEDULE_SELECTOR(GameManager::updateHotSpringTime), manager());
    }

    // The hours chooser's plus, tapped n times.
    void tapPlus(int times) {
        for (int i = 0; i < times; ++i)
            stage.tapPicture("btn_mark_jia.png");
    }
    // Starts a bath of the hours from the chooser.
    void startBath(int hours) {
        tapPlus(hours - 1);
        stage.tapPicture("btn_start.png");
        stage.frames(1);
    }

    boForever& account() { return profile().forever; }
};
