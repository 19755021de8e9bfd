// qoru-save: looks into a save file ("VUD_Default.bin") and writes one back, for players and
// maintainers who inspect or repair a save. The store key comes from the settings file or a key file;
// it is never taken from the command line and never printed.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/StoreJson.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"

namespace {

// Printed to standard output with status 0 when help is asked for, and to standard error with
// status 2 when the arguments do not fit.
constexpr const char* usage =
    "usage: qoru-save print SAVE [--settings FILE | --key-file FILE]\n"
    "       qoru-save write JSON SAVE [--settings FILE | --key-file FILE]\n"
    "\n"
    "print  writes the save file as indented JSON to standard output.\n"
    "write  reads JSON (\"-\" for standard input) and writes SAVE and its plain copy SAVE.bac.\n"
    "       Non-ASCII text is written as UTF-8, as print shows it.\n"
    "\n"
    "The store key is the setting \"store.key\" of the settings file (default assets/qoru.conf),\n"
    "or the first line of a key file.\n";

// Reads a whole file, or standard input for "-". Standard input never yields nullopt: with nothing
// to read, the result is an empty string and the caller's own checks must reject it. The stream is
// drained by the first call, so only one argument of a run can be "-".
std::optional<std::string> readAll(const std::string& path) {
    std::ostringstream bytes;
    if (path == "-") {
        bytes << std::cin.rdbuf();
        return bytes.str();
    }
    return qoru::FileUtils::readFileAtPath(path);
}

// Returns the exit status 1, so that print and write can report and leave in one statement;
// storeKey drops the number and returns nullopt instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "qoru-save: %s\n", message.c_str());
    return 1;
}

// A key file, when given, wins and the settings file is not opened at all. Each failure is
// reported here, so the caller only has to exit.
std::optional<std::string> storeKey(const std::string& settingsFile, const std::string& keyFile) {
    std::string key;
    if (!keyFile.empty()) {
        std::optional<std::string> text = readAll(keyFile);
        if (!text) {
            fail("cannot read the key file " + keyFile);
            return std::nullopt;
        }
        // Cuts at either line-end character, so "abc\r\n" and "abc\n" both give "abc". Without a
        // line end find_first_of returns npos and the whole text is the key. Spaces are kept and
        // count towards the length.
        key = text->substr(0, text->find_first_of("\r\n"));
    } else {
        qoru::Settings settings;
        if (!settings.load(settingsFile)) {
            fail("cannot read the settings file " + settingsFile);
            return std::nullopt;
        }
        key = settings.getString("store.key");
    }
    // Applies to both sources, and also catches an empty key file. The message names the required
    // length only, which keeps the key out of the output.
    if (key.size() != VeyUserDefault::storeKeyLength) {
        fail("the store key must hold " + std::to_string(VeyUserDefault::storeKeyLength) + " characters");
        return std::nullopt;
    }
    return key;
}

int print(const std::string& savePath, const std::string& key) {
    std::optional<std::string> bytes = readAll(savePath);
    if (!bytes)
        return fail("cannot read " + savePath);
    std::optional<StoreJson> document = VeyUserDefault::decodeDocument(*bytes, key);
    if (!document)
        return fail(savePath + " is damaged or was written with another key (its plain copy " + savePath +
                    ".bac may still be readable)");
    std::fputs(document->writeIndented().c_str(), stdout);
    return 0;
}

int write(const std::string& jsonPath, const std::string& savePath, const std::string& key) {
    std::optional<std::string> text = readAll(jsonPath);
    if (!text)
        return fail("cannot read " + jsonPath);
    // The text is parsed and its root checked before writeDocument is called, so rejected input
    // leaves an existing save as it was.
    std::optional<StoreJson> document = StoreJson::parse(*text, true);
    if (!document)
        return fail(jsonPath + " is not valid JSON, or holds \\u escapes above \\u00FF (write such text as UTF-8)");
    if (!document->isObject())
        return fail(jsonPath + " does not hold a JSON object");
    if (!VeyUserDefault::writeDocument(savePath, document->write(), key))
        return fail("cannot write " + savePath);
    // Goes to standard error, as all messages do; standard output carries just the printed
    // document or the requested help.
    std::fprintf(stderr, "qoru-save: wrote %s and %s.bac\n", savePath.c_str(), savePath.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string settingsFile = "assets/qoru.conf";
    std::string keyFile;
    for (int at = 1; at < argc; ++at) {
        std::string argument = argv[at];
        // An option in last place has no value, fails this test and ends up reported as unknown
        // below. The value is taken as it stands, even if it begins with a dash, and a repeated
        // option overrides the earlier one.
        if ((argument == "--settings" || argument == "--key-file") && at + 1 < argc) {
            (argument == "--settings" ? settingsFile : keyFile) = argv[++at];
        } else if (argument == "-h" || argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "qoru-save: unknown option %s\n%s", argument.c_str(), usage);
            return 2;
        } else {
            positional.push_back(argument);
        }
    }
    // The counts include the command word: "print SAVE" gives 2 and "write JSON SAVE" gives 3.
    bool printing = positional.size() == 2 && positional[0] == "print";
    bool writing = positional.size() == 3 && positional[0] == "write";
    if (!printing && !writing) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::optional<std::string> key = storeKey(settingsFile, keyFile);
    if (!key)
        return 1;
    return printing ? print(positional[1], *key) : write(positional[1], positional[2], *key);
}
