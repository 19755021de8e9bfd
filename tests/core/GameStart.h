#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/ResourcesDecode.h"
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

    // 2026-03-14 12:00 at UTC+8.
    static constexpr int64_t now = 1773460800;

    Stage stage;
    TestFolder folder;
};
