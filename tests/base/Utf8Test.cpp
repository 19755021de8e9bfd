/*
 * Checks that well-formed UTF-8 sequences stay whole and malformed ones are taken byte by byte, in
 * counting, cutting and decoding.
 */
#include <gtest/gtest.h>

#include "platform/base/Utf8.h"

using namespace qoru;

TEST(Utf8, EveryByteBelongsToOneCharacterEvenWhenMalformed) {
    EXPECT_EQ(utf8Length("殿下ok"), 4u);
    EXPECT_EQ(utf8Length("\xe6\xae"), 2u) << "a cut sequence counts byte by byte";
    EXPECT_EQ(utf8Length("\xc0\x80"), 2u) << "an overlong form is not a character";
    // The second argument is a byte offset: 1 steps over the one-byte "a" to the first byte of a
    // three-byte character.
    EXPECT_EQ(utf8SequenceLength("a殿", 1), 3u);
    EXPECT_EQ(utf8SequenceLength("\xed\xa0\x80", 0), 1u) << "surrogates are refused";
}

TEST(Utf8, PrefixCutsWholeCharacters) {
    EXPECT_EQ(utf8Prefix("殿下好", 2), "殿下");
    EXPECT_EQ(utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(utf8Prefix("殿下", 0), "");
}

TEST(Utf8, DecodingReplacesEachBadByte) {
    EXPECT_EQ(decodeUtf8("a\xe6\xae\xbf"), (std::vector<char32_t>{'a', 0x6BBF}));
    EXPECT_EQ(decodeUtf8("\xe6\xae"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
    EXPECT_EQ(decodeUtf8("\xc0\x80"), (std::vector<char32_t>{0xFFFD, 0xFFFD})) << "overlong forms are refused";
    EXPECT_EQ(utf8Length("殿下ok"), 4u);
    EXPECT_EQ(encodeUtf8(0x1F600), "\xf0\x9f\x98\x80");
}
