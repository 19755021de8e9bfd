/*
 * Shared helpers with which the reply records read JSON. readObject parses the text, and readText,
 * readInt and isTrue then take single members from the object. The readers change a field only
 * when the member fits it, so the field's initial value serves as the default; a missing member
 * passes silently, a misfit is logged.
 */
#include "server/HttpResponseObject.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"

using nlohmann::json;

namespace {

void logUnexpected(const char* name, const json& member) {
    qoru::log("reply member \"%s\" cannot be read as its field (%s), kept the default", name, member.type_name());
}

} // namespace

std::optional<int64_t> HttpResponseObject::leadingInt64(const std::string& text) {
    // strtoll sets errno only on an error, so an older ERANGE would otherwise reject a good
    // number.
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

// Trailing text is ignored and text without leading digits gives 0: "12abc" is 12 and "abc" is 0.
// Only a value out of range, such as "3000000000", gives nothing.
std::optional<int> HttpResponseObject::leadingInt(const std::string& text) {
    std::optional<int64_t> value = leadingInt64(text);
    if (!value || *value < INT_MIN || *value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::string HttpResponseObject::logExcerpt(const std::string& text) {
    if (text.size() <= logExcerptLength) {
        return text;
    }
    return text.substr(0, logExcerptLength) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::optional<json> HttpResponseObject::readObject(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    json value;
    try {
        value = json::parse(text);
    } catch (const json::exception& error) {
        // Every failure of the reader, a number beyond the double range among them, reads as unreadable text.
        qoru::log("GetParseError %u \n", static_cast<unsigned>(error.id));
        return std::nullopt;
    }
    // Valid JSON of another kind, such as an array, is refused because the callers look members up
    // by name.
    if (!value.is_object()) {
        return std::nullopt;
    }
    return value;
}

void HttpResponseObject::readText(const json& object, const char* name, std::string& field) {
    auto member = object.find(name);
    if (member == object.end()) {
        return;
    }
    if (!member->is_string()) {
        logUnexpected(name, *member);
        return;
    }
    field = member->get<std::string>();
}

void HttpResponseObject::readInt(const json& object, const char* name, int& field) {
    auto member = object.find(name);
    if (member == object.end()) {
        return;
    }
    std::optional<int> value;
    if (member->is_number_integer()) {
        // Unsigned values above INT64_MAX read back negative through int64_t, so ask the unsigned form.
        if (member->is_number_unsigned()) {
            auto number = member->get<uint64_t>();
            if (number <= static_cast<uint64_t>(INT_MAX)) {
                value = static_cast<int>(number);
            }
        } else {
            auto number = member->get<int64_t>();
            if (number >= INT_MIN && number <= INT_MAX) {
                value = static_cast<int>(number);
            }
        }
    } else if (member->is_number_float()) {
        double number = member->get<double>();
        // Whole values pass, so 2.0 is read as 2 while 2.5 is refused. The range is checked before
        // the cast, as converting a double that does not fit an int is undefined.
        if (std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX) {
            value = static_cast<int>(number);
        }
    } else if (member->is_string()) {
        value = leadingInt(member->get<std::string>());
    }
    if (!value) {
        logUnexpected(name, *member);
        return;
    }
    field = *value;
}

// Strict on purpose of type: a missing member, 1 and "true" all give false.
bool HttpResponseObject::isTrue(const json& object, const char* name) {
    auto member = object.find(name);
    return member != object.end() && member->is_boolean() && member->get<bool>();
}
