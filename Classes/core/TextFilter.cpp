/*
 * Cuts a text at its earliest forbidden word, or removes listed characters from it.
 */
#include "core/TextFilter.h"

using namespace qoru;

std::string TextFilter::maskForbiddenWords(const std::string& text, const ValueVector& words) {
    std::string result = text;
    if (!result.empty() && result.back() == ' ')
        result.pop_back();
    size_t earliest = std::string::npos;
    for (const Value& entry : words) {
        std::string word = entry.asString();
        // Single bytes would mask half of every name.
        if (word.size() <= 1)
            continue;
        // The search covers the untrimmed text, so a word ending in a space can match at the very
        // end.
        size_t at = text.find(word);
        if (at != std::string::npos && at < earliest)
            earliest = at;
    }
    if (earliest == std::string::npos)
        return result;
    return text.substr(0, earliest) + mask;
}

std::string TextFilter::removeCharacters(const std::string& text, const std::string& characters) {
    std::string result;
    result.reserve(text.size());
    // Compares single bytes, so a multi-byte character in the list has each of its bytes removed
    // wherever it occurs.
    for (char c : text)
        if (characters.find(c) == std::string::npos)
            result.push_back(c);
    return result;
}
