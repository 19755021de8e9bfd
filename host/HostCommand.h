#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qoru::host {

// One line of the terminal front end or of a script.
struct HostCommand {
    enum class Kind {
        NOTHING,
        TAP_NUMBER,
        TAP_NAME,
        TAP_POINT,
        DRAG,
        // One finger at a time, for holds and gestures: down, moves, up.
        TOUCH_DOWN,
        TOUCH_MOVE,
        TOUCH_UP,
        BACK,
        MENU_KEY,
        WAIT,
        TYPE,
        RETURN,
        ERASE,
        PAY,
        GIFT,
        TREE,
        SCREEN,
        EXPECT,
        EXPECT_PICTURE,
        EXPECT_SCENE,
        EXPECT_NO,
        EXPECT_NO_PICTURE,
        EXPECT_NO_SCENE,
        SHOT,
        EVENT,
        // A named screen the game registered; no name lists them.
        OPEN,
        HELP,
        QUIT
    };
    Kind kind = Kind::NOTHING;
    // An item's number, an event's id, or a finger (1 to 10) for the touch verbs.
    int number = 0;
    std::string text;
    // OPEN's words after the name.
    std::vector<std::string> arguments;
    // A point; a drag goes from (x, y) to (toX, toY).
    float x = 0, y = 0;
    float toX = 0, toY = 0;
    // For PAY: whether the payment succeeds.
    bool succeed = false;
    float seconds = 0;
};

// Blank lines and lines starting with '#' are NOTHING; nothing, with the reason in `error`, when the
// line is not a command.
std::optional<HostCommand> parseHostCommand(const std::string& line, std::string& error);
std::string hostCommandHelp();
// The line as the transcript echoes it: a gift code is worth something, so it is left out.
std::string transcriptLineOf(const HostCommand& command, const std::string& line);

} // namespace qoru::host
