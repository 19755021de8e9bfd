/*
 * Runs the companion list on a test stage and checks its rows, their slide-in, what scrolling does
 * to it, and the way from a row to the details layer. A test first fixes the owned companions with
 * own(), may change single record fields with set(), and then opens the list, so the profile has
 * to be ready before the screen is built. Time moves only when the stage is advanced, which lets
 * the tests look at positions halfway through an animation. A second fixture opens both screens by
 * name through the shared entry registry, which it clears before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CompanionStage.h"
#include "core/GameEntries.h"
#include "platform/base/Log.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Label.h"
#include "platform/engine/TableView.h"

using namespace qoru;

namespace {

class CompanionListScreen : public CompanionStage {
protected:
    // Finds the row by companion id, not by position, because the rows follow the profile's order.
    // Null when the list does not hold the id.
    TableViewCell* rowOf(CompanionList* list, int id) {
        const ValueVector& ids = list->getCompanionIds();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i].asInt() == id)
                return list->getTableView()->cellAtIndex(static_cast<ssize_t>(i));
        return nullptr;
    }
    // Accepts a null cell, so a result of rowOf can be passed straight in.
    static Sprite* portraitOf(TableViewCell* cell) {
        return cell ? dynamic_cast<Sprite*>(cell->getChildByName("portrait")) : nullptr;
    }
    // The mark's picture on a row, empty when it has none.
    static std::string markOf(TableViewCell* cell) {
        // A missing portrait gives "?", so it cannot be mistaken for a row that has a portrait and
        // no mark.
        Sprite* portrait = portraitOf(cell);
        if (!portrait)
            return "?";
        for (Node* child : portrait->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite && sprite->getPictureName().find("mark_") != std::string::npos)
                return sprite->getPictureName();
        }
        return "";
    }
    // Returns the text of the first label on the portrait. The portrait must exist, so callers
    // assert it first.
    static std::string levelOf(TableViewCell* cell) {
        for (Node* child : portraitOf(cell)->getChildren())
            if (auto* label = dynamic_cast<Label*>(child))
                return label->getString();
        return "";
    }
};

TEST_F(CompanionListScreen, EveryCompanionHasARowWithItsPortraitLevelAndMark) {
    own({2, 4, 5, 6});
    set(4, "death", 1);
    set(6, "level", 3);
    // The lineup holds 4 and 2, so those two rows must carry a mark, while 5 and 6 are owned but
    // stay unmarked.
    profile().player.teammatesList = {Value("4"), Value("2"), Value("0"), Value("0")};

    CompanionList* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(manager()->getsceneTag(), 2);
    ValueVector expected = profile().getTeammatesIds();
    ASSERT_EQ(list->getCompanionIds().size(), 4u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list->getCompanionIds()[i].asString(), expected[i].asString())
            << "the list keeps the profile's order";

    struct Row {
        int id;
        std::string portrait;
        std::string mark;
        std::string level;
    };
    // A hurt companion in the lineup shows the hurt mark; a slot holding 0 matches nobody.
    for (const Row& row :
         {Row{2, "portrait/arttrait_2_1.png", "zh-cn/companion/mark_pick.png", "等级:1"},
          Row{4, "portrait/arttrait_4_2.png", "zh-cn/companion/mark_hurt.png", "等级:1"},
          Row{5, "portrait/arttrait_5_1.png", "", "等级:1"}, Row{6, "portrait/arttrait_6_1.png", "", "等级:3"}}) {
        TableViewCell* cell = rowOf(list, row.id);
        ASSERT_NE(portraitOf(cell), nullptr) << row.id;
        EXPECT_EQ(portraitOf(cell)->getPictureName(), row.portrait) << row.id;
        std::string mark = markOf(cell);
        // Compares only the end of the picture name, as long as the expected mark. The min keeps
        // the start from going below zero: an empty name gives 0 - 0, not 0 minus the expected
        // length.
        EXPECT_EQ(mark.substr(mark.size() - std::min(mark.size(), row.mark.size())), row.mark) << row.id;
        // An empty expected mark matches the end of any name, so emptiness is compared separately.
        EXPECT_EQ(mark.empty(), row.mark.empty()) << row.id;
        EXPECT_EQ(levelOf(cell), row.level) << row.id;
    }
    EXPECT_NE(stage.findByPicture("arttrait_n_5.png"), nullptr) << "the name plates come from the list's sheet";
}

TEST_F(CompanionListScreen, RowsSlideInFromTheLeftTheBottomOneLast) {
    own({2, 4, 5});
    CompanionList* list = CompanionList::create();
    ASSERT_NE(list, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(list);
    float width = Director::getInstance()->getVisibleSize().width;
    // Index 0 is the bottom row. The scene does not run yet, so these are the starting places: on
    // a view 640 wide, -160 for the bottom row and -96 for the top one.
    Sprite* bottom = portraitOf(list->getTableView()->cellAtIndex(0));
    Sprite* top = portraitOf(list->getTableView()->cellAtIndex(2));
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(bottom->getPositionX(), -0.25f * width);
    EXPECT_FLOAT_EQ(top->getPositionX(), -0.15f * width);

    stage.run(scene);
    // 0.34 s lies between the two arrivals, and the next step brings the total to 0.40 s, just
    // past the bottom row's.
    stage.advance(0.34f);
    EXPECT_FLOAT_EQ(top->getPositionX(), width / 2) << "the top row arrives after 0.33 s";
    EXPECT_NE(bottom->getPositionX(), width / 2);
    stage.advance(0.06f);
    EXPECT_FLOAT_EQ(bottom->getPositionX(), width / 2) << "the bottom row arrives after 0.39 s";
}

TEST_F(CompanionListScreen, OnceScrolledRowsComingIntoViewArePlacedAtOnce) {
    own({2, 4, 5, 6, 7, 8, 9, 10});
    CompanionList* list = openList();
    // Lets the opening slides end, so an action found after the drag belongs to a row that
    // scrolling brought in.
    stage.advance(1);
    EXPECT_FALSE(list->getIsScrolled());
    stage.drag(Vec2(320, 300), Vec2(320, 700), 10);
    stage.frames(1);
    EXPECT_TRUE(list->getIsScrolled());
    for (TableViewCell* cell : list->getTableView()->getCellsInUse()) {
        Sprite* portrait = portraitOf(cell);
        if (portrait->getNumberOfRunningActions() == 0)
            continue;
        ADD_FAILURE() << "row " << cell->getIdx() << " still slides";
    }
}

TEST_F(CompanionListScreen, ATouchedRowOpensTheDetailsOnThatCompanion) {
    own({6, 2, 5});
    CompanionList* list = openList();
    // The rows start left of the screen, so the tap has to wait until they have arrived.
    stage.advance(1);
    TableViewCell* cell = rowOf(list, 5);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(stage.tap(portraitOf(cell)));
    auto* details = stage.find<CompanionDetailsLayer>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->getParent(), list);
    EXPECT_EQ(details->getLocalZOrder(), 10);
    EXPECT_EQ(details->currentCompanionId(), 5) << "the pages run by id (2, 5, 6), the list does not";
    EXPECT_EQ(details->getPageIndex(), 1);
    EXPECT_EQ(effects().front(), 18);
}

} // namespace

namespace {

class CompanionEntries : public CompanionStage {
protected:
    void SetUp() override {
        CompanionStage::SetUp();
        // Entries left by an earlier test are dropped before this one registers its own.
        EntryRegistry::shared().clear();
        registerScreenEntries();
        own({2, 4});
        profile().saveProfile();
    }
    void TearDown() override {
        EntryRegistry::shared().clear();
        CompanionStage::TearDown();
    }
};

TEST_F(CompanionEntries, TheListAndTheDetailsOfOneCompanionOpenByName) {
    stage.run(Scene::create());
    // open() answers with an empty string when the screen opens and with some text when it
    // refuses.
    EXPECT_EQ(EntryRegistry::shared().open("companions", {}), "");
    stage.frames(2);
    EXPECT_NE(stage.find<CompanionList>(), nullptr);
    EXPECT_EQ(EntryRegistry::shared().open("companion", {"4"}), "");
    stage.frames(2);
    ASSERT_NE(stage.find<CompanionDetailsLayer>(), nullptr);
    EXPECT_EQ(stage.find<CompanionDetailsLayer>()->currentCompanionId(), 4);
    EXPECT_NE(EntryRegistry::shared().open("companion", {"9"}), "") << "9 is not the player's";
    EXPECT_NE(EntryRegistry::shared().open("companion", {}), "");
}

} // namespace

TEST_F(CompanionListScreen, OpeningTheListAndTheDetailsLogsNoMissingFrame) {
    own({2, 4});
    // Captures from here on, so only what is logged while the two screens open is examined.
    LogCapture log;
    openDetails(2);
    EXPECT_FALSE(log.contains("not found"));
}
