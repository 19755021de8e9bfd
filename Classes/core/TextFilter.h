#pragma once

#include <string>

#include "platform/base/Value.h"

// What the game does to the names players type (the heroine's name, the nickname on the game server):
// forbidden words are masked and characters that have no place in a name are cut out.
class TextFilter {
public:
    // The text as a box should show it while it is typed: one trailing space dropped, then, when any word of
    // the list longer than one byte occurs, everything from the earliest such occurrence replaced by "**",
    // so that no forbidden word survives in front of another.
    static std::string maskForbiddenWords(const std::string& text, const qoru::ValueVector& words);
    // The text without any occurrence of the given single-byte characters.
    static std::string removeCharacters(const std::string& text, const std::string& characters);

    // What a typed name may not hold once editing ends (the last one is a space).
    static constexpr const char* nameCharacters = "~`%-+=|[]{},/@$^&><. ";
    static constexpr const char* mask = "**";
};
