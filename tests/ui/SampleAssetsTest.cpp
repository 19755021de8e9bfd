/*
 * Checks that the packed sample pictures, sprite sheets and digit strips fit the screens that draw
 * them. Most tests load the sheets and a new game, put a real screen on the stage, let it settle,
 * and then measure the resulting nodes: boxes must lie inside or clear of each other, and words
 * must contrast with the picture under them. Others read the assets directly, by frame name, file
 * name or pixel. The sprite frame cache and the Java host settings are shared by the whole
 * process, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../core/GameStart.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Label.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/TableView.h"
#include "battle/LevelUpLayer.h"
#include "leisure/HotSpring.h"
#include "leisure/PopFrameLayer.h"
#include "leisure/ShopMainLayer.h"
#include "minigames/GameLayer.h"
#include "platform/java/JavaHost.h"
#include "screens/CompanionList.h"
#include "screens/Knapsack.h"
#include "screens/PhotoAlbum.h"
#include "screens/SetLayer.h"
#include "story/ChapterDetailsListLayer.h"
#include "story/EventLayer.h"
#include "support/TestPictures.h"
#include "ui/GoldLayer.h"
#include "ui/ItemSprite.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// The packed sample assets carry what the common UI shows, so the host program plays it with pictures.
class SampleUiAssets : public GameStart {
protected:
    // A new game's resource bar alone on the stage, with the title's common sheet.
    void showResourceBar() {
        // The sheet goes in before the bar is created, so that its frames can be found by name.
        // The new game then supplies the values the tests search for, such as "50/50", "20000" and
        // level 1.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/tCommon.plist");
        profile().newGameFile();
        Scene* scene = Scene::create();
        scene->addChild(GoldLayer::create(true, false));
        stage.run(scene);
        stage.frames(1);
    }
    void TearDown() override {
        // Both objects are singletons that outlive the fixture. Frames or switches left in them
        // would let a later test pass without loading its own.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        JavaHost::shared().reset();
        GameStart::TearDown();
    }
};

TEST_F(SampleUiAssets, CommonSheetHoldsTheButtonAndBarFrames) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/tCommon.plist");
    for (const char* frame : {"btn_cancel_s.png", "btn_sure_s.png", "btn_x.png", "btn_shop.png", "btn_spring.png",
                              "w_lessItem0.png", "main_zhenqi.png", "main_rank_bar.png", "main_btn_5.png"})
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    // The original size is that of the picture before a sheet packer trims its transparent edges,
    // so it stays 200 x 64 however tightly the frame is packed.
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
    // Holds copies of the file name and rectangle, not frame pointers, because a sheet loaded
    // later may put another frame under the same name. Entry k belongs to names[k], which the
    // second loop relies on.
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
        // File and rectangle are both compared: a frame of the same name in another sheet differs
        // in the file, and one moved within the same sheet differs in the rectangle.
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

// The settings place their grid and close box at fixed points on the panel: the sample panel holds them all.
TEST_F(SampleUiAssets, TheSettingsGridAndCloseBoxStandOnTheirPanel) {
    // The switches and the three keys below are set before the layer is created, so that it is
    // built with its optional items and the panel is tested at its fullest.
    for (int i = 0; i < 8; ++i)
        JavaHost::shared().set("c2d_switch." + std::to_string(i), "true");
    for (const char* key : {"c2d_canShowDuiHuanMa", "c2d_canShowMoreGame", "c2d_enableAnnounce"})
        JavaHost::shared().set(key, "true");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* sheet : {"textures/tCommon.plist", "zh-cn/textures/tMainLangu.plist"})
        frames->addSpriteFramesWithFile(sheet);
    profile().newGameFile();
    Scene* scene = Scene::create();
    Layer* hub = Layer::create();
    scene->addChild(hub);
    stage.run(scene);
    SetLayer* settings = SetLayer::createSetLayer();
    ASSERT_NE(settings, nullptr);
    hub->addChild(settings, 10);
    stage.advance(0.5f);
    Rect panel = Stage::boxOf(settings->getChildByTag(SetLayer::panelTag));
    // Searches the whole stage, which is sound because the settings layer is the only thing on it
    // that carries menu items. Hidden items are left out, as they need no place on the panel.
    std::vector<Node*> items = stage.collect([](Node* node) {
        auto* item = dynamic_cast<MenuItem*>(node);
        return item && item->isVisible();
    });
    // Guards the loop below, which would pass without checking anything if no items were found.
    EXPECT_GE(items.size(), 9u) << "eight grid items and the close box";
    for (Node* item : items)
        EXPECT_TRUE(Stage::holds(panel, Stage::boxOf(item))) << item->getDescription();
}

// The resource bar writes each value right-aligned on its button: the button's own word stays clear of it.
TEST_F(SampleUiAssets, TheResourceBarsWordsStandClearOfItsNumbers) {
    showResourceBar();
    for (const auto& [frame, value] : std::vector<std::pair<std::string, std::string>>{
             {"main_zhenqi.png", "50/50"}, {"main_jingyu.png", "20"}, {"main_money.png", "20000"}}) {
        auto* button = dynamic_cast<Sprite*>(stage.findByPicture(frame));
        Node* number = stage.findByText(value);
        ASSERT_NE(button, nullptr) << frame;
        ASSERT_NE(number, nullptr) << value;
        // The word is painted into the button's picture and is no node of its own, so its extent
        // has to come from the pixels. The box is in the button's own coordinates.
        Rect ink = inkedBoxOf(button);
        // An empty box would mean the picture has no word, and the overlap check below would then
        // prove nothing.
        ASSERT_GT(ink.size.width, 0) << frame << " carries its word";
        // Both corners are converted to world space, because the number's box is measured there.
        // Comparing a local box with a world box would give a meaningless answer.
        Vec2 low = button->convertToWorldSpace(ink.origin);
        Vec2 high = button->convertToWorldSpace(Vec2(ink.getMaxX(), ink.getMaxY()));
        EXPECT_FALSE(Rect(low, Size(high.x - low.x, high.y - low.y)).intersectsRect(Stage::boxOf(number))) << frame;
    }
}

// The player's level is written in white over the level ring, which a part of the ring's bar may cover:
// it reads on the bar and on the ring's ground alike.
TEST_F(SampleUiAssets, TheLevelReadsOnItsRingEmptyOrFull) {
    showResourceBar();
    auto* ring = stage.find<ProgressTimer>();
    auto* level = dynamic_cast<Label*>(stage.findByText("1"));
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(level, nullptr);
    Vec2 middle = Stage::centreOf(level);
    // Empty and full are the two extremes: at 0 the point under the number shows the ring's
    // ground, and at 100 it shows the bar if the bar reaches that far.
    for (float percent : {0.0f, 100.0f}) {
        ring->setPercentage(percent);
        // The label is hidden while its middle is sampled, or the colour read could be that of the
        // digit itself. It is shown again before the next round.
        level->setVisible(false);
        Color4B ground = stage.drawnAt(middle);
        level->setVisible(true);
        EXPECT_GE(contrastRatio(Color4B(level->getColor(), 255), ground), 3.0) << "the ring filled " << percent << "%";
    }
}

// Sprite::create returns null when a picture cannot be loaded, so one missing or unreadable file
// shows up by name without stopping the rest of the list.
TEST_F(SampleUiAssets, PicturesOfThePopUpsCurtainsAndBarsLoad) {
    for (const char* file :
         {"point_s.png", "point_m.png", "pop_1.png", "num_icon_w32.png", "img_cloud_1.png", "img_cloud_2.png",
          "bg/bg_61.jpg", "bg/bg_62.jpg", "cg/cg_301.jpg", "zh-cn/levelname_1.png", "zh-cn/levelname_11.png",
          "wave_1.png", "tip_bg.png", "goods/icon_39.jpg", "reloadingLayer/clothicon_27.png"})
        EXPECT_NE(Sprite::create(file), nullptr) << file;
    EXPECT_NE(ParticleSystemQuad::create("particle/addExpPraticle.plist"), nullptr);
}

// A goods icon carries its count right-aligned on its lower edge, in cells 22 wide: every icon of the goods
// table is wide enough for a count of four digits after the times sign.
TEST_F(SampleUiAssets, EveryGoodsIconHoldsACountOfFourDigits) {
    Scene* scene = Scene::create();
    stage.run(scene);
    int icons = 0;
    for (const auto& [id, row] : manager()->rewardMap) {
        std::string path = "goods/icon_" + id + ".jpg";
        // Rows of the table without a picture are passed over, so this test does not report
        // missing icons. The count after the loop makes sure that not too many were skipped.
        if (!FileUtils::getInstance()->isFileExist(path))
            continue;
        // 7300 gives the times sign and four digits, so five cells of 22 make a label 110 wide.
        ItemSprite* item = ItemSprite::createWithInfo(path, 7300, 1.0f);
        ASSERT_NE(item, nullptr) << path;
        scene->addChild(item);
        // Relies on how the item is built: its first child is the icon picture, and the icon's
        // first child is the count.
        Node* icon = item->getChildren().front();
        ASSERT_FALSE(icon->getChildren().empty()) << path;
        // The count is right-aligned and grows to the left as digits are added, so the left edge
        // is the one that can run off the icon.
        EXPECT_GE(Stage::boxOf(icon->getChildren().front()).getMinX(), Stage::boxOf(icon).getMinX()) << path;
        ++icons;
    }
    EXPECT_GT(icons, 20);
}

// A diamond pack's row writes its title and the lines of its description at fixed heights on the row's
// frame: the sample packs' words all lie on their frames.
TEST_F(SampleUiAssets, TheWordsOfEveryDiamondPackLieOnItsRow) {
    profile().newGameFile();
    stage.run(ShopMainLayer::createScene(2));
    stage.advance(1);
    // The screen hands back a Scene, so the shop layer is looked up by its node name and cast. A
    // changed name or type gives null and stops the test at the next line.
    auto* shop = dynamic_cast<ShopMainLayer*>(stage.scene()->getChildByName("ShopMainLayer"));
    ASSERT_NE(shop, nullptr);
    int words = 0;
    // These are the cells the table holds at this moment. Rows that have been given no cell are
    // not measured.
    for (TableViewCell* cell : shop->getTableView()->getCellsInUse()) {
        ASSERT_FALSE(cell->getChildren().empty());
        Rect frame = Stage::boxOf(cell->getChildren().front());
        for (Node* child : cell->getChildren().front()->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            if (!label || label->getString().empty())
                continue;
            // Builds the extent from the height of the laid-out text around the middle of the
            // label's box. With a middle of 300 and a height of 40, the text must fit between 280
            // and 320.
            float middle = Stage::boxOf(label).getMidY(), half = label->getLayout().height / 2;
            EXPECT_GE(middle - half, frame.getMinY()) << label->getString();
            EXPECT_LE(middle + half, frame.getMaxY()) << label->getString();
            ++words;
        }
    }
    // Without this floor, a table with no rows, or rows with empty labels, would pass.
    EXPECT_GE(words, 8) << "a title and a description on each row";
}

// The shop writes a row's title in white and its description in brown on the row's frame: both read on the
// sample frame, on every tab whose rows carry words.
TEST_F(SampleUiAssets, TheWordsOfEveryShopRowReadOnItsFrame) {
    profile().newGameFile();
    // The new game is made once, and each turn replaces the running scene with the shop opened on
    // the next tab, 0 to 3.
    for (int tab = 0; tab < 4; ++tab) {
        stage.run(ShopMainLayer::createScene(tab));
        stage.advance(1);
        auto* shop = dynamic_cast<ShopMainLayer*>(stage.scene()->getChildByName("ShopMainLayer"));
        ASSERT_NE(shop, nullptr);
        // Counted afresh for each tab, so a tab without words fails by its own number and is not
        // hidden by the words of another.
        int words = 0;
        for (TableViewCell* cell : shop->getTableView()->getCellsInUse()) {
            // The cast is needed because the contrast is measured on a sprite's picture. A row
            // whose first child is another kind of node stops the test.
            auto* frame = dynamic_cast<Sprite*>(cell->getChildren().front());
            ASSERT_NE(frame, nullptr);
            for (Node* child : frame->getChildren()) {
                auto* label = dynamic_cast<Label*>(child);
                if (!label || label->getString().empty())
                    continue;
                EXPECT_GE(contrastOn(label, frame), 3.0) << "tab " << tab << ": " << label->getString();
                ++words;
            }
        }
        EXPECT_GT(words, 0) << "tab " << tab;
    }
}

struct WordsCase {
    const char* name;
    // Puts the screen on the stage and lets it settle.
    std::function<void(Stage&, Player&)> open;
    // The words looked at: every shown label whose text holds this.
    const char* words;
    // The picture they are written on, or none for the sprite that holds them.
    const char* ground;
};

class SampleWordsOnPictures : public SampleUiAssets, public testing::WithParamInterface<WordsCase> {};

// Screens write words of their own colour over sample pictures: each reads on the picture under it.
TEST_P(SampleWordsOnPictures, ReadOnThePictureUnderThem) {
    const WordsCase& screen = GetParam();
    profile().newGameFile();
    screen.open(stage, profile());
    // Matches on a part of the text, so one case covers labels that differ in their numbers.
    // Visibility is the label's own flag, and a hidden parent is not looked at here.
    std::vector<Node*> labels = stage.collect([&](Node* node) {
        auto* label = dynamic_cast<Label*>(node);
        return label && label->isVisible() && label->getString().find(screen.words) != std::string::npos;
    });
    // A changed wording would leave nothing to measure, so an empty result counts as a failure.
    ASSERT_FALSE(labels.empty()) << screen.words;
    for (Node* node : labels) {
        auto* label = static_cast<Label*>(node);
        // A case that names a picture measures against that sprite, wherever it stands in the
        // tree. Otherwise the label's parent is used, and it must be a sprite or the cast gives
        // null.
        auto* ground = dynamic_cast<Sprite*>(*screen.ground ? stage.findByPicture(screen.ground) : label->getParent());
        ASSERT_NE(ground, nullptr) << label->getString();
        EXPECT_GE(contrastOn(label, ground), 3.0) << label->getString() << " on " << ground->getPictureName();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SampleWordsOnPictures,
    testing::Values(WordsCase{"CompanionLevels",
                              [](Stage& stage, Player& player) {
                                  // The teammates join before the scene is created, so that the
                                  // list has rows with levels to show.
                                  for (const char* id : {"5", "9", "11", "6"})
                                      player.newTeammateWithId(id);
                                  stage.run(CompanionList::createScene());
                                  stage.advance(1);
                              },
                              "等级:", ""},
                    WordsCase{"AlbumCounts",
                              [](Stage& stage, Player&) {
                                  stage.run(PhotoAlbum::createScene());
                                  stage.advance(1);
                              },
                              "/", ""},
                    WordsCase{"SpringHint",
                              [](Stage& stage, Player&) {
                                  stage.run(HotSpring::createScene());
                                  stage.advance(1);
                              },
                              "小时", "bg_spring_choose.jpg"},
                    WordsCase{"LevelUpLevels",
                              [](Stage& stage, Player& player) {
                                  // The level and the language sheet are set before the layer is
                                  // created, so both are in place when it builds its words.
                                  player.player.level = Value(2);
                                  SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                                      "zh-cn/textures/tAttackLanguage.plist");
                                  Scene* scene = Scene::create();
                                  stage.run(scene);
                                  scene->addChild(LevelUpLayer::createLevelUpLayer());
                                  stage.advance(1);
                              },
                              "等级", ""},
                    WordsCase{"ChooserCounts",
                              [](Stage& stage, Player&) {
                                  SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                                      "zh-cn/textures/tShop_default.plist");
                                  Scene* scene = Scene::create();
                                  stage.run(scene);
                                  // Several goods are opened at once so that the count is measured
                                  // on more than one picture. The pop-up after the loop adds a
                                  // count of four digits, the longest here.
                                  for (int goods : {41, 60, 62, 70, 71})
                                      scene->addChild(PopFrameLayer::create(Value(goods), Value(1), Value(10)));
                                  scene->addChild(PopFrameLayer::create(Value(39), Value(1000), Value(10)));
                                  stage.advance(1);
                              },
                              "×", ""},
                    WordsCase{"FruitScores",
                              [](Stage& stage, Player&) {
                                  Scene* scene = Scene::create();
                                  stage.run(scene);
                                  scene->addChild(GameLayer::create(false));
                                  // Taps through the dialogue that may lie over the game and stops
                                  // as soon as no event layer is found. The limit of 20 keeps a
                                  // dialogue that never closes from hanging the test.
                                  for (int taps = 0; taps < 20 && stage.find<EventLayer>(); ++taps) {
                                      stage.tap(Vec2(320, 188));
                                      // Each tap is given 0.6 s to take effect before the stage is
                                      // searched for the event layer again.
                                      stage.advance(0.6f);
                                  }
                                  stage.advance(1);
                              },
                              "分：", "fruit/cut_bg.jpg"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

// One strip of digits with the cell size a screen passes to its label. The cells lie side by side
// in a single row.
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
    // The width must match exactly: 11 cells of 22 make 242. A strip one pixel off would shift the
    // later cells against their glyphs.
    ASSERT_EQ(picture->width, atlas.cellWidth * atlas.cells);
    ASSERT_EQ(picture->height, atlas.cellHeight);
    std::vector<std::vector<uint8_t>> glyphs;
    for (int k = 0; k < atlas.cells; ++k) {
        // Only the alpha values are kept, so two cells that differ in colour but share a shape
        // still count as the same glyph.
        std::vector<uint8_t> alpha;
        int opaque = 0;
        for (int y = 0; y < atlas.cellHeight; ++y)
            for (int x = k * atlas.cellWidth; x < (k + 1) * atlas.cellWidth; ++x) {
                alpha.push_back(picture->pixelAt(x, y).a);
                // Counts fully opaque pixels only. Soft edges with a lower alpha add nothing to
                // the sum.
                opaque += picture->pixelAt(x, y).a == 255 ? 1 : 0;
            }
        EXPECT_GT(opaque, 4) << "cell " << k << " draws a glyph";
        // For a cell of 22 x 32 the limit is 352 opaque pixels. A filled rectangle would exceed
        // it, while the strokes of a digit stay below.
        EXPECT_LT(opaque, atlas.cellWidth * atlas.cellHeight / 2) << "cell " << k << " is a glyph, not a box";
        // Compares the cell with those before it, so each pair is met once: 55 comparisons for 11
        // cells.
        for (size_t other = 0; other < glyphs.size(); ++other)
            EXPECT_NE(glyphs[other], alpha) << "cells " << other << " and " << k << " draw the same";
        // Moved into the list only after the comparisons, since the local vector must not be read
        // once it has been moved from.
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
                             // Drops the folder, as a slash is not allowed in a test name. Without
                             // a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the
                             // whole name. So "link/llk_num.png" becomes "llk_num" once the ending
                             // is cut too.
                             name = name.substr(name.rfind('/') + 1);
                             return name.substr(0, name.find('.'));
                         });

} // namespace
