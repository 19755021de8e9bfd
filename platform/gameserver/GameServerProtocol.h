#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qoru {

class Settings;

struct GameServerOptions {
    // Shared with the game, mixed into every command's hash; never sent, never logged.
    std::string signingKey;
    // The app's package identifier, sent by the game as "bid".
    std::string packageId;
    // A command whose time stamp lies further than this from the server's clock is stale.
    int64_t maxClockSkew = 300;
    // Seconds a player waits between two requests for a gift.
    int requestCooldown = 3600;
    // Where accounts are kept between runs; empty keeps them in memory only.
    std::string dataFile;
    // The server's clock; the device clock unless set.
    std::function<int64_t()> clock;
    // Milliseconds that every reply waits before it goes out, the command being carried out at once, so
    // that a player can leave a screen while its reply is on its way. The game gives up after 5 s.
    int replyDelayMs = 0;
    // Commands that fail, by message number: the HTTP status they are answered with, or noAnswer for a
    // connection closed without a reply. A failing command is not carried out.
    std::map<int, int> failures;
    static constexpr int noAnswer = 0;

    // From "server.signing_key", "server.package", "server.max_skew", "server.request_cd", "server.data",
    // "server.reply_delay_ms" and "server.fail" (entries "NUMBER:STATUS" or "NUMBER:none", apart by
    // commas or blanks; an entry of another form is logged and skipped).
    static GameServerOptions fromSettings(const Settings& settings);
};

// The game server's command endpoint without its transport: checks each command's signature and
// answers it from the accounts it keeps. Safe to call from several threads.
class GameServerProtocol {
public:
    struct Reply {
        int status = 200;
        std::string json;
    };

    explicit GameServerProtocol(GameServerOptions options);

    // One POST body: the command's own fields, then "bid", "hash" and "ts".
    Reply handle(const std::string& body);
    int64_t now() const;
    // The message number of a command body by its "cmd" (100001 for the start command, which has none);
    // 0 for a command the server does not know.
    static int commandNumber(const std::string& body);
    // The reply of a command that fails with the status.
    static Reply refusal(int status);
    // The hash the game sends for a package identifier and time stamp.
    static std::string sign(const std::string& packageId, int64_t timeStamp, const std::string& signingKey);

    // Reads the data file, if one is set; an unreadable one is moved aside and the server starts empty.
    void load();

private:
    struct Gift {
        std::string fromUid;
        int itemId = 0;
    };
    struct Account {
        std::string uid;
        std::string device;
        std::string nickname;
        std::string referer;
        int avatar = 27;
        int requestItem = 0;
        int64_t requestTime = 0;
        int affiliateNum = 0;
        int sendGiftToday = 0;
        int64_t giftDay = -1;
        std::set<std::string> giftedToday;
        std::vector<std::string> friends;
        std::vector<Gift> gifts;
    };
    using Fields = std::map<std::string, std::string>;

    Reply start(const Fields& fields, const std::string& deviceText);
    Reply request(Account& account, const Fields& fields);
    Reply friendsList(Account& account);
    Reply addFriend(Account& account, const Fields& fields);
    Reply delFriend(Account& account, const Fields& fields);
    Reply sendGift(Account& account, const Fields& fields);
    Reply referer(Account& account, const Fields& fields);
    Reply modifyAvatar(Account& account, const Fields& fields);
    Reply modifyNickname(Account& account, const Fields& fields);

    Account* find(const std::string& uid);
    int requestCooldownLeft(const Account& account) const;
    void startGiftDay(Account& account);
    void save() const;

    GameServerOptions options_;
    std::mutex mutex_;
    std::map<std::string, Account> accounts_;
    std::map<std::string, std::string> uidByDevice_;
    int nextUid_ = 10001;
};

} // namespace qoru
