/*
 * Checks the shared random source: seeds that repeat, queued values served ahead of the generator,
 * draws below a bound, and seeding from a setting or the clock. The source, the settings and the
 * device clock are all shared state, so the fixture resets the queue, the settings and the clock
 * after each test. Tests that compare draws seed the source themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"

using namespace qoru;

namespace {

class RandomTest : public testing::Test {
protected:
    void TearDown() override {
        random.clearQueue();
        Settings::shared().clear();
        useRealDeviceTime();
    }

    std::vector<int> draws(int count) {
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back(random.next());
        return values;
    }

    Random& random = Random::shared();
};

struct Seeding {
    const char* setting;
    // The seed the setting must come to; the fixed clock's value when the setting is not a number.
    uint32_t seed;
};

class SeedFromSettings : public RandomTest, public testing::WithParamInterface<Seeding> {};

} // namespace

TEST_F(RandomTest, OneSeedRepeatsItsDrawsAndAnotherDiffers) {
    random.seed(7);
    std::vector<int> first = draws(20);
    random.seed(7);
    EXPECT_EQ(draws(20), first);
    random.seed(8);
    EXPECT_NE(draws(20), first);
    for (int value : first) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, Random::MAX);
    }
}

TEST_F(RandomTest, QueuedValuesComeOutInOrderBeforeTheGenerator) {
    random.seed(3);
    // Taken first from the same seed, so that the last check can show the generator still at its
    // start after three queued values.
    std::vector<int> unqueued = draws(2);
    random.seed(3);
    random.queue({5, 0, 12});
    EXPECT_EQ(random.next(), 5);
    EXPECT_EQ(random.below(4), 0);
    EXPECT_EQ(random.below(10), 2) << "a queued value is taken modulo n";
    EXPECT_EQ(draws(2), unqueued) << "queued values use up no draw of the generator";
}

TEST_F(RandomTest, DrawBelowNothingGivesZeroWithALogLine) {
    for (int n : {0, -1, -1000}) {
        LogCapture log;
        EXPECT_EQ(random.below(n), 0) << n;
        EXPECT_EQ(log.lines().size(), 1u) << n;
    }
    random.seed(11);
    for (int i = 0; i < 200; ++i) {
        int value = random.below(6);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 6);
        float unit = random.unit();
        EXPECT_GE(unit, 0.0f);
        EXPECT_LT(unit, 1.0f);
    }
}

TEST_P(SeedFromSettings, SeedsFromTheSettingElseTheClock) {
    setDeviceTime(1798761600);
    // A case without text sets nothing, and the seed must then come from the clock fixed above.
    if (*GetParam().setting)
        Settings::shared().override("random.seed", GetParam().setting);
    random.seedFromSettings();
    std::vector<int> seeded = draws(5);
    random.seed(GetParam().seed);
    EXPECT_EQ(draws(5), seeded);
}

// "7x" must not pass for 7: a number with a tail falls back to the clock just as "seven" does.
INSTANTIATE_TEST_SUITE_P(Settings, SeedFromSettings,
                         testing::Values(Seeding{"7", 7}, Seeding{"", 1798761600u}, Seeding{"seven", 1798761600u},
                                         Seeding{"7x", 1798761600u}));
