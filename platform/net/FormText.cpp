/*
 * Encodes, decodes and splits form text. parseForm cuts the raw body at "&" and "=" first and runs
 * percentDecode on the pieces, so an encoded "%26" or "%3D" stays part of its name or value.
 */
#include "platform/net/FormText.h"

namespace qoru {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative marks a non-digit; percentDecode tests for it before combining digits.
    return -1;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::string percentEncode(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // Unsigned, so bytes from 128 up still give table indexes 0 to 15 below. A space, 0x20,
    // becomes "%20".
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[c >> 4]);
            encoded.push_back(digits[c & 15]);
        }
    }
    return encoded;
}

std::string percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            decoded.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, "A". A trailing "%4" fails the length test and is
            // copied as it stands.
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

std::vector<std::pair<std::string, std::string>> parseForm(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // The last field sets start to size + 1, which ends the loop. An empty body makes one pass and
    // adds nothing.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view field = body.substr(start, end - start);
        if (!field.empty()) {
            // Only the first "=" splits: "a=b=c" gives "a" and "b=c".
            size_t equals = field.find('=');
            if (equals == std::string_view::npos)
                fields.emplace_back(percentDecode(field), "");
            else
                fields.emplace_back(percentDecode(field.substr(0, equals)), percentDecode(field.substr(equals + 1)));
        }
        start = end + 1;
    }
    return fields;
}

} // namespace qoru
