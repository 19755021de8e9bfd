/*
 * Checks the pop-up that shows one bag item: which buttons it offers, what using or exchanging the
 * item does to the profile, the grid and the stored data, and how the pop-up closes. Each test
 * puts goods into the profile, opens the bag, opens the details of one id, taps a button and then
 * steps the stage. Counts are read straight from the profile's bag, while saving is proved by
 * reading the stored account or by reloading the profile after the shared objects are purged. The
 * parameterised fixtures derive from the same base and run one flow over a table of cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "BagStage.h"
#include "platform/base/Log.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Sprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

class ItemDetails : public BagStage {
protected:
    // Tells which candidates the bag now holds. It works as a record of a draw only if none of
    // them was in the bag before, and a gift received twice appears once, so tests that care also
    // check the counts.
    std::set<int> drawnGoods(const std::vector<int>& candidates) {
        std::set<int> drawn;
        for (int id : candidates)
            if (valueAt(profile().forever.bagMap, std::to_string(id)).asInt() > 0)
                drawn.insert(id);
        return drawn;
    }
    // A good that has been used up counts as 0.
    int countOf(const std::string& id) { return valueAt(profile().forever.bagMap, id).asInt(); }
    // Goods 80 to 89 as gifts of type 0 with their icons, and a list of them.
    std::vector<int> tenGifts() {
        std::vector<int> ids;
        for (int id = 80; id < 90; ++id) {
            // The id is part of the title, so the text on screen tells which gift was drawn: 89
            // shows as 礼89.
            goodsRow(std::to_string(id), ValueMap{{"type", Value(0)}, {"title", Value("礼" + std::to_string(id))}});
            addPicture("goods/icon_" + std::to_string(id) + ".jpg", Size(100, 100));
            ids.push_back(id);
        }
        giftList(ids);
        return ids;
    }
    // Any PopUpLayer on the stage counts, whatever it lists.
    bool rewardShown() const {
        return !stage.collect([](Node* node) { return dynamic_cast<PopUpLayer*>(node) != nullptr; }).empty();
    }
};

TEST_F(ItemDetails, ShowTitleAndDescriptionAndTheButtonTheTypeAllows) {
    give("13", 2);
    give("70", 1);
    give("34", 37);
    openBag();
    KnapsackItemDetailsLayer* layer = openDetails(13);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(stage.showsText("玉镯"));
    EXPECT_TRUE(stage.showsText("温润的玉镯"));
    EXPECT_EQ(layer->getItemCount(), 2);
    EXPECT_EQ(layer->getUseButton(), nullptr) << "type 0 has only the close button";
    EXPECT_EQ(layer->getExchangeButton(), nullptr);
    ASSERT_TRUE(tapButton("close"));
    // Closing shrinks the panel before the layer goes, so the next details are opened only after
    // that has ended.
    stage.advance(0.3f);

    layer = openDetails(70);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getUseButton(), nullptr);
    EXPECT_EQ(layer->getUseButton()->getTag(), 70);
    ASSERT_TRUE(tapButton("close"));
    stage.advance(0.3f);

    layer = openDetails(34);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(stage.showsText("37/100")) << "a fragment shows its progress instead of its description";
    EXPECT_FALSE(stage.showsText("集齐可合成华服"));
}

// One state of the exchange button. The fields shown and enabled are separate because the button
// can be visible yet disabled. The field cloth is the expected tag, and 0 also makes the test open
// fragment 96 in place of 35.
struct ExchangeCase {
    const char* name;
    int fragments;
    std::vector<int> owned;
    bool shown;
    bool enabled;
    int cloth;
};

class ExchangeButton : public ItemDetails, public testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeButton, IsOfferedOnlyWithAHundredFragmentsOfAClothNotOwned) {
    // Fragment 35 makes clothes 28 and 31; fragment 96, the test's own, makes none.
    goodsRow("96", ValueMap{{"type", Value(2)}, {"title", Value("碎片")}});
    addPicture("goods/icon_96.jpg", Size(100, 100));
    // Both fragments get the same count, so the case that opens 96 differs only in having no cloth
    // to make.
    give("35", GetParam().fragments);
    give("96", GetParam().fragments);
    for (int cloth : GetParam().owned)
        profile().addGoods(cloth, 1);
    openBag();
    KnapsackItemDetailsLayer* layer = openDetails(GetParam().cloth == 0 ? 96 : 35);
    ASSERT_NE(layer, nullptr);
    BoMenuItemSpriteScale* button = layer->getExchangeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isVisible(), GetParam().shown);
    EXPECT_EQ(button->isEnabled(), GetParam().enabled);
    EXPECT_EQ(button->getTag(), GetParam().cloth);
    // Only the case with 99 fragments is shown but disabled. The tap reaches the button and the
    // count must still be 99 afterwards.
    if (GetParam().shown && !GetParam().enabled) {
        EXPECT_TRUE(button->getDisabledImage()->isVisible()) << "the gray image shows";
        EXPECT_TRUE(stage.tap(button));
        stage.frames(2);
        EXPECT_EQ(countOf("35"), GetParam().fragments) << "a disabled button takes nothing";
    }
}

// The tag follows the first cloth not yet owned: 28 when neither is owned, 31 once 28 is. With
// both owned the button is hidden and the tag is 28 again.
INSTANTIATE_TEST_SUITE_P(States, ExchangeButton,
                         testing::Values(ExchangeCase{"NinetyNine", 99, {}, true, false, 28},
                                         ExchangeCase{"AHundredNotOwned", 100, {}, true, true, 28},
                                         ExchangeCase{"OneOfTwoClothesOwnedOffersTheOther", 100, {28}, true, true, 31},
                                         ExchangeCase{"AHundredAndFiftyAllOwned", 150, {28, 31}, false, false, 28},
                                         ExchangeCase{"FragmentOfNoCloth", 150, {}, false, false, 0}),
                         [](const testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

TEST_F(ItemDetails, ExchangeTakesAHundredFragmentsForTheClothAndSaves) {
    // Exactly the price, so the exchange brings the count to zero. The test then expects the entry
    // to be gone from the stored bag, not kept with a 0.
    give("34", 100);
    give("13", 1);
    openBag();
    ASSERT_NE(openDetails(34), nullptr);
    ASSERT_TRUE(tapButton("exchange"));
    stage.frames(1);
    EXPECT_EQ(details(), nullptr);
    EXPECT_TRUE(played(18));
    EXPECT_TRUE(stage.showsText("恭喜获得了服装青衫"));
    EXPECT_EQ(iconTags(), std::vector<int>{13}) << "the bag no longer lists the used-up fragments";
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.clothesArray, Value(30)))
        << "27 is every player's first cloth, so 30 is the one not yet owned";

    // Read back from storage, so a change made only in memory would not pass.
    boForever saved = savedAccount();
    EXPECT_EQ(saved.bagMap.count("34"), 0u);
    EXPECT_TRUE(VeyClass::containsValueVector(saved.clothesArray, Value(30)));
}

TEST_F(ItemDetails, SmallGiftPackDrawsThreeDistinctGiftsAndShowsThemAfterHalfASecond) {
    std::vector<int> gifts = tenGifts();
    // Two packs, so that one is left: the test can tell one pack used from the whole entry
    // removed, and 23 stays in the grid.
    give("23", 2);
    openBag();
    ASSERT_NE(openDetails(23), nullptr);
    // Each draw takes its entry out of what is left: 0 and 0 again are two different gifts.
    Random::shared().queue({0, 0, 7});
    ASSERT_TRUE(tapButton("use"));
    stage.frames(1);
    EXPECT_EQ(details(), nullptr);
    // The list starts as 80 to 89. Index 0 takes 80, index 0 of the remaining nine takes 81, and
    // index 7 of the remaining eight, 82 to 89, takes 89.
    EXPECT_EQ(drawnGoods(gifts), (std::set<int>{80, 81, 89}));
    for (int id : {80, 81, 89})
        EXPECT_EQ(countOf(std::to_string(id)), 1) << id;
    EXPECT_EQ(countOf("23"), 1);
    EXPECT_TRUE(played(21));
    // The gifts are in the bag already, but their panel waits for its delay, which the 0.6 s step
    // below passes.
    EXPECT_FALSE(rewardShown());
    EXPECT_EQ(iconTags(), (std::vector<int>{23, 80, 81, 89})) << "the grid is rebuilt at once";

    stage.advance(0.6f);
    EXPECT_TRUE(rewardShown());
    EXPECT_TRUE(stage.showsText("礼89"));
    // Dark layers elsewhere on the stage are allowed. Only one still attached to the bag is a
    // failure.
    auto dims = stage.collect([](Node* node) { return dynamic_cast<LayerColor*>(node) != nullptr; });
    for (Node* dim : dims)
        EXPECT_NE(dim->getParent(), bag()) << "the bag's dark layer is gone";
    EXPECT_EQ(savedAccount().bagMap.count("89"), 1u);
}

TEST_F(ItemDetails, LargeGiftPackDrawsTenAndItsPanelStaysUntilTouched) {
    std::vector<int> gifts = tenGifts();
    give("24", 1);
    openBag();
    ASSERT_NE(openDetails(24), nullptr);
    ASSERT_TRUE(tapButton("use"));
    stage.frames(1);
    // Ten draws without repeats from ten gifts must give the whole list, so no random numbers need
    // to be queued here.
    EXPECT_EQ(drawnGoods(gifts).size(), 10u);
    EXPECT_EQ(countOf("24"), 0);
    Node* panel = stage.findByName("giftResult");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), bag());
    // Above the details layer, which the bag holds at order 10.
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    stage.advance(1.0f);
    int icons = 0;
    for (int id : gifts)
        if (stage.findByPicture("goods/icon_" + std::to_string(id) + ".jpg"))
            ++icons;
    EXPECT_EQ(icons, 10);
    // The large pack uses its own panel, so no PopUpLayer may appear even after the delay of the
    // small pack has passed.
    EXPECT_FALSE(rewardShown());
    // The panel swallows the touch: the icon under it is not opened.
    stage.tap(Vec2(320, 480));
    stage.frames(1);
    EXPECT_EQ(stage.findByName("giftResult"), nullptr);
    EXPECT_EQ(details(), nullptr);
}

// A gift list shorter than the pack's number of draws. The field packsLeft is the count of packs
// after use, and drawn is how many different gifts arrive.
struct ShortListCase {
    const char* name;
    int pack;
    std::vector<int> list;
    int packsLeft;
    size_t drawn;
};

class ShortGiftList : public ItemDetails, public testing::WithParamInterface<ShortListCase> {};

TEST_P(ShortGiftList, TakesWhatThereIsAndAnEmptyListUsesNothing) {
    for (int id : {80, 81})
        goodsRow(std::to_string(id), ValueMap{{"type", Value(0)}});
    giftList(GetParam().list);
    give(std::to_string(GetParam().pack), 1);
    openBag();
    ASSERT_NE(openDetails(GetParam().pack), nullptr);
    // Capturing starts once the pop-up is open, so a line found here was logged by using the pack
    // and not by building the bag.
    LogCapture log;
    ASSERT_TRUE(tapButton("use"));
    stage.advance(1.0f);
    EXPECT_EQ(countOf(std::to_string(GetParam().pack)), GetParam().packsLeft);
    EXPECT_EQ(drawnGoods({80, 81}).size(), GetParam().drawn);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(details(), nullptr) << "the pop-up goes either way";
}

// Three draws and ten draws both stop at two gifts when the list has two, and the pack is spent.
// With an empty list nothing is drawn and the pack stays.
INSTANTIATE_TEST_SUITE_P(Lists, ShortGiftList,
                         testing::Values(ShortListCase{"SmallPackOfTwo", 23, {80, 81}, 0, 2},
                                         ShortListCase{"LargePackOfTwo", 24, {80, 81}, 0, 2},
                                         ShortListCase{"Empty", 23, {}, 1, 0}),
                         [](const testing::TestParamInfo<ShortListCase>& info) { return info.param.name; });

TEST_F(ItemDetails, EmptyGiftListSavesNothing) {
    giftList({});
    give("24", 1);
    profile().saveProfile();
    openBag();
    ASSERT_NE(openDetails(24), nullptr);
    // Changed after the save and never saved by the test. If using the pack saved the account,
    // 123456 would reach storage, so its absence shows that no save took place.
    profile().forever.gold = Value(123456);
    ASSERT_TRUE(tapButton("use"));
    stage.frames(1);
    EXPECT_NE(savedAccount().gold.asInt(), 123456);
}

// The stamina before and after one use. The toast names the item's full amount, also when the sum
// is cut off at the largest int.
struct StaminaCase {
    int item;
    int before;
    int after;
    const char* toast;
};

class StaminaItem : public ItemDetails, public testing::WithParamInterface<StaminaCase> {};

TEST_P(StaminaItem, AddsItsFullAmountWhateverTheStaminaAndSaves) {
    profile().player.power = Value(GetParam().before);
    give(std::to_string(GetParam().item), 1);
    int redraws = 0;
    // The callback counts into a local variable by reference, so the listener is removed below
    // before that variable goes out of scope.
    auto* listener = EventListenerCustom::create("ResourcesToModify", [&redraws](EventCustom*) { ++redraws; });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    openBag();
    ASSERT_NE(openDetails(GetParam().item), nullptr);
    ASSERT_TRUE(tapButton("use"));
    stage.frames(1);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(profile().player.power.asInt(), GetParam().after);
    EXPECT_GE(redraws, 1);
    EXPECT_TRUE(stage.showsText(GetParam().toast));
    EXPECT_TRUE(icons().empty()) << "the last one was used";
    // Replaces the bag's scene before the shared objects are purged. Loading the profile
    // afterwards has to take the stamina from storage, as nothing is left in memory.
    stage.run(Scene::create());
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    profile().loadProfile();
    EXPECT_EQ(profile().player.power.asInt(), GetParam().after);
}

// 95 + 30 gives 125, so no limit near 100 applies. INT_MAX - 5 plus 30 would overflow by 25 and
// must stop at INT_MAX.
INSTANTIATE_TEST_SUITE_P(Items, StaminaItem,
                         testing::Values(StaminaCase{25, 50, 60, "体力增加10"}, StaminaCase{26, 50, 80, "体力增加30"},
                                         StaminaCase{26, 95, 125, "体力增加30"},
                                         StaminaCase{26, INT_MAX - 5, INT_MAX, "体力增加30"}));

struct ExperienceCase {
    int item;
    int gain;
    const char* toast;
};

class ExperienceItem : public ItemDetails, public testing::WithParamInterface<ExperienceCase> {};

TEST_P(ExperienceItem, GoesToTheResourceBarWhichAddsAndSavesIt) {
    // Two are given and one must remain, both in memory and after the reload.
    give(std::to_string(GetParam().item), 2);
    int heard = 0;
    // The event carries a pointer to the gained amount. The callback copies the number at once, so
    // the test does not depend on how long the sender's variable lives.
    auto* listener = EventListenerCustom::create(
        "useExpPropsSuccess", [&heard](EventCustom* event) { heard = *static_cast<int*>(event->getUserData()); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    // The bag brings the resource bar with it, and the bar is what answers the event and adds the
    // experience.
    openBag();
    ASSERT_NE(openDetails(GetParam().item), nullptr);
    int level = profile().player.level.asInt();
    ASSERT_TRUE(tapButton("use"));
    stage.frames(1);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(heard, GetParam().gain);
    EXPECT_TRUE(stage.showsText(GetParam().toast));
    EXPECT_EQ(countOf(std::to_string(GetParam().item)), 1);
    EXPECT_GT(profile().player.level.asInt(), level) << "the bar turned the experience into levels";
    // What is left after the level-ups, which is the value that storage must give back.
    int exp = profile().player.exp.asInt();
    stage.run(Scene::create());
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    profile().loadProfile();
    EXPECT_EQ(profile().player.exp.asInt(), exp);
    EXPECT_EQ(countOf(std::to_string(GetParam().item)), 1);
}

INSTANTIATE_TEST_SUITE_P(Items, ExperienceItem,
                         testing::Values(ExperienceCase{70, 1000, "经验增加1000"},
                                         ExperienceCase{71, 3000, "经验增加3000"}));

TEST_F(ItemDetails, UsableItemWithoutAUseClosesAndLeavesTheBag) {
    // Item 41 offers the use button, yet nothing happens on use: the pop-up closes and all three
    // stay in the bag.
    give("41", 3);
    openBag();
    KnapsackItemDetailsLayer* layer = openDetails(41);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getUseButton(), nullptr) << "the essence is of type 1";
    ASSERT_TRUE(tapButton("use"));
    stage.frames(1);
    EXPECT_EQ(details(), nullptr);
    EXPECT_EQ(countOf("41"), 3);
    EXPECT_EQ(iconTags(), std::vector<int>{41});
}

TEST_F(ItemDetails, TouchInsideThePanelKeepsItOutsideOrCloseShrinksItAwayChangingNothing) {
    give("25", 1);
    openBag();
    KnapsackItemDetailsLayer* layer = openDetails(25);
    ASSERT_NE(layer, nullptr);
    // Measured before closing starts to shrink the panel, so both taps are placed against its full
    // size.
    Rect panel = layer->getPanel()->getBoundingBox();
    stage.tap(Vec2(panel.getMinX() + 20, panel.getMinY() + 20));
    stage.advance(0.5f);
    EXPECT_EQ(details(), layer);

    // 40 points above the top edge, outside the panel.
    stage.tap(Vec2(panel.getMidX(), panel.getMaxY() + 40));
    // After 0.1 s the layer must still be there with a smaller panel, and after 0.3 s in all it
    // must be gone.
    stage.advance(0.1f);
    EXPECT_EQ(details(), layer) << "it shrinks first";
    EXPECT_LT(layer->getPanel()->getScale(), 1.0f);
    stage.advance(0.2f);
    EXPECT_EQ(details(), nullptr);
    EXPECT_EQ(countOf("25"), 1);
    // Using item 25 would have raised the stamina from 50 to 60.
    EXPECT_EQ(profile().player.power.asInt(), 50);

    ASSERT_NE(openDetails(25), nullptr);
    ASSERT_TRUE(tapButton("close"));
    stage.advance(0.3f);
    EXPECT_EQ(details(), nullptr);
    EXPECT_EQ(countOf("25"), 1);
}

} // namespace
