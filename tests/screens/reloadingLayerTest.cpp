/*
 * Opens the wardrobe from the hub as a player would and checks its list, labels, choice of cloth
 * and closing. The fixture starts from a saved game, keeps the hub it opened, and asks the
 * wardrobe directly for table cells, so that rows scrolled out of view can be checked too. Real
 * taps and drags are used where the hub takes part, since it slides its columns away while the
 * wardrobe is open and brings them back afterwards. The waits between steps let those slides
 * finish.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenStage.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "screens/MainLayer.h"
#include "screens/reloadingLayer.h"
#include "story/PlayerSprite.h"

using namespace qoru;

namespace {

class Wardrobe : public ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        savedGame();
    }

    // Opens the wardrobe from the hub's button and waits until it has slid up.
    reloadingLayer* openWardrobe() {
        stage.run(MainLayer::createScene());
        // The hub's own entrance has to finish before its button is tapped.
        stage.advance(1.1f);
        hub = screen<MainLayer>("MainLayer");
        EXPECT_TRUE(stage.tapPicture("main_btn_12.png"));
        stage.advance(1.2f);
        // Null if the wardrobe did not open, so callers check the result before using it.
        return dynamic_cast<reloadingLayer*>(stage.findByName("reloadingLayer"));
    }
    PlayerSprite* princess() const {
        // Null until openWardrobe has set the hub.
        return hub ? dynamic_cast<PlayerSprite*>(hub->getChildByTag(MainLayer::heroineTag)) : nullptr;
    }

    // The cloth's item in the cell the table builds for the row.
    MenuItem* clothItem(reloadingLayer* wardrobe, int cloth) {
        const std::vector<int>& list = wardrobe->getClothList();
        size_t entry = std::find(list.begin(), list.end(), cloth) - list.begin();
        ssize_t cells = wardrobe->numberOfCellsInTableView(wardrobe->getTable());
        // Cells count from the bottom while the list runs from the top. With 39 clothes in 20
        // cells, 27 is entry 0 and sits in cell 19, and 91 is entry 38 and sits in cell 0. A cloth
        // that is not in the list gives entry 39, which also leads to cell 0, where no tag matches
        // and the result is null.
        TableViewCell* cell = wardrobe->tableCellAtIndex(wardrobe->getTable(), cells - 1 - entry / 2);
        cells_.push_back(cell);
        for (Node* menu : cell->getChildren())
            for (Node* child : menu->getChildren())
                if (child->getTag() == cloth)
                    return dynamic_cast<MenuItem*>(child);
        return nullptr;
    }
    static std::vector<std::string> labels(MenuItem* item) {
        // Keeps the order of the children: the name first, then the hint on how to get the cloth.
        std::vector<std::string> texts;
        for (Node* child : item->getChildren())
            if (auto* label = dynamic_cast<Label*>(child))
                texts.push_back(label->getString());
        return texts;
    }
    static bool grayPicture(MenuItem* item) {
        // The cloth's picture is told from the item's other sprites by its place at (65, 75), so
        // moving it in the layout means changing this too. Labels are passed over, and the result
        // is false when no sprite stands there.
        for (Node* child : item->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && !dynamic_cast<Label*>(child))
                if (sprite->getPosition() == Vec2(65, 75))
                    return sprite->isGray();
        return false;
    }

    MainLayer* hub = nullptr;
    // Holds on to the cells that clothItem had built, because the menu items it returns belong to
    // them and must outlive the call.
    std::vector<RefPtr<TableViewCell>> cells_;
};

TEST_F(Wardrobe, ListsThirtyNineClothesTwoToARowOnlyOwnedOnesInColourAndChoosable) {
    reloadingLayer* wardrobe = openWardrobe();
    ASSERT_NE(wardrobe, nullptr);
    EXPECT_EQ(wardrobe->getClothList().size(), 39u);
    // The ids have gaps: the list starts at 27, yet index 10 is already 56, so an id cannot be
    // worked out from its index.
    EXPECT_EQ(wardrobe->getClothList()[10], 56);
    EXPECT_EQ(wardrobe->getClothList().back(), 91);
    for (int never : {57, 67, 84, 86, 88, 90})
        EXPECT_EQ(std::count(wardrobe->getClothList().begin(), wardrobe->getClothList().end(), never), 0) << never;
    // 39 clothes at two to a row fill 19 rows and leave one over, which makes 20 cells.
    EXPECT_EQ(wardrobe->numberOfCellsInTableView(wardrobe->getTable()), 20);

    // The top cell holds 27 on the left and 28 on the right.
    MenuItem* first = clothItem(wardrobe, 27);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), Vec2(160, 80));
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(grayPicture(first));
    EXPECT_EQ(clothItem(wardrobe, 28)->getPosition(), Vec2(480, 80));
    for (int cloth : wardrobe->getClothList()) {
        // The only cloth the saved game owns at the start; it was checked above.
        if (cloth == 27)
            continue;
        MenuItem* item = clothItem(wardrobe, cloth);
        ASSERT_NE(item, nullptr) << cloth;
        EXPECT_FALSE(item->isEnabled()) << cloth;
        EXPECT_TRUE(grayPicture(item)) << cloth;
    }
    // The last cell holds 91 alone.
    EXPECT_EQ(clothItem(wardrobe, 91)->getPosition(), Vec2(160, 80));
}

TEST_F(Wardrobe, NamesShowTheFragmentsOfClothesNotYetOwned) {
    profile().forever.bagMap["35"] = Value(37);
    // Owning 31 hides the fragment count in its name, although the 37 fragments are still in the
    // bag.
    profile().addGoods(31, 1);
    reloadingLayer* wardrobe = openWardrobe();
    ASSERT_NE(wardrobe, nullptr);
    // 28 and 31 are both made of fragment 35; 31 is owned; 33 has no fragments.
    EXPECT_EQ(labels(clothItem(wardrobe, 28)),
              (std::vector<std::string>{"云纹襦裙(37/100)", "集齐100个云锦碎片可兑换"}));
    EXPECT_EQ(labels(clothItem(wardrobe, 31)), (std::vector<std::string>{"紫裳", "沈砚之赠予的华服"}));
    EXPECT_EQ(labels(clothItem(wardrobe, 33)), (std::vector<std::string>{"桃夭春衫", "在剧情中获得"}));
    EXPECT_EQ(labels(clothItem(wardrobe, 29)),
              (std::vector<std::string>{"月华长裙(0/100)", "集齐100个月纱碎片可兑换"}));
}

TEST_F(Wardrobe, ChoosingAnOwnedClothDressesTheHubsPrincessAndSavesIt) {
    profile().addGoods(28, 1);
    profile().saveProfile();
    reloadingLayer* wardrobe = openWardrobe();
    ASSERT_NE(wardrobe, nullptr);
    ASSERT_NE(princess(), nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("cloth28")));
    stage.frames(1);
    EXPECT_EQ(profile().player.clothId.asInt(), 28);
    EXPECT_TRUE(stage.findByPicture("character/cloth_28.png"));
    EXPECT_EQ(stage.findByName("reloadingLayer"), wardrobe) << "the panel stays open";
    stage.run(Scene::create());
    // Dropping the manager and the store after the screens have gone leaves the save as the only
    // place the chosen cloth can come from.
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    profile().loadProfile();
    EXPECT_EQ(profile().player.clothId.asInt(), 28);
}

TEST_F(Wardrobe, ASecondTapOnTheButtonWhileTheColumnsSlideAwayOpensNoSecondWardrobe) {
    stage.run(MainLayer::createScene());
    stage.advance(1.1f);
    auto wardrobes = [this] { return stage.collect([](Node* node) { return node->getName() == "reloadingLayer"; }); };
    ASSERT_TRUE(stage.tapPicture("main_btn_12.png"));
    // Early enough in the slide that the button can still be hit.
    stage.frames(6);
    ASSERT_TRUE(stage.tapPicture("main_btn_12.png")) << "the button is still on screen";
    stage.advance(1.2f);
    EXPECT_EQ(wardrobes().size(), 1u);

    // Closed, the wardrobe gives the columns back, and their button opens it again.
    stage.drag(Vec2(40, 600), Vec2(600, 700));
    stage.advance(1.1f);
    ASSERT_TRUE(wardrobes().empty());
    ASSERT_TRUE(stage.tapPicture("main_btn_12.png"));
    stage.advance(1.2f);
    EXPECT_EQ(wardrobes().size(), 1u);
}

// The heights at which a touch begins and ends, and whether it should close the wardrobe. 501 and
// 859 still close it, while a start at 450 or an end at 860 does not, so both ends of the touch
// matter.
struct CloseCase {
    const char* name;
    float beganY;
    float endedY;
    bool closes;
};

class WardrobeClosing : public Wardrobe, public testing::WithParamInterface<CloseCase> {};

TEST_P(WardrobeClosing, OnlyATouchThatBeginsAndEndsAboveTheListCloses) {
    reloadingLayer* wardrobe = openWardrobe();
    ASSERT_NE(wardrobe, nullptr);
    // The hub's columns must be off screen first, or finding them at (0, 0) later would not show
    // that closing brought them back.
    ASSERT_EQ(hub->getLeftMenu()->getPosition(), Vec2(-200, 0));
    // The touch also moves 560 points sideways, which must make no difference.
    stage.drag(Vec2(40, GetParam().beganY), Vec2(600, GetParam().endedY));
    stage.advance(1.1f);
    EXPECT_EQ(stage.findByName("reloadingLayer") == nullptr, GetParam().closes);
    EXPECT_EQ(hub->getLeftMenu()->getPosition(), GetParam().closes ? Vec2(0, 0) : Vec2(-200, 0))
        << "the hub brings its columns back when the wardrobe closes";
}

INSTANTIATE_TEST_SUITE_P(Touches, WardrobeClosing,
                         testing::Values(CloseCase{"BeganInTheList", 450, 600, false},
                                         CloseCase{"InTheBandAnywhereAcross", 600, 700, true},
                                         CloseCase{"EndedUnderTheTopBar", 600, 860, false},
                                         CloseCase{"JustAboveTheList", 501, 859, true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

} // namespace
