/*
 * Checks the local time offset under named zones and fixed offsets, and what a refused name leaves
 * behind. The chosen zone is shared state, so the tests end by going back to the system zone; the
 * parameterised ones do it in TearDown, which also runs after a failed assertion.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"

using namespace qoru;

namespace {

struct ZoneMoment {
    const char* zone;
    int64_t moment;
    // In seconds ahead of UTC, so zones west of it have negative values.
    int64_t offset;
};

class NamedZone : public testing::TestWithParam<ZoneMoment> {
protected:
    void TearDown() override { useSystemTimeZone(); }
};

} // namespace

TEST_P(NamedZone, GivesTheOffsetOfItsRulesAtThatMoment) {
    ASSERT_TRUE(setTimeZoneByName(GetParam().zone));
    EXPECT_EQ(localTimeOffset(GetParam().moment), GetParam().offset);
}

// 2027-01-01 00:00 UTC is winter in Berlin and New York; 2027-07-01 is summer; Shanghai keeps one offset.
INSTANTIATE_TEST_SUITE_P(Moments, NamedZone,
                         testing::Values(ZoneMoment{"Europe/Berlin", 1798761600, 3600},
                                         ZoneMoment{"Europe/Berlin", 1814486400, 7200},
                                         ZoneMoment{"America/New_York", 1798761600, -5 * 3600},
                                         ZoneMoment{"America/New_York", 1814486400, -4 * 3600},
                                         ZoneMoment{"Asia/Shanghai", 1798761600, 8 * 3600},
                                         ZoneMoment{"UTC", 1814486400, 0}));

TEST(TimeZone, NameOutsideTheZoneDataIsRefusedAndTheZoneStays) {
    // Named once, before the loop: each refusal must leave Shanghai's 28800 seconds in force, not
    // fall back to UTC or the system zone.
    ASSERT_TRUE(setTimeZoneByName("Asia/Shanghai"));
    for (const char* name :
         {"", "Nowhere/Town", "../../etc/passwd", "/etc/localtime", "Europe//Berlin", "Europe", "Asia/Shanghai; rm"}) {
        LogCapture log;
        EXPECT_FALSE(setTimeZoneByName(name)) << name;
        EXPECT_FALSE(log.lines().empty()) << name;
        EXPECT_EQ(localTimeOffset(1798761600), 8 * 3600) << name;
    }
    useSystemTimeZone();
}

TEST(TimeZone, FixedOffsetWinsOverANamedZoneUntilTheZoneIsNamedAgain) {
    ASSERT_TRUE(setTimeZoneByName("Asia/Shanghai"));
    setTimeZoneOffset(-3600);
    EXPECT_EQ(localTimeOffset(1798761600), -3600);
    // No call clears the fixed offset first; naming a zone is enough to drop it.
    ASSERT_TRUE(setTimeZoneByName("Europe/Berlin"));
    EXPECT_EQ(localTimeOffset(1798761600), 3600);
    useSystemTimeZone();
}
