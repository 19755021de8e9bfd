#include <gtest/gtest.h>

#include <functional>

#include "../core/GameStart.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/CompanionList.h"
#include "screens/Knapsack.h"
#include "story/ChapterDetailsListLayer.h"
#include "ui/GoldLayer.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// The packed sample assets carry what the common UI shows, so the host program plays it with pictures.
class SampleUiAssets : public GameStart {
protected:
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        GameStart::TearDown();
    }
};

TEST_F(SampleUiAssets, CommonSheetHoldsTheButtonAndBarFrames) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/tCommon.plist");
    for (const char* frame : {"btn_cancel_s.png", "btn_sure_s.png", "btn_x.png", "btn_shop.png", "btn_spring.png",
                              "w_lessItem0.png", "main_zhenqi.png", "main_rank_bar.png", "main_btn_5.png"})
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("main_money.png")->getOriginalSize(),
              Size(200, 64));
}

struct ScreenCase {
    const char* name;
    std::function<Scene*()> open;
};

class SampleCommonFrames : public SampleUiAssets, public testing::WithParamInterface<ScreenCase> {};

// The title loads the common buttons for every screen after it; a screen that loads its own sheets must
// leave them the pictures with their words.
TEST_P(SampleCommonFrames, StayTheTitlesPicturesOnceTheScreenHasLoadedItsSheets) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("textures/tCommon.plist");
    const std::vector<std::string> names = {"btn_sure_s.png",  "btn_cancel_s.png", "btn_x.png",      "btn_shop.png",
                                            "main_zhenqi.png", "main_money.png",   "main_btn_1.png", "main_btn_5.png"};
    std::vector<std::pair<std::string, Rect>> before;
    for (const std::string& name : names) {
        SpriteFrame* frame = frames->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        before.emplace_back(frame->getTextureFileName(), frame->getRect());
    }
    profile().newGameFile();
    stage.run(GetParam().open());
    stage.advance(0.5f);
    for (size_t k = 0; k < names.size(); ++k) {
        SpriteFrame* frame = frames->getSpriteFrameByName(names[k]);
        ASSERT_NE(frame, nullptr) << names[k];
        EXPECT_EQ(frame->getTextureFileName(), before[k].first) << names[k];
        EXPECT_EQ(frame->getRect(), before[k].second) << names[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SampleCommonFrames,
                         testing::Values(ScreenCase{"Bag", [] { return Knapsack::createScene(); }},
                                         ScreenCase{"CompanionList", [] { return CompanionList::createScene(); }},
                                         ScreenCase{"SectionList",
                                                    [] { return ChapterDetailsListLayer::createSceneWithID(1); }}),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

TEST_F(SampleUiAssets, PicturesOfThePopUpsCurtainsAndBarsLoad) {
    for (const char* file :
         {"point_s.png", "point_m.png", "pop_1.png", "num_icon_w32.png", "img_cloud_1.png", "img_cloud_2.png",
          "bg/bg_61.jpg", "bg/bg_62.jpg", "cg/cg_301.jpg", "zh-cn/levelname_1.png", "zh-cn/levelname_11.png",
          "wave_1.png", "tip_bg.png", "goods/icon_39.jpg", "reloadingLayer/clothicon_27.png"})
        EXPECT_NE(Sprite::create(file), nullptr) << file;
    EXPECT_NE(ParticleSystemQuad::create("particle/addExpPraticle.plist"), nullptr);
}

struct AtlasCase {
    const char* file;
    int cellWidth;
    int cellHeight;
    // From '0' on: ten digits, or eleven when the screen also draws ':' (the times or minus sign).
    int cells;
};

class SampleDigitAtlas : public SampleUiAssets, public testing::WithParamInterface<AtlasCase> {};

// A character-map label finds a character's glyph by counting cells of the size its screen gives, so each
// cell must hold a glyph of its own.
TEST_P(SampleDigitAtlas, HoldsOneDistinctGlyphInEveryCellTheScreenCounts) {
    const AtlasCase& atlas = GetParam();
    std::optional<std::string> bytes = FileUtils::getInstance()->readData(atlas.file);
    ASSERT_TRUE(bytes) << atlas.file;
    std::optional<Bitmap> picture = decodePicture(*bytes);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, atlas.cellWidth * atlas.cells);
    ASSERT_EQ(picture->height, atlas.cellHeight);
    std::vector<std::vector<uint8_t>> glyphs;
    for (int k = 0; k < atlas.cells; ++k) {
        std::vector<uint8_t> alpha;
        int opaque = 0;
        for (int y = 0; y < atlas.cellHeight; ++y)
            for (int x = k * atlas.cellWidth; x < (k + 1) * atlas.cellWidth; ++x) {
                alpha.push_back(picture->pixelAt(x, y).a);
                opaque += picture->pixelAt(x, y).a == 255 ? 1 : 0;
            }
        EXPECT_GT(opaque, 4) << "cell " << k << " draws a glyph";
        EXPECT_LT(opaque, atlas.cellWidth * atlas.cellHeight / 2) << "cell " << k << " is a glyph, not a box";
        for (size_t other = 0; other < glyphs.size(); ++other)
            EXPECT_NE(glyphs[other], alpha) << "cells " << other << " and " << k << " draw the same";
        glyphs.push_back(std::move(alpha));
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleDigitAtlas,
                         testing::Values(AtlasCase{"num_icon_w32.png", 22, 32, 11},
                                         AtlasCase{"num_w26.png", 16, 24, 11}, AtlasCase{"num_r40.png", 28, 40, 11},
                                         AtlasCase{"num_shop_w30.png", 18, 32, 10},
                                         AtlasCase{"link/llk_num.png", 40, 56, 10},
                                         AtlasCase{"companion/num_g26.png", 16, 24, 10},
                                         AtlasCase{"companion/num_r26.png", 16, 24, 10}),
                         [](const testing::TestParamInfo<AtlasCase>& info) {
                             std::string name = info.param.file;
                             name = name.substr(name.rfind('/') + 1);
                             return name.substr(0, name.find('.'));
                         });

} // namespace
