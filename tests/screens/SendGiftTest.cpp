/*
 * Drives the gift picker with taps and compares the profile in memory, the saved file and the
 * labels on screen. The usual path is openWithBag, which fills the bag and opens a companion's
 * details, then openPicker, a tap on a gift icon and a tap on the send button. Sending changes the
 * bag and the gift counter in memory at once, while the file gets the result when the dialogue has
 * been played to its end. The last test does without the details screen and puts the picker on a
 * bare layer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CompanionStage.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "screens/SendGiftLayer.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"

using namespace qoru;

namespace {

class GiftPicker : public CompanionStage {
protected:
    // Takes the bag as pairs of item id and count and replaces whatever was in it. The profile is
    // saved before the details open, so later checks of the file start from a known state.
    CompanionDetailsLayer* openWithBag(const std::vector<std::pair<int, int>>& bag, int companion = 2) {
        own({2, 4, 5});
        profile().forever.bagMap.clear();
        for (const auto& [id, count] : bag)
            profile().forever.bagMap[std::to_string(id)] = Value(count);
        profile().saveProfile();
        return openDetailsPastGreeting(companion);
    }
    // Null when the gift button is missing, when it doesn't take the tap, or when no picker came
    // up. The half second gives the picker time to open before a test taps in it.
    SendGiftLayer* openPicker() {
        Node* gift = stage.findByName("gift");
        if (!gift || !stage.tap(gift))
            return nullptr;
        stage.advance(0.5f);
        return stage.find<SendGiftLayer>();
    }
    // An item that is missing and one left at zero both read as 0; tests that care about the
    // difference ask bagMap.count instead.
    int bag(int id) {
        auto found = profile().forever.bagMap.find(std::to_string(id));
        return found == profile().forever.bagMap.end() ? 0 : found->second.asInt();
    }
    static std::string likeText(CompanionDetailsLayer* details) {
        return dynamic_cast<Label*>(details->getDetailsBoard()->getChildByTag(CompanionDetailsLayer::likeTag))
            ->getString();
    }
};

TEST_F(GiftPicker, WithoutAGiftInTheBagTheButtonOnlyTellsSo) {
    // Item 12 is in the bag but is no gift, so the button behaves as it would with an empty bag.
    openWithBag({{12, 3}});
    Node* gift = stage.findByName("gift");
    ASSERT_TRUE(stage.tap(gift));
    stage.advance(0.4f);
    EXPECT_TRUE(stage.showsText(CompanionDetailsLayer::noGiftToast));
    EXPECT_EQ(stage.find<SendGiftLayer>(), nullptr);
}

TEST_F(GiftPicker, TheIconsFollowTheGiftListInTwoRowsWithTheirCounts) {
    CompanionDetailsLayer* details = openWithBag({{63, 1}, {12, 5}, {60, 2}, {61, 4}});
    SendGiftLayer* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(details->getButtonMenu()->isVisible()) << "the picker hides the level-up and gift buttons";
    const std::vector<Node*>& icons = picker->getContainer()->getChildren();
    ASSERT_EQ(icons.size(), 3u) << "only gifts are listed";
    std::vector<int> tags;
    for (Node* icon : icons)
        tags.push_back(icon->getTag());
    // Icons fill a column from top to bottom before the next one starts 160 to the right: 60 and
    // 61 share x 120 at heights 256 and 104, and 63 opens the column at x 280.
    EXPECT_EQ(tags, (std::vector<int>{60, 61, 63}));
    EXPECT_EQ(icons[0]->getPosition(), Vec2(120, 256));
    EXPECT_EQ(icons[1]->getPosition(), Vec2(120, 104));
    EXPECT_EQ(icons[2]->getPosition(), Vec2(280, 256));
    EXPECT_TRUE(stage.showsText(":2"));
    EXPECT_TRUE(stage.showsText(":4"));
}

TEST_F(GiftPicker, TheContentGrowsByAColumnForEachPairPastEight) {
    float width = 640;
    struct Case {
        int gifts;
        float width;
    };
    // Eight gifts make four columns of two, which fit in the view plus 50. Past that each started
    // pair adds 160: for a view of 640, 8 gifts give 690, 9 and 10 give 850, 11 and 12 give 1010.
    for (const Case& c : {Case{1, width + 50}, Case{8, width + 50}, Case{9, width + 210}, Case{10, width + 210},
                          Case{11, width + 370}, Case{12, width + 370}})
        EXPECT_FLOAT_EQ(SendGiftLayer::contentWidth(width, c.gifts), c.width) << c.gifts;
}

TEST_F(GiftPicker, SendingBeforeChoosingDoesNothing) {
    openWithBag({{60, 2}});
    SendGiftLayer* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("send")));
    stage.frames(1);
    // The same picker is still open, so the refused send neither closed it nor built a new one.
    EXPECT_EQ(stage.find<SendGiftLayer>(), picker);
    EXPECT_EQ(bag(60), 2);
}

TEST_F(GiftPicker, TheFavouriteGiftStartsTheSpecialDialogueAndSavesAtItsEnd) {
    CompanionDetailsLayer* details = openWithBag({{60, 2}});
    openPicker();
    ASSERT_TRUE(stage.tap(stage.findByName("gift_60")));
    EXPECT_NE(stage.findByName("selectionFrame"), nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("send")));
    stage.frames(1);
    EXPECT_EQ(stage.find<SendGiftLayer>(), nullptr);
    // One of the two is gone from memory as soon as the dialogue starts, though the file still has
    // the old affection until playEvents has run.
    EXPECT_EQ(bag(60), 1);
    EXPECT_EQ(profile().player.giveGiftNum.asInt(), 1);
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 355) << "60 is companion 2's favourite";
    EXPECT_EQ(event()->getParent(), details);
    EXPECT_NE(details->getChildByTag(CompanionDetailsLayer::giftBackdropTag), nullptr);
    EXPECT_EQ(valueAt(reloaded()->getteammateWithId("2"), "like").asInt(), 0) << "nothing is saved before the end";

    ASSERT_TRUE(playEvents());
    EXPECT_EQ(details->getChildByTag(CompanionDetailsLayer::giftBackdropTag), nullptr);
    Player* file = reloaded();
    EXPECT_EQ(valueAt(file->getteammateWithId("2"), "like").asInt(), 20);
    EXPECT_EQ(file->player.giveGiftNum.asInt(), 1);
    EXPECT_EQ(file->forever.bagMap["60"].asInt(), 1);
    // The affection label runs up to its new value over time, so it is read after a wait. A
    // favourite gift takes it from 0 to 20, another one to 10.
    stage.advance(2.5f);
    EXPECT_EQ(likeText(details), "20％");
    EXPECT_TRUE(details->getButtonMenu()->isVisible());
}

TEST_F(GiftPicker, AnyOtherGiftStartsTheOrdinaryDialogueAndTheLastOneLeavesTheBag) {
    CompanionDetailsLayer* details = openWithBag({{61, 1}});
    openPicker();
    ASSERT_TRUE(stage.tap(stage.findByName("gift_61")));
    ASSERT_TRUE(stage.tap(stage.findByName("send")));
    stage.frames(1);
    // The count of the key is checked, not its value: giving the last one has to erase the entry,
    // not leave it at zero.
    EXPECT_EQ(profile().forever.bagMap.count("61"), 0u);
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 343);
    ASSERT_TRUE(playEvents());
    stage.advance(2.5f);
    EXPECT_EQ(likeText(details), "10％");
    EXPECT_EQ(reloaded()->forever.bagMap.count("61"), 0u);

    // With the last gift given the button finds nothing more.
    ASSERT_TRUE(stage.tap(stage.findByName("gift")));
    stage.advance(0.4f);
    EXPECT_TRUE(stage.showsText(CompanionDetailsLayer::noGiftToast));
}

TEST_F(GiftPicker, AGiftToAffectionAndACountAtTheIntegerLimitsStopsThere) {
    own({2, 4, 5});
    set(2, "like", INT_MIN);
    // One more gift would overflow the counter, so it has to stay at INT_MAX. Affection starts at
    // INT_MIN, where the points of a gift still leave it far below zero, and ends at 0.
    profile().player.giveGiftNum = Value(INT_MAX);
    profile().forever.bagMap = {{"61", Value(1)}};
    CompanionDetailsLayer* details = openDetailsPastGreeting(2);
    openPicker();
    ASSERT_TRUE(stage.tap(stage.findByName("gift_61")));
    ASSERT_TRUE(stage.tap(stage.findByName("send")));
    stage.frames(1);
    EXPECT_EQ(profile().player.giveGiftNum.asInt(), INT_MAX);
    ASSERT_TRUE(playEvents());
    // Affection below nothing comes back to 0, and the label counts up to it within its second.
    stage.advance(2.5f);
    EXPECT_EQ(likeText(details), "0％");
    EXPECT_EQ(field(2, "like"), 0);
}

TEST_F(GiftPicker, ACompanionWithoutDialoguesStillTakesTheGift) {
    openWithBag({{62, 1}}, 4);
    // With no dialogues for companion 4 there is no event to play and so no end of one at which to
    // save. The gift is taken in memory, and the file still lists it.
    manager()->otherEventMap.erase("4");
    openPicker();
    ASSERT_TRUE(stage.tap(stage.findByName("gift_62")));
    ASSERT_TRUE(stage.tap(stage.findByName("send")));
    stage.frames(1);
    EXPECT_EQ(bag(62), 0);
    EXPECT_EQ(profile().player.giveGiftNum.asInt(), 1);
    EXPECT_EQ(event(), nullptr);
    EXPECT_EQ(stage.findByName("giftBackdrop"), nullptr);
    EXPECT_EQ(reloaded()->forever.bagMap.count("62"), 1u) << "the change waits for the next save";
}

TEST_F(GiftPicker, ATouchOutsideThePanelClosesIt) {
    CompanionDetailsLayer* details = openWithBag({{60, 1}});
    openPicker();
    // The first point lies on the panel and the second above it. Closing this way gives nothing
    // away, so the bag still holds its one gift and the buttons of the details come back.
    stage.tap(Vec2(600, 150));
    stage.advance(0.5f);
    EXPECT_NE(stage.find<SendGiftLayer>(), nullptr) << "a touch on the panel keeps it";
    stage.tap(Vec2(320, 900));
    stage.advance(0.5f);
    EXPECT_EQ(stage.find<SendGiftLayer>(), nullptr);
    EXPECT_TRUE(details->getButtonMenu()->isVisible());
    EXPECT_EQ(bag(60), 1);
}

} // namespace

namespace {

TEST_F(GiftPicker, APickerOverAnotherScreenTakesTheGiftWithoutADialogue) {
    own({2});
    profile().forever.bagMap["60"] = Value(1);
    Scene* scene = Scene::create();
    // A plain layer stands where the details would be, so there is no screen to carry the
    // dialogue. Sending must still erase the gift and close the picker.
    Layer* host = Layer::create();
    scene->addChild(host);
    stage.run(scene);
    SendGiftLayer* picker = SendGiftLayer::createSendGiftLayer(2);
    ASSERT_NE(picker, nullptr);
    host->addChild(picker, 5);
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tap(stage.findByName("gift_60")));
    ASSERT_TRUE(stage.tap(stage.findByName("send")));
    stage.frames(1);
    EXPECT_EQ(stage.find<SendGiftLayer>(), nullptr);
    EXPECT_EQ(profile().forever.bagMap.count("60"), 0u);
    EXPECT_EQ(event(), nullptr);
}

} // namespace
