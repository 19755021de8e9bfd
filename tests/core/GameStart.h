#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/ResourcesDecode.h"
#include "core/StoreCodec.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "support/Stage.h"
#include "support/TestFolder.h"

// A phone with the packed sample assets, an empty writable folder and a set clock; the game manager is
// made afresh by the first test that asks for it and dropped after each test.
class GameStart : public ::testing::Test {
protected:
    static std::string packedAssets() { return std::string(QORU_BINARY_DIR) + "/assets"; }

    void SetUp() override {
        qoru::Settings::shared().load(packedAssets() + "/qoru.conf");
        qoru::FileUtils* files = qoru::FileUtils::getInstance();
        files->setAssetRoot(packedAssets());
        files->setWritablePath(folder.path());
        std::string key = qoru::Settings::shared().getString("resource.key");
        ResourcesDecode::sharedDecode()->setXXTeaKey(key.c_str(), static_cast<int>(key.size()), resourceSign, 10);
        ResourcesDecode::installReadHook();
        qoru::setTimeZoneOffset(8 * 3600);
        qoru::setDeviceTime(now);
        VeyUserDefault::purgeShared();
        GameManager::purgeGameManager();
        qoru::SimpleAudioEngine::getInstance()->reset();
    }

    void TearDown() override {
        // The screens leave the stage while the game state they hold still lives.
        qoru::Director::getInstance()->reset();
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        ResourcesDecode::sharedDecode()->setXXTeaKey(nullptr, 0, nullptr, 0);
        qoru::FileUtils::getInstance()->reset();
        qoru::SimpleAudioEngine::getInstance()->reset();
        qoru::useRealDeviceTime();
        qoru::useSystemTimeZone();
    }

    GameManager* manager() { return GameManager::shareGameManager(); }
    Player& profile() { return *manager()->getPlayer(); }
    // The profile as a new process would load it from the save file.
    Player* reloaded() {
        VeyUserDefault::purgeShared();
        Player* player = new Player();
        player->loadProfile();
        player->autorelease();
        return player;
    }

    // Event id's script in the folder, one row a line, enciphered as the game reads it.
    static void writeScript(TestFolder& scripts, int id, const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\r\n";
        std::string key = qoru::Settings::shared().getString("csv.key");
        scripts.write("zh-tw/csv/" + std::to_string(id) + ".csv", rc4_base64_encrypt(key, text));
    }

    // The numbers of the music or effects a call of the audio engine was given ("playEffect",
    // "playBackgroundMusic"), in order.
    static std::vector<int> soundNumbers(const std::string& call) {
        std::vector<int> numbers;
        for (const std::string& path : qoru::SimpleAudioEngine::getInstance()->pathsOf(call)) {
            size_t underscore = path.rfind('_');
            if (underscore != std::string::npos)
                numbers.push_back(std::atoi(path.c_str() + underscore + 1));
        }
        return numbers;
    }
    static std::vector<int> effects() { return soundNumbers("playEffect"); }
    static bool played(int effect) {
        for (int number : effects())
            if (number == effect)
                return true;
        return false;
    }

    // 2026-03-14 12:00 at UTC+8.
    static constexpr int64_t now = 1773460800;

    Stage stage;
    TestFolder folder;
};
