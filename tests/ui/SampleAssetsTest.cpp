#include <gtest/gtest.h>

#include "../core/GameStart.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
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
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("commonUI.plist");
    for (const char* frame : {"btn_cancel_s.png", "btn_sure_s.png", "btn_x.png", "btn_shop.png", "btn_spring.png",
                              "w_lessItem0.png", "main_zhenqi.png", "main_rank_bar.png", "main_btn_5.png"})
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("main_money.png")->getOriginalSize(),
              Size(200, 64));
}

TEST_F(SampleUiAssets, PicturesOfThePopUpsCurtainsAndBarsLoad) {
    for (const char* file :
         {"point_s.png", "point_m.png", "pop_1.png", "num_icon_w32.png", "img_cloud_1.png", "img_cloud_2.png",
          "bg/bg_61.jpg", "bg/bg_62.jpg", "cg/cg_301.jpg", "zh-cn/levelname_1.png", "zh-cn/levelname_11.png",
          "wave_1.png", "tip_bg.png", "goods/icon_39.jpg", "reloadingLayer/clothicon_27.png"})
        EXPECT_NE(Sprite::create(file), nullptr) << file;
    EXPECT_NE(ParticleSystemQuad::create("particle/addExpPraticle.plist"), nullptr);
}

} // namespace
