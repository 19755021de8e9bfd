/*
 * Answers signed, form-encoded commands out of a set of player accounts held in memory. A body is
 * parsed and its package id, time stamp and hash are checked first; only then is the mutex taken,
 * the account looked up, or made by the start command, and one handler run. The handlers, find and
 * save take no lock themselves and rely on the caller holding it. accounts_ and uidByDevice_
 * describe the same players and have to change together. load puts the file's content in place of
 * both, and save writes the whole state back after a change.
 */
#include "platform/gameserver/GameServerProtocol.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/net/FormText.h"
#include "platform/net/Md5.h"

namespace qoru {

using nlohmann::json;

namespace {

// Counted in bytes, not characters: a common Chinese character takes 3 bytes in UTF-8, so 16 of
// them fill the limit.
constexpr size_t maxNicknameBytes = 48;

// The replace handler swaps bytes that are not valid UTF-8 for U+FFFD. Without it dump throws on
// such text, and nicknames arrive from the game with only their length checked.
std::string text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

GameServerProtocol::Reply failure(int status, const std::string& message) {
    return {status, text(json{{"success", false}, {"msg", message}})};
}

GameServerProtocol::Reply success(json reply = json::object()) {
    reply["success"] = true;
    return {200, text(reply)};
}

// A whole decimal integer within its range; anything else is no number.
std::optional<int64_t> wholeNumber(const std::string& value, int64_t low, int64_t high) {
    if (value.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so a leftover value would
    // look like an overflow here.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(value.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < low || number > high)
        return std::nullopt;
    return number;
}

std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
    auto it = fields.find(name);
    return it == fields.end() ? "" : it->second;
}

// These numbers are also the keys of GameServerOptions::failures and the results of commandNumber;
// 0 stays free to mean an unknown command.
enum Command : int {
    START = 100001,
    REQUEST = 100002,
    FRIENDS = 100003,
    ADD_FRIEND = 100004,
    DEL_FRIEND = 100005,
    SEND_GIFT = 100006,
    REFERER = 100007,
    MODIFY_AVATAR = 100008,
    MODIFY_NICKNAME = 100009,
};

// The game's message number of a "cmd" value; the start command is the one without a name.
int numberOfCommand(const std::string& command) {
    static const std::map<std::string, int> numbers{
        {"", START},
        {"start", START},
        {"request", REQUEST},
        {"friends", FRIENDS},
        {"add_friend", ADD_FRIEND},
        {"del_friend", DEL_FRIEND},
        {"send_gift", SEND_GIFT},
        {"referer", REFERER},
        {"modify_avatar", MODIFY_AVATAR},
        {"modify_nickname", MODIFY_NICKNAME},
    };
    auto it = numbers.find(command);
    return it == numbers.end() ? 0 : it->second;
}

// "NUMBER:STATUS" or "NUMBER:none" entries, apart by commas or blanks.
std::map<int, int> failuresOf(const std::string& text) {
    // Example: "100002:503,100003:none" gives 100002 the status 503 and 100003 the value noAnswer.
    // A later entry for the same number replaces the earlier one.
    std::map<int, int> failures;
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream entries(spaced);
    std::string entry;
    while (entries >> entry) {
        size_t colon = entry.find(':');
        std::optional<int64_t> number =
            colon == std::string::npos ? std::nullopt : wholeNumber(entry.substr(0, colon), 1, INT_MAX);
        std::string outcome = colon == std::string::npos ? "" : entry.substr(colon + 1);
        std::optional<int64_t> status = wholeNumber(outcome, 100, 599);
        if (!number || (!status && outcome != "none")) {
            log("GameServer: \"server.fail\" entry \"%s\" is not NUMBER:STATUS or NUMBER:none; skipped", entry.c_str());
            continue;
        }
        failures[static_cast<int>(*number)] = status ? static_cast<int>(*status) : GameServerOptions::noAnswer;
    }
    return failures;
}

} // namespace

// The clock is not a setting: it stays empty here and the constructor fills it in.
GameServerOptions GameServerOptions::fromSettings(const Settings& settings) {
    GameServerOptions options;
    options.signingKey = settings.getString("server.signing_key");
    options.packageId = settings.getString("server.package");
    options.maxClockSkew = settings.getInt("server.max_skew", 300);
    options.requestCooldown = settings.getInt("server.request_cd", 3600);
    options.dataFile = settings.getString("server.data");
    options.replyDelayMs = std::max(0, settings.getInt("server.reply_delay_ms", 0));
    options.failures = failuresOf(settings.getString("server.fail"));
    return options;
}

GameServerProtocol::GameServerProtocol(GameServerOptions options) : options_(std::move(options)) {
    if (!options_.clock)
        options_.clock = deviceTime;
}

int64_t GameServerProtocol::now() const { return options_.clock(); }

int GameServerProtocol::commandNumber(const std::string& body) {
    // The last "cmd" counts, as it does when the command is carried out.
    std::string command;
    for (auto& [name, value] : parseForm(body))
        if (name == "cmd")
            command = value;
    return numberOfCommand(command);
}

GameServerProtocol::Reply GameServerProtocol::refusal(int status) { return failure(status, "服务器错误"); }

std::string GameServerProtocol::sign(const std::string& packageId, int64_t timeStamp, const std::string& signingKey) {
    // The three parts are joined without separators, so package "com.a", time 1700 and key "k"
    // hash "com.a1700k". Order and number format must match what the game does, or its commands
    // end in 403.
    return md5Hex(packageId + std::to_string(timeStamp) + signingKey);
}

GameServerProtocol::Reply GameServerProtocol::handle(const std::string& body) {
    // The signature fields are the last ones the game appends; the command's own fields precede them.
    Fields fields;
    std::string deviceText;
    for (auto& [name, value] : parseForm(body)) {
        // bid, hash and ts are left out because time stamp and hash differ from one start to the
        // next, which would make each start look like a new device. So "a=1&b=2&ts=5" leaves
        // "a=1&b=2".
        if (name != "bid" && name != "hash" && name != "ts") {
            if (!deviceText.empty())
                deviceText += '&';
            deviceText.append(percentEncode(name)).append("=").append(percentEncode(value));
        }
        fields[name] = value;
    }

    std::string bid = field(fields, "bid");
    std::string hash = field(fields, "hash");
    // The upper bound keeps the subtraction from the clock further down far from overflow.
    std::optional<int64_t> ts = wholeNumber(field(fields, "ts"), 0, INT64_MAX / 2);
    // The length test must come before the comparison, which reads 32 bytes of hash whatever its
    // real size.
    if (bid != options_.packageId || !ts || hash.size() != 32) {
        log("GameServer: unsigned or foreign command refused");
        return failure(403, "签名错误");
    }
    std::string expected = sign(bid, *ts, options_.signingKey);
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // tell how much of a hash was right. The game's hex digits need the same letter case as md5Hex
    // gives.
    if (CRYPTO_memcmp(expected.data(), hash.data(), 32) != 0) {
        log("GameServer: command with a wrong signature refused");
        return failure(403, "签名错误");
    }
    // The distance counts in both directions, and the limit itself still passes: with 300, a stamp
    // 300 ahead or behind is taken and 301 is refused.
    if (std::llabs(*ts - now()) > options_.maxClockSkew) {
        log("GameServer: stale command refused (time stamp %lld, clock %lld)", static_cast<long long>(*ts),
            static_cast<long long>(now()));
        return failure(403, "请求已过期");
    }

    // The checks above use only the body and options_, which does not change after construction,
    // so they need no lock. From here it is held until the reply is built, the file write
    // included.
    std::lock_guard lock(mutex_);
    int command = numberOfCommand(field(fields, "cmd"));
    if (command == START)
        return start(fields, deviceText);
    // The pointer stays valid through the handler: std::map does not move its elements, and no
    // command from here on adds or removes an account.
    Account* account = find(field(fields, "uid"));
    if (!account)
        return failure(200, "用户不存在");
    Reply reply;
    switch (command) {
    case REQUEST: reply = request(*account, fields); break;
    // Returns past the save below because friendsList writes the file itself, and only when it
    // handed out a gift.
    case FRIENDS: return friendsList(*account);
    case ADD_FRIEND: reply = addFriend(*account, fields); break;
    case DEL_FRIEND: reply = delFriend(*account, fields); break;
    case SEND_GIFT: reply = sendGift(*account, fields); break;
    case REFERER: reply = referer(*account, fields); break;
    case MODIFY_AVATAR: reply = modifyAvatar(*account, fields); break;
    case MODIFY_NICKNAME: reply = modifyNickname(*account, fields); break;
    default: return failure(400, "未知命令");
    }
    save();
    return reply;
}

GameServerProtocol::Account* GameServerProtocol::find(const std::string& uid) {
    auto it = accounts_.find(uid);
    return it == accounts_.end() ? nullptr : &it->second;
}

// With a request at 1000 and a cooldown of 3600, 3000 seconds are left at 1600 and none from 4600
// on. A requestTime of 0 stands for no request yet.
int GameServerProtocol::requestCooldownLeft(const Account& account) const {
    if (account.requestTime == 0)
        return 0;
    int64_t left = account.requestTime + options_.requestCooldown - now();
    return left > 0 ? static_cast<int>(std::min<int64_t>(left, INT_MAX)) : 0;
}

// Days are blocks of 86400 seconds on the server's clock: 86399 lies in day 0 and 86400 in day 1.
// A day other than the stored one, even an earlier one, clears the counts; a new account starts at
// -1, so its first call stores the current day.
void GameServerProtocol::startGiftDay(Account& account) {
    int64_t day = now() / 86400;
    if (account.giftDay != day) {
        account.giftDay = day;
        account.sendGiftToday = 0;
        account.giftedToday.clear();
    }
}

GameServerProtocol::Reply GameServerProtocol::start(const Fields& fields, const std::string& deviceText) {
    // A device is known by its "device" field, or else by everything it sent.
    std::string device = fields.count("device") ? field(fields, "device") : deviceText;
    // Every device without an identity would otherwise share one account.
    if (device.empty())
        return failure(200, "参数错误");
    auto known = uidByDevice_.find(device);
    if (known == uidByDevice_.end()) {
        // Passes over uids that are taken. INT_MAX is not given out: reaching it counts as full,
        // which keeps the increment below from overflowing.
        while (nextUid_ < INT_MAX && accounts_.count(std::to_string(nextUid_)))
            ++nextUid_;
        if (nextUid_ == INT_MAX || accounts_.count(std::to_string(nextUid_)))
            return failure(200, "用户已满");
        Account account;
        account.uid = std::to_string(nextUid_++);
        account.device = device;
        account.nickname = "玩家" + account.uid;
        known = uidByDevice_.emplace(device, account.uid).first;
        accounts_[account.uid] = std::move(account);
        // handle returns straight from start without saving, so a new account has to be written
        // here.
        save();
    }
    Account& account = accounts_[known->second];
    startGiftDay(account);
    return success({{"uid", account.uid},
                    {"nickname", account.nickname},
                    {"affiliate_num", account.affiliateNum},
                    {"referer", account.referer},
                    {"avatar", account.avatar},
                    {"request_item", account.requestItem},
                    {"request_cd", requestCooldownLeft(account)},
                    {"send_gift_today", account.sendGiftToday},
                    {"invite_c01", 0}});
}

GameServerProtocol::Reply GameServerProtocol::request(Account& account, const Fields& fields) {
    std::optional<int64_t> item = wholeNumber(field(fields, "item_id"), 1, INT_MAX);
    if (!item)
        return failure(200, "参数错误");
    if (int left = requestCooldownLeft(account); left > 0) {
        return {200, text(json{{"success", false}, {"msg", "请求冷却中"}, {"request_cd", left}})};
    }
    // A new request replaces the previous item. Gifts do not clear it, so several friends can
    // answer the same request.
    account.requestItem = static_cast<int>(*item);
    account.requestTime = now();
    return success({{"request_cd", options_.requestCooldown}});
}

GameServerProtocol::Reply GameServerProtocol::friendsList(Account& account) {
    json friends = json::array();
    for (const std::string& uid : account.friends) {
        if (const Account* other = find(uid))
            friends.push_back({{"uid", other->uid},
                               {"nickname", other->nickname},
                               {"avatar", other->avatar},
                               {"request_item", other->requestItem}});
    }
    // One waiting gift is handed out per list, and only once.
    json gift = false;
    // sendGift appends and this takes from the front, so gifts come out oldest first. Without one
    // the reply holds false instead of an object.
    if (!account.gifts.empty()) {
        Gift waiting = account.gifts.front();
        account.gifts.erase(account.gifts.begin());
        const Account* from = find(waiting.fromUid);
        gift = {{"uid", waiting.fromUid},
                {"nickname", from ? from->nickname : ""},
                {"avatar", from ? from->avatar : 0},
                {"item_id", waiting.itemId}};
        save();
    }
    return success({{"friends", friends}, {"gift", gift}});
}

GameServerProtocol::Reply GameServerProtocol::addFriend(Account& account, const Fields& fields) {
    std::string fid = field(fields, "fid");
    Account* other = find(fid);
    if (!other)
        return failure(200, "用户不存在");
    if (other == &account)
        return failure(200, "不能添加自己");
    if (std::count(account.friends.begin(), account.friends.end(), fid))
        return failure(200, "已经是好友了");
    // Friendship is kept in both lists and needs no consent from the other side. Testing only this
    // account's list above relies on that symmetry.
    account.friends.push_back(fid);
    other->friends.push_back(account.uid);
    return success();
}

GameServerProtocol::Reply GameServerProtocol::delFriend(Account& account, const Fields& fields) {
    std::string fid = field(fields, "fid");
    auto it = std::find(account.friends.begin(), account.friends.end(), fid);
    if (it == account.friends.end())
        return failure(200, "不是好友");
    account.friends.erase(it);
    if (Account* other = find(fid))
        other->friends.erase(std::remove(other->friends.begin(), other->friends.end(), account.uid),
                             other->friends.end());
    return success();
}

GameServerProtocol::Reply GameServerProtocol::sendGift(Account& account, const Fields& fields) {
    std::string fid = field(fields, "fid");
    std::optional<int64_t> item = wholeNumber(field(fields, "item_id"), 1, INT_MAX);
    Account* other = find(fid);
    if (!other || !std::count(account.friends.begin(), account.friends.end(), fid))
        return failure(200, "不是好友");
    // requestItem is 0 until the first request, and item is at least 1, so a player who has asked
    // for nothing cannot be sent anything.
    if (!item || other->requestItem != *item)
        return failure(200, "对方没有索要这个物品");
    // Has to run before the lookup in giftedToday, or yesterday's entries would still block
    // today's gifts.
    startGiftDay(account);
    if (account.giftedToday.count(fid))
        return failure(200, "今天已经送过了");
    account.giftedToday.insert(fid);
    ++account.sendGiftToday;
    other->gifts.push_back({account.uid, static_cast<int>(*item)});
    return success();
}

GameServerProtocol::Reply GameServerProtocol::referer(Account& account, const Fields& fields) {
    std::string code = field(fields, "referer");
    Account* inviter = find(code);
    // A filled referer marks the code as used, so it can be set once and an invited account raises
    // affiliateNum by at most one. The code itself is the inviter's uid.
    if (!account.referer.empty())
        return failure(200, "已经填写过邀请码");
    if (!inviter || inviter == &account)
        return failure(200, "用户不存在");
    account.referer = code;
    ++inviter->affiliateNum;
    return success();
}

GameServerProtocol::Reply GameServerProtocol::modifyAvatar(Account& account, const Fields& fields) {
    std::optional<int64_t> avatar = wholeNumber(field(fields, "avatar"), 0, INT_MAX);
    if (!avatar)
        return failure(200, "参数错误");
    account.avatar = static_cast<int>(*avatar);
    return success();
}

GameServerProtocol::Reply GameServerProtocol::modifyNickname(Account& account, const Fields& fields) {
    std::string nickname = field(fields, "nickname");
    if (nickname.empty() || nickname.size() > maxNicknameBytes)
        return failure(200, "参数错误");
    account.nickname = nickname;
    return success();
}

// Needs the mutex, which it does not take. It writes all accounts at each call, and a failure is
// only logged: memory keeps the change and the next save that works writes it.
void GameServerProtocol::save() const {
    if (options_.dataFile.empty())
        return;
    json accounts = json::array();
    for (const auto& [uid, account] : accounts_) {
        json gifts = json::array();
        for (const Gift& gift : account.gifts)
            gifts.push_back({{"from", gift.fromUid}, {"item_id", gift.itemId}});
        accounts.push_back({{"uid", account.uid},
                            {"device", account.device},
                            {"nickname", account.nickname},
                            {"referer", account.referer},
                            {"avatar", account.avatar},
                            {"request_item", account.requestItem},
                            {"request_time", account.requestTime},
                            {"affiliate_num", account.affiliateNum},
                            {"send_gift_today", account.sendGiftToday},
                            {"gift_day", account.giftDay},
                            {"gifted_today", account.giftedToday},
                            {"friends", account.friends},
                            {"gifts", gifts}});
    }
    // Written beside and renamed over, so a crash mid-write keeps the previous file.
    std::string temporary = options_.dataFile + ".tmp";
    {
        // The inner block ends the stream's life, so the data is flushed and the file closed
        // before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text(json{{"next_uid", nextUid_}, {"accounts", accounts}});
        if (!out) {
            log("GameServer: cannot write %s", temporary.c_str());
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, options_.dataFile, error);
    if (error)
        log("GameServer: cannot replace %s: %s", options_.dataFile.c_str(), error.message().c_str());
}

void GameServerProtocol::load() {
    std::lock_guard lock(mutex_);
    if (options_.dataFile.empty() || !std::filesystem::exists(options_.dataFile))
        return;
    std::ifstream in(options_.dataFile, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Everything is read into locals first, so a json exception halfway leaves the members as they
    // were.
    std::map<std::string, Account> accounts;
    std::map<std::string, std::string> uidByDevice;
    int nextUid = 10001;
    bool readable = false;
    // at throws on a missing key and get on a wrong type. Both are json exceptions, so one absent
    // field sets the whole file aside, just like broken syntax.
    try {
        json data = json::parse(content.str());
        nextUid = data.at("next_uid").get<int>();
        for (const json& entry : data.at("accounts")) {
            Account account;
            account.uid = entry.at("uid").get<std::string>();
            account.device = entry.at("device").get<std::string>();
            account.nickname = entry.at("nickname").get<std::string>();
            account.referer = entry.at("referer").get<std::string>();
            account.avatar = entry.at("avatar").get<int>();
            account.requestItem = entry.at("request_item").get<int>();
            account.requestTime = entry.at("request_time").get<int64_t>();
            account.affiliateNum = entry.at("affiliate_num").get<int>();
            account.sendGiftToday = entry.at("send_gift_today").get<int>();
            account.giftDay = entry.at("gift_day").get<int64_t>();
            account.giftedToday = entry.at("gifted_today").get<std::set<std::string>>();
            account.friends = entry.at("friends").get<std::vector<std::string>>();
            for (const json& gift : entry.at("gifts"))
                account.gifts.push_back({gift.at("from").get<std::string>(), gift.at("item_id").get<int>()});
            uidByDevice[account.device] = account.uid;
            accounts[account.uid] = std::move(account);
        }
        readable = true;
    } catch (const json::exception& error) {
        log("GameServer: %s is damaged (%s)", options_.dataFile.c_str(), error.what());
    }
    if (!readable) {
        // Kept aside rather than written over by the next save.
        std::error_code error;
        std::filesystem::rename(options_.dataFile, options_.dataFile + ".bad", error);
        log("GameServer: starting with no accounts; the damaged file is kept as %s.bad", options_.dataFile.c_str());
        return;
    }
    // A hand-edited or older file may hold a next uid that is already given; a uid is never given twice.
    int64_t highest = 0;
    for (const auto& [uid, account] : accounts) {
        std::optional<int64_t> number = wholeNumber(uid, 0, INT_MAX);
        if (number)
            highest = std::max(highest, *number);
    }
    accounts_ = std::move(accounts);
    uidByDevice_ = std::move(uidByDevice);
    // A next_uid of 10001 beside a highest uid of 10007 becomes 10008. The sum is taken in 64 bits
    // so that a uid of INT_MAX does not overflow; the result is then INT_MAX, which start treats
    // as full.
    nextUid_ = static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(nextUid, highest + 1), 10001, INT_MAX));
}

} // namespace qoru
