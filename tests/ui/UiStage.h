/*
 * Fixture for UI tests that need pictures of known sizes without shipping any. SetUp starts the
 * game through the base class, then fills one folder with generated PNGs and registers the sheet
 * frames under their bare names. A test may add its own with addPicture or addFrame, then calls
 * showScreen to get a layer in a running scene. The frame and texture caches and the VeyClass
 * object are reached through shared instances, so TearDown clears what a test left in them.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../core/GameStart.h"
#include "core/GameManager.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

// The game on a phone with the sample assets plus the pictures and sheet frames the common UI shows,
// written as plain PNG files into a folder searched first. A screen layer runs in its own scene.
class UiStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // Has to come before the frames are made: addFrame writes into this folder but loads by
        // relative name, which is found only through the search path.
        qoru::FileUtils::getInstance()->addSearchPath(pictures.path(), true);
        // Names ending in .jpg get PNG bytes too, so the extension says nothing about the format
        // of these files.
        for (const auto& [file, size] : files())
            pictures.write(file, pngBytes(static_cast<int>(size.width), static_cast<int>(size.height)));
        for (const auto& [frame, size] : frames())
            addFrame(frame, size);
        // Dropped here as well as in TearDown, so that a test starts without an origin point
        // whatever ran before it.
        VeyClass::shared()->forgetOriginPoint();
        manager();
    }

    void TearDown() override {
        // An entry left in either cache could hand a later test the old picture when it writes
        // another size under the same name.
        qoru::SpriteFrameCache::getInstance()->removeSpriteFrames();
        qoru::TextureCache::getInstance()->removeAllTextures();
        VeyClass::shared()->forgetOriginPoint();
        GameStart::TearDown();
    }

    // A frame of the sheet the screens load, from a picture of its own.
    void addFrame(const std::string& name, qoru::Size size) {
        // The prefix is for the file alone: "btn_ok.png" is stored as "frames/btn_ok.png" but
        // cached as "btn_ok.png", so a plain picture of the same name does not collide with it on
        // disk.
        std::string file = "frames/" + name;
        pictures.write(file, pngBytes(static_cast<int>(size.width), static_cast<int>(size.height)));
        // The rect spans the whole picture, 160x70 giving (0, 0, 160, 70). Sizes should be whole
        // numbers, since the casts above cut 90.5 to 90 while the rect would keep 90.5.
        qoru::SpriteFrame* frame = qoru::SpriteFrame::create(file, qoru::Rect(0, 0, size.width, size.height));
        qoru::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }
    // Only writes the file and touches no cache, so call it before the picture is first loaded.
    void addPicture(const std::string& file, qoru::Size size) {
        pictures.write(file, pngBytes(static_cast<int>(size.width), static_cast<int>(size.height)));
    }

    // A plain screen in a new scene on the stage; returns the screen layer.
    qoru::Layer* showScreen() {
        qoru::Scene* scene = qoru::Scene::create();
        qoru::Layer* screen = qoru::Layer::create();
        scene->addChild(screen);
        // The layer is already a child here, so it enters together with its scene.
        stage.run(scene);
        return screen;
    }

    qoru::Scene* running() const { return qoru::Director::getInstance()->getRunningScene(); }

    TestFolder pictures;

private:
    static std::vector<std::pair<std::string, qoru::Size>> files() {
        return {{"point_s.png", {640, 128}},
                {"point_m.png", {640, 320}},
                {"pop_1.png", {500, 400}},
                {"num_icon_w32.png", {242, 32}},
                {"goods/icon_39.jpg", {100, 100}},
                {"goods/icon_40.jpg", {100, 100}},
                {"goods/icon_41.jpg", {100, 100}},
                {"reloadingLayer/clothicon_501.png", {90, 90}},
                {"img_cloud_1.png", {640, 640}},
                {"img_cloud_2.png", {640, 640}},
                {"bg/bg_61.jpg", {320, 960}},
                {"bg/bg_62.jpg", {320, 960}},
                {"cg/cg_301.jpg", {640, 960}},
                {"zh-cn/levelname_2.png", {400, 120}},
                {"zh-cn/levelname_11.png", {400, 120}},
                {"wave_1.png", {640, 96}},
                {"tip_bg.png", {640, 76}},
                {"blank.png", {640, 120}}};
    }
    static std::vector<std::pair<std::string, qoru::Size>> frames() {
        return {{"btn_cancel_s.png", {160, 70}},   {"btn_sure_s.png", {160, 70}},   {"btn_ok.png", {160, 70}},
                {"btn_x.png", {50, 50}},           {"btn_shop.png", {160, 70}},     {"btn_spring.png", {160, 70}},
                {"w_lessItem0.png", {300, 100}},   {"w_lessItem1.png", {300, 100}}, {"w_lessItem2.png", {300, 100}},
                {"w_lessItem5.png", {300, 100}},   {"tip_picture.png", {300, 120}}, {"main_zhenqi.png", {150, 64}},
                {"main_jingyu.png", {150, 64}},    {"main_money.png", {200, 64}},   {"main_rank_bg.png", {190, 190}},
                {"main_rank_bar.png", {190, 190}}, {"main_btn_1.png", {100, 100}},  {"main_btn_2.png", {100, 100}},
                {"main_btn_3.png", {100, 100}},    {"main_btn_4.png", {100, 100}},  {"main_btn_5.png", {100, 100}}};
    }
};
