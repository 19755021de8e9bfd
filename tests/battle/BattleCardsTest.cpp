/*
 * Puts companion and monster cards on a bare layer and checks what hits and beans do to a card,
 * its bar and the companion's profile record. A card takes its hit points when it is created, so
 * tests that need other numbers edit the record first. Hit points and the bar's fill picture
 * change at once, while the bar's length, the fallen look and a monster's departure are checked
 * only after stage time has been advanced.
 */
#include "BattleStage.h"

#include <climits>

#include "platform/base/Log.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"

using namespace qoru;

// Cards on a plain screen, with the battle's sheet loaded.
class BattleCards : public BattleStage {
protected:
    void SetUp() override {
        BattleStage::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/tAttack.plist");
        screen = Layer::create();
        Scene* scene = Scene::create();
        scene->addChild(screen);
        stage.run(scene);
    }
    teammatesCard* companion(int id) {
        teammatesCard* card = teammatesCard::create(id);
        if (card)
            screen->addChild(card);
        return card;
    }
    monsterCard* monster(int id) {
        monsterCard* card = monsterCard::create(id);
        // An id outside the monster table gives no card, and a null must not be added as a child.
        if (card)
            screen->addChild(card);
        return card;
    }
    static std::string fillOf(ProgressTimer* bar) { return bar->getSprite()->getPicturePath(); }
    // Reads the texts of the card's direct LabelAtlas children, in child order; a hit of 1000
    // shows as ":1000".
    static std::vector<std::string> damageTexts(Node* card) {
        std::vector<std::string> texts;
        for (Node* child : card->getChildren())
            if (auto* label = dynamic_cast<LabelAtlas*>(child))
                texts.push_back(label->getString());
        return texts;
    }
    // Filled beans carry four tags in a row from filledBeanTag, so counting the tags present gives
    // the number shown.
    static int beanIcons(Node* card) {
        int count = 0;
        for (int tag = teammatesCard::filledBeanTag; tag < teammatesCard::filledBeanTag + 4; ++tag)
            count += card->getChildByTag(tag) ? 1 : 0;
        return count;
    }
    static int sparkles(Node* card) {
        int count = 0;
        for (Node* child : card->getChildren())
            count += dynamic_cast<ParticleSystem*>(child) ? 1 : 0;
        return count;
    }
    Layer* screen = nullptr;
};

TEST_F(BattleCards, TheBarStartsWithTheFillOfTheRecordsShare) {
    struct Case {
        int hp;
        int maxHp;
        const char* fill;
        float percent;
    };
    // The fill follows the exact share: 80 % and up takes the third picture, 50 % up to 80 % the
    // second, less the first. 159 of 200 is 79.5 %, which would land on the wrong side if rounded
    // to 80 first.
    const Case cases[] = {{300, 300, "treat_s_3.png", 100},   {80, 100, "treat_s_3.png", 80},
                          {159, 200, "treat_s_3.png", 79.5f}, {79, 100, "treat_s_2.png", 79},
                          {50, 100, "treat_s_2.png", 50},     {49, 100, "treat_s_1.png", 49},
                          {0, 0, "treat_s_1.png", 0}};
    for (const Case& c : cases) {
        ValueMap& record = profile().player.teammatesMap["teammate2"].asValueMap();
        // Written as text here and as numbers in a later test; the card must read both.
        record["hp"] = Value(std::to_string(c.hp));
        record["maxHp"] = Value(std::to_string(c.maxHp));
        teammatesCard* card = companion(2);
        ASSERT_NE(card, nullptr);
        EXPECT_NE(fillOf(card->getHpBar()).find(c.fill), std::string::npos) << c.hp << " of " << c.maxHp;
        // A record without a maximum shows an empty bar, not a NaN.
        EXPECT_FLOAT_EQ(card->getHpBar()->getPercentage(), c.percent) << c.hp << " of " << c.maxHp;
    }
}

TEST_F(BattleCards, AFatalHitStopsTheCompanionAtZeroAndMarksItsRecordFallen) {
    teammatesCard* card = companion(4);
    ASSERT_NE(card, nullptr);
    // The result tells whether the companion fell. The label shows the whole 1000 although the hit
    // points stop at 0.
    EXPECT_TRUE(card->underAttackRH(1000));
    EXPECT_EQ(card->getteammatesHp(), 0);
    EXPECT_EQ(storedHp("4"), 0);
    EXPECT_EQ(storedDeath("4"), 1);
    EXPECT_EQ(damageTexts(card), std::vector<std::string>{":1000"});
    stage.advance(0.6f);
    // The fallen look: no beans, no bar, the hurt mark.
    EXPECT_EQ(card->getChildByTag(teammatesCard::filledBeanTag), nullptr);
    EXPECT_EQ(card->getChildByTag(teammatesCard::emptyBeanTag), nullptr);
    EXPECT_FALSE(card->getHpBar()->isVisible());
    EXPECT_NE(stage.findByPicture("companion/mark_hurt.png"), nullptr);
    EXPECT_NE(stage.findByPicture("portrait/fightportrait_4_2.png"), nullptr);
}

TEST_F(BattleCards, AHitOnHitPointsAtTheSmallestIntegerStopsAtZero) {
    ValueMap& record = profile().player.teammatesMap["teammate4"].asValueMap();
    // Taking INT_MAX from INT_MIN would give -4294967295, far outside an int, so a plain 32-bit
    // subtraction before the stop at zero would overflow.
    record["hp"] = Value(std::to_string(INT_MIN));
    teammatesCard* card = companion(4);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->underAttackRH(INT_MAX));
    EXPECT_EQ(card->getteammatesHp(), 0);
    EXPECT_EQ(storedHp("4"), 0);
    EXPECT_EQ(storedDeath("4"), 1);
}

TEST_F(BattleCards, AHitOfNothingShowsZeroAndLeavesTheBar) {
    teammatesCard* card = companion(2);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->underAttackRH(0));
    EXPECT_EQ(damageTexts(card), std::vector<std::string>{":0"});
    stage.advance(0.6f);
    EXPECT_FLOAT_EQ(card->getHpBar()->getPercentage(), 100);
    EXPECT_EQ(storedHp("2"), 300);
}

TEST_F(BattleCards, AHitLowersTheRecordAndChangesTheFillBelowEightyPercent) {
    teammatesCard* card = companion(2);
    ASSERT_NE(card, nullptr);
    // 300 - 90 = 210, which is 70 %. The fill picture changes at once; the bar's length is read
    // after 0.6 s.
    EXPECT_FALSE(card->underAttackRH(90));
    EXPECT_EQ(storedHp("2"), 210);
    EXPECT_EQ(storedDeath("2"), 0);
    EXPECT_NE(fillOf(card->getHpBar()).find("treat_s_2.png"), std::string::npos);
    stage.advance(0.6f);
    EXPECT_FLOAT_EQ(card->getHpBar()->getPercentage(), 70);
}

TEST_F(BattleCards, AHitToJustBelowEightyPercentTakesTheMiddleFill) {
    ValueMap& record = profile().player.teammatesMap["teammate2"].asValueMap();
    record["hp"] = Value(200);
    record["maxHp"] = Value(200);
    teammatesCard* card = companion(2);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->underAttackRH(41));
    EXPECT_NE(fillOf(card->getHpBar()).find("treat_s_2.png"), std::string::npos) << "159 of 200 after a hit";
}

TEST_F(BattleCards, TheTutorialCardFallsToAnyHitWithoutTouchingTheRecord) {
    // Guide mode has to be on before the card is created: asked for companion 2, it then comes as
    // companion 4 with 1 hit point and 4 beans.
    manager()->setisGuide(true);
    teammatesCard* card = companion(2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getteammatesId(), 4);
    EXPECT_EQ(card->getteammatesHp(), 1);
    EXPECT_EQ(card->getteammatesBean(), 4);
    EXPECT_EQ(beanIcons(card), 4);
    EXPECT_TRUE(card->underAttackRH(1));
    // The record keeps its 260 although the card has fallen.
    EXPECT_EQ(storedHp("4"), 260);
    EXPECT_TRUE(card->isVisible());
    stage.advance(0.6f);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(BattleCards, BeansStopAtFourAndALossPopsInTheOnesThatRemain) {
    struct Case {
        int start;
        int change;
        int count;
        int popped;
    };
    // A loss pops in what is left: 4 - 3 leaves one bean and one pop, 3 - 3 leaves none. Adding to
    // a full row of four changes nothing and pops nothing.
    const Case cases[] = {{1, 1, 2, 1}, {2, 1, 3, 1}, {4, 1, 4, 0}, {4, -3, 1, 1}, {3, -3, 0, 0}};
    for (const Case& c : cases) {
        teammatesCard* card = companion(2);
        ASSERT_NE(card, nullptr);
        // A new card already holds one bean, so start - 1 calls reach the starting count.
        for (int i = 1; i < c.start; ++i)
            card->addBean(1);
        stage.advance(0.5f);
        // Earlier beans may have left sparkles on the card, so only the difference belongs to the
        // change under test.
        int before = sparkles(card);
        card->addBean(c.change);
        EXPECT_EQ(card->getteammatesBean(), c.count) << c.start << " + " << c.change;
        EXPECT_EQ(sparkles(card) - before, c.popped) << c.start << " + " << c.change;
        stage.advance(0.5f);
        EXPECT_EQ(beanIcons(card), c.count) << c.start << " + " << c.change;
    }
}

TEST_F(BattleCards, AMonsterBroughtBelowZeroLeavesTheFieldOnceItsBarHasDrained) {
    monsterCard* card = monster(101);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->underAttackRH(40));
    EXPECT_EQ(card->getMonsterHp(), 80);
    EXPECT_NE(fillOf(card->getHpBar()).find("treat_s_2.png"), std::string::npos);
    stage.advance(0.5f);
    EXPECT_TRUE(card->underAttackRH(200));
    // 80 - 200 = -120: a monster's hit points run below zero, unlike a companion's, which stop
    // there.
    EXPECT_EQ(card->getMonsterHp(), -120);
    EXPECT_EQ(card->getParent(), screen);
    stage.advance(0.4f);
    // The layer is asked, not the card, because the card may be gone once it has left its parent.
    EXPECT_TRUE(screen->getChildren().empty());
}

TEST_F(BattleCards, AMonsterNotInTheTableGivesNoCard) {
    LogCapture log;
    EXPECT_EQ(monsterCard::create(4242), nullptr);
    EXPECT_TRUE(log.contains("4242"));
}
