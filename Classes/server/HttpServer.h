#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qoru {
class HttpClient;
class HttpResponse;
} // namespace qoru

// The game's client of the game server: signs commands and posts them, handing each reply to
// HttpMessageFactory under its message number, and reads the server clock from the time-stamp service.
// Holds no state; made on first use and never destroyed.
class HttpServer {
public:
    // The four settings of the client, from the settings file: keys "server.api" (the command endpoint),
    // "server.time" (the time-stamp service), "server.package" (sent as `bid`) and "server.signing_key"
    // (mixed into the hash, never sent or logged).
    struct Config {
        std::string api;
        std::string time;
        std::string packageId;
        std::string signingKey;
    };
    // Nothing, with a log line naming the key, while one of the four is unset.
    static std::optional<Config> readConfig();

    static HttpServer* getInstance();

    // Signs the body and posts it to the command endpoint; the reply goes to HttpMessageFactory under
    // `msgNumber`. The third argument is not used. Nothing is sent while a setting is missing, and the
    // listeners of the number hear that the command failed.
    void sendHttpRequestByPost(int msgNumber, std::string body, int unused);
    // Completion of a command request.
    void onHttpReqFinished(qoru::HttpClient* client, qoru::HttpResponse* response);

    // Asks the time-stamp service for the server clock.
    void sendTimeRequest();
    // Stores the server clock, 0 when the request failed, and posts "getTimeFromServerSuccess" either way;
    // without a response nothing happens.
    // Modifies: GameManager's server clock (NowTimeFromServer).
    void timeRequestFinished(qoru::HttpClient* client, qoru::HttpResponse* response);

    // The hash: MD5 of the package id, the time stamp in decimal and the signing key, nothing between,
    // in lower-case hex. The body is not hashed.
    static std::string signature(const std::string& packageId, int64_t timeStamp, const std::string& signingKey);
    // "<body>&bid=<package id>&hash=<hash>&ts=<time stamp>"; the body goes as the caller built it.
    static std::string postData(const std::string& body, const std::string& packageId, const std::string& hash,
                                int64_t timeStamp);

    // A transfer succeeded when it ended with an answer whose code is 2xx: an error page is a failure.
    static bool succeeded(qoru::HttpResponse* response);

    // A command's completion taken apart: the request's tag, the success flag, the response code and the
    // body bytes. A failed transfer goes on as number -1 with its code as status; a successful one with
    // status 0 whatever its code; the listeners of a failed command's own number then hear of the failure.
    // The body ends at its first zero byte.
    // Modifies: whatever the listeners of the reply change.
    void commandFinished(const std::string& tag, bool succeeded, long responseCode, const std::vector<char>& data);
    // The server clock in a time-stamp reply: the body's leading decimal integer. A failed transfer, a
    // body without digits or a value beyond the range of a stored time stamp (Player::stampLimit) give 0,
    // "no server time", so an error page never becomes the clock.
    static int64_t readServerTime(bool succeeded, const std::vector<char>& data);

private:
    HttpServer() = default;
};
