#pragma once

#include <string>
#include <vector>

#include "../core/GameStart.h"
#include "core/ELayer.h"
#include "core/GameAudio.h"
#include "core/Player.h"
#include "core/StoreCodec.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "core/gameObject.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/engine/Sprite.h"
#include "story/EventLayer.h"
#include "support/TestFolder.h"

// Holds a story-mode game as the section runner does (z 100) and counts the "attackOver" that hand the
// section on.
class SectionHost : public ELayer, public gameObject {
public:
    QORU_CREATE_FUNC(SectionHost)
    bool init() override {
        if (!ELayer::init())
            return false;
        listener = getEventDispatcher()->addCustomEventListener("attackOver", [this](qoru::EventCustom*) { ++heard; });
        return true;
    }
    ~SectionHost() override { qoru::Director::getInstance()->getEventDispatcher()->removeEventListener(listener); }
    int heard = 0;

private:
    qoru::EventListenerCustom* listener = nullptr;
};

// The packed sample assets, a new game with sound on, a seeded random source, and files of the test's own
// in a folder searched before the assets.
class MinigameStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::FileUtils::getInstance()->addSearchPath(files.path(), true);
        VeyClass::shared()->forgetOriginPoint();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        profile().newGameFile();
        profile().saveProfile();
        qoru::Random::shared().clearQueue();
        qoru::Random::shared().seed(7);
    }
    void TearDown() override {
        qoru::Random::shared().clearQueue();
        VeyClass::shared()->forgetOriginPoint();
        GameStart::TearDown();
    }

    // The account as the save file holds it: the store is read again from its file.
    boForever saved() {
        VeyUserDefault::purgeShared();
        auto* fromFile = new Player();
        boForever account = fromFile->forever;
        fromFile->release();
        return account;
    }

    // A story event script of the test's own, enciphered as the game reads it.
    void script(int id, const std::vector<std::string>& rows) { writeScript(files, id, rows); }

    // The event layer on the stage, or null.
    EventLayer* event() { return stage.find<EventLayer>(); }
    // Taps the dialogue box until the events on stage have ended; false when one is still running.
    bool playEvents() {
        for (int taps = 0; taps < 60 && event(); ++taps) {
            // The box of the heroine's lines, or of anyone else's.
            if (!stage.tapPicture("portrait/dialog_bg_1.png"))
                stage.tapPicture("portrait/dialog_bg_2.png");
            stage.advance(0.6f);
        }
        return event() == nullptr;
    }

    bool onStage(const qoru::Node* node) const {
        for (const qoru::Node* at = node; at; at = at->getParent())
            if (at == stage.scene())
                return true;
        return false;
    }
    // The scene the director shows once the frame has run.
    std::string runningName() {
        stage.frames(1);
        qoru::Scene* scene = qoru::Director::getInstance()->getRunningScene();
        return scene ? scene->getName() : "";
    }
    // Whether a prompt of the not-enough kind is on screen.
    bool showsPrompt(int kind) const {
        return stage.findByPicture("w_lessItem" + std::to_string(kind) + ".png") != nullptr;
    }
    SectionHost* sectionOnStage() {
        qoru::Scene* scene = qoru::Scene::create();
        SectionHost* host = SectionHost::create();
        scene->addChild(host);
        stage.run(scene);
        return host;
    }
    // Whether the numbered effect has played.
    static bool played(int effect) {
        std::string path = GameAudio::pathOf(effect);
        for (const std::string& played : qoru::SimpleAudioEngine::getInstance()->pathsOf("playEffect"))
            if (played.find(path) != std::string::npos)
                return true;
        return false;
    }
    void setGold(int gold) { profile().forever.gold = qoru::Value(gold); }
    void setDiamonds(int diamonds) { profile().forever.diamond = qoru::Value(diamonds); }
    qoru::ValueMap& tableRow(int gameId) { return manager()->smallGamesMap[std::to_string(gameId)].asValueMap(); }

    TestFolder files;
};
