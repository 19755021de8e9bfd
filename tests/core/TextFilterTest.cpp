/*
 * Runs tables of texts through the two TextFilter calls. Masking gets a fixed word list and must
 * cut the text at its earliest hit and end it with "**"; the other call must strip the characters
 * listed in TextFilter::nameCharacters. Each row is a test of its own that compares the whole
 * returned string.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TextFilter.h"

using namespace qoru;

namespace {

struct MaskCase {
    const char* typed;
    const char* shown;
};

class ForbiddenWords : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ForbiddenWords, CutAtTheEarliestWordOfAnyInTheList) {
    // The single byte "x" and the empty entry must never match, or "xox" and "" would not come
    // back unchanged.
    const ValueVector words = {Value("AAA"), Value("BBB"), Value("赌博"), Value("x"), Value("")};
    EXPECT_EQ(TextFilter::maskForbiddenWords(GetParam().typed, words), GetParam().shown);
}

// One trailing space is dropped even when nothing is masked, so "abc" with two spaces keeps one.
// In "qBBB AAA" the hit at byte 1 leaves "q", and "**" stands for all the rest, however long.
INSTANTIATE_TEST_SUITE_P(Texts, ForbiddenWords,
                         ::testing::Values(MaskCase{"abc ", "abc"}, MaskCase{"ab c", "ab c"}, MaskCase{"abc  ", "abc "},
                                           // The word earlier in the text wins, whatever its place in the list.
                                           MaskCase{"qAAA BBB", "q**"}, MaskCase{"qBBB AAA", "q**"},
                                           MaskCase{"雪儿赌博吧", "雪儿**"}, MaskCase{"AAA", "**"},
                                           MaskCase{"AAA ", "**"},
                                           // Single bytes never mask.
                                           MaskCase{"xox", "xox"}, MaskCase{"", ""}));

struct CharacterCase {
    const char* typed;
    const char* kept;
};

class NameCharacters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(NameCharacters, EveryOccurrenceIsRemoved) {
    EXPECT_EQ(TextFilter::removeCharacters(GetParam().typed, TextFilter::nameCharacters), GetParam().kept);
}

// Multi-byte characters must stay whole while the brackets around them go.
INSTANTIATE_TEST_SUITE_P(Texts, NameCharacters,
                         ::testing::Values(CharacterCase{"a~~b", "ab"}, CharacterCase{"ab c", "abc"},
                                           CharacterCase{"$x$", "x"}, CharacterCase{"{苏}[婉]<清>", "苏婉清"},
                                           CharacterCase{"~`%-+=|[]{},/@$^&><. ", ""}, CharacterCase{"若雪", "若雪"}));

} // namespace
