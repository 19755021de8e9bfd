/*
 * Turns one line of text into a HostCommand, or into a reason why it is none. parseHostCommand
 * trims the line, takes the first word as the verb and hands the rest to that verb's branch, which
 * checks it, fills the fields it needs and returns; a verb that no branch takes falls through to
 * the error at the end. The helpers at the top read numbers and words for those branches. Nothing
 * is played here and no state outlives a call, so a command that parses can still fail when it
 * runs.
 */
#include "host/HostCommand.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/base/Format.h"

namespace qoru::host {

namespace {

// A number as written, finite or not ("inf", "nan", "1e999"); nothing when the text is no number.
std::optional<double> writtenNumber(const std::string& text) {
    // strtod reads nothing from an empty text and leaves end at its terminator, which the test
    // below would accept as the number 0.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12px" stops at the p and is no number, while "1e3" is 1000.
    if (*end)
        return std::nullopt;
    return value;
}

// Points and seconds are kept as floats: a number beyond a float's range is as good as infinite.
bool isFinite(double value) { return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max(); }

// Gives only numbers that can be cast to float: "1e39" fits a double but lies beyond a float's
// range of about 3.4e38, so it is refused like "inf".
std::optional<double> numberFrom(const std::string& text) {
    std::optional<double> value = writtenNumber(text);
    if (!value || !isFinite(*value))
        return std::nullopt;
    return value;
}

// Numbers separated by blanks; empty when any word is not a number.
std::vector<double> numbersFrom(const std::string& text) {
    std::vector<double> numbers;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t", at);
        // For the last word end is npos; the count is then huge and substr cuts it at the end of
        // the text.
        std::optional<double> number = numberFrom(text.substr(at, end - at));
        // One bad word voids the whole list, so "10 abc 20" gives no numbers rather than two, and
        // the callers' count checks refuse the line.
        if (!number)
            return {};
        numbers.push_back(*number);
        // After the last word this is npos, from which the next search finds nothing, and the loop
        // ends.
        at = end;
    }
    return numbers;
}

// Splits at runs of blanks and tabs, so no word is empty; quotes have no meaning, and a word
// cannot hold a blank.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t", at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return words;
}

// Digits only, with no sign, and at most nine of them: 999999999 still fits an int, so the atoi in
// the tap branch cannot overflow. Ten digits or "-3" are no item number, and tap takes them as a
// name.
bool isWholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// This text is written by hand, apart from the parser's branches, so a changed verb or range has
// to be changed here as well.
std::string hostCommandHelp() {
    return "commands:\n"
           "  tap N             taps item N of the list\n"
           "  tap NAME          taps the item of that label, or the item or node of that name, text or picture\n"
           "  tap X Y           taps the point (x right, y up, from the bottom-left corner)\n"
           "  drag X1 Y1 X2 Y2  drags a finger from one point to the other, to scroll\n"
           "  down X Y [F]      puts finger F (1 to 10, default 1) down at the point and holds it\n"
           "  move X Y [F]      moves that finger to the point\n"
           "  up X Y [F]        lifts that finger at the point\n"
           "  back              presses the back key\n"
           "  key menu          presses the menu key\n"
           "  wait SECONDS      lets time pass in frames of 1/60 s (in a script, past a minute in frames of 1 s)\n"
           "  type TEXT         types into the text box that has the keyboard\n"
           "  return            presses the keyboard's return key\n"
           "  erase             deletes the last character of that text box\n"
           "  pay ok            the pending payment succeeds\n"
           "  pay fail          the pending payment fails\n"
           "  gift CODE         enters the code into the open gift-code dialog\n"
           "  screen            prints the scene, its texts and its items\n"
           "  tree              prints the scene tree\n"
           "  expect TEXT       fails the script unless TEXT is on screen\n"
           "  expect no TEXT    fails the script while TEXT is on screen\n"
           "  expect picture P  fails the script unless a picture P (a file or frame name) is on screen\n"
           "  expect no picture P  fails the script while a picture P is on screen\n"
           "  expect scene NAME fails the script unless the scene line names NAME (the scene or a screen it shows)\n"
           "  expect no scene NAME  fails the script while the scene line names NAME\n"
           "  shot FILE         saves a picture of the screen as a PNG file\n"
           "  event N           plays dialogue event N over the screen (the entry open event N)\n"
           "  open NAME ARGS    opens a screen the game registered under NAME; open alone lists them\n"
           "  help              lists the commands\n"
           "  quit              leaves\n"
           "Commands that come on standard input from anything but a terminal are played as a script, as with\n"
           "--script: time passes only by wait (and one frame for each touch or key), and a failed command ends\n"
           "the run.\n";
}

std::optional<HostCommand> parseHostCommand(const std::string& line, std::string& error) {
    HostCommand command;
    std::string text = trimmed(line);
    // The command still has its default kind NOTHING, so a blank or comment line counts as parsed,
    // not as an error.
    if (text.empty() || text[0] == '#')
        return command;
    size_t space = text.find_first_of(" \t");
    // Without a blank, space is npos and the verb is the whole text.
    std::string verb = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trimmed(text.substr(space));

    // For verbs that stand alone: anything after them is an error, so "quit now" does not quit.
    auto noArguments = [&](HostCommand::Kind kind) -> std::optional<HostCommand> {
        if (!rest.empty()) {
            error = verb + " takes no argument";
            return std::nullopt;
        }
        command.kind = kind;
        return command;
    };
    if (verb == "back")
        return noArguments(HostCommand::Kind::BACK);
    if (verb == "tree")
        return noArguments(HostCommand::Kind::TREE);
    if (verb == "screen")
        return noArguments(HostCommand::Kind::SCREEN);
    if (verb == "return")
        return noArguments(HostCommand::Kind::RETURN);
    if (verb == "erase")
        return noArguments(HostCommand::Kind::ERASE);
    if (verb == "help")
        return noArguments(HostCommand::Kind::HELP);
    if (verb == "quit" || verb == "exit")
        return noArguments(HostCommand::Kind::QUIT);
    if (verb == "event") {
        std::optional<double> id = numberFrom(rest);
        // The upper limit keeps the cast to int in range, and the floor test refuses fractions:
        // "12" and "1e3" pass, "2.5" does not.
        if (!id || *id < 1 || *id > 1e9 || *id != std::floor(*id)) {
            error = "event needs an event number";
            return std::nullopt;
        }
        command.kind = HostCommand::Kind::EVENT;
        command.number = static_cast<int>(*id);
        return command;
    }
    if (verb == "wait") {
        std::optional<double> seconds = numberFrom(rest);
        // From 0 to one day, 86400 seconds, both included; "wait 0" is a valid command.
        if (!seconds || *seconds < 0 || *seconds > 24 * 3600) {
            error = "wait needs a number of seconds";
            return std::nullopt;
        }
        command.kind = HostCommand::Kind::WAIT;
        command.seconds = static_cast<float>(*seconds);
        return command;
    }
    if (verb == "expect") {
        if (rest.empty()) {
            error = "expect needs a text";
            return std::nullopt;
        }
        // "expect no", "expect picture" and "expect scene" alone still look for those words, and so do
        // "expect no picture" and "expect no scene".
        auto form = [](const std::string& words, const std::string& word) -> std::optional<std::string> {
            // Splits off the first word and compares it whole, so "nothing left" is not taken for
            // "no" with a text after it. A lone word has no gap and gives nothing, which leaves it
            // as the text to look for.
            size_t gap = words.find_first_of(" \t");
            if (gap == std::string::npos || words.compare(0, gap, word) != 0)
                return std::nullopt;
            return trimmed(words.substr(gap));
        };
        command.kind = HostCommand::Kind::EXPECT;
        command.text = rest;
        bool negated = false;
        // The "no" has to come off first, because picture or scene is then sought in what is left.
        // "no picture a.png" becomes "picture a.png" with negated set, and then EXPECT_NO_PICTURE
        // with "a.png". The other way round, "picture no x" looks for a picture called "no x".
        if (std::optional<std::string> what = form(rest, "no")) {
            negated = true;
            command.kind = HostCommand::Kind::EXPECT_NO;
            command.text = *what;
        }
        if (std::optional<std::string> picture = form(command.text, "picture")) {
            command.kind = negated ? HostCommand::Kind::EXPECT_NO_PICTURE : HostCommand::Kind::EXPECT_PICTURE;
            command.text = *picture;
        } else if (std::optional<std::string> scene = form(command.text, "scene")) {
            command.kind = negated ? HostCommand::Kind::EXPECT_NO_SCENE : HostCommand::Kind::EXPECT_SCENE;
            command.text = *scene;
        }
        return command;
    }
    if (verb == "open") {
        std::vector<std::string> words = wordsOf(rest);
        command.kind = HostCommand::Kind::OPEN;
        // "open shop 3 gold" gives the name shop and the arguments 3 and gold. With no words the
        // text stays empty, which asks for the list.
        if (!words.empty()) {
            command.text = words.front();
            command.arguments.assign(words.begin() + 1, words.end());
        }
        return command;
    }
    if (verb == "key") {
        if (rest != "menu" && rest != "back") {
            error = "key needs menu or back";
            return std::nullopt;
        }
        // "key back" yields the same command as the verb back.
        command.kind = rest == "menu" ? HostCommand::Kind::MENU_KEY : HostCommand::Kind::BACK;
        return command;
    }
    if (verb == "down" || verb == "move" || verb == "up") {
        std::vector<double> numbers = numbersFrom(rest);
        // Two numbers are a point for the default finger; a third must be a whole finger number,
        // so "5 5 1.5" and "5 5 11" are refused. A word that is no number has emptied the list and
        // fails here too.
        bool fingerGood = numbers.size() == 2 || (numbers.size() == 3 && numbers[2] >= 1 && numbers[2] <= 10 &&
                                                  numbers[2] == std::floor(numbers[2]));
        if (!fingerGood) {
            error = verb + " needs a point and maybe a finger: X Y [1 to 10]";
            return std::nullopt;
        }
        command.kind = verb == "down"   ? HostCommand::Kind::TOUCH_DOWN
                       : verb == "move" ? HostCommand::Kind::TOUCH_MOVE
                                        : HostCommand::Kind::TOUCH_UP;
        command.x = static_cast<float>(numbers[0]);
        command.y = static_cast<float>(numbers[1]);
        // Index 2 exists only when a finger was written; without one, finger 1 is meant, so a
        // plain down, move and up belong together.
        command.number = numbers.size() == 3 ? static_cast<int>(numbers[2]) : 1;
        return command;
    }
    if (verb == "type" || verb == "gift") {
        if (rest.empty()) {
            error = verb + (verb == "type" ? " needs a text" : " needs a code");
            return std::nullopt;
        }
        command.kind = verb == "type" ? HostCommand::Kind::TYPE : HostCommand::Kind::GIFT;
        // The rest of the line is one text: blanks inside it stay, those at its ends were trimmed
        // away.
        command.text = rest;
        return command;
    }
    if (verb == "pay") {
        if (rest != "ok" && rest != "fail") {
            error = "pay needs ok or fail";
            return std::nullopt;
        }
        command.kind = HostCommand::Kind::PAY;
        // The check above left just two words, so anything but ok means fail here.
        command.succeed = rest == "ok";
        return command;
    }
    if (verb == "drag") {
        std::vector<double> numbers = numbersFrom(rest);
        // Exactly four: the count also catches a word that is no number, for which the list came
        // back empty.
        if (numbers.size() != 4) {
            error = "drag needs two points: X1 Y1 X2 Y2";
            return std::nullopt;
        }
        command.kind = HostCommand::Kind::DRAG;
        command.x = static_cast<float>(numbers[0]);
        command.y = static_cast<float>(numbers[1]);
        command.toX = static_cast<float>(numbers[2]);
        command.toY = static_cast<float>(numbers[3]);
        return command;
    }
    if (verb == "shot") {
        if (rest.empty()) {
            error = "shot needs a file name";
            return std::nullopt;
        }
        command.kind = HostCommand::Kind::SHOT;
        // Not split into words, so a file name may hold blanks.
        command.text = rest;
        return command;
    }
    if (verb == "tap") {
        if (rest.empty()) {
            error = "tap needs a number, a name or a point";
            return std::nullopt;
        }
        size_t gap = rest.find_first_of(" \t");
        if (gap != std::string::npos) {
            // A point is tried before a name, and needs both halves to be numbers. "tap 10 20" is
            // a point; "tap Level 3" fails on its first half and "tap 1 2 3" on its second, "2 3",
            // so both go on as names.
            std::optional<double> x = writtenNumber(rest.substr(0, gap));
            std::optional<double> y = writtenNumber(trimmed(rest.substr(gap)));
            if (x && y) {
                // writtenNumber lets "inf" and "1e999" through so that they end in this error;
                // with numberFrom, "tap inf 5" would quietly become a search for an item of that
                // name.
                if (!isFinite(*x) || !isFinite(*y)) {
                    error = "tap X Y needs finite numbers";
                    return std::nullopt;
                }
                command.kind = HostCommand::Kind::TAP_POINT;
                command.x = static_cast<float>(*x);
                command.y = static_cast<float>(*y);
                return command;
            }
        }
        // One word of digits is an item's place in the list, so an item labelled "7" cannot be
        // tapped by that label.
        if (isWholeNumber(rest)) {
            command.kind = HostCommand::Kind::TAP_NUMBER;
            command.number = std::atoi(rest.c_str());
            return command;
        }
        command.kind = HostCommand::Kind::TAP_NAME;
        command.text = rest;
        return command;
    }
    error = "unknown command " + verb + " (try help)";
    return std::nullopt;
}

std::string transcriptLineOf(const HostCommand& command, const std::string& line) {
    // Goes by the parsed kind and replaces the whole line, so the code stays out however the line
    // was spaced.
    return command.kind == HostCommand::Kind::GIFT ? std::string("gift ****") : line;
}

} // namespace qoru::host
