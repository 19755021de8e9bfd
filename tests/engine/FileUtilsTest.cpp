/*
 * Checks how the FileUtils singleton finds, reads and parses files, with a TestFolder serving as
 * the asset root. Tests write files into the folder, then read them back by name, by full path or
 * through the property list reader. The asset root, search paths and read hook live in the
 * singleton and would leak from one test to the next, so the fixture resets it before and after
 * each. Failed reads give empty results, and what went wrong shows in the log that LogCapture
 * collects.
 */
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

// One entry per element kind. The list also nests a dictionary and an empty array, so containers
// inside containers are covered.
const char* everyKind = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>name</key><string>殿下</string>
  <key>level</key><integer>-3</integer>
  <key>rate</key><real>0.25</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2026-01-02T03:04:05Z</date>
  <key>blob</key><data>aGVsbG8=</data>
  <key>list</key><array><integer>1</integer><dict><key>id</key><string>7</string></dict><array/></array>
</dict>
</plist>)";

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        files->reset();
        files->setAssetRoot(folder.path());
    }
    void TearDown() override { files->reset(); }

    TestFolder folder;
    FileUtils* files = FileUtils::getInstance();
};

} // namespace

TEST_F(FileUtilsTest, PropertyListWithEveryElementKindReadsIntoValues) {
    folder.write("data/all.plist", everyKind);
    ValueMap map = files->getValueMapFromFile("data/all.plist");
    EXPECT_EQ(valueAt(map, "name").asString(), "殿下");
    EXPECT_EQ(valueAt(map, "level").getType(), Value::Type::INTEGER);
    EXPECT_EQ(valueAt(map, "level").asInt(), -3);
    EXPECT_DOUBLE_EQ(valueAt(map, "rate").asDouble(), 0.25);
    EXPECT_EQ(valueAt(map, "on"), Value(true));
    EXPECT_EQ(valueAt(map, "off"), Value(false));
    // A date stays text exactly as written, while data is decoded from base64 to its bytes.
    EXPECT_EQ(valueAt(map, "when").asString(), "2026-01-02T03:04:05Z");
    EXPECT_EQ(valueAt(map, "blob").asString(), "hello");
    const ValueVector& list = valueAt(map, "list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(valueAt(list[1].asValueMap(), "id").asString(), "7");
    // An empty array must remain a list and not turn into a null value.
    EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);
}

TEST_F(FileUtilsTest, BrokenOrMissingPropertyListGivesEmptyMapAndLogs) {
    // The closing plist tag is missing. This file and the absent one log a line each, which makes
    // the two expected; the returned maps alone look like an empty file.
    folder.write("bad.plist", "<plist><dict><key>a</key></dict>");
    LogCapture log;
    EXPECT_TRUE(files->getValueMapFromFile("bad.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("none.plist").empty());
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FileUtilsTest, SearchPathsComeBeforeTheAssetRoot) {
    folder.write("zh-cn/a.txt", "chinese");
    folder.write("a.txt", "root");
    EXPECT_EQ(files->getStringFromFile("a.txt"), "root");
    // The search path is relative to the asset root. The same name then resolves to the localized
    // copy first.
    files->setSearchPaths({"zh-cn"});
    EXPECT_EQ(files->getStringFromFile("a.txt"), "chinese");
    EXPECT_FALSE(files->isFileExist("b.txt"));
    EXPECT_EQ(files->getStringFromFile("b.txt"), "");
}

// Pictures of sheets are read by the full path that finding them gave.
TEST_F(FileUtilsTest, AFullPathFoundUnderARelativeRootNamesItsFileAgain) {
    folder.write("zh-cn/a.txt", "chinese");
    std::filesystem::path here = std::filesystem::current_path();
    // Moving to the folder's parent lets the root be given as a bare relative name.
    std::filesystem::current_path(std::filesystem::path(folder.path()).parent_path());
    files->setAssetRoot(std::filesystem::path(folder.path()).filename().string());
    files->setSearchPaths({"zh-cn"});
    std::string found = files->fullPathForFilename("a.txt");
    std::string again = files->fullPathForFilename(found);
    // The working directory belongs to the whole process, so it is put back before any check. The
    // last read then runs from elsewhere, and succeeds only if the found path does not depend on
    // the current directory.
    std::filesystem::current_path(here);
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(again, found);
    EXPECT_EQ(files->getStringFromFile(found), "chinese");
}

TEST_F(FileUtilsTest, EveryReadPassesThroughTheHook) {
    folder.write("secret.txt", "XYZ");
    files->setReadHook([](const std::string&, std::string bytes) { return "decoded:" + bytes; });
    EXPECT_EQ(files->getStringFromFile("secret.txt"), "decoded:XYZ");
    // readRawData goes round the hook and returns the bytes as stored.
    EXPECT_EQ(*files->readRawData("secret.txt"), "XYZ");
}

TEST_F(FileUtilsTest, PropertyListNestedBeyondTheStoreReadersDepthIsMalformed) {
    auto nested = [](int depth) {
        std::string text = "<plist>";
        for (int i = 0; i < depth; ++i)
            text += "<array>";
        for (int i = 0; i < depth; ++i)
            text += "</array>";
        return text + "</plist>";
    };
    // The accepted depth ends somewhere between 200 and 300. The depth of 100000 shows that the
    // reader gives up at its limit instead of descending further, which could exhaust the stack in
    // a recursive reader.
    EXPECT_TRUE(parsePropertyList(nested(200)).has_value());
    EXPECT_FALSE(parsePropertyList(nested(300)).has_value());
    EXPECT_FALSE(parsePropertyList(nested(100000)).has_value());
}

TEST_F(FileUtilsTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    std::string pipe = folder.path() + "/pipe";
    // Opening a pipe for reading normally blocks until a writer appears, so the reader has to
    // recognise it without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string big = folder.path() + "/big";
    // Stretching an empty file gives it one byte more than allowed without writing the contents
    // out.
    std::filesystem::resize_file(folder.write("big", ""), FileUtils::maxFileSize + 1);
    folder.write("small", "bytes");
    LogCapture log;
    EXPECT_FALSE(FileUtils::readFileAtPath(pipe).has_value());
    EXPECT_FALSE(FileUtils::readFileAtPath(folder.path()).has_value());
    EXPECT_FALSE(FileUtils::readFileAtPath(big).has_value());
    EXPECT_TRUE(log.contains("not a regular file"));
    EXPECT_TRUE(log.contains("larger than"));
    EXPECT_EQ(FileUtils::readFileAtPath(folder.path() + "/small"), std::optional<std::string>("bytes"));
}
