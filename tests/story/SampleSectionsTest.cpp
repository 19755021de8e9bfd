/*
 * Walks every step of the sample chapter's sections and checks that the scripts, pictures and
 * numbers they name exist. Text steps are checked in walk() and dictionary steps in
 * walkDictionary(), which calls walk() again for branches that are lists. Both note the kinds they
 * meet in one set, from which the test then checks that the sample shows each kind at least once.
 */
#include <gtest/gtest.h>

#include <set>

#include "SectionStage.h"
#include "story/storyMovie.h"

using namespace qoru;

namespace {

// What the sample chapter's steps name must be among the sample assets, or a section stops in the middle.
class SampleSections : public SectionStage {
protected:
    void walk(const ValueVector& steps) {
        for (const Value& step : steps) {
            if (step.getType() == Value::Type::MAP) {
                walkDictionary(step.asValueMap());
                continue;
            }
            std::vector<std::string> parts = VeyClass::splitToVector(step.asString(), "|");
            // A failed ASSERT leaves only this call of walk(), so the other sections are still
            // checked.
            ASSERT_EQ(parts.size(), 2u) << step.asString();
            int value = textToInt(parts[1]);
            // Games keep their number because the test asks for game 2 and game 3 separately; for
            // the rest the kind is enough, so "story|701" is noted as "story".
            kinds.insert(parts[0] == "game" ? "game|" + parts[1] : parts[0]);
            if (parts[0] == "story" || parts[0] == "over")
                expectScript(value);
            if (parts[0] == "stage") {
                EXPECT_TRUE(value >= 1 && value <= 3) << step.asString();
            }
            if (parts[0] == "movie") {
                EXPECT_TRUE(storyMovie::isPieceMovie(value) || storyMovie::isTimelineMovie(value) ||
                            storyMovie::companionOf(value) != 0)
                    << step.asString();
            }
            if (parts[0] == "over") {
                // An ending needs a picture with the same number as its script.
                EXPECT_TRUE(FileUtils::getInstance()->isFileExist("cg/cg_" + parts[1] + ".jpg")) << parts[1];
            }
        }
    }
    void walkDictionary(const ValueMap& entries) {
        for (const auto& [key, value] : entries) {
            std::vector<std::string> parts = VeyClass::splitToVector(key, "|");
            if (parts[0] == "choose" || parts[0] == "friend") {
                kinds.insert(parts[0]);
                // The event id is the second part of the value, as 711 in "a|711". A value without
                // a separator makes at() throw, which fails the test.
                expectScript(textToInt(VeyClass::splitToVector(value.asString(), "|").at(1)));
                if (parts[0] == "choose") {
                    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(
                        VeyClass::LocalLanguages("talk/button_dialog_" + parts[1] + ".png")))
                        << key;
                }
            } else if (parts[0] != "bg" && parts[0] != "chooseID") {
                // Any other key names the event after which the branch is taken.
                kinds.insert("branch");
                if (value.getType() == Value::Type::VECTOR)
                    walk(value.asValueVector());
            }
        }
    }
    void expectScript(int id) {
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(VeyClass::LocalCSVPath("csv/" + std::to_string(id) + ".csv")))
            << id;
    }

    std::set<std::string> kinds;
};

} // namespace

TEST_F(SampleSections, TheSampleChapterUsesEveryKindOfStepAndNamesOnlyWhatExists) {
    ValueMap chapterOne = sectionGameMain::readPlistOfChapter(1, 1);
    // Without this an empty chapter would leave nothing to walk.
    ASSERT_GE(chapterOne.size(), 3u);
    for (const auto& [section, steps] : chapterOne)
        walk(steps.asValueVector());
    for (const char* kind :
         {"story", "stage", "game|2", "game|3", "movie", "over", "end", "choose", "friend", "branch"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_FALSE(sectionGameMain::readPlistOfChapter(2, 1).empty());
}
