#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Value.h"

namespace qoru {

// Why a read gave no bytes: no such file, a file that cannot be read, or bytes that the read hook refuses
// (an enciphered file that does not decipher is damaged, not missing).
enum class ReadFailure { missing, unreadable, damaged };

// The failure as a log line says it after the file's name: "not found", "cannot be read" or "is damaged".
const char* describeReadFailure(ReadFailure failure);

// Asset lookup and whole-file reads. Relative names resolve against the search paths, which are rooted
// at the asset folder; every read passes through the read hook, where the game's resource decoder sits.
class FileUtils {
public:
    // Given the path and the bytes read; returns the bytes the caller sees, or nothing when the bytes
    // cannot be made usable (the read then fails as for an unreadable file).
    using ReadHook = std::function<std::optional<std::string>(const std::string& path, std::string bytes)>;

    static constexpr size_t maxFileSize = 64u << 20;

    static FileUtils* getInstance();

    void setAssetRoot(const std::string& folder);
    const std::string& getAssetRoot() const { return assetRoot_; }
    // Search paths are relative to the asset root unless absolute; the asset root itself is searched last.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    void setWritablePath(const std::string& folder);
    // Ends with '/'.
    std::string getWritablePath() const;

    // The first existing file for a name, or "" when none exists. Absolute names stand as they are.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    void setReadHook(ReadHook hook) { readHook_ = std::move(hook); }

    // The whole file, after the read hook; nothing when the file is missing or unreadable or the hook
    // refuses its bytes, and then, when asked for, why.
    std::optional<std::string> readData(const std::string& filename, ReadFailure* failure = nullptr) const;
    // The same without the read hook.
    std::optional<std::string> readRawData(const std::string& filename, ReadFailure* failure = nullptr) const;
    // "" when missing.
    std::string getStringFromFile(const std::string& filename) const;
    // The bytes of a file at a path as it stands, without search paths or the read hook. Only a regular
    // file of at most maxFileSize bytes is read.
    static std::optional<std::string> readFileAtPath(const std::string& path);

    // Property lists; an unreadable or malformed file gives an empty container and a log line.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // Forgets paths and the hook (tests).
    void reset();

private:
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    ReadHook readHook_;
};

// Property-list text (XML) into values: dict, array, string, integer, real, true, false, date (as its
// text) and data (the decoded bytes as a string).
std::optional<Value> parsePropertyList(const std::string& text);

} // namespace qoru
