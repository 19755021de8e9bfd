#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle/attackLayer.h"

namespace {

struct DamageCase {
    float attack;
    float defense;
    bool crit;
    int draw;
    int expected;
};

} // namespace

TEST(BattleRules, DamageIsTruncatedAndANegativeOneIsReplacedByADraw) {
    const DamageCase cases[] = {
        {10.7f, 10.2f, false, 0, 0},  // 0.5 truncates to 0
        {10.0f, 12.0f, false, 5, 35}, // negative: 30 + 5 % 20
        {10.0f, 12.0f, false, 39, 49},
        {10.0f, 10.5f, false, 7, 0}, // -0.5 truncates to 0, which is not negative
        {50.0f, 30.0f, true, 0, 70}, // a critical hit doubles the attack
        {40.0f, 12.0f, false, 0, 28},
        {10.0f, 30.0f, true, 20, 30}, // a critical hit can be negative too
        // Attacks of a damaged save beyond the integer range stop at its limit, or count as negative.
        {2147483647.0f, 0.0f, true, 0, INT_MAX},
        {3e9f, 1.0f, false, 0, INT_MAX},
        {-2147483648.0f, 0.0f, true, 3, 33},
    };
    for (const DamageCase& c : cases) {
        int draws = 0;
        int damage = attackLayer::damageOf(c.attack, c.defense, c.crit, [&] {
            ++draws;
            return c.draw;
        });
        EXPECT_EQ(damage, c.expected) << c.attack << " against " << c.defense << (c.crit ? " crit" : "");
        // Only a negative result takes a draw, so the random sequence of a battle stays the same.
        EXPECT_EQ(draws, c.attack * (c.crit ? 2 : 1) - c.defense <= -1 ? 1 : 0);
    }
}

TEST(BattleRules, StarsCountTheCompanionsThatFell) {
    struct Case {
        int tookPart;
        int fell;
        int stars;
    };
    const Case cases[] = {{1, 0, 3}, {1, 1, 0}, {2, 1, 2}, {2, 2, 0}, {4, 0, 3},
                          {4, 1, 2}, {4, 2, 1}, {4, 3, 1}, {4, 4, 0}, {3, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(attackLayer::starsFor(c.tookPart, c.fell), c.stars)
            << c.tookPart << " took part, " << c.fell << " fell";
}

TEST(BattleRules, FlyersTurnTowardTheirTargetWithoutANaN) {
    using qoru::Vec2;
    // A companion's flyer turns by a negative angle or not at all.
    EXPECT_FLOAT_EQ(attackLayer::companionFlyerTurn(Vec2(100, 200), Vec2(100, 600)), 0);
    EXPECT_FLOAT_EQ(attackLayer::companionFlyerTurn(Vec2(100, 200), Vec2(500, 200)), -90);
    EXPECT_FLOAT_EQ(attackLayer::companionFlyerTurn(Vec2(500, 200), Vec2(100, 600)), -45);
    EXPECT_FLOAT_EQ(attackLayer::companionFlyerTurn(Vec2(100, 200), Vec2(100, 200)), 0);
    // A monster's flyer turns toward the side its target stands on.
    EXPECT_FLOAT_EQ(attackLayer::monsterFlyerTurn(Vec2(300, 600), Vec2(100, 400)), -45);
    EXPECT_FLOAT_EQ(attackLayer::monsterFlyerTurn(Vec2(100, 600), Vec2(300, 400)), 45);
    EXPECT_FLOAT_EQ(attackLayer::monsterFlyerTurn(Vec2(100, 400), Vec2(300, 400)), 90);
    float same = attackLayer::monsterFlyerTurn(Vec2(100, 400), Vec2(100, 400));
    EXPECT_FALSE(std::isnan(same));
    EXPECT_FLOAT_EQ(same, 0);
}
