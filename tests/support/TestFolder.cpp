/*
 * Makes a uniquely named folder under the system's temporary directory, fills it on request and
 * deletes it at the end.
 */
#include "support/TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    // mkdtemp replaces the X's in place, so it needs this writable string; on failure the path
    // stays empty.
    std::string pattern = (fs::temp_directory_path() / "qoru-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data()))
        path_ = made;
}

TestFolder::~TestFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!path_.empty())
        fs::remove_all(path_, error);
}

std::string TestFolder::write(const std::string& relative, const std::string& bytes) const {
    fs::path full = fs::path(path_) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full.string();
}
