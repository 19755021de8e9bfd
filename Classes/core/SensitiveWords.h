#pragma once

#include <string>

#include "platform/base/Value.h"

// The forbidden-word filter of the names players choose and show to each other.
class SensitiveWords {
public:
    // The text before the earliest occurrence of any word of two bytes or more, followed by "**"; the text as
    // it is when no word occurs. Cutting at the earliest match leaves no forbidden word before the mask.
    static std::string mask(const std::string& text, const qoru::ValueVector& words);
    // A name as the player types it: one trailing space dropped, then masked.
    static std::string filterTypedName(const std::string& text, const qoru::ValueVector& words);
};
