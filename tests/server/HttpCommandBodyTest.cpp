/*
 * Pins down the form bodies that HttpCommandBody builds, first the percent-encoding of a single
 * value and then the full text of the commands.
 */
#include <string>

#include <gtest/gtest.h>

#include "server/HttpCommandBody.h"

namespace {

struct EncodeCase {
    const char* text;
    const char* encoded;
};

class FormValueEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(FormValueEncoding, KeepsOnlyUnreservedBytes) {
    EXPECT_EQ(HttpCommandBody::encode(GetParam().text), GetParam().encoded);
}

// Other bytes become % and two uppercase hex digits, so the two characters of 昵称, three UTF-8
// bytes each, give six escapes. A space is %20, not +.
INSTANTIATE_TEST_SUITE_P(Texts, FormValueEncoding,
                         testing::Values(EncodeCase{"a&b=c d", "a%26b%3Dc%20d"},
                                         EncodeCase{"昵称", "%E6%98%B5%E7%A7%B0"}, EncodeCase{"-._~Az09", "-._~Az09"},
                                         EncodeCase{"", ""}, EncodeCase{"100%+/?#", "100%25%2B%2F%3F%23"},
                                         EncodeCase{"\n\x7f", "%0A%7F"}));

TEST(HttpCommandBody, NicknameWithAmpersandAndEqualsStaysOneField) {
    std::string body = HttpCommandBody::modifyNickname("10086", "a&uid=1");
    EXPECT_EQ(body, "cmd=modify_nickname&uid=10086&nickname=a%26uid%3D1");
}

// Text arguments are encoded while the & and = of the template stay plain: the fid "20 01" becomes
// 20%2001. Integers are written as they are, -3 with its sign.
TEST(HttpCommandBody, EveryCommandFollowsItsTemplate) {
    EXPECT_EQ(HttpCommandBody::request("10086", 12), "cmd=request&uid=10086&item_id=12");
    EXPECT_EQ(HttpCommandBody::friends("10086"), "cmd=friends&uid=10086");
    EXPECT_EQ(HttpCommandBody::addFriend("10086", "20 01"), "cmd=add_friend&uid=10086&fid=20%2001");
    EXPECT_EQ(HttpCommandBody::delFriend("10086", "2001"), "cmd=del_friend&uid=10086&fid=2001");
    EXPECT_EQ(HttpCommandBody::sendGift("10086", "2001", 7), "cmd=send_gift&uid=10086&fid=2001&item_id=7");
    EXPECT_EQ(HttpCommandBody::referer("10086", "x&y"), "cmd=referer&uid=10086&referer=x%26y");
    EXPECT_EQ(HttpCommandBody::modifyAvatar("10086", -3), "cmd=modify_avatar&uid=10086&avatar=-3");
}

} // namespace
