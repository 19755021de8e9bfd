/*
 * Runs the qoru-pack program on a small source tree and checks the tree it writes by undoing the
 * encipherment with the project's own decoding functions. The fixture writes the source files,
 * pack() runs the program from src to out, and out() gives the path of a result. The tests cover
 * which files are copied, transformed or left out, that a second run leaves an unchanged file
 * alone, and which inputs are refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ResourcesDecode.h"
#include "core/StoreCodec.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Both keys are written into the fixture's qoru.conf and used again for decoding, so the two sides
// agree.
const std::string resourceKey = "packKey09";
const std::string csvKey = "PackCsvKey123456";

std::string readFile(const std::string& path) {
    // Binary mode and reading the whole buffer keep carriage returns and enciphered bytes exactly
    // as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class QoruPack : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("src/qoru.conf", "resource.key = " + resourceKey + "\ncsv.key = " + csvKey + "\n");
        folder.write("src/zh-tw/csv/goods.csv", "free\r\nid,title\r\n39,金币\r\n");
        folder.write("src/zh-cn/data/a.plist", "<plist><dict/></plist>");
        folder.write("src/secret.txt", "abc\r\n");
        folder.write("src/.gitattributes", "*.csv -text\n");
        // Names one plain file and one table, so that the outer layer is seen both alone and
        // around the CSV codec.
        folder.write("src/pack-manifest.txt", "# wrapped\nsecret.txt\nzh-tw/csv/goods.csv\n");
        folder.write("src/art/title.txt", "bg/title.jpg 640x960 #203040\n");
    }

    int pack() {
        std::string command = std::string(QORU_BINARY_DIR) + "/qoru-pack " + folder.path() + "/src " + folder.path() +
                              "/out > /dev/null 2>&1";
        // The raw result of system() is not an exit code; the tests only compare it with zero.
        return std::system(command.c_str());
    }
    std::string out(const std::string& relative) { return folder.path() + "/out/" + relative; }

    TestFolder folder;
};

} // namespace

TEST_F(QoruPack, EnciphersTablesAndWrapsWhatTheManifestNames) {
    ASSERT_EQ(pack(), 0);
    EXPECT_EQ(readFile(out("zh-cn/data/a.plist")), "<plist><dict/></plist>");
    EXPECT_EQ(readFile(out("qoru.conf")), readFile(folder.path() + "/src/qoru.conf"));
    EXPECT_FALSE(fs::exists(out("pack-manifest.txt")));
    EXPECT_FALSE(fs::exists(out(".gitattributes")));
    EXPECT_FALSE(fs::exists(out("art"))) << "the placeholder art's manifests are not assets";

    std::string secret = readFile(out("secret.txt"));
    // A wrapped file starts with the ten bytes of resourceSign, and the enciphered data begins at
    // offset 10.
    ASSERT_EQ(secret.substr(0, 10), resourceSign);
    EXPECT_EQ(xxtea_decrypt(std::string_view(secret).substr(10), resourceKey), "abc\r\n");

    // A table in the manifest carries both layers: the resource encipherment around the CSV codec.
    std::string goods = readFile(out("zh-tw/csv/goods.csv"));
    ASSERT_EQ(goods.substr(0, 10), resourceSign);
    // The layers come off in the reverse order of packing: first the resource encipherment, then
    // the CSV codec.
    auto inner = xxtea_decrypt(std::string_view(goods).substr(10), resourceKey);
    ASSERT_TRUE(inner);
    EXPECT_EQ(rc4_base64_decrypt(csvKey, *inner), "free\r\nid,title\r\n39,金币\r\n");
}

TEST_F(QoruPack, APackedFileThatDidNotChangeIsNotRewritten) {
    ASSERT_EQ(pack(), 0);
    auto before = fs::last_write_time(out("secret.txt"));
    // Moves the time back an hour so that a rewrite would show even where file times are coarse.
    // The time is then read back, since the file system may round it.
    fs::last_write_time(out("secret.txt"), before - std::chrono::hours(1));
    auto aged = fs::last_write_time(out("secret.txt"));
    ASSERT_EQ(pack(), 0);
    EXPECT_EQ(fs::last_write_time(out("secret.txt")), aged);
}

TEST_F(QoruPack, RefusesMissingKeysAndManifestEntriesThatAreNotAssets) {
    folder.write("src/pack-manifest.txt", "nowhere.txt\n");
    EXPECT_NE(pack(), 0);
    // The manifest is emptied first, so the missing csv.key is the one thing left to refuse.
    folder.write("src/pack-manifest.txt", "");
    folder.write("src/qoru.conf", "resource.key = " + resourceKey + "\n");
    EXPECT_NE(pack(), 0);
}
