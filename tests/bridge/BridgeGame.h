#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/ResourcesDecode.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/TaskQueue.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/java/JavaHost.h"
#include "platform/java/JavaNatives.h"
#include "core/GameStart.h"
#include "support/TestFolder.h"

// The game's start (packed assets, an empty writable folder, a set clock) with a folder of extra assets
// searched first and the simulated Java side. Every custom event the Java callbacks post is recorded with the thread it
// ran on.
class BridgeGame : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::FileUtils::getInstance()->addSearchPath(extraAssets.path() + "/", true);
        qoru::JavaHost::shared().reset();
        qoru::JavaNatives::install(qoru::JavaNatives::exported());
        qoru::TaskQueue::shared().clear();
        qoru::EventDispatcher* dispatcher = qoru::Director::getInstance()->getEventDispatcher();
        for (const char* name :
             {"ResourcesToModify", "firstBuyDiamond", "buyGiftBagSuccess", "removeShielBuyLayer", "showTVAdsEnd"})
            listeners.push_back(dispatcher->addCustomEventListener(name, [this](qoru::EventCustom* event) {
                std::string entry = event->getEventName();
                if (entry == "buyGiftBagSuccess")
                    entry += ":" + std::to_string(*static_cast<int*>(event->getUserData()));
                posted.push_back(entry);
                postedOn.push_back(std::this_thread::get_id());
            }));
    }

    void TearDown() override {
        for (qoru::EventListener* listener : listeners)
            qoru::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        for (Player* profile : reopened)
            profile->release();
        qoru::JavaHost::shared().reset();
        qoru::TaskQueue::shared().clear();
        GameStart::TearDown();
        qoru::Settings::shared().clear();
    }

    // A new game, saved, as the naming scene leaves it.
    Player& newGame() {
        profile().newGameFile();
        profile().saveProfile();
        return profile();
    }
    // The account and game record as a new process would read them from the save file.
    Player& reopen() {
        VeyUserDefault::purgeShared();
        Player* again = new Player();
        again->setTables(manager());
        again->loadProfile();
        reopened.push_back(again);
        return *again;
    }

    static std::map<std::string, int> counts(const qoru::ValueMap& bag) {
        std::map<std::string, int> result;
        for (const auto& [id, count] : bag)
            result[id] = count.asInt();
        return result;
    }
    static int occurrences(const qoru::ValueVector& list, int id) {
        int found = 0;
        for (const qoru::Value& element : list)
            found += element.asString() == std::to_string(id) ? 1 : 0;
        return found;
    }

    TestFolder extraAssets;
    std::vector<std::string> posted;
    std::vector<std::thread::id> postedOn;

private:
    std::vector<qoru::EventListener*> listeners;
    std::vector<Player*> reopened;
};
