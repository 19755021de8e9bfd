/*
 * Two string maps hold the configuration: values from the file or set(), and overrides that are
 * looked up first. Text stays text until getInt() or getBool() converts it on each call, so a
 * badly written value shows up at the read, not at the load.
 */
#include "platform/base/Settings.h"

#include <fstream>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Value.h"

namespace qoru {

Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

// Adds to what is already stored: a later line or file replaces an equal key, and other keys stay.
bool Settings::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        log("Settings: cannot read %s", path.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string content = trimmed(line);
        if (content.empty() || content[0] == '#')
            continue;
        // Only the first '=' splits, so "k = a=b" gives the key k and the value "a=b".
        size_t equals = content.find('=');
        if (equals == std::string::npos) {
            log("Settings: %s:%d has no '=', skipped", path.c_str(), number);
            continue;
        }
        values_[trimmed(content.substr(0, equals))] = trimmed(content.substr(equals + 1));
    }
    return true;
}

void Settings::set(const std::string& key, const std::string& value) { values_[key] = value; }

void Settings::override(const std::string& key, const std::string& value) { overrides_[key] = value; }

void Settings::clear() {
    values_.clear();
    overrides_.clear();
}

bool Settings::has(const std::string& key) const { return overrides_.count(key) || values_.count(key); }

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    if (auto it = overrides_.find(key); it != overrides_.end())
        return it->second;
    if (auto it = values_.find(key); it != values_.end())
        return it->second;
    return fallback;
}

int Settings::getInt(const std::string& key, int fallback) const {
    // The fallback covers a missing key only; a stored text without leading digits reads as 0.
    return has(key) ? textToInt(getString(key)) : fallback;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    if (!has(key))
        return fallback;
    std::string v = getString(key);
    // The match is exact, so "True" reads as false even when the fallback is true.
    return v == "1" || v == "true" || v == "yes" || v == "on";
}

} // namespace qoru
