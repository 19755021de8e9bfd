/*
 * Checks the skills that companions fire together: which one is chosen, what it costs and how its
 * damage ends a battle. SetUp replaces the skill table and halts the battle's own chain. Some
 * tests ask checkFitSkill for its choice directly, while others let playerAttack run the whole
 * cut-in and follow its timeline. Beans link the two parts, since the choice reads them and takes
 * the price at once.
 */
#include "BattleStage.h"

using namespace qoru;

namespace {

// Builds one row of the skill table. The number under "name" is how many glyphs the cut-in shows:
// a row with 4 gives four glyph sounds.
Value skill(const ValueVector& members, int animation, int glyphs) {
    return Value(ValueMap{{"fitID", Value(members)}, {"animation", Value(animation)}, {"name", Value(glyphs)}});
}

} // namespace

// Companions 2, 4 and 5 against the sample row 1, with a table of three skills: 2 with 4, 4 alone, 2 with 5
// (members written as numbers and as texts).
class CombinedSkills : public BattleStage {
protected:
    void SetUp() override {
        BattleStage::SetUp();
        owns("5");
        lineupOf({2, 4, 5, 0});
        manager()->fitSkillVec = {skill({Value(2), Value("4")}, 11, 4), skill({Value("4")}, 12, 2),
                                  skill({Value(2), Value(5)}, 11, 4)};
        // A failed opening leaves layer null without a report here; each test asserts it before
        // using card(), which reads the layer.
        layer = open(1);
        if (layer)
            layer->stopAllActions();
    }
    teammatesCard* card(int id) {
        for (teammatesCard* each : layer->getTeammateCards())
            if (each->getteammatesId() == id)
                return each;
        return nullptr;
    }
    // Uses the cards unchecked, so all three companions must still be in the layer's list.
    void beans(int two, int four, int five) {
        card(2)->setteammatesBean(two);
        card(4)->setteammatesBean(four);
        card(5)->setteammatesBean(five);
    }
    attackLayer* layer = nullptr;
};

TEST_F(CombinedSkills, TheChoiceNeedsThreeBeansOnEveryMemberAndTakesThem) {
    ASSERT_NE(layer, nullptr);
    struct Case {
        int attacker;
        int two, four, five;
        int draw;
        int animation; // 0: no skill
        int twoAfter, fourAfter, fiveAfter;
    };
    // Only the chosen skill's members pay, three beans each. In the fifth case 4 could fire 11
    // with 2 or 12 alone; draw 1 takes 12, so 2 keeps its 3 beans. In the last case 2 pays from 4
    // and keeps 1.
    const Case cases[] = {
        {2, 3, 2, 2, 0, 0, 3, 2, 2},  // a member is short of beans
        {2, 2, 3, 3, 0, 0, 2, 3, 3},  // the attacker is short of beans
        {4, 2, 3, 0, 0, 12, 2, 0, 0}, // a skill of the attacker alone
        {2, 3, 3, 0, 0, 11, 0, 0, 0}, // 2 with 4
        {4, 3, 3, 0, 1, 12, 3, 0, 0}, // two candidates: the draw picks the second
        {2, 4, 1, 3, 0, 11, 1, 1, 0}, // 2 with 5
    };
    for (const Case& c : cases) {
        beans(c.two, c.four, c.five);
        Random::shared().queue({c.draw});
        ValueVector chosen = layer->checkFitSkill(c.attacker);
        // A case without a candidate may leave its draw unused, and it would then decide the next
        // case.
        Random::shared().clearQueue();
        if (c.animation == 0) {
            // No skill is a list with a single 0; a chosen skill gives two values, the animation
            // first.
            ASSERT_EQ(chosen.size(), 1u);
            EXPECT_EQ(chosen[0].asInt(), 0);
        } else {
            ASSERT_EQ(chosen.size(), 2u);
            EXPECT_EQ(chosen[0].asInt(), c.animation);
        }
        EXPECT_EQ(card(2)->getteammatesBean(), c.twoAfter) << "attacker " << c.attacker;
        EXPECT_EQ(card(4)->getteammatesBean(), c.fourAfter) << "attacker " << c.attacker;
        EXPECT_EQ(card(5)->getteammatesBean(), c.fiveAfter) << "attacker " << c.attacker;
    }
}

TEST_F(CombinedSkills, AFallenMemberIsNeverACandidate) {
    ASSERT_NE(layer, nullptr);
    // With 5 at 2 beans, 2 with 4 is the only skill of attacker 2 whose price could be paid, so
    // only the fall of 4 can rule it out.
    beans(3, 3, 2);
    card(2)->setteammatesHp(1);
    card(5)->setteammatesHp(1);
    card(4)->setteammatesHp(5);
    Random::shared().queue({99});
    layer->monsterAttack(); // the strongest, 4, takes a fatal blow
    // No time has passed: the lineup entry is cleared when the blow is decided, not when it lands.
    ASSERT_EQ(layer->getLineup()[1].asInt(), 0);
    ValueVector chosen = layer->checkFitSkill(2);
    ASSERT_EQ(chosen.size(), 1u) << "2 with 4 needs a companion who has fallen";
    EXPECT_EQ(card(2)->getteammatesBean(), 3);
}

TEST_F(CombinedSkills, FullBeansFireTheSkillOnEveryMonsterAndEndTheBattle) {
    ASSERT_NE(layer, nullptr);
    beans(3, 3, 0);
    // Forgets the sounds of the opening, so those counted below belong to this attack.
    SimpleAudioEngine::getInstance()->reset();
    layer->playerAttack();
    EXPECT_EQ(card(4)->getteammatesBean(), 0);
    stage.advance(0.3f);
    EXPECT_EQ(card(2)->getteammatesBean(), 1) << "3 paid, 1 gained";
    // The name's four glyphs sound at 1.2 to 2.1 s of the cut-in.
    stage.advance(2.2f);
    int glyphSounds = 0;
    for (int effect : effects())
        glyphSounds += effect == 3 ? 1 : 0;
    EXPECT_EQ(glyphSounds, 4);
    // The damage call at 5.0 s decides both monsters' fall; the hits land 1.8 s later.
    stage.advance(2.6f);
    // 0.3 + 2.2 + 2.6 = 5.1 s. Unlike a single attack, which is over only when its animation ends,
    // this one ends the battle at the damage call, before the hits at 6.8 s and the settlement at
    // 7.7 s.
    EXPECT_TRUE(layer->isBattleOver());
    EXPECT_TRUE(layer->getMonsterCards().empty());
    EXPECT_EQ(layer->getMonsterSlots()[0].asString(), "0|0");
    EXPECT_EQ(layer->getMonsterSlots()[2].asString(), "2|0");
    EXPECT_EQ(settlement(layer), nullptr);
    stage.advance(2.6f);
    ASSERT_NE(settlement(layer), nullptr) << "2.7 s after the damage call";
    EXPECT_EQ(settlement(layer)->getstarNum(), 3);
    // The list was empty at 5.1 s already; this looks for the picture itself, which has to leave
    // the stage as well.
    EXPECT_EQ(stage.findByPicture("portrait/monster_101.png"), nullptr) << "both monsters have left";
}

TEST_F(CombinedSkills, ADefenceAboveTheDamageBaseStillHurtsByTheDifference) {
    ASSERT_NE(layer, nullptr);
    monsterCard* first = layer->getMonsterCards()[0];
    first->setMonsterDefense(250);
    first->setMonsterHp(1000);
    // 200 - 250 is -50, and its size is what counts: 1000 becomes 950. The wait of 1.9 s just
    // passes the hit at 1.8 s.
    layer->CallFomA(200, 11);
    stage.advance(1.9f);
    EXPECT_EQ(first->getMonsterHp(), 1000 - 50);
}

TEST_F(CombinedSkills, AnAttackAtTheLargestIntegerStrikesWithTheLargestDamage) {
    ASSERT_NE(layer, nullptr);
    // As a float this rounds up to 2147483648, one above the largest int, so the damage has to be
    // limited before it is converted.
    card(2)->setteammatesAttack(2147483647.0f);
    beans(3, 3, 0);
    layer->playerAttack();
    // Just after the damage call at 5.0 s, when the fall of the monsters is already decided.
    stage.advance(5.1f);
    EXPECT_TRUE(layer->isBattleOver());
    EXPECT_TRUE(layer->getMonsterCards().empty());
}
