#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The base of every game-server reply record. A record is made fresh for one reply, filled once by
// read() and handed to the listeners of its message number; it is valid only during their call.
class HttpResponseObject {
public:
    HttpResponseObject() = default;
    virtual ~HttpResponseObject() = default;
    HttpResponseObject(const HttpResponseObject&) = delete;
    HttpResponseObject& operator=(const HttpResponseObject&) = delete;

    // Fills the record from the reply's JSON text; what cannot be read keeps the value it was made with.
    virtual void read(std::string json) {}
    virtual std::string write() { return ""; }

    bool success = true;
    std::string msg;

    // A text's leading decimal integer as the game reads numbers from the server: leading white space, an
    // optional sign, the digits up to the first other character; no digits give 0, a value beyond 32 bits
    // gives nothing.
    static std::optional<int> leadingInt(const std::string& text);
    // The same in 64 bits, for the server clock, which runs past January 2038.
    static std::optional<int64_t> leadingInt64(const std::string& text);
    // The start of a reply, for the log: a peer's reply can be long, the log line is not.
    static constexpr size_t logExcerptLength = 300;
    static std::string logExcerpt(const std::string& text);

protected:
    // The reply as one JSON object, or nothing when the text is empty, unreadable or not an object.
    // An unreadable text logs the reader's error code.
    static std::optional<nlohmann::json> readObject(const std::string& json);

    // Each reader changes its field only when the member is present with a usable value; a missing
    // member or one of another type leaves the field as it was made.
    static void readText(const nlohmann::json& object, const char* name, std::string& field);
    // A number with an integral value, or a text's leading decimal integer ("3600s" is 3600, "x" is 0),
    // within the 32-bit range.
    static void readInt(const nlohmann::json& object, const char* name, int& field);
    // True exactly when the member holds the JSON value true.
    static bool isTrue(const nlohmann::json& object, const char* name);
};
