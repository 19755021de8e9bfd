// Checks a folder of plain sample assets for broken references: every finding on a line of its own,
// "<file>: <what is wrong>", and a non-zero exit when there is any.
//
//   qoru-check <assets folder>

#include <cstdio>
#include <filesystem>

#include "SampleCheck.h"
#include "platform/base/Log.h"

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: qoru-check <assets folder>\n");
        return 2;
    }
    // The engine's own lines about what it could not load repeat what the findings say.
    qoru::setLogSink([](const std::string&) {});
    std::vector<std::string> findings = SampleCheck(argv[1]).run();
    for (const std::string& finding : findings)
        std::printf("%s\n", finding.c_str());
    if (!findings.empty())
        std::fprintf(stderr, "qoru-check: %zu findings in %s\n", findings.size(), argv[1]);
    return findings.empty() ? 0 : 1;
}
