#pragma once

#include <string>

// A fresh temporary folder for one test, removed with everything in it when the test ends.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the folder, making its parent folders.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path_;
};
