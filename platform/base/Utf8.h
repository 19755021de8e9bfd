#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qoru {

// Bytes of the UTF-8 character that starts at text[at]; a malformed or cut sequence (overlong forms,
// surrogates and values past U+10FFFF included) counts as one byte, so every byte belongs to one character.
size_t utf8SequenceLength(const std::string& text, size_t at);

// Code points of UTF-8 text; each byte of a malformed sequence reads as U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);
// A value that is no character (a surrogate, past U+10FFFF) is written as U+FFFD.
std::string encodeUtf8(char32_t codePoint);
// Characters, counted as decodeUtf8 counts them.
size_t utf8Length(const std::string& text);
// The first count characters of the text, whole.
std::string utf8Prefix(const std::string& text, size_t count);

} // namespace qoru
