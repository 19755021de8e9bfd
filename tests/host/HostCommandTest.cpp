/*
 * Pins down the line language that drives the host program: parseHostCommand turns one line into a
 * HostCommand or refuses it with a message, transcriptLineOf gives the line to show for it, and
 * hostCommandHelp lists the verbs. Two tables feed the parameterized suites, one of lines that
 * must parse and one of lines that must be refused. The plain tests then check what the tables
 * leave out, such as coordinates, finger numbers, the payment outcome and extra arguments. A new
 * verb or form therefore needs a table row, a help entry and, if it carries values, a check of its
 * fields.
 */
#include <gtest/gtest.h>

#include "host/HostCommand.h"

using namespace qoru::host;
using Kind = HostCommand::Kind;

namespace {

struct GoodLine {
    const char* line;
    Kind kind;
    // A row that leaves this out still checks it: "tap 3" has to give a command whose text is
    // empty.
    const char* text = "";
};

class ParsesCommand : public testing::TestWithParam<GoodLine> {};

struct BadLine {
    const char* line;
    // Compared whole, so a reworded message in the parser has to be changed here too.
    const char* error;
};

class RefusesLine : public testing::TestWithParam<BadLine> {};

} // namespace

TEST_P(ParsesCommand, IntoItsKindAndText) {
    std::string error;
    std::optional<HostCommand> command = parseHostCommand(GetParam().line, error);
    // An assertion that stops the test, because the next lines dereference the optional; the
    // parser's own reason is printed on failure.
    ASSERT_TRUE(command) << error;
    EXPECT_EQ(command->kind, GetParam().kind);
    EXPECT_EQ(command->text, GetParam().text);
}

// The rows fix which reading wins when a line could mean several things. One number is TAP_NUMBER,
// two are TAP_POINT and the rest is a name, so "tap 12abc 4" looks for "12abc 4". After expect,
// the words no, picture and scene count as keywords only if something follows: "expect no" looks
// for the text "no", and "expect no no picture" drops one "no" and keeps "no picture". A keyword
// must be a whole word, so "pictures 3" is plain text. Blanks at the end are cut, and a tab
// separates words as a space does.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParsesCommand,
    testing::Values(GoodLine{"", Kind::NOTHING}, GoodLine{"  # a note", Kind::NOTHING},
                    GoodLine{"tap 3", Kind::TAP_NUMBER}, GoodLine{"tap 开始游戏", Kind::TAP_NAME, "开始游戏"},
                    GoodLine{"tap 12.5 -4", Kind::TAP_POINT}, GoodLine{"drag 1 2 3 4", Kind::DRAG},
                    GoodLine{"type 雪儿 and more ", Kind::TYPE, "雪儿 and more"}, GoodLine{"return", Kind::RETURN},
                    GoodLine{"erase", Kind::ERASE}, GoodLine{"pay ok", Kind::PAY}, GoodLine{"pay fail", Kind::PAY},
                    GoodLine{"gift QORUGOLD", Kind::GIFT, "QORUGOLD"}, GoodLine{"expect 确定", Kind::EXPECT, "确定"},
                    GoodLine{"event 500", Kind::EVENT}, GoodLine{"help", Kind::HELP}, GoodLine{"exit", Kind::QUIT},
                    GoodLine{"open", Kind::OPEN}, GoodLine{"open section 1 2", Kind::OPEN, "section"},
                    GoodLine{"down 10 20", Kind::TOUCH_DOWN}, GoodLine{"move 10 20 2", Kind::TOUCH_MOVE},
                    GoodLine{"up 1 2 10", Kind::TOUCH_UP}, GoodLine{"key menu", Kind::MENU_KEY},
                    GoodLine{"key back", Kind::BACK}, GoodLine{"expect no 确定", Kind::EXPECT_NO, "确定"},
                    GoodLine{"expect picture bg/bg_1.jpg", Kind::EXPECT_PICTURE, "bg/bg_1.jpg"},
                    GoodLine{"expect scene MainLayer", Kind::EXPECT_SCENE, "MainLayer"},
                    GoodLine{"expect no", Kind::EXPECT, "no"}, GoodLine{"expect scene", Kind::EXPECT, "scene"},
                    GoodLine{"expect no picture bg/bg_1.jpg", Kind::EXPECT_NO_PICTURE, "bg/bg_1.jpg"},
                    GoodLine{"expect no scene\tDiceGame ", Kind::EXPECT_NO_SCENE, "DiceGame"},
                    GoodLine{"expect no picture", Kind::EXPECT_NO, "picture"},
                    GoodLine{"expect no scene", Kind::EXPECT_NO, "scene"},
                    GoodLine{"expect no no picture", Kind::EXPECT_NO, "no picture"},
                    GoodLine{"expect pictures 3", Kind::EXPECT, "pictures 3"},
                    GoodLine{"tap 12abc 4", Kind::TAP_NAME, "12abc 4"}));

TEST(HostCommand, OpenAndTheFingerVerbsCarryTheirArguments) {
    std::string error;
    // Runs of blanks, the tab and the blank at the end must not produce empty arguments: only "3"
    // and "row7" remain after the name, both kept as strings.
    std::optional<HostCommand> open = parseHostCommand("open  fight\t3  row7 ", error);
    ASSERT_TRUE(open) << error;
    EXPECT_EQ(open->text, "fight");
    EXPECT_EQ(open->arguments, (std::vector<std::string>{"3", "row7"}));
    EXPECT_TRUE(parseHostCommand("open", error)->arguments.empty());
    std::optional<HostCommand> down = parseHostCommand("down 12.5 -3", error);
    ASSERT_TRUE(down) << error;
    // 12.5 has an exact binary form, so comparing without a tolerance is sound; the same goes for
    // 20.5 in the drag test.
    EXPECT_EQ(down->x, 12.5f);
    EXPECT_EQ(down->y, -3);
    EXPECT_EQ(down->number, 1) << "the first finger when none is named";
    EXPECT_EQ(parseHostCommand("up 1 2 3", error)->number, 3);
}

TEST(HostCommand, DragAndPayCarryTheirArguments) {
    std::string error;
    std::optional<HostCommand> drag = parseHostCommand("drag 10 20.5\t30 -40", error);
    ASSERT_TRUE(drag) << error;
    EXPECT_EQ(drag->x, 10);
    EXPECT_EQ(drag->y, 20.5f);
    EXPECT_EQ(drag->toX, 30);
    EXPECT_EQ(drag->toY, -40);
    // Both outcomes share Kind::PAY, so the table of good lines cannot tell them apart; this flag
    // is what separates them.
    EXPECT_TRUE(parseHostCommand("pay ok", error)->succeed);
    EXPECT_FALSE(parseHostCommand("pay fail", error)->succeed);
}

TEST_P(RefusesLine, WithAReason) {
    std::string error;
    // Does not stop the test, so the message is compared even when the line was wrongly accepted.
    EXPECT_FALSE(parseHostCommand(GetParam().line, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusesLine,
    testing::Values(
        BadLine{"dance", "unknown command dance (try help)"},
        BadLine{"drag 1 2 3", "drag needs two points: X1 Y1 X2 Y2"},
        BadLine{"drag 1 2 3 x", "drag needs two points: X1 Y1 X2 Y2"}, BadLine{"pay", "pay needs ok or fail"},
        BadLine{"pay yes", "pay needs ok or fail"}, BadLine{"type", "type needs a text"},
        BadLine{"gift", "gift needs a code"}, BadLine{"return now", "return takes no argument"},
        BadLine{"wait -1", "wait needs a number of seconds"}, BadLine{"event", "event needs an event number"},
        BadLine{"event 2.5", "event needs an event number"},
        BadLine{"down 1", "down needs a point and maybe a finger: X Y [1 to 10]"},
        BadLine{"move 1 2 0", "move needs a point and maybe a finger: X Y [1 to 10]"},
        BadLine{"up 1 2 11", "up needs a point and maybe a finger: X Y [1 to 10]"},
        BadLine{"up 1 2 1.5", "up needs a point and maybe a finger: X Y [1 to 10]"},
        BadLine{"key", "key needs menu or back"}, BadLine{"key home", "key needs menu or back"},
        BadLine{"tap inf 300", "tap X Y needs finite numbers"}, BadLine{"tap 320 nan", "tap X Y needs finite numbers"},
        BadLine{"tap 1e999 3", "tap X Y needs finite numbers"}, BadLine{"tap 1e39 3", "tap X Y needs finite numbers"},
        BadLine{"drag 1 2 3 inf", "drag needs two points: X1 Y1 X2 Y2"}));

TEST(HostCommand, TheTranscriptNeverShowsAGiftCode) {
    std::string error;
    // The second spelling has extra blanks, so hiding the code cannot depend on finding it at a
    // fixed place in the line.
    for (const char* line : {"gift QORU-8F3K-2M", "  gift   QORU-8F3K-2M  "}) {
        std::optional<HostCommand> command = parseHostCommand(line, error);
        ASSERT_TRUE(command) << error;
        // Searching for the middle of the code also catches a transcript that hides only its
        // beginning or end.
        EXPECT_EQ(transcriptLineOf(*command, line).find("8F3K"), std::string::npos) << line;
    }
    std::optional<HostCommand> tap = parseHostCommand("tap 3", error);
    ASSERT_TRUE(tap);
    EXPECT_EQ(transcriptLineOf(*tap, "tap 3"), "tap 3");
}

TEST(HostCommand, HelpNamesEveryCommand) {
    std::string help = hostCommandHelp();
    // Each form is searched with two blanks before it and one after, so "tap N" is not satisfied
    // by the entry for "tap NAME". The layout of the help text is thus part of the check.
    for (const char* verb : {"tap N",
                             "tap NAME",
                             "tap X Y",
                             "drag X1 Y1 X2 Y2",
                             "back",
                             "wait SECONDS",
                             "type TEXT",
                             "return",
                             "erase",
                             "pay ok",
                             "pay fail",
                             "gift CODE",
                             "screen",
                             "tree",
                             "expect TEXT",
                             "shot FILE",
                             "event N",
                             "help",
                             "quit",
                             "down X Y [F]",
                             "move X Y [F]",
                             "up X Y [F]",
                             "key menu",
                             "expect no TEXT",
                             "expect picture P",
                             "expect scene NAME",
                             "expect no picture P",
                             "expect no scene NAME",
                             "open NAME ARGS"})
        EXPECT_NE(help.find("  " + std::string(verb) + " "), std::string::npos) << verb;
    EXPECT_NE(help.find("standard input from anything but a terminal are played as a script"), std::string::npos)
        << help;
}
