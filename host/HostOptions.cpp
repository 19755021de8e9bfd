/*
 * Reads the host's command line into HostOptions and finds the folders to use when it names none.
 * parseHostOptions walks the arguments in pairs of option and value, with --help as the one that
 * stands alone, and stops at the first mistake, printing the reason and the usage. The two small
 * parsers give nothing for a malformed value, and their caller words the error. The folder
 * functions look at the disk and the environment but create nothing.
 */
#include "host/HostOptions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qoru::host {

namespace {

std::optional<Size> parseFrameSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    std::string widthText = text.substr(0, x), heightText = text.substr(x + 1);
    long width = std::strtol(widthText.c_str(), &end, 10);
    // The empty test is needed because strtol leaves end at the terminator of an empty text, just
    // as after a good number. end is reused for the height, so this check must come before the
    // next strtol.
    if (widthText.empty() || *end)
        return std::nullopt;
    long height = std::strtol(heightText.c_str(), &end, 10);
    if (heightText.empty() || *end)
        return std::nullopt;
    // A number too big for a long comes back from strtol as the largest long, so it fails this
    // limit as well.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return std::nullopt;
    return Size(static_cast<float>(width), static_cast<float>(height));
}

// Whole seconds since the epoch, from 0 to the year 9999.
std::optional<int64_t> parseClock(const std::string& text) {
    // Digits only, so a sign or a blank is refused, and at most twelve of them, which fit 64 bits:
    // stoll below cannot throw.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int64_t seconds = std::stoll(text);
    if (seconds > 253402300799)
        return std::nullopt;
    return seconds;
}

} // namespace

// Also printed after each error of parseHostOptions; an option added there needs its line here.
std::string hostUsage() {
    return "usage: qoru [--frame WxH] [--assets DIR] [--data DIR] [--set key=value]... [--script FILE]\n"
           "            [--save FILE] [--clock EPOCH] [--tz ZONE] [--log FILE]\n"
           "  --frame WxH      frame size of the simulated phone (default 640x960)\n"
           "  --assets DIR     asset folder (default: the packed assets of the build, else the sources' assets/)\n"
           "  --data DIR       writable folder (default: $XDG_DATA_HOME/qoru or ~/.local/share/qoru)\n"
           "  --set key=value  overrides a key of the settings file qoru.conf\n"
           "  --script FILE    plays the commands of FILE, then quits\n"
           "  --save FILE      starts on the profile of FILE (JSON as qoru-save prints it, or a save file);\n"
           "                   without --data, in a new temporary writable folder, so no profile is lost\n"
           "  --clock EPOCH    the device clock starts at EPOCH seconds (UTC) and runs with the frames\n"
           "  --tz ZONE        local time of a zone by name, such as Europe/Berlin or Asia/Shanghai\n"
           "  --log FILE       writes the game's log to FILE (default: standard error), so that the terminal\n"
           "                   shows only the screens and the commands\n";
}

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    auto fail = [](const std::string& why) -> std::optional<HostOptions> {
        std::fprintf(stderr, "qoru: %s\n%s", why.c_str(), hostUsage().c_str());
        return std::nullopt;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            // Parsing goes on after --help, so a mistake later in the line is still reported
            // instead of the help.
            continue;
        }
        bool takesValue = argument == "--frame" || argument == "--assets" || argument == "--data" ||
                          argument == "--set" || argument == "--script" || argument == "--save" ||
                          argument == "--clock" || argument == "--tz" || argument == "--log";
        // Must list each option the chain below handles: one missing here is called unknown, and
        // one listed here without a branch below would be read as a --set.
        if (!takesValue)
            return fail("unknown argument " + argument);
        if (i + 1 >= arguments.size())
            return fail(argument + " needs a value");
        // Steps past the value, whatever it looks like: "--data --help" names a folder called
        // --help. An option given twice keeps its last value, except --set, which collects them
        // all.
        const std::string& value = arguments[++i];
        if (argument == "--frame") {
            std::optional<Size> size = parseFrameSize(value);
            if (!size)
                return fail("frame size " + value + " is not WxH");
            options.frameSize = *size;
        } else if (argument == "--assets") {
            options.assetFolder = value;
        } else if (argument == "--data") {
            options.dataFolder = value;
        } else if (argument == "--script") {
            options.scriptFile = value;
        } else if (argument == "--save") {
            options.saveFile = value;
        } else if (argument == "--clock") {
            options.clock = parseClock(value);
            // An unset clock means the real one, so without this check a mistyped time would go
            // unnoticed.
            if (!options.clock)
                return fail("clock " + value + " is not a number of seconds since the epoch");
        } else if (argument == "--log") {
            // An empty name would be the same as no --log at all, so it is refused rather than
            // ignored.
            if (value.empty())
                return fail("--log needs a file name");
            options.logFile = value;
        } else if (argument == "--tz") {
            if (value.empty())
                return fail("--tz needs a zone name");
            options.timeZone = value;
        } else {
            size_t equals = value.find('=');
            // The first equals sign divides: "a=b=c" sets a to "b=c", and "a=" sets it to an empty
            // text. An empty key is refused.
            if (equals == std::string::npos || equals == 0)
                return fail("setting " + value + " is not key=value");
            options.settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
    }
    return options;
}

std::string defaultAssetFolder() {
    std::error_code error;
    // With the error argument a missing or unreadable path counts as no folder instead of
    // throwing.
    if (std::filesystem::is_directory(QORU_PACKED_ASSETS, error))
        return QORU_PACKED_ASSETS;
    return QORU_SOURCE_ASSETS;
}

std::string unpackedAssetsError(const std::string& folder) {
    // The packer's list of files to encipher stays behind in the sources; no packed folder holds it.
    std::error_code error;
    // A folder that does not exist also passes here, since the file is not found in it.
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "pack-manifest.txt", error))
        return "";
    // The message names the packer as a neighbour of the packed asset folder in the build tree.
    std::string packer = (std::filesystem::path(QORU_PACKED_ASSETS).parent_path() / "qoru-pack").string();
    return folder + " holds the assets unpacked, as their sources, and the game reads their tables only packed: " +
           "pack them with \"" + packer + " " + folder + " DIR\" and start with --assets DIR (a build packs " +
           "the sample set into " + QORU_PACKED_ASSETS + ", which plays when --assets is not given)";
}

std::string defaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative path in XDG_DATA_HOME is passed over, as it would make the profile depend on
    // where the host was started.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/qoru";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/qoru";
    // With neither variable usable, the folder lies in the current directory.
    return "qoru-data";
}

} // namespace qoru::host
