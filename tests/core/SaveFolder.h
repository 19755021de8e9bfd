#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/StoreCodec.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

// A temporary asset folder and writable folder with the sample store key; the store is opened on them
// as a fresh process would open it, and restart() drops it so that the next use reads the files again.
class SaveFolder : public testing::Test {
protected:
    static constexpr const char* storeKey = "qoruSaveKey#14";
    static constexpr int64_t startTime = 1700000000;

    void SetUp() override {
        std::filesystem::create_directories(savePath());
        std::filesystem::create_directories(assetPath());
        qoru::FileUtils::getInstance()->reset();
        qoru::FileUtils::getInstance()->setAssetRoot(assetPath());
        qoru::FileUtils::getInstance()->setWritablePath(savePath());
        qoru::Settings::shared().clear();
        qoru::Settings::shared().set("store.key", storeKey);
        qoru::setDeviceTime(startTime);
        VeyUserDefault::purgeShared();
    }

    void TearDown() override {
        VeyUserDefault::purgeShared();
        qoru::FileUtils::getInstance()->reset();
        qoru::Settings::shared().clear();
        qoru::useRealDeviceTime();
    }

    void restart() { VeyUserDefault::purgeShared(); }

    std::string savePath() const { return folder.path() + "/save/"; }
    std::string assetPath() const { return folder.path() + "/assets/"; }
    std::string mainFile() const { return savePath() + VeyUserDefault::defaultCategory; }
    std::string backupFile() const { return mainFile() + ".bac"; }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // The main file deciphered, as any program that knows the format would read it.
    std::string mainText() const { return rc4_base64_decrypt(storeKey, read(mainFile())).value_or("<not base64>"); }

    TestFolder folder;
};
