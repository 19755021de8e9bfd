/*
 * Drives a battle turn by turn and checks who acts, who is struck, when a hit lands and how the
 * end is reached. held opens a battle and stops its own chain; a test then queues draws, calls
 * playerAttack or monsterAttack and advances the stage to the moment it wants to see. A turn has
 * an immediate part, such as moving the counters, and a delayed part, the hit and the settlement,
 * so the order of calls and waits matters.
 */
#include "BattleStage.h"

using namespace qoru;

// A battle whose own chain is held back, so the test drives the turns one by one.
class BattleTurns : public BattleStage {
protected:
    // Stopping right after opening, before any time passes, cancels the first turn that would
    // start by itself after 1.5 s. Null is passed on for the test to check.
    attackLayer* held(int row) {
        attackLayer* layer = open(row);
        if (layer)
            layer->stopAllActions();
        return layer;
    }
    // Draws that make no attack critical.
    static void noCrits() { Random::shared().queue({99, 99, 99, 99, 99, 99}); }
};

TEST_F(BattleTurns, CompanionsActInSlotOrderOverEmptySlots) {
    lineupOf({0, 2, 0, 4});
    attackLayer* layer = held(1);
    ASSERT_NE(layer, nullptr);
    noCrits();
    layer->playerAttack();
    // The counter holds the slot that acts next. Slot 1 has acted, slot 2 is empty, so it reads 3;
    // after slot 3 it wraps past slot 0 to 1.
    EXPECT_EQ(layer->getplayerAttackCount(), 3);
    stage.advance(0.1f);
    // Both cards rest at the same height, so the higher one is the one that lunges.
    EXPECT_GT(layer->getTeammateCards()[0]->getPositionY(), layer->getTeammateCards()[1]->getPositionY())
        << "companion 2 lunges";
    layer->playerAttack();
    EXPECT_EQ(layer->getplayerAttackCount(), 1) << "wrapped past the empty slots";
}

TEST_F(BattleTurns, MonstersActInSlotOrderAndTheCounterRestsOnTheNextLivingOne) {
    attackLayer* layer = held(3);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getmonsterAttackCount(), 0);
    const int expected[] = {2, 4, 0, 2};
    for (int next : expected) {
        // Attacks take draws from the queue, so it is filled again before each turn.
        noCrits();
        layer->monsterAttack();
        // No time passes in this loop, so the counter has to move within the call itself.
        EXPECT_EQ(layer->getmonsterAttackCount(), next);
    }
}

TEST_F(BattleTurns, AMonsterStrikesTheCompanionWithTheMostHitPointsTheLeftOneOnATie) {
    owns("5");
    lineupOf({5, 2, 4, 0});
    attackLayer* layer = held(1);
    ASSERT_NE(layer, nullptr);
    const std::vector<teammatesCard*>& cards = layer->getTeammateCards();
    // The left card has the fewest points, so a rule that simply takes the first card would fail;
    // 250 against 250 then tests the tie.
    cards[0]->setteammatesHp(200);
    cards[1]->setteammatesHp(250);
    cards[2]->setteammatesHp(250);
    noCrits();
    layer->monsterAttack();
    stage.advance(0.3f);
    EXPECT_EQ(cards[1]->getteammatesHp(), 250) << "the hit lands after 0.45 s";
    stage.advance(0.3f);
    EXPECT_LT(cards[1]->getteammatesHp(), 250);
    EXPECT_EQ(cards[2]->getteammatesHp(), 250);
    EXPECT_EQ(cards[0]->getteammatesHp(), 200);
}

TEST_F(BattleTurns, ACompanionStrikesTheMonsterThatActsNext) {
    attackLayer* layer = held(3);
    ASSERT_NE(layer, nullptr);
    // The counter names a slot, not an index: slot 2 holds the second card of the list.
    layer->setmonsterAttackCount(2);
    monsterCard* slot2 = layer->getMonsterCards()[1];
    ASSERT_EQ(slot2->getTag(), 2);
    const int full = slot2->getMonsterHp();
    noCrits();
    layer->playerAttack();
    // A companion's hit lands at 1.2 s, much later than a monster's 0.45 s, hence the longer wait.
    stage.advance(1.5f);
    EXPECT_EQ(slot2->getMonsterHp(), full - (40 - 20)) << "attack 40 against defence 2 x 10";
    EXPECT_EQ(layer->getMonsterCards()[0]->getMonsterHp(), 2 * 80);
}

TEST_F(BattleTurns, AFatalBlowIsDecidedAtOnceAndTheSettlementFollowsTheAnimation) {
    attackLayer* layer = held(5);
    ASSERT_NE(layer, nullptr);
    monsterCard* last = layer->getMonsterCards()[0];
    last->setMonsterHp(10);
    noCrits();
    layer->playerAttack();
    stage.advance(0.25f);
    EXPECT_EQ(layer->getMonsterSlots()[2].asString(), "2|0") << "decided when the attack starts";
    EXPECT_TRUE(layer->getMonsterCards().empty());
    EXPECT_FALSE(layer->isBattleOver());
    // 8 frames: the hit at 0.9 + 0.3 s, the end of the animation at 1.2 + 0.8 s, the settlement 1.5 s later.
    stage.advance(1.8f);
    // It is now 0.25 + 1.8 = 2.05 s, just past the end of the animation at 2.0 s. The settlement
    // is due at 3.5 s: absent at 3.45 s, present at 3.65 s.
    EXPECT_TRUE(layer->isBattleOver());
    EXPECT_EQ(settlement(layer), nullptr);
    stage.advance(1.4f);
    EXPECT_EQ(settlement(layer), nullptr);
    stage.advance(0.2f);
    ASSERT_NE(settlement(layer), nullptr);
    EXPECT_EQ(settlement(layer)->getstarNum(), 3);
    EXPECT_EQ(settlement(layer)->getLocalZOrder(), attackLayer::settlementZ);
}

TEST_F(BattleTurns, NoTurnActsOnceTheBattleIsDecided) {
    lineupOf({4, 0, 0, 0});
    attackLayer* layer = held(1);
    ASSERT_NE(layer, nullptr);
    teammatesCard* only = layer->getTeammateCards()[0];
    only->setteammatesHp(1);
    noCrits();
    layer->monsterAttack();
    stage.advance(0.6f);
    EXPECT_TRUE(layer->isBattleOver());
    EXPECT_EQ(only->getteammatesHp(), 0);
    // Turns started after the end change nothing.
    const int beans = only->getteammatesBean();
    layer->playerAttack();
    layer->monsterAttack();
    layer->CallFop(nullptr, 10);
    layer->CallFom(only, 10);
    stage.advance(2);
    // A companion's turn earns it a bean, so an unchanged count shows that playerAttack did
    // nothing.
    EXPECT_EQ(only->getteammatesBean(), beans);
    ASSERT_NE(settlement(layer), nullptr);
    EXPECT_EQ(settlement(layer)->getstarNum(), 0) << "the one companion fell";
    // A second end adds no second settlement.
    layer->calSettleInfo();
    // getChildByTag stops at the first match, so the children are counted to catch a second
    // settlement.
    int settlements = 0;
    for (Node* child : layer->getChildren())
        settlements += child->getTag() == attackLayer::settlementTag ? 1 : 0;
    EXPECT_EQ(settlements, 1);
}

TEST_F(BattleTurns, StarsComeFromTheCompanionsThatFell) {
    owns("5");
    owns("7");
    lineupOf({2, 4, 5, 7});
    attackLayer* layer = held(5);
    ASSERT_NE(layer, nullptr);
    // A copy, so the indexes below stay valid whatever the layer does to its own list.
    std::vector<teammatesCard*> cards = layer->getTeammateCards();
    // The monster strikes the strongest first: companions 7 and then 5 fall.
    cards[0]->setteammatesHp(1);
    cards[1]->setteammatesHp(1);
    cards[2]->setteammatesHp(2);
    cards[3]->setteammatesHp(3);
    for (int i = 0; i < 2; ++i) {
        noCrits();
        layer->monsterAttack();
        // Just past the hit at 0.45 s; stopping the actions then keeps the chain from starting the
        // next turn by itself.
        stage.advance(0.5f);
        layer->stopAllActions();
    }
    EXPECT_EQ(layer->getLineup()[2].asInt(), 0);
    EXPECT_EQ(layer->getLineup()[3].asInt(), 0);
    layer->getMonsterCards()[0]->setMonsterHp(1);
    noCrits();
    layer->playerAttack();
    stage.advance(4);
    ASSERT_NE(settlement(layer), nullptr);
    // A fallen companion's lineup entry becomes 0, so the four who took part cannot be counted
    // from the lineup at the end.
    EXPECT_EQ(settlement(layer)->getstarNum(), 1) << "two of four fell";
}
