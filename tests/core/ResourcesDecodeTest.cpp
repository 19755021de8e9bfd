/*
 * Tests the decoder for enciphered assets from the cipher up to the loaders. A file that begins
 * with the ten-character marker is deciphered with the current key, and other content passes
 * through unchanged. Once the read hook is installed, file reads take the same path, so tables,
 * pictures and timelines meet damaged data through it. The decoder and the file and cache objects
 * are shared by the whole process, so tests set the key first and clear the state afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/CCSVParse.h"
#include "core/ResourcesDecode.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/CSLoader.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

const std::string key = "qoruRes9k";

// Turns two digits at a time into one byte, so "ba99" gives 0xBA and 0x99. A single digit left at
// the end is dropped.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class ResourcesDecodeTest : public ::testing::Test {
protected:
    // The lengths are passed by hand: 9 for the key and 10 for the marker. They must change
    // together with the strings.
    void SetUp() override { decode->setXXTeaKey(key.c_str(), 9, resourceSign, 10); }
    // The decoder outlives each test, so a key left in place would decipher files for the tests
    // that follow.
    void TearDown() override {
        decode->setXXTeaKey(nullptr, 0, nullptr, 0);
        FileUtils::getInstance()->reset();
    }
    ResourcesDecode* decode = ResourcesDecode::sharedDecode();
};

} // namespace

// Worked out by a separate implementation of the published algorithm, so that a mistake shared by our
// encryption and decryption cannot pass unnoticed.
TEST(Xxtea, MatchesKnownAnswers) {
    // Three bytes fill one word and the length takes another, hence eight bytes of ciphertext.
    EXPECT_EQ(xxtea_encrypt("abc", "qoruRes9k"), fromHex("ba9948e0c5ee214b"));
    // Fifteen bytes of text take four words plus the length word, twenty bytes in all. The key has
    // 19 characters, more than the 16 bytes the algorithm uses.
    EXPECT_EQ(xxtea_encrypt("\xe8\x90\xa7\xe6\x99\xaf\xe7\x90\xb0 hello", "0123456789abcdefXYZ"),
              fromHex("8ffc9699a83133f926f33d710a112dd7f55d0020"));
}

TEST(Xxtea, RoundTripsEveryLengthAroundAWord) {
    // Lengths 1 to 13 cross the four-byte word boundary at 4, 8 and 12, where padding and the
    // length word matter most.
    for (size_t length = 1; length <= 13; ++length) {
        std::string plain(length, 'x');
        for (size_t i = 0; i < length; ++i)
            plain[i] = static_cast<char>('a' + i);
        auto back = xxtea_decrypt(xxtea_encrypt(plain, key), key);
        // Must stop the test here, since the next line dereferences the result.
        ASSERT_TRUE(back) << length;
        EXPECT_EQ(*back, plain);
    }
}

TEST(Xxtea, RejectsTooFewWordsAndLengthsOutOfRange) {
    // Four bytes are one word, and the cipher needs at least two.
    EXPECT_FALSE(xxtea_decrypt("abcd", key));
    EXPECT_FALSE(xxtea_decrypt("", key));
    // An empty plaintext is one word only, which is too few to be a ciphertext.
    EXPECT_FALSE(xxtea_decrypt(xxtea_encrypt("", key), key));
    // The cipher has no checksum. A wrong key shows when the deciphered length word does not fit
    // the number of words: six bytes of text fill two words, which can hold 5 to 8 bytes.
    EXPECT_FALSE(xxtea_decrypt(xxtea_encrypt("abcdef", key), "another key"));
}

// An `expected` equal to `input` means the data passes through unchanged; no value means the
// marker was found but the rest could not be deciphered.
struct DecodeCase {
    const char* name;
    std::string input;
    std::optional<std::string> expected;
};

class ResourcesDecodeCases : public ResourcesDecodeTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ResourcesDecodeCases, GivesThePlaintextWithItsOwnSize) {
    auto result = decode->decodeData(GetParam().input);
    EXPECT_EQ(result.has_value(), GetParam().expected.has_value());
    // Both sides are checked before they are dereferenced, so a mismatch fails above without
    // undefined behaviour here.
    if (result && GetParam().expected) {
        EXPECT_EQ(*result, *GetParam().expected);
        EXPECT_EQ(result->size(), GetParam().expected->size());
    }
}

// The marker decides between passing and failing. An empty file is valid and stays empty, while
// the marker with nothing after it is an error. One wrong byte in the marker makes the whole file
// ordinary data, ciphertext included. The names become test names, so they may hold letters and
// digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, ResourcesDecodeCases,
    ::testing::Values(DecodeCase{"plain", "hello world", "hello world"},
                      DecodeCase{"markerMissesItsLastByte", "decodetesX" + xxtea_encrypt("abc", key),
                                 "decodetesX" + xxtea_encrypt("abc", key)},
                      DecodeCase{"shorterThanTheMarker", "decod", "decod"}, DecodeCase{"empty", "", ""},
                      DecodeCase{"abc", std::string(resourceSign) + xxtea_encrypt("abc", key), "abc"},
                      DecodeCase{"chinese", std::string(resourceSign) + xxtea_encrypt("萧景琰\r\n", key), "萧景琰\r\n"},
                      DecodeCase{"onlyTheMarker", std::string(resourceSign), std::nullopt},
                      DecodeCase{"tooShortForTwoWords", std::string(resourceSign) + "abcd", std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST_F(ResourcesDecodeTest, ALengthWordOutOfRangeReadsAsNoData) {
    // The two words "abcd" and 9, enciphered by the separate implementation: two words hold 1 to 4 bytes.
    EXPECT_FALSE(decode->decodeData(std::string(resourceSign) + fromHex("f01ebb1f612da2b4")));
}

TEST_F(ResourcesDecodeTest, BeforeTheKeyIsSetAnEncipheredFilePassesUnchanged) {
    decode->setXXTeaKey(nullptr, 0, nullptr, 0);
    std::string file = std::string(resourceSign) + xxtea_encrypt("abc", key);
    EXPECT_EQ(decode->decodeData(file), file);
    // A key pointer with length zero must leave the decoder off, just as null does.
    decode->setXXTeaKey(key.c_str(), 0, resourceSign, 10);
    EXPECT_FALSE(decode->isEnabled());
    EXPECT_EQ(decode->decodeData(file), file);
}

// This form works in place: the buffer is replaced by the plaintext and both sizes become 7,
// without the marker, the padding or the length word.
TEST_F(ResourcesDecodeTest, ByteBufferFormSetsBothSizes) {
    std::string buffer = std::string(resourceSign) + xxtea_encrypt("abcdefg", key);
    long size = static_cast<long>(buffer.size());
    long finalSize = -1;
    EXPECT_TRUE(decode->decodeDataFile(buffer, &size, &finalSize));
    EXPECT_EQ(buffer, "abcdefg");
    EXPECT_EQ(size, 7);
    EXPECT_EQ(finalSize, 7);

    // Eight bytes after the marker make two words, so their number is acceptable and the refusal
    // comes from what they decipher to. The size must then be 0, so that a caller who looks at the
    // size alone sees no data.
    std::string bad = std::string(resourceSign) + "abcdabcd";
    EXPECT_FALSE(decode->decodeDataFile(bad, &size));
    EXPECT_EQ(size, 0);
}

TEST_F(ResourcesDecodeTest, FileReadsPassThroughTheDecoder) {
    TestFolder folder;
    folder.write("hand.txt", std::string(resourceSign) + xxtea_encrypt("made by hand", key));
    // The marker is right but the sixteen bytes after it were not made with the key, so the read
    // gives no value instead of garbage.
    folder.write("broken.plist", std::string(resourceSign) + "0123456789abcdef");
    FileUtils* files = FileUtils::getInstance();
    files->setAssetRoot(folder.path());
    ResourcesDecode::installReadHook();
    EXPECT_EQ(files->getStringFromFile("hand.txt"), "made by hand");
    EXPECT_FALSE(files->readData("broken.plist"));
}

// The packer's output is read back by the game's own decoder with the keys of the packed settings.
TEST_F(ResourcesDecodeTest, PackedAssetsReadBackAsTheirSources) {
    std::string packed = std::string(QORU_BINARY_DIR) + "/assets";
    Settings settings;
    ASSERT_TRUE(settings.load(packed + "/qoru.conf"));
    std::string resourceKey = settings.getString("resource.key");
    // The next line passes a fixed length of 9, so a key of another size must end the test first.
    ASSERT_EQ(resourceKey.size(), 9u);
    decode->setXXTeaKey(resourceKey.c_str(), 9, resourceSign, 10);

    FileUtils* files = FileUtils::getInstance();
    files->setAssetRoot(packed);
    // The raw read bypasses the decoder, which lets the test see that the packed file really
    // carries the marker.
    std::string raw = *files->readRawData("sensitive.txt");
    EXPECT_EQ(raw.substr(0, 10), resourceSign);
    ResourcesDecode::installReadHook();
    // The source has no marker and passes the installed hook unchanged, so one call reads both the
    // source and the packed copy. The root is switched between the two reads.
    files->setAssetRoot(std::string(QORU_SOURCE_DIR) + "/assets");
    std::string source = files->getStringFromFile("sensitive.txt");
    files->setAssetRoot(packed);
    EXPECT_EQ(files->getStringFromFile("sensitive.txt"), source);
    EXPECT_FALSE(files->getValueMapFromFile("zh-cn/data/hotSpringsLevel.plist").empty());
}

// A file that is there but whose encipherment no longer holds (here cut short by three bytes) is damaged:
// every reader falls back as for a missing file and says which it is.
struct DamagedCase {
    const char* name;
    // Path below the asset root; the test creates the damaged file there.
    const char* file;
    // Reads the file as its loader does; true when the loader gave its fallback.
    std::function<bool(const std::string& file)> fallsBack;
};

class DamagedFiles : public ResourcesDecodeTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFiles, AreReportedDamagedNotMissing) {
    TestFolder folder;
    // The 41 bytes of text become 48 bytes of ciphertext. Cutting three leaves 45, no longer a
    // whole number of words, while the marker is intact and still announces an enciphered file.
    std::string whole = std::string(resourceSign) + xxtea_encrypt("<plist><dict/></plist> and some more text", key);
    folder.write(GetParam().file, whole.substr(0, whole.size() - 3));
    FileUtils::getInstance()->setAssetRoot(folder.path());
    ResourcesDecode::installReadHook();
    // Must exist before the loader runs, or the messages it checks would be missed.
    LogCapture log;
    EXPECT_TRUE(GetParam().fallsBack(GetParam().file));
    EXPECT_TRUE(log.contains("is damaged")) << GetParam().file;
    EXPECT_FALSE(log.contains("not found")) << GetParam().file;
    EXPECT_FALSE(log.contains("missing")) << GetParam().file;
    // Both caches are shared, so they are emptied to keep this case from affecting the next.
    TextureCache::getInstance()->removeAllTextures();
    CSLoader::getInstance()->clearCache();
}

// Each case goes through the loader the game uses for that kind of file. The fallback is an empty
// container for the tables and a null pointer for the picture and the timeline.
INSTANTIATE_TEST_SUITE_P(
    Readers, DamagedFiles,
    ::testing::Values(
        DamagedCase{
            "propertyListMap", "data/table.plist",
            [](const std::string& file) { return FileUtils::getInstance()->getValueMapFromFile(file).empty(); }},
        DamagedCase{
            "propertyListVector", "data/list.plist",
            [](const std::string& file) { return FileUtils::getInstance()->getValueVectorFromFile(file).empty(); }},
        DamagedCase{"csvTable", "zh-tw/csv/end.csv",
                    [](const std::string& file) { return CCSVParse::creatWithMapMap(file).empty(); }},
        DamagedCase{"picture", "bg/cut.png",
                    [](const std::string& file) { return TextureCache::getInstance()->addImage(file) == nullptr; }},
        DamagedCase{"timeline", "anim/cut.csb",
                    [](const std::string& file) { return CSLoader::getInstance()->definitionFor(file) == nullptr; }}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });
