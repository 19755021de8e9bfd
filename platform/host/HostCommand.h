#pragma once

#include <optional>
#include <string>

namespace qoru::host {

// One line of the terminal front end or of a script.
struct HostCommand {
    enum class Kind {
        NOTHING,
        TAP_NUMBER,
        TAP_NAME,
        TAP_POINT,
        DRAG,
        BACK,
        WAIT,
        TYPE,
        RETURN,
        ERASE,
        PAY,
        GIFT,
        TREE,
        SCREEN,
        EXPECT,
        SHOT,
        EVENT,
        HELP,
        QUIT
    };
    Kind kind = Kind::NOTHING;
    int number = 0;
    std::string text;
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
