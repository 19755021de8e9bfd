/*
 * Checks the screen where the player picks a name: the random offer, the filter on typed text, and
 * what confirming leads to in and out of the guide. Tests write their own name table where the
 * offered name matters, before showNaming, because a name is already in the box when the panel
 * appears. Random numbers can be queued to fix the next draw. A confirmed name goes into the
 * profile in memory; outside the guide it is saved as well and the hub opens, while in the guide
 * an event comes first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenStage.h"
#include "core/GameAudio.h"
#include "platform/base/Log.h"
#include "platform/engine/EditBox.h"
#include "screens/SetName.h"
#include "story/EventLayer.h"

using namespace qoru;

namespace {

// Wraps the given keys in the smallest property list around them, so a test writes just the part
// it is about.
std::string nameTable(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

class Naming : public ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        profile().newGameFile();
    }

    // Without the intro the edit box is there at once; with it, getEditBox stays null until the
    // flash and the first event are over.
    SetName* showNaming(bool withIntro = false) {
        stage.run(SetName::createScene(withIntro));
        return screen<SetName>("SetName");
    }
    EditBox* box() {
        SetName* naming = screen<SetName>("SetName");
        return naming ? naming->getEditBox() : nullptr;
    }
    std::vector<EventLayer*> events() {
        std::vector<EventLayer*> found;
        // The filter has already proved the type, so the static cast below needs no check of its
        // own.
        for (Node* node : stage.collect([](Node* n) { return dynamic_cast<EventLayer*>(n) != nullptr; }))
            found.push_back(static_cast<EventLayer*>(node));
        return found;
    }
    void useNameTable(const std::string& body) { pictures.write("zh-tw/data/randomName.plist", nameTable(body)); }
};

TEST_F(Naming, TheBoxOffersAFirstPartFollowedByASecondPart) {
    useNameTable("<key>firstName</key><array><string>苏</string><string>林</string></array>"
                 "<key>secondName</key><array><string>婉清</string><string>若雪</string><string>念安</string></array>");
    showNaming();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getMaxLength(), SetName::maxNameLength);
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), SetName::namingMusic);
    std::string offered = box()->getText();
    // Nothing is queued for the first offer, so either first part may come up.
    EXPECT_TRUE(offered.rfind("苏", 0) == 0 || offered.rfind("林", 0) == 0) << offered;
    // The first number picks the first part and the second number the second part, each wrapped to
    // the length of its list. Of 2 and 3 entries, 1 and 5 give the places 1 and 2; the 4 and 3
    // queued later both wrap to place 0.
    Random::shared().queue({1, 5});
    ASSERT_TRUE(stage.tapPicture("btn_dice.png"));
    EXPECT_EQ(std::string(box()->getText()), "林念安");
    Random::shared().queue({4, 3});
    ASSERT_TRUE(stage.tapPicture("btn_dice.png"));
    EXPECT_EQ(std::string(box()->getText()), "苏婉清");
}

struct TableCase {
    const char* body;
    const char* name;
};

class BrokenNameTable : public Naming, public ::testing::WithParamInterface<TableCase> {};

TEST_P(BrokenNameTable, StillGivesAUsableNameAndSaysWhy) {
    // A case with no body stands for a file that is no property list at all.
    if (*GetParam().body)
        useNameTable(GetParam().body);
    else
        pictures.write("zh-tw/data/randomName.plist", "not a property list");
    // Has to exist before the screen is shown, since the table is read and complained about while
    // the screen is built.
    LogCapture log;
    showNaming();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(std::string(box()->getText()), GetParam().name);
    EXPECT_TRUE(log.contains("SetName:"));
    // The dice has one possible result with these tables, so it must give the same name again.
    ASSERT_TRUE(stage.tapPicture("btn_dice.png"));
    EXPECT_EQ(std::string(box()->getText()), GetParam().name);
}

// When one list is empty or missing, the other part stands alone as the name. With nothing usable
// in either, as when firstName is a string and not an array, the fallback name is offered.
INSTANTIATE_TEST_SUITE_P(
    Tables, BrokenNameTable,
    ::testing::Values(TableCase{"<key>firstName</key><array/><key>secondName</key><array><string>若雪</string></array>",
                                "若雪"},
                      TableCase{"<key>firstName</key><array><string>苏</string></array>", "苏"},
                      TableCase{"<key>firstName</key><array/><key>secondName</key><array/>", SetName::fallbackName},
                      TableCase{"<key>firstName</key><string>苏</string>", SetName::fallbackName},
                      TableCase{"", SetName::fallbackName}));

// The pieces are typed one after another, because the filter works on the text after each of them;
// the two results are the box before and after return is pressed.
struct TypingCase {
    std::vector<std::string> typed;
    const char* whileTyping;
    const char* afterEditing;
};

class TypingAName : public Naming, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingAName, ForbiddenWordsAreMaskedAndForbiddenCharactersCut) {
    const TypingCase& c = GetParam();
    // The last word has a single character and must not be masked: "xox" stays as typed.
    manager()->sensitiveWords = {Value("赌博"), Value("管理员"), Value("x")};
    showNaming();
    Node* panel = screen<SetName>("SetName")->getPanel();
    Vec2 rest = panel->getPosition();
    ASSERT_TRUE(stage.tap(box()));
    stage.advance(0.2f);
    // The panel stands 150 higher for as long as the box is being edited and returns to its place
    // afterwards.
    EXPECT_EQ(panel->getPosition(), rest + Vec2(0, 150));
    // Removes the random name that the box opened with, which would otherwise precede the typed
    // text.
    box()->replaceText("");
    for (const std::string& piece : c.typed)
        box()->typeText(piece);
    EXPECT_EQ(std::string(box()->getText()), c.whileTyping);
    box()->pressReturn();
    stage.advance(0.2f);
    EXPECT_EQ(panel->getPosition(), rest);
    EXPECT_EQ(std::string(box()->getText()), c.afterEditing);
}

// Masking happens while typing, but forbidden characters are cut when editing ends. A space at the
// end of the text goes at once, one inside it later: "ab c " becomes "ab c" and then "abc".
INSTANTIATE_TEST_SUITE_P(
    Names, TypingAName,
    ::testing::Values(TypingCase{{"a", "~", "~", "b"}, "a~~b", "ab"}, TypingCase{{"ab c "}, "ab c", "abc"},
                      TypingCase{{"a", " ", "b"}, "ab", "ab"}, TypingCase{{"雪儿", "赌博"}, "雪儿**", "雪儿**"},
                      TypingCase{{"雪管理员赌博"}, "雪**", "雪**"}, TypingCase{{"x", "o", "x"}, "xox", "xox"},
                      TypingCase{{"$", "x", "$"}, "$x$", "x"}, TypingCase{{"{苏}[婉]<清>"}, "{苏}[婉]<清>", "苏婉清"}));

TEST_F(Naming, AClearedBoxGetsARandomName) {
    useNameTable("<key>firstName</key><array><string>沈</string></array>"
                 "<key>secondName</key><array><string>映月</string></array>");
    showNaming();
    ASSERT_TRUE(stage.tap(box()));
    box()->replaceText("");
    box()->pressReturn();
    EXPECT_EQ(std::string(box()->getText()), "沈映月");
    // setText changes the box without an editing session, so here confirming itself has to fill in
    // the name.
    box()->setText("");
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    EXPECT_EQ(profile().player.name.asString(), "沈映月");
}

TEST_F(Naming, InGuideModeTheNameWaitsInMemoryWhileEventTwoLeadsToTheTutorialLineup) {
    manager()->setisGuide(true);
    showNaming();
    box()->setText("若雪");
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(1);
    EXPECT_EQ(profile().player.name.asString(), "若雪");
    // The name is in memory but no game has been stored yet, unlike outside the guide, where
    // confirming saves.
    EXPECT_FALSE(VeyUserDefault::shared()->loadBool("playerInfo"));
    std::vector<EventLayer*> running = events();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running.front()->geteventId(), SetName::namedEvent);
    EXPECT_EQ(stage.findByName("nameBox"), nullptr);
    stage.advance(2);
    EXPECT_TRUE(stage.showsText("若雪，真是个好名字"));
    stage.tap(Vec2(320, 188));
    stage.advance(1);
    // The local list named running hides the fixture's method, hence the explicit this.
    EXPECT_EQ(this->running()->getName(), "LineupLayer");
}

TEST_F(Naming, OutsideTheGuideConfirmSavesTheNameAndOpensTheHub) {
    manager()->setisGuide(false);
    showNaming();
    box()->setText("念安");
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    stage.frames(1);
    EXPECT_EQ(running()->getName(), "MainLayer");
    EXPECT_EQ(VeyUserDefault::shared()->loadString("name"), "念安");
}

TEST_F(Naming, TheIntroFlashesAndPlaysEventOneBeforeThePanel) {
    SetName* naming = showNaming(true);
    EXPECT_EQ(naming->getEditBox(), nullptr);
    ASSERT_NE(stage.findByName("whiteFlash"), nullptr);
    // The flash lasts about two seconds: nothing plays at 1.9, and the event is there at 2.1.
    stage.advance(1.9f);
    EXPECT_TRUE(events().empty());
    stage.advance(0.2f);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events().front()->geteventId(), SetName::introEvent);
    stage.advance(2);
    ASSERT_TRUE(stage.showsText("请告诉我你的名字"));
    stage.tap(Vec2(320, 188));
    stage.advance(1);
    EXPECT_TRUE(events().empty());
    ASSERT_NE(naming->getEditBox(), nullptr);
    EXPECT_NE(stage.findByPicture("btn_dice.png"), nullptr);
}

} // namespace
