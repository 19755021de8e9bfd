/*
 * Checks the JSON reader and writer of the save store, whose strings are sequences of bytes and
 * not of Unicode characters. Most tests parse a text, look at the values and write it again, since
 * stored text must keep its order, duplicates and bytes. Parsing has a lenient default and a
 * strict form, chosen by the second argument, and the output has a compact and an indented form.
 */
#include <gtest/gtest.h>

#include "core/StoreJson.h"

namespace {

std::string compactOf(const std::string& text) { return StoreJson::string(text).write(); }

} // namespace

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string written;
};

class StoreJsonEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(StoreJsonEscaping, EscapesByteByByteAndReadsBackTheSameBytes) {
    EXPECT_EQ(compactOf(GetParam().bytes), GetParam().written);
    auto read = StoreJson::parse(GetParam().written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getString(), GetParam().bytes);
}

// The expected texts are raw strings, so a backslash in them is really in the output. Slash and
// delete are escaped too, although JSON does not require it, and hex digits are upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreJsonEscaping,
    testing::Values(EscapeCase{"plain", "abc 123", "\"abc 123\""}, EscapeCase{"quote", "a\"b", R"("a\"b")"},
                    EscapeCase{"backslash", "a\\b", R"("a\\b")"}, EscapeCase{"slash", "a/b", R"("a\/b")"},
                    EscapeCase{"controls", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                    EscapeCase{"otherControl", std::string("\x01\x1F", 2), R"("\u0001\u001F")"},
                    EscapeCase{"delete", "\x7F", R"("\u007F")"},
                    EscapeCase{"nul", std::string("a\0b", 3), R"("a\u0000b")"},
                    // 殿下 in UTF-8: one upper-case escape per byte.
                    EscapeCase{"chinese", "\xE6\xAE\xBF\xE4\xB8\x8B", R"("\u00E6\u00AE\u00BF\u00E4\u00B8\u008B")"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(StoreJson, UEscapeReadsTheByteOfItsLastTwoDigits) {
    auto lenient = StoreJson::parse(R"("\u4e2d\u00e4")");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->getString(), "\x2D\xE4");
    EXPECT_FALSE(StoreJson::parse(R"("\u4e2d")", true));
    EXPECT_TRUE(StoreJson::parse(R"("\u00e4")", true));
}

// Both members named "b" stay in the document and are written back in place. A lookup gives the
// first, the array, not the later true.
TEST(StoreJson, CompactTextKeepsMemberOrderAndFindsTheFirstOfTwoNames) {
    auto document = StoreJson::parse(R"( { "time" : 5, "b" : [ 1 , -2, "x" ], "a" : { } , "b" : true, "n": null } )");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->write(), R"({"time":5,"b":[1,-2,"x"],"a":{},"b":true,"n":null})");
    ASSERT_NE(document->find("b"), nullptr);
    EXPECT_TRUE(document->find("b")->isArray());
    EXPECT_EQ(document->find("c"), nullptr);

    // Assigning through the found pointer changes the value where it stands, so the member keeps
    // its position.
    document->find("time")->assign(StoreJson::string("now"));
    EXPECT_EQ(document->write(), R"({"time":"now","b":[1,-2,"x"],"a":{},"b":true,"n":null})");
}

TEST(StoreJson, LargeObjectsFindTheFirstMemberThroughTheirIndex) {
    StoreJson document = StoreJson::object();
    // Each name occurs twice: "k7" is added with 7 and again with 57, and the lookup must give 7.
    for (int n = 0; n < 100; ++n)
        document.append("k" + std::to_string(n % 50), StoreJson::integer(n));
    ASSERT_NE(document.find("k7"), nullptr);
    EXPECT_EQ(document.find("k7")->getInteger(), 7);
    // Added after lookups have been made, so an index built earlier must still take in new
    // members.
    document.append("late", StoreJson::integer(1));
    ASSERT_NE(document.find("late"), nullptr);
    EXPECT_EQ(document.find("nothing"), nullptr);
}

TEST(StoreJson, IntegersKeep64BitsAndRealsTheirWholePart) {
    // The first number is 2^53 + 1, which a double cannot hold, so integers must not pass through
    // one. The second lies beyond 32 bits. Reals lose their fraction: 2.75 reads as 2.
    auto document = StoreJson::parse(R"([9007199254740993,-4294967297,2.75,-1e3])");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->children()[0].getInteger(), 9007199254740993LL);
    EXPECT_EQ(document->children()[1].getInteger(), -4294967297LL);
    EXPECT_EQ(document->children()[2].getInteger(), 2);
    EXPECT_EQ(document->children()[3].getInteger(), -1000);
}

class StoreJsonRejects : public testing::TestWithParam<std::string> {};

TEST_P(StoreJsonRejects, TextThatIsNotOneWholeValue) { EXPECT_FALSE(StoreJson::parse(GetParam())) << GetParam(); }

// The thousand brackets must end in a refusal, not in exhausted recursion. The last text is a
// complete object of seven bytes followed by a zero byte, which counts as trailing text because
// the length is given.
INSTANTIATE_TEST_SUITE_P(Cases, StoreJsonRejects,
                         testing::Values("", "   ", "{", R"({"a":1)", "[1,]", R"({"a" 1})", "{}x", R"("abc)", R"("\q")",
                                         R"("\u12")", "tru", "-", std::string(1000, '['),
                                         std::string("{\"a\":1}\0", 8)));

TEST(StoreJson, IndentedTextShowsUtf8AndReadsBackTheSame) {
    auto document = StoreJson::parse(R"({"name":"\u00E6\u00AE\u00BF\u00E4\u00B8\u008B","list":[1,"a\/b"],"e":[]})");
    ASSERT_TRUE(document);
    std::string indented = document->writeIndented();
    // The indented form shows the name as plain UTF-8 bytes where the compact one escapes each
    // byte. Strict parsing must accept both, so that rewriting gives the same compact text.
    EXPECT_NE(indented.find("\"\xE6\xAE\xBF\xE4\xB8\x8B\""), std::string::npos);
    EXPECT_NE(indented.find("\n  \"list\": [\n    1,\n"), std::string::npos);
    auto again = StoreJson::parse(indented, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->write(), document->write());
}
