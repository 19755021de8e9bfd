#pragma once

#include <cstdint>
#include <string>

// The game's client of the game server: signs commands and posts them, handing each reply to
// HttpMessageFactory under its message number, and reads the server clock from the time-stamp service.
// Holds no state; made on first use and never destroyed.
class HttpServer {
public:
    static HttpServer* getInstance();

    // The hash: MD5 of the package id, the time stamp in decimal and the signing key, nothing between,
    // in lower-case hex. The body is not hashed.
    static std::string signature(const std::string& packageId, int64_t timeStamp, const std::string& signingKey);
    // "<body>&bid=<package id>&hash=<hash>&ts=<time stamp>"; the body goes as the caller built it.
    static std::string postData(const std::string& body, const std::string& packageId, const std::string& hash,
                                int64_t timeStamp);

private:
    HttpServer() = default;
};
