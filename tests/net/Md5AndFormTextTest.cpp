/*
 * Checks md5Hex against known digests and the form helpers on separators, UTF-8 text and broken
 * escapes.
 */
#include <gtest/gtest.h>

#include "platform/net/FormText.h"
#include "platform/net/Md5.h"

using namespace qoru;

TEST(Md5, GivesTheRfcDigestsInLowerCaseHex) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(FormText, ValuesStayInsideTheirField) {
    EXPECT_EQ(percentEncode("a&b=c d"), "a%26b%3Dc%20d");
    EXPECT_EQ(percentEncode("昵称"), "%E6%98%B5%E7%A7%B0");
    EXPECT_EQ(percentEncode("-._~Az09"), "-._~Az09");
    // A plus decodes to a space, while the cut-off escape %2 stays as written.
    EXPECT_EQ(percentDecode("a%26b%3dc+d%2"), "a&b=c d%2");

    // The encoded & and = stay inside the nickname, and the empty piece in && adds no field.
    auto fields = parseForm("cmd=modify_nickname&nickname=" + percentEncode("殿下&x=1") + "&flag&&ts=5");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[1].second, "殿下&x=1");
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(fields[3].second, "5");
}
