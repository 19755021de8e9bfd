#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace qoru {

// Keys, addresses and switches read at start from one file beside the assets ("key = value" lines,
// '#' starts a comment), overridable by the host's command line and by tests.
class Settings {
public:
    static Settings& shared();

    // Reads the file; keys already set by override() keep their overriding value. False when unreadable.
    bool load(const std::string& path);
    void set(const std::string& key, const std::string& value);
    // A value that wins over the file's, even if the file is read later.
    void override(const std::string& key, const std::string& value);
    void clear();

    bool has(const std::string& key) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    int getInt(const std::string& key, int fallback = 0) const;
    bool getBool(const std::string& key, bool fallback = false) const;

private:
    std::unordered_map<std::string, std::string> values_;
    std::unordered_map<std::string, std::string> overrides_;
};

} // namespace qoru
