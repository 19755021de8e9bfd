/*
 * Checks VeyClass's helpers for text, points, regular expressions, sorting, dates, screen origin
 * and wide strings, largely through tables of input and expected result. Some of them depend on
 * state shared by the whole process: the device clock and time zone, the origin point kept by
 * VeyClass::shared(), and JavaHost's answers. The tests that set such state put it back, since a
 * leftover would change what later tests see.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VeyClass.h"
#include "platform/base/Clock.h"
#include "platform/engine/GLView.h"
#include "platform/java/JavaHost.h"
#include "support/Stage.h"

using namespace qoru;

struct SplitCase {
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

class VeyClassSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(VeyClassSplit, KeepsEmptyPieces) {
    EXPECT_EQ(VeyClass::splitToVector(GetParam().text, GetParam().separator), GetParam().pieces);
    // Pieces that look like numbers must stay text: "1" becomes a STRING value, not an integer.
    ValueVector values = VeyClass::splitToValueVector(GetParam().text, GetParam().separator);
    ASSERT_EQ(values.size(), GetParam().pieces.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].getType(), Value::Type::STRING);
        EXPECT_EQ(values[i].asString(), GetParam().pieces[i]);
    }
}

// There is one piece more than there are separators. "a,,b," has three commas and gives four
// pieces, two of them empty, and an empty text gives one empty piece, not an empty list.
INSTANTIATE_TEST_SUITE_P(Texts, VeyClassSplit,
                         ::testing::Values(SplitCase{"a,,b,", ",", {"a", "", "b", ""}}, SplitCase{"", ",", {""}},
                                           SplitCase{"1||2||3", "||", {"1", "2", "3"}},
                                           SplitCase{"no separator", ";", {"no separator"}}));

TEST(VeyClass, ReplacingContinuesBehindTheReplacement) {
    std::string text = "aa";
    // Each "a" becomes "aa", giving "aaaa". A search that resumed at the start of the replacement
    // would find its own output and never end. The text is changed in place as well as returned.
    EXPECT_EQ(VeyClass::replace(text, "a", "aa"), "aaaa");
    EXPECT_EQ(text, "aaaa");
    std::string line = "a\r\nb\n";
    VeyClass::replace(line, "\n", "");
    EXPECT_EQ(line, "a\rb");
    std::string same = "abc";
    // An empty search text would match at every position, so it has to count as nothing to
    // replace.
    EXPECT_EQ(VeyClass::replace(same, "", "x"), "abc");
}

struct PointCase {
    std::string text;
    float x, y;
};

class VeyClassPoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(VeyClassPoint, ParsesBracedPairs) {
    Vec2 point = VeyClass::stringToPointFunc(GetParam().text);
    EXPECT_FLOAT_EQ(point.x, GetParam().x);
    EXPECT_FLOAT_EQ(point.y, GetParam().y);
}

// In "{1,2,3}" y is what follows the last comma, while x reads "1,2" only as far as its number
// goes, giving 1 and 3. A text without braces gives (0, 0), which a caller can't tell from a real
// origin.
INSTANTIATE_TEST_SUITE_P(Texts, VeyClassPoint,
                         ::testing::Values(PointCase{"{12.5,-3}", 12.5f, -3}, PointCase{"{ 1, 2 }", 1, 2},
                                           PointCase{"{1,2,3}", 1, 3}, PointCase{"12,5", 0, 0}, PointCase{"", 0, 0}));

TEST(VeyClass, PointsWriteAsTheyRead) {
    // Numbers are written without padding zeros: 12.5 and -3, not 12.500000 and -3.000000.
    EXPECT_EQ(VeyClass::PointToStringFunc(Vec2(12.5f, -3)), "{12.5,-3}");
    Vec2 back = VeyClass::stringToPointFunc(VeyClass::PointToStringFunc(Vec2(640, 960)));
    EXPECT_FLOAT_EQ(back.x, 640);
    EXPECT_FLOAT_EQ(back.y, 960);
}

TEST(VeyClass, RegexSearchGivesTheMatchThenTheGroups) {
    EXPECT_EQ(VeyClass::regexSearch("hp=12;atk=5", "hp=([0-9]+);atk=([0-9]+)"),
              (std::vector<std::string>{"hp=12;atk=5", "12", "5"}));
    // A group that took no part still fills its place with an empty string, so group n is found at
    // index n: "b" stays at 2 though (x)? matched nothing.
    EXPECT_EQ(VeyClass::regexSearch("ab", "a(x)?(b)"), (std::vector<std::string>{"ab", "", "b"}));
    EXPECT_EQ(VeyClass::regexSearch("{,5}", "\\{(.*),(.*)\\}"), (std::vector<std::string>{"{,5}", "", "5"}));
    EXPECT_EQ(VeyClass::regexSearch("k", "(y)?(z)?k"), (std::vector<std::string>{"k", "", ""}));
    EXPECT_TRUE(VeyClass::regexSearch("abc", "x").empty());
    // "(" is not a valid expression. It has to give the same empty list as no match, without an
    // exception reaching the caller.
    EXPECT_TRUE(VeyClass::regexSearch("abc", "(").empty());
}

struct SortCase {
    std::vector<int> input;
    std::vector<int> sorted;
};

class VeyClassSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(VeyClassSort, SortsAscending) {
    // Sorting works in place and the parameter is const, so the test sorts a copy.
    std::vector<int> list = GetParam().input;
    VeyClass::quickSort(list);
    EXPECT_EQ(list, GetParam().sorted);
}

INSTANTIATE_TEST_SUITE_P(Lists, VeyClassSort,
                         ::testing::Values(SortCase{{3, 1, 2, 1}, {1, 1, 2, 3}}, SortCase{{}, {}}, SortCase{{7}, {7}},
                                           SortCase{{5, 4, 3, 2, 1, 0, -1}, {-1, 0, 1, 2, 3, 4, 5}},
                                           SortCase{{2, 2, 2}, {2, 2, 2}}));

TEST(VeyClass, SortingValuesWritesIntegersBack) {
    ValueVector list{Value("10"), Value("9"), Value(3)};
    // Values are compared as numbers; as text, "10" would come before "9". The strings are
    // replaced by integers, so a caller loses their original type.
    VeyClass::quickSort(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value(3));
    EXPECT_EQ(list[1], Value(9));
    EXPECT_EQ(list[2], Value(10));
    EXPECT_EQ(list[2].getType(), Value::Type::INTEGER);
}

TEST(VeyClass, MembershipComparesTextForms) {
    EXPECT_TRUE(VeyClass::containsValueVector({Value("3")}, Value(3)));
    EXPECT_TRUE(VeyClass::containsValueVector({Value(5)}, Value("5")));
    // Equal numbers are not enough: 5 has the text form "5", which differs from "05".
    EXPECT_FALSE(VeyClass::containsValueVector({Value(5)}, Value("05")));
    EXPECT_TRUE(VeyClass::isContainsKeyforMap({{"27", Value(34)}}, "27"));
    EXPECT_FALSE(VeyClass::isContainsKeyforMap({{"27", Value(34)}}, "28"));
    EXPECT_TRUE(VeyClass::contains({"a", "b"}, "b"));
}

TEST(VeyClass, AssetPathsTakeTheirPrefix) {
    // The prefix depends on the function and not on the path: zh-cn/ here, zh-tw/ for the CSV
    // path.
    EXPECT_EQ(VeyClass::LocalLanguages("data/monster.plist"), "zh-cn/data/monster.plist");
    EXPECT_EQ(VeyClass::LocalCSVPath("csv/reward.csv"), "zh-tw/csv/reward.csv");
}

TEST(VeyClass, MergingAddsIntegersAsText) {
    ValueMap into{{"a", Value(1)}, {"b", Value("2")}};
    // "b" is in both maps, so 2 + 3 is stored as the text "5". "c" is new and is taken over, and
    // "a", which only the target has, stays an integer.
    VeyClass::mergeDic(into, {{"b", Value(3)}, {"c", Value("4")}});
    EXPECT_EQ(into["a"], Value(1));
    EXPECT_EQ(into["b"], Value("5"));
    EXPECT_EQ(into["c"], Value("4"));
}

class VeyClassTime : public ::testing::Test {
protected:
    // A fixed zone keeps the expected days the same on any machine.
    void SetUp() override { setTimeZoneOffset(8 * 3600); }
    void TearDown() override {
        useRealDeviceTime();
        useSystemTimeZone();
    }
};

// 2026-03-14 00:00 at UTC+8 is 2026-03-13 16:00 UTC.
constexpr int64_t localMidnight = 1773417600;

TEST_F(VeyClassTime, TodayIsTheLocalMidnightThatBeganIt) {
    setDeviceTime(localMidnight + 23 * 3600 + 59 * 60);
    EXPECT_EQ(VeyClass::getNowTime(), localMidnight + 23 * 3600 + 59 * 60);
    EXPECT_EQ(VeyClass::getTodayTime(), localMidnight);
    // Midnight belongs to the day it begins, and one second earlier the answer is a full day back,
    // 1773331200. Rounding the UTC time down to 86400 would give 08:00 local time instead.
    setDeviceTime(localMidnight);
    EXPECT_EQ(VeyClass::getTodayTime(), localMidnight);
    setDeviceTime(localMidnight - 1);
    EXPECT_EQ(VeyClass::getTodayTime(), localMidnight - 86400);
}

TEST_F(VeyClassTime, TimestampIsTheLocalDate) {
    // Month and day are written without a leading zero.
    EXPECT_EQ(VeyClass::getTimestamp(localMidnight), "2026年3月14日");
    EXPECT_EQ(VeyClass::getTimestamp(localMidnight - 1), "2026年3月13日");
}

struct OriginCase {
    const char* name;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    Vec2 origin;
};

class VeyClassOrigin : public ::testing::TestWithParam<OriginCase> {
protected:
    void TearDown() override { VeyClass::shared()->forgetOriginPoint(); }
};

TEST_P(VeyClassOrigin, CentresTheDesignAreaInTheVisibleArea) {
    // The origin is worked out at the first request and kept until forgotten, so it must be
    // dropped before each screen is tried.
    VeyClass::shared()->forgetOriginPoint();
    Stage stage(GetParam().frame, GetParam().design, GetParam().policy);
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    EXPECT_NEAR(origin.x, GetParam().origin.x, 0.01);
    EXPECT_NEAR(origin.y, GetParam().origin.y, 0.01);
}

// The origin is half of what the visible area has beyond 640x960. For "tall" the scale is 1080 /
// 640 = 1.6875 and 1920 / 1.6875 = 1137.8, taken as 1138, so y = (1138 - 960) / 2 = 89. For "wide"
// it is 2048 / 960 = 2.133, the width is 720 and x = 40.
INSTANTIATE_TEST_SUITE_P(
    Screens, VeyClassOrigin,
    ::testing::Values(OriginCase{"tall", Size(1080, 1920), Size(640, 960), ResolutionPolicy::FIXED_WIDTH, Vec2(0, 89)},
                      OriginCase{"wide", Size(1536, 2048), Size(640, 960), ResolutionPolicy::FIXED_HEIGHT, Vec2(40, 0)},
                      OriginCase{"exact", Size(640, 960), Size(640, 960), ResolutionPolicy::FIXED_HEIGHT, Vec2(0, 0)},
                      // A visible width a hair off 640 is still the whole width.
                      OriginCase{"almostExact", Size(640.3f, 1136), Size(640.3f, 1136), ResolutionPolicy::SHOW_ALL,
                                 Vec2(0, 88)}),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

TEST(VeyClassOriginKept, ALaterChangeOfTheVisibleSizeKeepsTheFirstOrigin) {
    VeyClass::shared()->forgetOriginPoint();
    Stage stage(Size(1080, 1920), Size(640, 960), ResolutionPolicy::FIXED_WIDTH);
    Vec2 first = VeyClass::shared()->getOriginPoint();
    // The scale is now 1920 / 960 = 2 and the visible area 540x960, so an origin worked out afresh
    // would no longer have y = 89.
    stage.view()->setDesignResolutionSize(640, 960, ResolutionPolicy::FIXED_HEIGHT);
    Vec2 second = VeyClass::shared()->getOriginPoint();
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    VeyClass::shared()->forgetOriginPoint();
}

TEST(VeyClassLanguage, IsTheJavaSidesCode) {
    JavaHost::shared().reset();
    JavaHost::shared().set("getLanguage", "2");
    EXPECT_EQ(VeyClass::getLanguageType(), 2);
    JavaHost::shared().removeMethod("getLanguage");
    // With no Java method to answer, the result is -1, which is distinct from the code 2 above.
    EXPECT_EQ(VeyClass::getLanguageType(), -1);
    JavaHost::shared().reset();
}

TEST(VeyClassWideText, RoundTripsChineseAndReplacesWhatIsNoCharacter) {
    // UnicodeToUTF8 takes UTF-8 bytes and returns wide characters; UTF8ToUnicode goes the other
    // way.
    std::wstring wide = VeyClass::UnicodeToUTF8("殿下a");
    EXPECT_EQ(wide, std::wstring({L'\x6BBF', L'\x4E0B', L'a'}));
    EXPECT_EQ(VeyClass::UTF8ToUnicode(wide), "殿下a");
    // The sequence lacks its third byte, and each of the two stray bytes gives its own U+FFFD.
    EXPECT_EQ(VeyClass::UnicodeToUTF8("\xe6\xae"), std::wstring({L'\xFFFD', L'\xFFFD'}));
    // 0xD800 is half of a surrogate pair and no character by itself, so it is written as U+FFFD,
    // whose UTF-8 form is these three bytes.
    EXPECT_EQ(VeyClass::UTF8ToUnicode(std::wstring({static_cast<wchar_t>(0xD800)})), "\xef\xbf\xbd");
}
