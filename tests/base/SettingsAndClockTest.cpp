/*
 * Checks that settings load from key-value text and that the device clock can be fixed and moved
 * by hand.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "support/TestFolder.h"

using namespace qoru;

TEST(Settings, ReadsKeyValueLinesAndKeepsOverrides) {
    TestFolder folder;
    std::string path = folder.path() + "/qoru.conf";
    std::ofstream(path) << "# comment\nstore.key = abc def \nserver.port=8080\nnoequals\nflag = true\n";
    Settings settings;
    // Set before the load, so 9090 outliving the file's 8080 shows that loading does not replace
    // an override.
    settings.override("server.port", "9090");
    LogCapture log;
    ASSERT_TRUE(settings.load(path));
    // The space around the key and the value is cut, while the one inside the value stays.
    EXPECT_EQ(settings.getString("store.key"), "abc def");
    EXPECT_EQ(settings.getInt("server.port"), 9090);
    EXPECT_TRUE(settings.getBool("flag"));
    EXPECT_EQ(settings.getInt("missing", 7), 7);
    EXPECT_TRUE(log.contains("has no '='"));
}

TEST(Settings, MissingFileIsReportedNotFatal) {
    Settings settings;
    LogCapture log;
    EXPECT_FALSE(settings.load("/nonexistent/qoru.conf"));
    EXPECT_TRUE(log.contains("cannot read"));
}

TEST(Clock, CanBeFixedAndAdvanced) {
    setDeviceTime(1000);
    EXPECT_EQ(deviceTime(), 1000);
    advanceDeviceTime(86400);
    EXPECT_EQ(deviceTime(), 87400);
    useRealDeviceTime();
    EXPECT_GT(deviceTime(), 1700000000);
}
