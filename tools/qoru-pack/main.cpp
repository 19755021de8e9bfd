// Packs the plain sample assets into the form the game reads: CSV tables enciphered with the CSV codec,
// and the files named in the manifest wrapped in the resource encipherment behind the marker. The keys
// come from the settings file, which is copied along with every other file.
//
//   qoru-pack <source folder> <output folder> [<settings file>]

#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/ResourcesDecode.h"
#include "core/StoreCodec.h"
#include "platform/base/Format.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"

namespace fs = std::filesystem;

namespace {

const char* const manifestName = "pack-manifest.txt";
// The sample check's list of events left out on purpose: a source of the check, not an asset.
const char* const omittedEventsName = "omitted-events.txt";

// Writes only when the bytes differ, so that an unchanged asset keeps its time stamp.
bool writeFile(const fs::path& path, const std::string& bytes) {
    if (fs::exists(path) && qoru::FileUtils::readFileAtPath(path.string()) == bytes)
        return true;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qoru-pack <source folder> <output folder> [<settings file>]\n");
        return 2;
    }
    fs::path source = argv[1];
    fs::path output = argv[2];
    fs::path settingsFile = argc > 3 ? fs::path(argv[3]) : source / "qoru.conf";

    qoru::Settings settings;
    if (!settings.load(settingsFile.string())) {
        std::fprintf(stderr, "qoru-pack: cannot read the settings %s\n", settingsFile.c_str());
        return 1;
    }
    std::string resourceKey = settings.getString("resource.key");
    std::string csvKey = settings.getString("csv.key");
    if (resourceKey.empty() || csvKey.empty()) {
        std::fprintf(stderr, "qoru-pack: resource.key and csv.key must be set in %s\n", settingsFile.c_str());
        return 1;
    }

    std::set<std::string> enciphered;
    if (auto manifest = qoru::FileUtils::readFileAtPath((source / manifestName).string())) {
        std::istringstream lines(*manifest);
        std::string line;
        while (std::getline(lines, line)) {
            line = qoru::trimmed(line);
            if (line.empty() || line[0] == '#')
                continue;
            if (!fs::is_regular_file(source / line)) {
                std::fprintf(stderr, "qoru-pack: %s names %s, which is not among the assets\n", manifestName,
                             line.c_str());
                return 1;
            }
            enciphered.insert(line);
        }
    }

    int written = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = fs::relative(entry.path(), source).generic_string();
        // The placeholder art's manifests are sources of pictures, not assets the game reads.
        if (relative == manifestName || relative == omittedEventsName || entry.path().filename().string()[0] == '.' ||
            relative.rfind("art/", 0) == 0)
            continue;
        std::optional<std::string> read = qoru::FileUtils::readFileAtPath(entry.path().string());
        if (!read) {
            std::fprintf(stderr, "qoru-pack: cannot read %s\n", entry.path().c_str());
            return 1;
        }
        std::string bytes = std::move(*read);
        if (entry.path().extension() == ".csv")
            bytes = rc4_base64_encrypt(csvKey, bytes);
        if (enciphered.count(relative)) {
            // An empty file cannot carry the two words a ciphertext needs; it stays plain.
            if (bytes.empty())
                std::fprintf(stderr, "qoru-pack: %s is empty and stays plain\n", relative.c_str());
            else
                bytes = std::string(resourceSign) + xxtea_encrypt(bytes, resourceKey);
        }
        if (!writeFile(output / relative, bytes)) {
            std::fprintf(stderr, "qoru-pack: cannot write %s\n", (output / relative).c_str());
            return 1;
        }
        ++written;
    }
    std::printf("qoru-pack: %d files packed into %s\n", written, output.c_str());
    return 0;
}
