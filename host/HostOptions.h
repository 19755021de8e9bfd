#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"

namespace qoru::host {

// What the command line asks of the host program.
struct HostOptions {
    Size frameSize{640, 960};
    // Empty: found by defaultAssetFolder / defaultDataFolder.
    std::string assetFolder;
    std::string dataFolder;
    std::string scriptFile;
    // The game's log goes to this file; to standard error when empty.
    std::string logFile;
    // A prepared profile: the JSON that qoru-save prints, or a save file itself.
    std::string saveFile;
    // The device clock's start, in seconds since the epoch; the real clock when not given.
    std::optional<int64_t> clock;
    // A zone of the system's zone data by name; the process's own zone when empty.
    std::string timeZone;
    // "--set key=value", in order; they win over the settings file.
    std::vector<std::pair<std::string, std::string>> settings;
    bool help = false;
};

// Nothing, after printing the reason to standard error, when the command line is malformed.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& arguments);
std::string hostUsage();

// The packed assets in the build tree when the build made them, else the source tree's assets.
std::string defaultAssetFolder();
// Why the game cannot play on the folder, with how to pack it, when it holds assets as their sources
// (whose tables are not enciphered, so the game would read each of them as empty); empty otherwise.
std::string unpackedAssetsError(const std::string& folder);
// $XDG_DATA_HOME/qoru, else ~/.local/share/qoru.
std::string defaultDataFolder();

} // namespace qoru::host
