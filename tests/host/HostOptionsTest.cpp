/*
 * Checks the start options of the host program: parseHostOptions turns a list of words into
 * HostOptions or gives nothing when one is malformed, and hostUsage must describe each option
 * tested here.
 */
#include <gtest/gtest.h>

#include "host/HostOptions.h"

using namespace qoru::host;

TEST(HostOptions, StartOptionsCarryTheSaveTheDateAndTheZone) {
    // An option and its value are separate words; only the value of --set is split further, at the
    // equals sign, into a key and a string.
    std::optional<HostOptions> options = parseHostOptions({"--save", "tests/e2e/a.save.json", "--clock", "1798761600",
                                                           "--tz", "Asia/Shanghai", "--set", "random.seed=7"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->saveFile, "tests/e2e/a.save.json");
    ASSERT_TRUE(options->clock);
    EXPECT_EQ(*options->clock, 1798761600);
    EXPECT_EQ(options->timeZone, "Asia/Shanghai");
    ASSERT_EQ(options->settings.size(), 1u);
    EXPECT_EQ(options->settings[0].first, "random.seed");
    EXPECT_EQ(options->settings[0].second, "7");
    EXPECT_FALSE(parseHostOptions({})->clock) << "the real clock when none is given";
}

TEST(HostOptions, TheLogGoesToAFileOnlyWhenOneIsNamed) {
    std::optional<HostOptions> options = parseHostOptions({"--log", "qoru.log", "--script", "a.txt"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->logFile, "qoru.log");
    EXPECT_EQ(parseHostOptions({})->logFile, "") << "standard error by default";
}

TEST(HostOptions, MalformedStartOptionsAreRefused) {
    // The clock takes plain digits within a limit: a sign, a word, an exponent and a 14-digit
    // number all fail. The other rows lack a value or give an empty one.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--clock", "-5"},
             {"--clock", "soon"},
             {"--clock", "1e9"},
             {"--clock", "99999999999999"},
             {"--clock"},
             {"--tz", ""},
             {"--save"},
             {"--log"},
             {"--log", ""},
         }) {
        // Keeps whatever the parser prints out of the test output. GoogleTest allows one such
        // capture at a time, so each round must end its own before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parseHostOptions(arguments)) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
        testing::internal::GetCapturedStderr();
    }
}

TEST(HostOptions, UsageNamesEveryOption) {
    std::string usage = hostUsage();
    // The blanks added around each entry make the match cover the whole option with its value
    // name, set in the usage text's column layout.
    for (const char* option : {"--frame WxH", "--assets DIR", "--data DIR", "--set key=value", "--script FILE",
                               "--save FILE", "--clock EPOCH", "--tz ZONE", "--log FILE"})
        EXPECT_NE(usage.find("  " + std::string(option) + " "), std::string::npos) << option;
}
