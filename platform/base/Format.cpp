/*
 * Builds strings from printf-style arguments by measuring first and then writing, and trims
 * whitespace.
 */
#include "platform/base/Format.h"

#include <cstdio>

namespace qoru {

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}

std::string vformatted(const char* format, va_list args) {
    va_list copy;
    // Measuring consumes a va_list, so it works on a copy and leaves args for the writing pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // A formatting error or empty result gives an empty string. The extra byte is for the
    // terminator, which lands on the string's own.
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

} // namespace qoru
