/*
 * Covers the step from reply text to typed record. The factory makes a record for a message
 * number, read fills it from JSON, and describe flattens the result into one line that a table row
 * can state in full. The rows fix the rules for wrong types, missing members, number ranges and
 * unreadable text, which differ between message numbers in how success is treated. Separate tests
 * cover what is logged on the way and which numbers have a record.
 */
#include <memory>
#include <string>

#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "server/HttpFriendsListResponse.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpRequestGiftResponse.h"
#include "server/HttpStartResponse.h"

namespace {

// Every field of a record in one line, so one table row states the whole outcome of a read.
std::string describe(HttpResponseObject* record) {
    // The success flag and msg are printed for any record. A type that none of the casts below
    // recognises adds nothing more, which is why the rows for 100004 to 100009 expect just "ok
    // msg=" or "failed msg=" with its text.
    std::string text = std::string(record->success ? "ok" : "failed") + " msg=" + record->msg;
    if (auto* start = dynamic_cast<HttpStartResponse*>(record)) {
        text += " uid=" + start->uid + " nickname=" + start->nickname + " referer=" + start->referer +
                " affiliate_num=" + std::to_string(start->affiliate_num) + " avatar=" + std::to_string(start->avatar) +
                " request_item=" + std::to_string(start->request_item) +
                " request_cd=" + std::to_string(start->request_cd) +
                " send_gift_today=" + std::to_string(start->send_gift_today) +
                " invite_c01=" + std::to_string(start->invite_c01);
    } else if (auto* request = dynamic_cast<HttpRequestGiftResponse*>(record)) {
        text += " request_cd=" + std::to_string(request->request_cd);
    } else if (auto* list = dynamic_cast<HttpFriendsListResponse*>(record)) {
        // Friends are printed in list order, so a row with two of them checks the order as well.
        // The last number is request_item here, but item_id for a gift.
        for (const auto& entry : list->friends) {
            text += " friend(" + entry.uid + "," + entry.nickname + "," + std::to_string(entry.avatar) + "," +
                    std::to_string(entry.request_item) + ")";
        }
        // The replies hold at most one gift object, but the record keeps a list; a reply with
        // "gift":false leaves that list empty.
        for (const auto& entry : list->gifts) {
            text += " gift(" + entry.uid + "," + entry.nickname + "," + std::to_string(entry.avatar) + "," +
                    std::to_string(entry.item_id) + ")";
        }
    }
    return text;
}

struct ReadCase {
    const char* name;
    int msgNumber;
    const char* reply;
    // Compared with the whole line from describe, so a field that changes by accident fails the
    // row too.
    const char* expected;
};

void PrintTo(const ReadCase& readCase, std::ostream* out) { *out << readCase.name; }

class ReplyReading : public testing::TestWithParam<ReadCase> {};

// Each row gets a fresh record, so a default in the expected line is a value that read left alone
// and not a leftover of an earlier row.
TEST_P(ReplyReading, FillsTheRecordByTheReadingRules) {
    const ReadCase& readCase = GetParam();
    qoru::LogCapture log;
    std::unique_ptr<HttpResponseObject> record = HttpMessageFactory::makeResponse(readCase.msgNumber);
    // Stops the test here for a number without a record, because the next line uses the pointer.
    ASSERT_NE(record, nullptr);
    record->read(readCase.reply);
    EXPECT_EQ(describe(record.get()), readCase.expected);
    // These records are only read from replies; writing one gives no text, even after its fields
    // were filled.
    EXPECT_EQ(record->write(), "");
}

// The state of a start record before anything is read. It says "ok" because success begins as
// true, so an unreadable reply alone does not make a record report failure.
const char* const kStartDefaults = "ok msg= uid= nickname= referer= affiliate_num=0 avatar=0 request_item=0 "
                                   "request_cd=0 send_gift_today=0 invite_c01=0";

// Just a JSON true counts as success; 1 and "true" fail. Without the member a friends list
// (100003) succeeds, but adding a friend (100004) fails. Integers come from numbers or from the
// leading digits of text, so " -36s" gives -36 and "x" gives 0; 2147483648, 12.5 and [1] leave the
// default. Text members accept strings alone, so "uid":10086 stays empty. A syntax error or a
// number like 1e400 discards the whole reply, including a "success":false that stands before it.
INSTANTIATE_TEST_SUITE_P(
    Records, ReplyReading,
    testing::Values(
        ReadCase{"StartReplyFillsEveryField", 100001,
                 R"({"uid":"10086","nickname":"Ann","affiliate_num":2,"referer":"77","avatar":30,"request_item":12,)"
                 R"("request_cd":"3600","send_gift_today":1,"invite_c01":4})",
                 "ok msg= uid=10086 nickname=Ann referer=77 affiliate_num=2 avatar=30 request_item=12 request_cd=3600 "
                 "send_gift_today=1 invite_c01=4"},
        ReadCase{"StartReplyNeverReadsSuccessOrMsg", 100001, R"({"success":false,"msg":"no","uid":"5"})",
                 "ok msg= uid=5 nickname= referer= affiliate_num=0 avatar=0 request_item=0 request_cd=0 "
                 "send_gift_today=0 invite_c01=0"},
        ReadCase{"EmptyTextKeepsDefaults", 100001, "", kStartDefaults},
        ReadCase{"TextAfterTheClosingBraceReadsNothing", 100001, R"({"uid":"5"} x)", kStartDefaults},
        ReadCase{"UnreadableTextReadsNothing", 100001, R"({"uid":)", kStartDefaults},
        ReadCase{"NonObjectReadsNothing", 100001, R"(["uid","5"])", kStartDefaults},
        ReadCase{"NumberBeyondTheDoubleRangeReadsNothing", 100001, R"({"uid":1e400})", kStartDefaults},
        ReadCase{"NegativeNumberBeyondTheDoubleRangeReadsNothing", 100003,
                 R"({"success":false,"friends":[{"uid":"1","avatar":-1e999}]})", "ok msg="},
        ReadCase{"WhiteSpaceAroundTheValueIsAllowed", 100002, " \n{\"success\":true,\"request_cd\":7}\n ",
                 "ok msg= request_cd=7"},
        ReadCase{"IntegerFromNumber", 100002, R"({"success":true,"request_cd":3600})", "ok msg= request_cd=3600"},
        ReadCase{"IntegerFromLeadingDigitsOfText", 100002, R"({"success":true,"request_cd":" -36s"})",
                 "ok msg= request_cd=-36"},
        ReadCase{"IntegerFromTextWithoutDigitsIsZero", 100002, R"({"success":true,"request_cd":"x"})",
                 "ok msg= request_cd=0"},
        ReadCase{"MissingIntegerIsZero", 100002, R"({"success":true})", "ok msg= request_cd=0"},
        ReadCase{"RequestCooldownIsReadWhateverSuccessHeld", 100002, R"({"success":false,"request_cd":60})",
                 "failed msg= request_cd=60"},
        ReadCase{"SuccessHoldingOneIsFailure", 100002, R"({"success":1})", "failed msg= request_cd=0"},
        ReadCase{"SuccessHoldingTheTextTrueIsFailure", 100002, R"({"success":"true"})", "failed msg= request_cd=0"},
        ReadCase{"IntegerBeyond32BitsKeepsDefault", 100002, R"({"success":true,"request_cd":2147483648})",
                 "ok msg= request_cd=0"},
        ReadCase{"TextIntegerBeyond32BitsKeepsDefault", 100002, R"({"success":true,"request_cd":"-2147483649"})",
                 "ok msg= request_cd=0"},
        ReadCase{"HugeUnsignedIntegerKeepsDefault", 100002, R"({"success":true,"request_cd":18446744073709551615})",
                 "ok msg= request_cd=0"},
        ReadCase{"Int32LimitsAreRead", 100001, R"({"avatar":-2147483648,"request_cd":"2147483647"})",
                 "ok msg= uid= nickname= referer= affiliate_num=0 avatar=-2147483648 request_item=0 "
                 "request_cd=2147483647 send_gift_today=0 invite_c01=0"},
        ReadCase{"FractionKeepsDefault", 100002, R"({"success":true,"request_cd":12.5})", "ok msg= request_cd=0"},
        ReadCase{"IntegerOfOtherTypeKeepsDefault", 100002, R"({"success":true,"request_cd":[1]})",
                 "ok msg= request_cd=0"},
        ReadCase{"TextOfOtherTypeKeepsDefault", 100001, R"({"uid":10086,"nickname":null})", kStartDefaults},
        ReadCase{"ListWithoutSuccessIsSuccess", 100003, R"({"friends":[{"uid":"2001"}]})", "ok msg= friend(2001,,0,0)"},
        ReadCase{"ListFriendsInReplyOrder", 100003,
                 R"({"success":true,"friends":[{"uid":"2001","nickname":"B","avatar":4,"request_item":12},)"
                 R"({"uid":"2002","nickname":"C","avatar":"5","request_item":0}],"gift":false})",
                 "ok msg= friend(2001,B,4,12) friend(2002,C,5,0)"},
        ReadCase{"ListFailureTakesMsgAndNothingElse", 100003,
                 R"({"success":false,"msg":"busy","friends":[{"uid":"2001"}],"gift":{"item_id":1}})",
                 "failed msg=busy"},
        ReadCase{"ListSuccessHoldingOneIsFailure", 100003, R"({"success":1,"friends":[{"uid":"2001"}]})",
                 "failed msg="},
        ReadCase{"EmptyFriendsArrayGivesNoFriends", 100003, R"({"success":true,"friends":[]})", "ok msg="},
        ReadCase{"MissingFriendsGivesNoFriends", 100003, R"({"success":true})", "ok msg="},
        ReadCase{"FriendElementThatIsNoObjectIsSkipped", 100003, R"({"friends":[3,{"uid":"9"},null]})",
                 "ok msg= friend(9,,0,0)"},
        ReadCase{"GiftFalseGivesNoGift", 100003, R"({"success":true,"gift":false})", "ok msg="},
        ReadCase{"GiftWithOnlyTextItemId", 100003, R"({"success":true,"gift":{"item_id":"12"}})",
                 "ok msg= gift(,,0,12)"},
        ReadCase{"GiftWithEveryField", 100003,
                 R"({"success":true,"gift":{"uid":"2001","nickname":"B","avatar":4,"item_id":12}})",
                 "ok msg= gift(2001,B,4,12)"},
        ReadCase{"AddFriendWithoutSuccessIsFailure", 100004, R"({"msg":"no such player"})",
                 "failed msg=no such player"},
        ReadCase{"AddFriendSuccessIgnoresMsg", 100004, R"({"success":true,"msg":"hello"})", "ok msg="},
        ReadCase{"AddFriendFailureTakesMsg", 100004, R"({"success":false,"msg":"already friends"})",
                 "failed msg=already friends"},
        ReadCase{"EmptyTextLeavesSuccessTrue", 100004, "", "ok msg="},
        ReadCase{"DeleteFriendReadsSuccessOnly", 100005, R"({"success":false,"msg":"x"})", "failed msg="},
        ReadCase{"SendGiftReadsSuccess", 100006, R"({"success":true})", "ok msg="},
        ReadCase{"RefererReadsSuccess", 100007, R"({"success":false})", "failed msg="},
        ReadCase{"AvatarReadsSuccess", 100008, R"({"success":true})", "ok msg="},
        ReadCase{"NicknameWithoutSuccessIsFailure", 100009, R"({})", "failed msg="}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ReplyReadingLog, UnreadableTextLogsTheReaderErrorCode) {
    qoru::LogCapture log;
    HttpStartResponse record;
    // The second closing brace makes the whole text invalid. The object before it is complete, yet
    // uid stays empty, so nothing is stored until the full text has parsed.
    record.read("{\"uid\":\"5\"}}");
    EXPECT_TRUE(log.contains("GetParseError"));
    EXPECT_EQ(record.uid, "");
}

TEST(ReplyReadingLog, CommandRepliesLogTheirTextOnceKnownToBeAnObject) {
    qoru::LogCapture log;
    auto object = HttpMessageFactory::makeResponse(100005);
    object->read(R"({"success":true})");
    EXPECT_TRUE(log.contains(R"(data = {"success":true})"));
    // Without this the line logged for the first reply would still be there and the check for its
    // absence below would fail.
    log.clear();
    auto array = HttpMessageFactory::makeResponse(100005);
    // An array is valid JSON but no object, and the reply text is logged only after that check.
    array->read("[1]");
    EXPECT_FALSE(log.contains("data = "));
}

TEST(ReplyReadingLog, ALongReplyIsLoggedCutShort) {
    std::string reply = R"({"success":true,"msg":")" + std::string(100000, 'x') + R"("})";
    qoru::LogCapture log;
    // The same reply goes through the dispatcher and then through a record's read, since both
    // write the reply text to the log.
    HttpMessageFactory::getInstance()->dispatchMsg(100004, reply, 0);
    auto object = HttpMessageFactory::makeResponse(100004);
    object->read(reply);
    // With an empty log the loop below would check nothing and the test would pass without
    // meaning.
    ASSERT_FALSE(log.lines().empty());
    // The limit is twice the excerpt length, which leaves room for the words around the excerpt.
    // The reply is over 100000 bytes, so a line holding all of it would be far too long.
    for (const std::string& line : log.lines())
        EXPECT_LT(line.size(), 2 * HttpResponseObject::logExcerptLength) << line.substr(0, 80);
    // The full size is logged beside the excerpt, so a shortened reply can be recognised as such.
    EXPECT_TRUE(log.contains("(" + std::to_string(reply.size()) + " bytes)"));
}

// The table is indexed by number minus 100001, so its order is the order of the message numbers; a
// new message needs its name at the matching place and a wider loop.
TEST(ReplyRecords, EveryMessageNumberHasItsRecordAndNoOtherDoes) {
    const char* const names[] = {"HttpStartResponse",     "HttpRequestGiftResponse",  "HttpFriendsListResponse",
                                 "HttpAddFriendResponse", "HttpDelFriendResponse",    "HttpSendGiftResponse",
                                 "HttpResererResponse",   "HttpModifyAvatarResponse", "HttpModifyNicknameResponse"};
    for (int number = 100001; number <= 100009; ++number) {
        auto record = HttpMessageFactory::makeResponse(number);
        ASSERT_NE(record, nullptr) << number;
        // Applied to a reference to a polymorphic object, typeid gives the type of the actual
        // record and not of the base class.
        HttpResponseObject& object = *record;
        // The text from name() depends on the compiler and may put a length or a keyword before
        // the class name, such as 17HttpStartResponse, so only the end is compared.
        EXPECT_THAT(typeid(object).name(), testing::EndsWith(names[number - 100001]));
    }
    // The neighbours on both sides of the range, and the -1 under which failed requests are
    // dispatched, must give no record.
    EXPECT_EQ(HttpMessageFactory::makeResponse(100000), nullptr);
    EXPECT_EQ(HttpMessageFactory::makeResponse(100010), nullptr);
    EXPECT_EQ(HttpMessageFactory::makeResponse(-1), nullptr);
}

} // namespace
