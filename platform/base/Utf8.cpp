/*
 * Converts between UTF-8 bytes and code points, with one shared rule for what counts as well
 * formed. declaredLength() reads the length from the lead byte and readSequence() checks the bytes
 * that follow. Decoding, counting and cutting all step through text with this pair, so they agree
 * on where a character starts.
 */
#include "platform/base/Utf8.h"

namespace qoru {

namespace {

// The code point of a well-formed sequence of the given length at text[at], or nothing.
bool readSequence(const std::string& text, size_t at, size_t length, char32_t& codePoint) {
    // Length 0 marks a byte that cannot start a sequence; the second test keeps the reads inside
    // the text.
    if (length == 0 || at + length > text.size())
        return false;
    auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives its low 7, 5, 4 or 3 bits, and each following byte adds 6.
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    // The smallest value that needs each length, indexed by length: C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    codePoint = c;
    return true;
}

size_t declaredLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
}

} // namespace

size_t utf8SequenceLength(const std::string& text, size_t at) {
    size_t length = declaredLength(static_cast<unsigned char>(text[at]));
    char32_t ignored = 0;
    return readSequence(text, at, length, ignored) ? length : 1;
}

std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t length = declaredLength(static_cast<unsigned char>(text[i]));
        char32_t c = 0;
        if (readSequence(text, i, length, c)) {
            out.push_back(c);
            i += length;
        } else {
            out.push_back(0xFFFD);
            // Moving on by one byte lets a valid character right after the damage still be read.
            ++i;
        }
    }
    return out;
}

std::string encodeUtf8(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then 6 and 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

size_t utf8Length(const std::string& text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += utf8SequenceLength(text, at))
        ++count;
    return count;
}

std::string utf8Prefix(const std::string& text, size_t count) {
    size_t at = 0;
    // A step never passes the end, since a cut sequence counts as one byte.
    for (size_t taken = 0; taken < count && at < text.size(); ++taken)
        at += utf8SequenceLength(text, at);
    return text.substr(0, at);
}

} // namespace qoru
