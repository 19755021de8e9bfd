/*
 * Checks how a Value converts between text, integers, floating point and containers. The
 * conversions tried here do not fail: text gives its leading number, numbers out of range stop at
 * the nearest limit, and a value of another kind reads as an empty container. Two parameterised
 * suites cover integers from tables of cases; the plain tests cover printing, comparison, lookups,
 * copies and writing into a null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/base/Value.h"

using namespace qoru;

struct TextToIntCase {
    const char* text;
    int expected;
};

class TextToInt : public testing::TestWithParam<TextToIntCase> {};

TEST_P(TextToInt, ReadsSignAndLeadingDigits) {
    EXPECT_EQ(Value(GetParam().text).asInt(), GetParam().expected);
    // The free function must agree with Value's own conversion on every row.
    EXPECT_EQ(textToInt(GetParam().text), GetParam().expected);
}

// Numbers too large stop at the limit instead of wrapping. The smallest int is written as
// -2147483647 - 1 because 2147483648 by itself does not fit an int.
INSTANTIATE_TEST_SUITE_P(Cases, TextToInt,
                         testing::Values(TextToIntCase{"-1", -1}, TextToIntCase{"12ab", 12}, TextToIntCase{"", 0},
                                         TextToIntCase{"+7", 7}, TextToIntCase{"  42", 42}, TextToIntCase{"abc", 0},
                                         TextToIntCase{"99999999999", 2147483647},
                                         TextToIntCase{"-99999999999", -2147483647 - 1}));

struct WideCase {
    Value value;
    int64_t wide;
    int narrow;
};

class WideIntegers : public testing::TestWithParam<WideCase> {};

TEST_P(WideIntegers, AreKeptWholeAndReadAsTheNearest32BitValue) {
    EXPECT_EQ(GetParam().value.asInt64(), GetParam().wide);
    EXPECT_EQ(GetParam().value.asInt(), GetParam().narrow);
}

// "9223372036854775808" is one past INT64_MAX and stays at that limit. A fraction is dropped, so
// 2215267200.5 reads 2215267200, and a NaN, which has no nearest integer, reads 0.
INSTANTIATE_TEST_SUITE_P(Cases, WideIntegers,
                         testing::Values(WideCase{Value(2215267200LL), 2215267200, INT32_MAX},
                                         WideCase{Value(-2215267200LL), -2215267200, INT32_MIN},
                                         WideCase{Value(INT64_MAX), INT64_MAX, INT32_MAX},
                                         WideCase{Value("2215267200"), 2215267200, INT32_MAX},
                                         WideCase{Value("9223372036854775807"), INT64_MAX, INT32_MAX},
                                         WideCase{Value("9223372036854775808"), INT64_MAX, INT32_MAX},
                                         WideCase{Value("-9223372036854775808"), INT64_MIN, INT32_MIN},
                                         WideCase{Value("-99999999999999999999x"), INT64_MIN, INT32_MIN},
                                         WideCase{Value(1e30), INT64_MAX, INT32_MAX},
                                         WideCase{Value(-1e30), INT64_MIN, INT32_MIN},
                                         WideCase{Value(2215267200.5), 2215267200, INT32_MAX},
                                         WideCase{Value(std::nan("")), 0, 0}, WideCase{Value(-12), -12, -12}));

TEST(Value, WideIntegersPrintAndCompareWhole) {
    EXPECT_EQ(Value(2215267200LL).asString(), "2215267200");
    EXPECT_EQ(Value(2215267200LL), Value(2215267200L));
    // 2215267200 - 4294967296 = -2079700096 has the same low 32 bits, so a comparison made after
    // narrowing would wrongly call the two equal.
    EXPECT_NE(Value(2215267200LL), Value(static_cast<int>(2215267200LL - 4294967296LL)));
    EXPECT_EQ(Value(5), Value(5LL));
    EXPECT_DOUBLE_EQ(Value(2215267200LL).asDouble(), 2215267200.0);
}

TEST(Value, ConvertsBetweenKinds) {
    EXPECT_EQ(Value(123).asString(), "123");
    EXPECT_EQ(Value(-5).asString(), "-5");
    EXPECT_EQ(Value(2.75).asInt(), 2);
    // Conversion cuts toward zero; rounding down would give -3.
    EXPECT_EQ(Value(-2.75).asInt(), -2);
    EXPECT_TRUE(Value("1").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value().asString(), "");
    EXPECT_DOUBLE_EQ(Value("1.5").asDouble(), 1.5);
}

TEST(Value, LookupsOfMissingKeysGiveNullWithoutInserting) {
    ValueMap map{{"a", Value(1)}};
    // A lookup through operator[] would add the key; the size check shows that valueAt() does not.
    EXPECT_TRUE(valueAt(map, "b").isNull());
    EXPECT_EQ(map.size(), 1u);
    ValueVector vector{Value(1)};
    EXPECT_TRUE(valueAt(vector, 5).isNull());
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
}

TEST(Value, NestedContainersCopyDeeplyAndCompareByContent) {
    ValueMap inner{{"hp", Value(10)}};
    Value original(ValueMap{{"teammate1", Value(inner)}, {"list", Value(ValueVector{Value("a"), Value(2)})}});
    Value copy = original;
    // Written two levels down, where a copy that shared its inner map would change the original
    // too.
    copy.asValueMap()["teammate1"].asValueMap()["hp"] = Value(11);
    EXPECT_EQ(valueAt(valueAt(original.asValueMap(), "teammate1").asValueMap(), "hp").asInt(), 10);
    EXPECT_NE(copy, original);
    // Equal content is enough for equality again, although the two hold separate maps.
    copy.asValueMap()["teammate1"].asValueMap()["hp"] = Value(10);
    EXPECT_EQ(copy, original);
}

TEST(Value, NullTurnsIntoAContainerWhenWritten) {
    Value value;
    // Asking a null for a writable container turns it into one, so nested data can be built
    // without setting a kind first.
    value.asValueMap()["k"] = Value("v");
    EXPECT_EQ(value.getType(), Value::Type::MAP);
    Value list;
    list.asValueVector().push_back(Value(1));
    EXPECT_EQ(list.asValueVector().size(), 1u);
}
