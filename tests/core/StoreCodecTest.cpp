/*
 * Pins down the text form of the save store: RC4 over the bytes, then base64 broken into lines.
 * Base64 and RC4 are first tested apart against known answers, then together through the store
 * functions. The small helpers turn strings into the pointer and length calls of the codec.
 * Pseudo-random input comes from fixed seeds, so each run sees the same bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/StoreCodec.h"

namespace {

std::string encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::optional<std::string> decode(const std::string& text) { return base64_decode(text.data(), text.size()); }

// The loop variable is unsigned so that bytes from 0x80 up stay positive when shifted; 0xBB then
// gives "BB" and not an index below zero.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// `text` is taken by value because the cipher overwrites its buffer. A fresh state for each call
// starts the keystream at its beginning, so the same call also deciphers.
std::string rc4With(const std::string& key, std::string text) {
    rc4_state state;
    prepare_key(reinterpret_cast<const unsigned char*>(key.data()), key.size(), &state);
    rc4(reinterpret_cast<unsigned char*>(text.data()), text.size(), &state);
    return text;
}

// Yields zero bytes and bytes above 0x7F as well, which text samples would not cover.
std::string bytesOf(size_t count, unsigned seed = 7) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string line72(const std::string& encoded) { return encoded.substr(0, 72); }

} // namespace

struct LayoutCase {
    size_t inputBytes;
    std::string expectedShape; // 'x' for any base64 character
};

class Base64Layout : public testing::TestWithParam<LayoutCase> {};

// Each character other than a line break or padding is reduced to 'x', so the layout is compared
// apart from the content; decoding then checks the content.
TEST_P(Base64Layout, BreaksAfterEvery72CharactersAndAfterTheLastLine) {
    std::string input = bytesOf(GetParam().inputBytes);
    std::string encoded = encode(input);
    std::string shape;
    for (char c : encoded)
        shape += (c == '\n' || c == '=') ? c : 'x';
    EXPECT_EQ(shape, GetParam().expectedShape);
    EXPECT_EQ(decode(encoded), input);
}

// 54 bytes are 18 groups of three, exactly 72 characters, so the line is full and one break
// follows, with no empty line after it. With 55 bytes the odd one opens a new line as "xx==".
// Empty input gives no break at all.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Base64Layout,
    testing::Values(LayoutCase{0, ""}, LayoutCase{1, "xx==\n"}, LayoutCase{2, "xxx=\n"}, LayoutCase{3, "xxxx\n"},
                    LayoutCase{54, std::string(72, 'x') + "\n"}, LayoutCase{55, std::string(72, 'x') + "\nxx==\n"},
                    LayoutCase{108, std::string(72, 'x') + "\n" + std::string(72, 'x') + "\n"},
                    LayoutCase{110, std::string(72, 'x') + "\n" + std::string(72, 'x') + "\nxxx=\n"}));

struct Rfc4648Case {
    std::string bytes;
    std::string text;
};

class Base64Rfc4648 : public testing::TestWithParam<Rfc4648Case> {};

TEST_P(Base64Rfc4648, MatchesThePublishedVectors) {
    // The encoder ends its last line with a break, which the published vectors lack; empty text
    // gets none.
    std::string expected = GetParam().text.empty() ? "" : GetParam().text + "\n";
    EXPECT_EQ(encode(GetParam().bytes), expected);
    EXPECT_EQ(decode(GetParam().text), GetParam().bytes);
}

// The last vector produces '+' and '/', the two characters outside letters and digits.
INSTANTIATE_TEST_SUITE_P(Vectors, Base64Rfc4648,
                         testing::Values(Rfc4648Case{"", ""}, Rfc4648Case{"f", "Zg=="}, Rfc4648Case{"fo", "Zm8="},
                                         Rfc4648Case{"foo", "Zm9v"}, Rfc4648Case{"foob", "Zm9vYg=="},
                                         Rfc4648Case{"fooba", "Zm9vYmE="}, Rfc4648Case{"foobar", "Zm9vYmFy"},
                                         Rfc4648Case{"\xFB\xFF", "+/8="}));

struct DecodeCase {
    const char* name;
    std::string text;
    std::optional<std::string> bytes;
};

class Base64Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decoding, IsLenientAboutEverythingButTheGroupCount) {
    EXPECT_EQ(decode(GetParam().text), GetParam().bytes) << GetParam().name;
}

// Characters outside the alphabet are skipped, and what remains must come in fours, with '='
// counted. In "Zg==Zg==" the first padding turns into two zero bytes and just the final padding
// shortens the result: f, 0, 0, f. In "Z=9v" the values 25, 0, 61, 47 form the bytes 0x64, 0x0F,
// 0x6F. Noise alone leaves no groups and so decodes to empty text, not to an error.
INSTANTIATE_TEST_SUITE_P(Cases, Base64Decoding,
                         testing::Values(DecodeCase{"crlf", "Zm9v\r\nYmFy\r\n", "foobar"},
                                         DecodeCase{"spaces", " Zm 9v\tYm Fy ", "foobar"},
                                         DecodeCase{"noBreaks", "Zm9vYmFy", "foobar"},
                                         DecodeCase{"oneEquals", "Zm8=", "fo"}, DecodeCase{"twoEquals", "Zg==", "f"},
                                         DecodeCase{"twoPaddedGroups", "Zg==Zg==", std::string("f\0\0f", 4)},
                                         DecodeCase{"equalsInsideCountsAsZero", "Z=9v", std::string("d\x0Fo", 3)},
                                         DecodeCase{"notAMultipleOfFour", "Zm9vY", std::nullopt},
                                         DecodeCase{"truncatedPadding", "Zg=", std::nullopt},
                                         DecodeCase{"empty", "", ""}, DecodeCase{"onlyNoise", "\n\r !*", ""}),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Base64, LongInputKeepsEveryLineAt72Characters) {
    // 300000 bytes make 400000 characters: 5555 full lines and a last one of 40.
    std::string input = bytesOf(300000);
    std::string encoded = encode(input);
    size_t start = 0;
    while (start < encoded.size()) {
        size_t end = encoded.find('\n', start);
        // A missing final break has to stop the test: `end + 1` would wrap round to 0 and the loop
        // would start again for ever.
        ASSERT_NE(end, std::string::npos);
        // Lines before the last must be full; the last may be shorter but not empty.
        if (end + 1 < encoded.size())
            ASSERT_EQ(end - start, 72u);
        else
            ASSERT_GT(end - start, 0u);
        start = end + 1;
    }
    EXPECT_EQ(line72(encoded).size(), 72u);
    EXPECT_EQ(decode(encoded), input);
}

struct Rc4Case {
    std::string key;
    std::string plain;
    std::string cipherHex;
};

class Rc4Vectors : public testing::TestWithParam<Rc4Case> {};

TEST_P(Rc4Vectors, MatchKnownAnswers) {
    EXPECT_EQ(hex(rc4With(GetParam().key, GetParam().plain)), GetParam().cipherHex);
}

INSTANTIATE_TEST_SUITE_P(Published, Rc4Vectors,
                         testing::Values(Rc4Case{"Key", "Plaintext", "BBF316E8D940AF0AD3"},
                                         Rc4Case{"Wiki", "pedia", "1021BF0420"},
                                         Rc4Case{"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
                                         // 40-bit key 0x0102030405, keystream from offset 0 (zero plaintext).
                                         Rc4Case{"\x01\x02\x03\x04\x05", std::string(32, '\0'),
                                                 "B2396305F03DC027CCC3524A0A1118A86982944F18FC82D589C403A47A0D0919"}));

// Four bytes and then five must equal one call over nine. This holds because the state keeps its
// position in the keystream; starting again at zero would garble the second part.
TEST(Rc4, IndicesCarryOverBetweenCallsOnOneState) {
    std::string whole = rc4With("Key", "Plaintext");
    rc4_state state;
    prepare_key(reinterpret_cast<const unsigned char*>("Key"), 3, &state);
    std::string parts = "Plaintext";
    auto* bytes = reinterpret_cast<unsigned char*>(parts.data());
    rc4(bytes, 4, &state);
    rc4(bytes + 4, 5, &state);
    EXPECT_EQ(parts, whole);
}

TEST(Rc4Base64, RoundTripsLargeTextsAndIsTheSameEveryTime) {
    const std::string key = "qoruSaveKey#14";
    std::string text = bytesOf(500 * 1024, 3);
    // Zero bytes are replaced, so this round trip says nothing about text with embedded zeros.
    for (char& c : text)
        if (c == '\0')
            c = 'z';
    std::string first = rc4_base64_encrypt(key, text);
    // The same key and text give the same output: nothing random is mixed in, and files can be
    // compared byte by byte.
    EXPECT_EQ(rc4_base64_encrypt(key, text), first);
    EXPECT_EQ(rc4_base64_decrypt(key, first), text);
    EXPECT_EQ(rc4_base64_decryptLength(key, first.data(), first.size()), text);
    // RC4 cannot tell that a key is wrong, so the test asks for a different text and not for an
    // error.
    EXPECT_NE(rc4_base64_decrypt("another key 14", first), text);
}

TEST(Rc4Base64, EmptyTextAndRejectedInput) {
    EXPECT_EQ(rc4_base64_encrypt("k", ""), "");
    EXPECT_EQ(rc4_base64_decrypt("k", ""), "");
    // Five characters are not a multiple of four, so base64 refuses them before any deciphering
    // matters.
    EXPECT_EQ(rc4_base64_decrypt("k", "abcde"), std::nullopt);
    std::string encoded = rc4_base64_encrypt("k", "hello, world");
    // The length must be respected although the buffer goes on. Eight characters are two groups,
    // six bytes, and a stream cipher can decipher such a beginning by itself: "hello,".
    EXPECT_EQ(rc4_base64_decryptLength("k", encoded.data(), 8), rc4_base64_decrypt("k", encoded.substr(0, 8)));
}

// The standard key setup takes an index modulo the key length, which is undefined for zero, so an
// empty key needs its own path. The size is the one thing checked; the resulting bytes are left
// open.
TEST(Rc4, EmptyKeyIsHarmless) {
    rc4_state state;
    prepare_key(nullptr, 0, &state);
    std::string text = "abc";
    rc4(reinterpret_cast<unsigned char*>(text.data()), text.size(), &state);
    EXPECT_EQ(text.size(), 3u);
}
