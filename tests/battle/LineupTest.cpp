/*
 * Plays the lineup screen through taps, drags and raw touches and compares three copies of its
 * four slots: the layer's, the one in the in-memory profile and the one read back from disk. A
 * typical test prepares the profile, opens the layer, touches the points where slots and table
 * cells lie, and then reads slots, card states and the current scene. The profile must be prepared
 * before the layer opens, because opening cleans the stored list and saves it. A listener counts
 * the event that starts a fight. Further tests look at single cards without a lineup around them
 * and at opening the screens by name.
 */
#include "BattleRoad.h"

#include "battle/FriendCardObj.h"
#include "battle/LineupLayer.h"
#include "battle/guideAttackLayer.h"
#include "core/GameEntries.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/base/Log.h"
#include "platform/engine/Label.h"
#include "support/TestPictures.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// Where a player touches: the slots above, the table's cells below them, a column each.
Vec2 slot(int k) { return Vec2(104 + 144.0f * k, 616); }
// Centres lie 144 apart from x = 104, so column 2 is at 104 + 288 = 392. A slot and the cell of
// the same column share their x, and a drag between them is purely vertical.
Vec2 cell(int k) { return Vec2(104 + 144.0f * k, 296); }
// This point is 264 above the centres of the slots, so a card dropped here hits none of them.
const Vec2 outside(320, 880);

} // namespace

// A test that wants companions in the slots calls lineupOf before openLineup. Without that call it
// starts from the empty list that SetUp stores.
class Lineup : public BattleRoad {
protected:
    void SetUp() override {
        BattleRoad::SetUp();
        // The title loads the common sheet for every screen after it.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/tCommon.plist");
        lineupOf({});
        begins = EventListenerCustom::create("attackBegin", [this](EventCustom*) { ++began; });
        // A listener with a fixed priority belongs to no node, so it keeps counting while scenes
        // are replaced. For the same reason no scene takes it away, and TearDown has to.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(begins, 1);
    }
    void TearDown() override {
        // The callback captures the fixture, so it must be gone before the fixture is destroyed.
        Director::getInstance()->getEventDispatcher()->removeEventListener(begins);
        BattleRoad::TearDown();
    }
    // Runs a new scene on each call and remembers its layer for card(). A test may call it again
    // to see what a fresh layer makes of the profile the previous one left.
    LineupLayer* openLineup(int world = 1, int section = 1) {
        Scene* scene = LineupLayer::createSceneWithMapId(world, section);
        stage.run(scene);
        // The clouds open first.
        stage.advance(2);
        shownLineup = stage.find<LineupLayer>();
        return shownLineup;
    }
    // Where the companion's card lies in the table, which keeps the order of the companions' map.
    Vec2 card(int id) {
        // The position comes from the row index, not from the id: with 2, 4, 5 and 6 owned,
        // companion 5 is row 2 and lies at x = 392. openLineup must have run before, since the
        // rows are read from its layer.
        const ValueVector& rows = shownLineup->getTableRows();
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k].asInt() == id)
                return cell(static_cast<int>(k));
        // ADD_FAILURE does not stop the test, so a point is still needed afterwards. The touch
        // then goes to the origin and the failure above it names the missing companion.
        ADD_FAILURE() << "companion " << id << " is not in the table";
        return Vec2::ZERO;
    }
    // The list in the running profile, which a tap changes at once. Compare savedLineup, which may
    // lag behind it.
    std::vector<int> stored() {
        std::vector<int> ids;
        for (const Value& id : profile().player.teammatesList)
            ids.push_back(id.asInt());
        return ids;
    }
    // Reads the profile again from disk, so it shows only what has been saved. A difference from
    // stored() means a change is still waiting for a save.
    std::vector<int> savedLineup() {
        std::vector<int> ids;
        for (const Value& id : reloaded()->player.teammatesList)
            ids.push_back(id.asInt());
        return ids;
    }
    // The slots as the layer holds them, left to right, with 0 for an empty one. In the guide
    // these differ from the stored list on purpose.
    std::vector<int> shown(LineupLayer* lineup) {
        std::vector<int> ids;
        for (const Value& id : lineup->getLineup())
            ids.push_back(id.asInt());
        return ids;
    }
    // Makes an owned companion fallen by setting both the death mark and zero hp. The record is a
    // copy, so it has to be written back into the map for the change to count.
    void fall(const std::string& id) {
        ValueMap record = profile().player.teammatesMap["teammate" + id].asValueMap();
        record["death"] = Value(1);
        record["hp"] = Value(0);
        profile().player.teammatesMap["teammate" + id] = Value(record);
    }
    // Owns 2, 4, 5 and 6, in that table order.
    void ownFour() {
        owns("5");
        owns("6");
    }

    // Number of attackBegin events heard in this test; 0 proves that a button did not start a
    // fight.
    int began = 0;
    EventListenerCustom* begins = nullptr;
    // The layer of the latest openLineup call. After a second opening, card() gives positions in
    // the new table and no longer in the old one.
    LineupLayer* shownLineup = nullptr;
};

TEST_F(Lineup, OpeningEmptiesSlotsOfCompanionsNotOwnedOrFallenAndSavesTheList) {
    ownFour();
    fall("5");
    // One entry for each reason to lose a slot: 99 is not owned and 5 has fallen. The others keep
    // their places, so the result is {2, 0, 0, 4} and not {2, 4, 0, 0}.
    lineupOf({2, 99, 5, 4});
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    EXPECT_EQ(shown(lineup), (std::vector<int>{2, 0, 0, 4}));
    EXPECT_EQ(savedLineup(), (std::vector<int>{2, 0, 0, 4}));
    EXPECT_NE(lineup->getSlotCard(0), nullptr);
    EXPECT_EQ(lineup->getSlotCard(2), nullptr);
    // A fallen companion loses its slot but keeps its card in the table, marked as fallen.
    EXPECT_EQ(lineup->tableCardOf(5)->getStatus(), objStatusFallen);
    EXPECT_EQ(lineup->tableCardOf(2)->getStatus(), objStatusInSlot);
    EXPECT_EQ(lineup->tableCardOf(6)->getStatus(), objStatusFree);
    // A fallen companion cannot be picked.
    stage.tap(card(5));
    EXPECT_EQ(shown(lineup), (std::vector<int>{2, 0, 0, 4}));
}

TEST_F(Lineup, StoredListsOfAnyLengthOpenAsFourSlots) {
    // The pairs are the stored list and the four slots expected from it. An empty or short list is
    // padded with 0, and the six entries of the last case are cut after the fourth, which also
    // drops the repeated 2 and 4.
    const std::pair<std::vector<int>, std::vector<int>> cases[] = {
        {{}, {0, 0, 0, 0}}, {{4}, {4, 0, 0, 0}}, {{2, 4, 0, 0, 2, 4}, {2, 4, 0, 0}}};
    for (const auto& [list, expected] : cases) {
        lineupOf(list);
        LineupLayer* lineup = openLineup();
        ASSERT_NE(lineup, nullptr);
        EXPECT_EQ(shown(lineup), expected) << list.size();
        EXPECT_EQ(savedLineup(), expected) << list.size();
    }
}

TEST_F(Lineup, CompanionTenStaysOutOnlyInTheLastSectionAfterTheTenthEnding) {
    owns("10");
    lineupOf({10, 0, 0, 0});
    // Both conditions are needed: the ending number 10 set here and section 10 of world 10 opened
    // below. With the same ending, section 9 keeps the companion.
    profile().player.endWordNum = Value(10);
    LineupLayer* last = openLineup(10, 10);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(shown(last), (std::vector<int>{0, 0, 0, 0}));
    // The companion is missing from the table as well as from the slots, so the player has no card
    // to pick it with.
    EXPECT_EQ(last->tableCardOf(10), nullptr);
    // Stored again because the first opening has written its emptied list back to the profile.
    // Without this line the second layer would start from four zeros.
    lineupOf({10, 0, 0, 0});
    LineupLayer* other = openLineup(10, 9);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(shown(other), (std::vector<int>{10, 0, 0, 0}));
    EXPECT_NE(other->tableCardOf(10), nullptr);
}

TEST_F(Lineup, TapsFillTheFirstEmptySlotAndTakeCompanionsOut) {
    ownFour();
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    stage.tap(card(4));
    stage.tap(card(2));
    // The slots follow the order of the taps and not the order of the table, where 2 comes before
    // 4.
    EXPECT_EQ(shown(lineup), (std::vector<int>{4, 2, 0, 0}));
    EXPECT_EQ(lineup->tableCardOf(4)->getStatus(), objStatusInSlot);
    EXPECT_EQ(stored(), (std::vector<int>{4, 2, 0, 0})) << "in memory";
    // The four zeros on disk are from the save made when the layer opened.
    EXPECT_EQ(savedLineup(), (std::vector<int>{0, 0, 0, 0})) << "a tap waits for the next save";
    // A tap on a placed companion in the table, or on its slot, takes it out.
    stage.tap(card(4));
    // Taking out 4 leaves a gap in slot 0, and 2 does not move up.
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 2, 0, 0}));
    EXPECT_EQ(lineup->tableCardOf(4)->getStatus(), objStatusFree);
    stage.tap(slot(1));
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 0, 0, 0}));
    // With four slots full a tap places nothing.
    for (int id : {2, 4, 5, 6})
        stage.tap(card(id));
    EXPECT_EQ(shown(lineup), (std::vector<int>{2, 4, 5, 6}));
    owns("7");
    // The second layer starts from the profile in memory, so it shows the four companions although
    // no drop or fight has saved them in between.
    LineupLayer* again = openLineup();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shown(again), (std::vector<int>{2, 4, 5, 6})) << "the last layer's taps reached the profile";
}

TEST_F(Lineup, DraggingSlotCardsMovesSwapsReturnsOrRemovesThem) {
    ownFour();
    lineupOf({2, 4, 0, 0});
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    // Slot 3 is empty, so companion 2 simply moves there and slot 0 becomes empty: {2, 4, 0, 0}
    // turns into {0, 4, 0, 2}.
    stage.drag(slot(0), slot(3));
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 4, 0, 2}));
    EXPECT_EQ(savedLineup(), (std::vector<int>{0, 4, 0, 2})) << "a drop is saved";
    // Slot 1 holds companion 4, so the two change places. The centres are checked too, because the
    // card nodes must follow the list and come to rest exactly on their slots.
    stage.drag(slot(3), slot(1));
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 2, 0, 4}));
    EXPECT_EQ(Stage::centreOf(lineup->getSlotCard(3)), slot(3));
    EXPECT_EQ(Stage::centreOf(lineup->getSlotCard(1)), slot(1));
    // Released 20 to the right and 30 above the centre, the card is still at its own slot. The
    // lineup stays as it is and the card snaps back to the centre.
    stage.drag(slot(1), slot(1) + Vec2(20, 30));
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 2, 0, 4}));
    EXPECT_EQ(Stage::centreOf(lineup->getSlotCard(1)), slot(1));
    stage.drag(slot(1), outside);
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 0, 0, 4}));
    EXPECT_EQ(lineup->tableCardOf(2)->getStatus(), objStatusFree);
}

TEST_F(Lineup, DraggingATableCompanionOntoASlotSendsTheOccupantBack) {
    ownFour();
    lineupOf({2, 0, 0, 0});
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    // Slot 0 is taken by 2. A card from the table has no slot to give in exchange, so the occupant
    // leaves the lineup and is free in the table again, instead of swapping as two slot cards do.
    stage.drag(card(5), slot(0));
    EXPECT_EQ(shown(lineup), (std::vector<int>{5, 0, 0, 0}));
    EXPECT_EQ(lineup->tableCardOf(2)->getStatus(), objStatusFree);
    EXPECT_EQ(lineup->tableCardOf(5)->getStatus(), objStatusInSlot);
    // A drop goes to the slot under the finger, unlike a tap, which takes the first empty one.
    // Slot 1 therefore stays empty.
    stage.drag(card(6), slot(2));
    EXPECT_EQ(shown(lineup), (std::vector<int>{5, 0, 6, 0}));
    EXPECT_EQ(savedLineup(), (std::vector<int>{5, 0, 6, 0}));
    // Dropped outside every slot, the card is discarded.
    stage.drag(card(2), outside);
    EXPECT_EQ(shown(lineup), (std::vector<int>{5, 0, 6, 0}));
    EXPECT_EQ(lineup->tableCardOf(2)->getStatus(), objStatusFree);
    // The drag works with a card node besides the one in the table. One node with tag 2 left over
    // means that the dragged one has been removed.
    EXPECT_EQ(stage.collect([](Node* n) { return dynamic_cast<FriendCardObj*>(n) && n->getTag() == 2; }).size(), 1u)
        << "only the table's card of companion 2 is left";
}

TEST_F(Lineup, ASidewaysMoveScrollsTheTableAndDropsNothing) {
    ownFour();
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    auto cards = [&] {
        return stage.collect([](Node* n) { return dynamic_cast<FriendCardObj*>(n) != nullptr; }).size();
    };
    // Counted before the touches, so that a dragged card left on the screen shows up as a
    // difference even when the slots look right.
    size_t before = cards();
    stage.touchBegan(card(4));
    // The move is 40 sideways and only 2 upwards, so it counts as scrolling. Reaching slot 1 later
    // in the same touch no longer turns it into a drag.
    stage.touchMoved(card(4) + Vec2(40, 2));
    stage.touchMoved(slot(1));
    stage.touchEnded(slot(1));
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(cards(), before);
    // Also after the drag has begun.
    stage.touchBegan(card(4));
    // Straight up by 60 lifts the card out of the table. The next point is 40 sideways and only 5
    // above the start, which gives the drag up again, so the release over slot 1 places nothing.
    stage.touchMoved(card(4) + Vec2(0, 60));
    stage.touchMoved(card(4) + Vec2(40, 5));
    stage.touchEnded(slot(1));
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(cards(), before);
}

TEST_F(Lineup, ACancelledTouchOrASecondFingerLeavesNoCardBehind) {
    ownFour();
    lineupOf({2, 0, 0, 0});
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    auto cards = [&] {
        return stage.collect([](Node* n) { return dynamic_cast<FriendCardObj*>(n) != nullptr; }).size();
    };
    size_t before = cards();
    // A slot card dragged away and cancelled goes back to its slot.
    stage.touchBegan(slot(0));
    stage.touchMoved(slot(2));
    stage.touchCancelled(slot(2));
    EXPECT_EQ(shown(lineup), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ(Stage::centreOf(lineup->getSlotCard(0)), slot(0));
    // The card must also be back at drawing order 0, not just in the right place, or it would stay
    // in front of its neighbours.
    EXPECT_EQ(lineup->getSlotCard(0)->getLocalZOrder(), 0);
    // A table card on its way is discarded.
    stage.touchBegan(card(4));
    stage.touchMoved(card(4) + Vec2(0, 100));
    stage.touchCancelled(card(4) + Vec2(0, 100));
    EXPECT_EQ(cards(), before);
    // A second finger while the first moves a card changes nothing; the first one's drop counts.
    stage.touchBegan(card(4), 0);
    stage.touchMoved(card(4) + Vec2(0, 100), 0);
    stage.touchBegan(slot(0), 1);
    stage.touchMoved(slot(3), 1);
    stage.touchEnded(slot(3), 1);
    stage.touchMoved(slot(2), 0);
    stage.touchEnded(slot(2), 0);
    EXPECT_EQ(shown(lineup), (std::vector<int>{2, 0, 4, 0}));
    // Companion 4 now has a card in its slot as well as the one in the table, hence exactly one
    // node more than before.
    EXPECT_EQ(cards(), before + 1);
    // And the next touch works as usual.
    stage.tap(card(5));
    // The tap fills slot 1, the gap between the two placed companions. A touch state left over
    // from the cancelled or second finger would block it.
    EXPECT_EQ(shown(lineup), (std::vector<int>{2, 5, 4, 0}));
}

TEST_F(Lineup, TheFightButtonChecksTheChoiceAndTheStaminaFirst) {
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    // No companion chosen.
    ASSERT_TRUE(stage.tapPicture("btn_fight.png"));
    EXPECT_TRUE(stage.showsText("未选择出战的同伴"));
    // Stamina 4: the prompt comes before the slots are looked at.
    stage.advance(3);
    profile().player.power = Value(4);
    ASSERT_TRUE(stage.tapPicture("btn_fight.png"));
    EXPECT_NE(stage.findByPicture("w_lessItem2.png"), nullptr);
    // The slots are still empty here, so the missing toast proves that the stamina is checked
    // first.
    EXPECT_FALSE(stage.showsText("未选择出战的同伴"));
    EXPECT_EQ(began, 0);
}

TEST_F(Lineup, EveryCompanionFallenGivesAToast) {
    // 2 and 4 are the only companions owned at this point. With both fallen nobody could be
    // chosen, and the button gives a different text from the one for an empty choice.
    fall("2");
    fall("4");
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_fight.png"));
    EXPECT_TRUE(stage.showsText("没有可以出战的同伴"));
    EXPECT_EQ(began, 0);
}

TEST_F(Lineup, FewerThanFourOfFourOwnedAskFirstThenTheFightStarts) {
    ownFour();
    lineupOf({0, 5, 0, 0});
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    // Fills slot 0 beside the stored 5, which makes two chosen out of four owned. This is enough
    // to fight but fewer than possible, so the button asks first.
    stage.tap(card(2));
    ASSERT_TRUE(stage.tapPicture("btn_fight.png"));
    ASSERT_NE(stage.findByPicture("w_fight_notenough.png"), nullptr);
    EXPECT_EQ(began, 0);
    stage.advance(1);
    ASSERT_TRUE(stage.tapPicture("btn_cancel_s.png"));
    stage.advance(1);
    EXPECT_EQ(stage.findByPicture("w_fight_notenough.png"), nullptr);
    // Cancelling closes only the question; the same layer is still there and the fight can be
    // tried again.
    EXPECT_EQ(stage.find<LineupLayer>(), lineup);
    ASSERT_TRUE(stage.tapPicture("btn_fight.png"));
    stage.advance(1);
    ASSERT_TRUE(stage.tapPicture("btn_fight_s.png"));
    EXPECT_EQ(began, 1);
    stage.frames(2);
    EXPECT_EQ(stage.find<LineupLayer>(), nullptr);
    // The tap on companion 2 had changed only the memory. Starting the fight is what brings it to
    // disk.
    EXPECT_EQ(savedLineup(), (std::vector<int>{2, 5, 0, 0}));
}

TEST_F(Lineup, WithFewerThanFourOwnedTheFightStartsAtOnce) {
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    // Only 2 and 4 are owned, so two chosen companions are all there can be. No question comes up,
    // and the event is heard right after the tap on the button.
    stage.tap(card(4));
    stage.tap(card(2));
    ASSERT_TRUE(stage.tapPicture("btn_fight.png"));
    EXPECT_EQ(began, 1);
    EXPECT_EQ(savedLineup(), (std::vector<int>{4, 2, 0, 0}));
    stage.frames(2);
    EXPECT_EQ(stage.find<LineupLayer>(), nullptr);
}

TEST_F(Lineup, BackLeavesForTheSectionListWithoutAFight) {
    LineupLayer* lineup = openLineup(1, 2);
    ASSERT_NE(lineup, nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_back_ss.png"));
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "ChapterDetailsListLayer");
    EXPECT_EQ(began, 0);
}

TEST_F(Lineup, TheGuideOffersCompanionFourAndItsFightOpensTheTutorialBattle) {
    manager()->setisGuide(true);
    lineupOf({2, 0, 0, 0});
    // Puts {2, 0, 0, 0} on disk as a known state. The last checks can then show that the guide's
    // own lineup has not replaced it.
    profile().saveProfile();
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    // In the guide the table offers companion 4 alone, although 2 is owned as well, and the slots
    // start empty whatever the profile has stored.
    EXPECT_EQ(lineup->getTableRows(), ValueVector{Value(4)});
    EXPECT_EQ(shown(lineup), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_NE(lineup->getChildByTag(LineupLayer::fingerTag), nullptr);
    EXPECT_EQ(stage.findByName("btn_skip.png"), nullptr) << "no ending reached yet";
    // The first fight button and the back button lie under the guide's cover.
    stage.tap(Vec2(320, 64));
    stage.tap(Vec2(40, 930));
    EXPECT_EQ(stage.scene(), lineup->getParent());
    EXPECT_EQ(lineup->getChildByName("guideFight"), nullptr);
    stage.tap(card(4));
    EXPECT_EQ(shown(lineup), (std::vector<int>{4, 0, 0, 0}));
    // Tapping it again does not take it out.
    stage.tap(card(4));
    stage.tap(slot(0));
    EXPECT_EQ(shown(lineup), (std::vector<int>{4, 0, 0, 0}));
    ASSERT_NE(lineup->getChildByName("guideFight"), nullptr);
    EXPECT_EQ(stored(), (std::vector<int>{2, 0, 0, 0})) << "the guide's lineup is its own";
    // The same point as in the earlier tap that did nothing. This time guideFight is there and
    // opens the tutorial battle, without sending attackBegin.
    stage.tap(Vec2(320, 64));
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "guideAttackLayer");
    EXPECT_EQ(savedLineup(), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ(began, 0);
}

TEST_F(Lineup, TheGuidesSkipEndsTheGuideAndSavesForAPlayerWhoReachedAnEnding) {
    manager()->setisGuide(true);
    // This limit is what makes the skip button appear. The guide test before leaves it alone and
    // finds no button.
    profile().forever.limitPower = Value(60);
    LineupLayer* lineup = openLineup();
    ASSERT_NE(lineup, nullptr);
    ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
    stage.frames(2);
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_TRUE(manager()->getInitedNowPower());
    EXPECT_EQ(stage.scene()->getName(), "MainLayer");
}

class LineupCard : public BattleStage {};

TEST_F(LineupCard, TheBarShowsTheTruncatedShareInItsFill) {
    struct Case {
        int hp, maxHp, percent;
        const char* fill;
    };
    // The cases stand on both sides of each change of picture: 49 and 50, then 79 and 80. 2 of 3
    // is 66.67 percent and shows as 66, and a maximum of 0 gives 0 percent instead of a division
    // by zero.
    const Case cases[] = {{49, 100, 49, "WhackAMole/treat_s_1.png"}, {50, 100, 50, "WhackAMole/treat_s_2.png"},
                          {79, 100, 79, "WhackAMole/treat_s_2.png"}, {80, 100, 80, "WhackAMole/treat_s_3.png"},
                          {2, 3, 66, "WhackAMole/treat_s_2.png"},    {10, 0, 0, "WhackAMole/treat_s_1.png"}};
    for (const Case& c : cases) {
        ValueMap record = profile().getteammateWithId("2");
        record["hp"] = Value(c.hp);
        record["maxHp"] = Value(c.maxHp);
        // The changed record has to be in the profile before the card is created, because
        // createWithFlag is given only the id.
        profile().player.teammatesMap["teammate2"] = Value(record);
        FriendCardObj* card = FriendCardObj::createWithFlag(Value(2));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getHpPercent(), c.percent) << c.hp << "/" << c.maxHp;
        EXPECT_EQ(card->getFill(), c.fill) << c.hp << "/" << c.maxHp;
    }
}

TEST_F(LineupCard, TheMarkFollowsTheStatusAndNeverDoubles) {
    FriendCardObj* card = FriendCardObj::createWithFlag(Value(2));
    ASSERT_NE(card, nullptr);
    // Counts just the node that getMark() names. A second mark left behind would not be seen here,
    // so the total number of children is compared as well.
    auto marks = [&] {
        int count = 0;
        for (Node* child : card->getChildren())
            if (child == card->getMark())
                ++count;
        return card->getMark() ? count : 0;
    };
    const size_t children = card->getChildren().size();
    card->setStatus(objStatusFallen);
    // Setting the same status twice must leave one mark and not stack a second one on it.
    card->setStatus(objStatusFallen);
    EXPECT_EQ(card->getChildren().size(), children + 1);
    EXPECT_EQ(marks(), 1);
    card->setStatus(objStatusFree);
    EXPECT_EQ(card->getChildren().size(), children);
    EXPECT_EQ(card->getMark(), nullptr);
    card->setStatus(objStatusInSlot);
    EXPECT_EQ(card->getChildren().size(), children + 1);
    EXPECT_EQ(FriendCardObj::createWithFlag(Value(999)), nullptr) << "no portrait, no card";
}

// The marks sit over the level on the card: what the sample marks draw leaves the level readable.
TEST_F(LineupCard, TheMarksLeaveTheLevelReadable) {
    for (objStatus status : {objStatusFallen, objStatusInSlot}) {
        FriendCardObj* card = FriendCardObj::createWithFlag(Value(2));
        ASSERT_NE(card, nullptr);
        card->setStatus(status);
        Sprite* mark = card->getMark();
        ASSERT_NE(mark, nullptr);
        Rect ink = inkedBoxOf(mark);
        // An empty box would overlap nothing, and the check at the end would pass without having
        // looked at a mark.
        ASSERT_GT(ink.size.height, 0) << "the mark draws something";
        // The box of the drawn pixels is in the mark's own coordinates. Two opposite corners are
        // converted to world space, so that it can be compared with the box of the level label.
        Vec2 low = mark->convertToWorldSpace(ink.origin);
        Vec2 high = mark->convertToWorldSpace(Vec2(ink.getMaxX(), ink.getMaxY()));
        Rect drawn(low, Size(high.x - low.x, high.y - low.y));
        Label* level = nullptr;
        for (Node* child : card->getChildren())
            if (auto* label = dynamic_cast<Label*>(child))
                level = label;
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(drawn.intersectsRect(Stage::boxOf(level))) << "status " << status;
    }
}

TEST_F(Lineup, TheHostOpensTheLineupAndTheTutorialBattleByName) {
    registerBattleEntries();
    EntryRegistry& entries = EntryRegistry::shared();
    // open() returns an empty string when it has opened the screen and a text otherwise. The
    // lineup refuses missing arguments and one that is not a number, and the tutorial refuses any
    // argument here.
    EXPECT_NE(entries.open("lineup", {}), "");
    EXPECT_NE(entries.open("lineup", {"1", "x"}), "");
    EXPECT_NE(entries.open("tutorial", {"1"}), "");
    EXPECT_EQ(entries.open("lineup", {"1", "2"}), "");
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "LineupLayer");
    EXPECT_NE(stage.find<LineupLayer>(), nullptr);
    EXPECT_EQ(entries.open("tutorial", {}), "");
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "guideAttackLayer");
    // The registry is shared by the whole process, so the entries are taken out again for the
    // tests that follow.
    entries.clear();
}
