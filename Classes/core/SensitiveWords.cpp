/*
 * Cuts a text at the earliest forbidden word found in it; a typed name loses one trailing space
 * first and then goes through the same cut.
 */
#include "core/SensitiveWords.h"

std::string SensitiveWords::mask(const std::string& text, const qoru::ValueVector& words) {
    size_t earliest = std::string::npos;
    for (const qoru::Value& entry : words) {
        std::string word = entry.asString();
        // A one-byte word would mask half of every text.
        if (word.size() < 2)
            continue;
        // npos is the largest size_t, so a word that is absent never passes the comparison below.
        size_t at = text.find(word);
        if (at < earliest)
            earliest = at;
    }
    if (earliest == std::string::npos)
        return text;
    return text.substr(0, earliest) + "**";
}

std::string SensitiveWords::filterTypedName(const std::string& text, const qoru::ValueVector& words) {
    std::string name = text;
    if (!name.empty() && name.back() == ' ')
        name.pop_back();
    return mask(name, words);
}
