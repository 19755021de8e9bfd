#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

namespace {

struct HostRun {
    int status = -1;
    std::string errors;
};

// The host program of this build on an asset folder, from a working folder, with a script that lets a
// second pass and quits; its exit status and what it wrote to standard error, the game's log among it.
HostRun playOn(const std::string& assets, const std::string& workingFolder) {
    TestFolder folder;
    std::string script = folder.write("quit.txt", "wait 1\nquit\n");
    std::string command = "cd '" + workingFolder + "' && '" + QORU_BINARY_DIR + "/qoru' --assets '" + assets +
                          "' --data '" + folder.path() + "/data' --script '" + script + "' >/dev/null 2>'" +
                          folder.path() + "/errors'";
    int status = std::system(command.c_str());
    HostRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = qoru::FileUtils::readFileAtPath(folder.path() + "/errors").value_or("");
    return run;
}

} // namespace

TEST(AssetFolder, UnpackedSourcesEndTheStartWithHowToPackThem) {
    std::string sources = std::string(QORU_SOURCE_DIR) + "/assets";
    HostRun run = playOn(sources, QORU_BINARY_DIR);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("qoru: " + sources + " holds the assets unpacked"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("qoru-pack " + sources + " DIR"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("not an enciphered table"), std::string::npos) << "the game started on them";
}

TEST(AssetFolder, PackedAssetsPlayWhereverTheFolderIsNamedFrom) {
    HostRun absolute = playOn(std::string(QORU_BINARY_DIR) + "/assets", QORU_SOURCE_DIR);
    EXPECT_EQ(absolute.status, 0) << absolute.errors;
    HostRun relative = playOn("assets", QORU_BINARY_DIR);
    EXPECT_EQ(relative.status, 0) << relative.errors;
    EXPECT_EQ(relative.errors.find("cannot be read"), std::string::npos) << relative.errors;
}
