#include <gtest/gtest.h>

#include "platform/base/Value.h"

using namespace qoru;

struct TextToIntCase {
    const char* text;
    int expected;
};

class TextToInt : public testing::TestWithParam<TextToIntCase> {};

TEST_P(TextToInt, ReadsSignAndLeadingDigits) {
    EXPECT_EQ(Value(GetParam().text).asInt(), GetParam().expected);
    EXPECT_EQ(textToInt(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextToInt,
                         testing::Values(TextToIntCase{"-1", -1}, TextToIntCase{"12ab", 12}, TextToIntCase{"", 0},
                                         TextToIntCase{"+7", 7}, TextToIntCase{"  42", 42}, TextToIntCase{"abc", 0},
                                         TextToIntCase{"99999999999", 2147483647},
                                         TextToIntCase{"-99999999999", -2147483647 - 1}));

TEST(Value, ConvertsBetweenKinds) {
    EXPECT_EQ(Value(123).asString(), "123");
    EXPECT_EQ(Value(-5).asString(), "-5");
    EXPECT_EQ(Value(2.75).asInt(), 2);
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
    copy.asValueMap()["teammate1"].asValueMap()["hp"] = Value(11);
    EXPECT_EQ(valueAt(valueAt(original.asValueMap(), "teammate1").asValueMap(), "hp").asInt(), 10);
    EXPECT_NE(copy, original);
    copy.asValueMap()["teammate1"].asValueMap()["hp"] = Value(10);
    EXPECT_EQ(copy, original);
}

TEST(Value, NullTurnsIntoAContainerWhenWritten) {
    Value value;
    value.asValueMap()["k"] = Value("v");
    EXPECT_EQ(value.getType(), Value::Type::MAP);
    Value list;
    list.asValueVector().push_back(Value(1));
    EXPECT_EQ(list.asValueVector().size(), 1u);
}
