/*
 * Follows a VeyUserDefault save through first start, saving, flushing, restarting and recovery. A
 * category lives in two files, an encrypted main file and a plain JSON copy, and the tests write
 * these by hand or read them back to see what the store made of them. The first shared() call does
 * the loading, so files, paths and settings must be prepared before it. Later saves stay in memory
 * until flush(), and restart() makes the next shared() read the disk again. If the main file is
 * unusable the copy takes over; if both are, the store starts with nothing but a time.
 */
#include "SaveFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Log.h"

using namespace qoru;

using VeyUserDefaultTest = SaveFolder;

TEST_F(VeyUserDefaultTest, FirstStartWritesBothFilesHoldingOnlyTheTime) {
    // No flush is called here: the first start itself writes both files.
    VeyUserDefault* store = VeyUserDefault::shared();
    EXPECT_EQ(read(backupFile()), R"({"time":1700000000})");
    EXPECT_EQ(mainText(), R"({"time":1700000000})");
    EXPECT_FALSE(store->loadBool("playerInfo"));
    EXPECT_EQ(store->getCategory(), "VUD_Default.bin");
    EXPECT_EQ(store->getLocalFile("x.bin"), savePath() + "x.bin");
}

TEST_F(VeyUserDefaultTest, OnlyFlushedValuesSurviveARestart) {
    VeyUserDefault::shared()->saveBool("ismusic", true);
    VeyUserDefault::shared()->flush();
    // This change is never flushed, so the restart brings back the true written before it.
    VeyUserDefault::shared()->saveBool("ismusic", false);
    restart();
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic"));
}

TEST_F(VeyUserDefaultTest, SavesReplaceMembersInPlaceAndAppendNewOnes) {
    VeyUserDefault* store = VeyUserDefault::shared();
    store->saveString("a", "text");
    store->saveVectorInt("list", {3, -1});
    // "a" turns from text into a number but keeps its place behind "time", as the expected file
    // shows. Saving is not a removal followed by an append.
    store->saveInt("a", -7);
    store->saveVectorString("list", {"x"});
    // Members come out in the order of std::map, which compares keys as text: "10", "a", "b". The
    // empty map and the empty list below are written as {} and [], not left out.
    store->saveMapSI("map", {{"b", 2}, {"a", 1}, {"10", 0}});
    store->saveMapSS("empty", {});
    store->saveVectorString("none", {});
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(read(backupFile()),
              R"({"time":1700000000,"a":-7,"list":["x"],"map":{"10":0,"a":1,"b":2},"empty":{},"none":[]})");
    EXPECT_EQ(mainText(), read(backupFile()));
}

TEST_F(VeyUserDefaultTest, TypedLoadsReadWhatAnyWriterMayHaveStored) {
    // Written before the first shared(), which is what reads it. The text mixes types on purpose,
    // with numbers as strings, a repeated member and a repeated key inside a map.
    write(mainFile(), rc4_base64_encrypt(storeKey, R"({"time":1,"big":4294967297,"neg":-5,"flag":true,)"
                                                   R"("empty":"","name":"\u00E6\u00AE\u00BF","twice":1,"twice":2,)"
                                                   R"("ints":[1,"-2",true],"texts":["a",7],)"
                                                   R"("ss":{"k":"v","n":3,"k":"w"},"si":{"x":"-4","y":9}})"));
    VeyUserDefault* store = VeyUserDefault::shared();
    // 4294967297 is 2^32 + 1, and the narrow load keeps only the low 32 bits, which are 1.
    EXPECT_EQ(store->loadInt("big"), 1);
    EXPECT_EQ(store->loadInt("neg"), -5);
    EXPECT_EQ(store->loadInt("absent"), 0);
    EXPECT_EQ(store->loadInt("absent", 9), 9);
    EXPECT_TRUE(store->loadBool("flag"));
    EXPECT_TRUE(store->loadBool("absent", true));
    EXPECT_EQ(store->loadString("empty"), "");
    // A stored empty string counts as absent once a default is given, so a caller can't tell the
    // two apart this way.
    EXPECT_EQ(store->loadString("empty", "fallback"), "fallback");
    // Each escape stands for one byte, not one character, so three escapes give the three UTF-8
    // bytes of a single Chinese character.
    EXPECT_EQ(store->loadString("name"), "\xE6\xAE\xBF");
    // Of two members with the same name the first one counts. Inside a map the last one does,
    // which is why "k" is "w" below.
    EXPECT_EQ(store->loadInt("twice"), 1);
    // Elements are converted one by one: "-2" is parsed to -2 and true becomes 1.
    EXPECT_EQ(store->loadVectorInt("ints"), (std::vector<int>{1, -2, 1}));
    EXPECT_EQ(store->loadVectorString("texts"), (std::vector<std::string>{"a", "7"}));
    EXPECT_EQ(store->loadMapSS("ss"), (std::map<std::string, std::string>{{"k", "w"}, {"n", "3"}}));
    EXPECT_EQ(store->loadMapSI("si"), (std::map<std::string, int>{{"x", -4}, {"y", 9}}));
    EXPECT_TRUE(store->loadVectorString("absent").empty());
    EXPECT_TRUE(store->loadMapSS("absent").empty());
}

TEST_F(VeyUserDefaultTest, WideIntegersAreJsonIntegersThatTheNarrowLoadCutsAndTheWideOneKeeps) {
    VeyUserDefault* store = VeyUserDefault::shared();
    store->saveInt64("stamp", 2215267200);
    store->saveInt("count", -7);
    store->flush();
    // The wide number has to appear without quotes, as a JSON integer. It is beyond 2147483647,
    // the largest 32-bit value.
    EXPECT_NE(read(backupFile()).find(R"("stamp":2215267200,"count":-7})"), std::string::npos);

    restart();
    store = VeyUserDefault::shared();
    EXPECT_EQ(store->loadInt64("stamp"), 2215267200);
    // The narrow load wraps instead of stopping at a limit: 2215267200 - 4294967296 = -2079700096.
    EXPECT_EQ(store->loadInt("stamp"), static_cast<int32_t>(2215267200 - 4294967296));
    EXPECT_EQ(store->loadInt64("count"), -7);
    EXPECT_EQ(store->loadInt64("absent"), 0);
    EXPECT_EQ(store->loadInt64("absent", 5), 5);
    store->saveBool("flag", true);
    EXPECT_EQ(store->loadInt64("flag"), 1);
}

TEST_F(VeyUserDefaultTest, ChineseTextIsWrittenAsOneEscapePerByte) {
    VeyUserDefault::shared()->saveString("name", "殿下");
    VeyUserDefault::shared()->flush();
    // Two characters of three bytes each become six escapes, which keeps the file plain ASCII.
    // Another JSON reader would see six Latin letters and signs here; the store's own load joins
    // the bytes again.
    EXPECT_NE(read(backupFile()).find(R"("name":"\u00E6\u00AE\u00BF\u00E4\u00B8\u008B")"), std::string::npos);
    restart();
    EXPECT_EQ(VeyUserDefault::shared()->loadString("name"), "殿下");
}

TEST_F(VeyUserDefaultTest, OtherCategoriesHaveTheirOwnFiles) {
    VeyUserDefault* store = VeyUserDefault::shared();
    store->saveInt("n", 3, "Other.bin");
    // The first use of a category creates its file at once, before any flush.
    EXPECT_TRUE(exists(savePath() + "Other.bin"));
    EXPECT_TRUE(store->flush("Other.bin"));
    // This changes the category used by calls that name none. The default file is still reached by
    // name, and "n" is absent there.
    store->setCategory("Other.bin");
    EXPECT_EQ(store->loadInt("n"), 3);
    EXPECT_EQ(store->loadInt("n", 0, "VUD_Default.bin"), 0);
    // printf returns an indented form with a space after the colon, unlike the compact text in the
    // files.
    EXPECT_NE(store->printf("Other.bin").find("\"n\": 3"), std::string::npos);
}

TEST_F(VeyUserDefaultTest, FlushReplacesTheFileInsteadOfRewritingItInPlace) {
    VeyUserDefault::shared()->saveInt("n", 1);
    VeyUserDefault::shared()->flush();
    std::string before = read(mainFile());
    // A second name for the old file: writing in place would change it too.
    ASSERT_EQ(::link(mainFile().c_str(), (savePath() + "old").c_str()), 0);
    VeyUserDefault::shared()->saveInt("n", 2);
    ASSERT_TRUE(VeyUserDefault::shared()->flush());
    // The second name still shows the old bytes, so the flush gave the main name to a new file and
    // left the old one as it was.
    EXPECT_EQ(read(savePath() + "old"), before);
    EXPECT_NE(read(mainFile()), before);
    // The temporary files must be gone after a successful flush.
    EXPECT_FALSE(exists(mainFile() + ".tmp"));
    EXPECT_FALSE(exists(backupFile() + ".tmp"));
}

TEST_F(VeyUserDefaultTest, FlushThatCannotWriteSaysSo) {
    // Set before the first shared(), so the writes of the first start already fail. That failure
    // is only logged; the store can still be used in memory, and it is flush() that reports false.
    FileUtils::getInstance()->setWritablePath(savePath() + "missing/");
    LogCapture log;
    VeyUserDefault* store = VeyUserDefault::shared();
    EXPECT_TRUE(log.contains("cannot write"));
    store->saveInt("n", 1);
    EXPECT_FALSE(store->flush());
}

class StoreKeySetting : public SaveFolder, public testing::WithParamInterface<const char*> {};

TEST_P(StoreKeySetting, KeyThatIsMissingOrWronglySizedIsRefusedAndTheSaveLeftAlone) {
    write(mainFile(), "untouched");
    // For the empty parameter the key stays unset, which covers the missing key. The other two are
    // shorter and longer than allowed, so a key of the wrong length is neither padded nor cut.
    Settings::shared().clear();
    if (*GetParam())
        Settings::shared().set("store.key", GetParam());
    LogCapture log;
    VeyUserDefault* store = VeyUserDefault::shared();
    store->saveInt("n", 1);
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(log.contains("\"store.key\""));
    // The log may name the setting but must not show its value. The second half is needed because
    // any text contains the empty string.
    EXPECT_FALSE(log.contains(GetParam()) && *GetParam());
    // Without a usable key the main file is neither overwritten nor moved aside, so a save made
    // under the right key is still there once the setting is corrected.
    EXPECT_EQ(read(mainFile()), "untouched");
    EXPECT_FALSE(exists(backupFile()));
}

INSTANTIATE_TEST_SUITE_P(Keys, StoreKeySetting, testing::Values("", "short", "fifteen chars!!"));

TEST(StoreKeyAsset, SampleSettingsHoldA14CharacterStoreKey) {
    // A separate object, so that loading the sample leaves Settings::shared() alone for the other
    // tests.
    Settings settings;
    ASSERT_TRUE(settings.load(std::string(QORU_SOURCE_DIR) + "/assets/qoru.conf"));
    EXPECT_EQ(settings.getString("store.key").size(), VeyUserDefault::storeKeyLength);
}

struct DamageCase {
    const char* name;
    // An empty string differs from nothing: it makes a file without any bytes, as in
    // "emptyMainGoodCopy".
    std::optional<std::string> main;   // nothing: no main file
    std::optional<std::string> backup; // nothing: no plain copy
    bool restored;
};

class DamagedSave : public SaveFolder, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSave, FallsBackToThePlainCopyOrKeepsTheBadFileAside) {
    const std::string good = R"({"time":5,"playerInfo":true,"gold":123})";
    // Four words stand for contents built here with the store key; any other string goes to the
    // file as it is.
    auto bytesOf = [&](const std::string& form) {
        if (form == "good")
            return rc4_base64_encrypt(storeKey, good);
        // 20 Base64 characters carry only 15 bytes, so the JSON ends long before its closing
        // brace.
        if (form == "truncated")
            return rc4_base64_encrypt(storeKey, good).substr(0, 20);
        // This decrypts well and is valid JSON, so only a check that the top level is an object
        // can refuse it.
        if (form == "array")
            return rc4_base64_encrypt(storeKey, "[1,2]");
        if (form == "goodPlain")
            return good;
        return form;
    };
    if (GetParam().main)
        write(mainFile(), bytesOf(*GetParam().main));
    if (GetParam().backup)
        write(backupFile(), bytesOf(*GetParam().backup));
    // Has to be read before shared(), which may move the file away.
    std::string badMain = GetParam().main ? read(mainFile()) : "";

    LogCapture log;
    VeyUserDefault* store = VeyUserDefault::shared();
    if (GetParam().restored) {
        EXPECT_EQ(store->loadInt("gold"), 123);
        EXPECT_TRUE(store->loadBool("playerInfo"));
        EXPECT_TRUE(log.contains("restored"));
        // A damaged ordinary file is not kept when the copy could replace it. Only without a
        // usable copy is it set aside, as the other branch checks.
        EXPECT_FALSE(exists(mainFile() + ".bad"));
        ASSERT_TRUE(store->flush());
        restart();
        EXPECT_EQ(VeyUserDefault::shared()->loadInt("gold"), 123);
    } else {
        EXPECT_EQ(store->loadInt("gold"), 0);
        EXPECT_FALSE(store->loadBool("playerInfo"));
        EXPECT_TRUE(log.contains("starting afresh"));
        // In the cases of this branch a main file exists; the condition keeps the check valid for
        // a case without one.
        if (GetParam().main) {
            EXPECT_EQ(read(mainFile() + ".bad"), badMain);
        }
        // The unusable copy is overwritten straight away by the fresh start, without a flush.
        EXPECT_EQ(read(backupFile()), R"({"time":1700000000})");
    }
}

// The contents fail at different stages: some are no Base64, some decode but do not give JSON
// under this key, and some are JSON of the wrong kind. All must end in the same fallback.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSave,
                         testing::Values(DamageCase{"truncatedMainGoodCopy", "truncated", "goodPlain", true},
                                         DamageCase{"garbageMainGoodCopy", "\x01garbage!*", "goodPlain", true},
                                         DamageCase{"emptyMainGoodCopy", "", "goodPlain", true},
                                         DamageCase{"zeroBytesGoodCopy", std::string(300, '\0'), "goodPlain", true},
                                         DamageCase{"mainNotAnObject", "array", "goodPlain", true},
                                         DamageCase{"mainMissingGoodCopy", std::nullopt, "goodPlain", true},
                                         DamageCase{"mainOfAnotherKey", "Zm9vYmFy", "goodPlain", true},
                                         DamageCase{"bothBad", "truncated", "{\"time\":", false},
                                         DamageCase{"garbageMainNoCopy", "garbage", std::nullopt, false},
                                         DamageCase{"copyNotAnObject", "garbage", "[]", false}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(VeyUserDefaultTest, ABadFileMovedAsideNeverReplacesAnEarlierOne) {
    write(mainFile() + ".bad", "first");
    write(mainFile(), "second");
    VeyUserDefault::shared();
    EXPECT_EQ(read(mainFile() + ".bad"), "first");
    // With ".bad" taken, a number is added to the name, so the oldest file set aside keeps its
    // contents.
    EXPECT_EQ(read(mainFile() + ".bad1"), "second");
}

TEST_F(VeyUserDefaultTest, PathsLongerThan511BytesWork) {
    std::string deep = savePath();
    // Each round adds 61 bytes. The path is built from many short folder names because a single
    // name is limited to 255 bytes on common file systems.
    while (deep.size() < 700)
        deep += std::string(60, 'd') + "/";
    std::filesystem::create_directories(deep);
    FileUtils::getInstance()->setWritablePath(deep);
    VeyUserDefault::shared()->saveString("name", "long");
    ASSERT_TRUE(VeyUserDefault::shared()->flush());
    restart();
    EXPECT_EQ(VeyUserDefault::shared()->loadString("name"), "long");
    EXPECT_TRUE(exists(deep + "VUD_Default.bin.bac"));
}

class SomethingElseAtTheSavePath : public SaveFolder, public testing::WithParamInterface<const char*> {};

TEST_P(SomethingElseAtTheSavePath, IsMovedAsideSoThatSavesSucceed) {
    write(backupFile(), R"({"time":5,"gold":123})");
    std::string kind = GetParam();
    // Opening a pipe for reading normally waits for a writer, so a store that opened the path
    // without first checking what it is could hang here.
    if (kind == "folder")
        std::filesystem::create_directory(mainFile());
    else if (kind == "pipe")
        ASSERT_EQ(::mkfifo(mainFile().c_str(), 0600), 0);
    else {
        // One byte over FileUtils::maxFileSize is the smallest size that must be refused.
        write(mainFile(), "");
        std::filesystem::resize_file(mainFile(), FileUtils::maxFileSize + 1);
    }
    LogCapture log;
    VeyUserDefault* store = VeyUserDefault::shared();
    EXPECT_EQ(store->loadInt("gold"), 123);
    EXPECT_TRUE(log.contains("restored"));
    // Unlike a damaged file of normal size, these are set aside even though the copy was good.
    EXPECT_TRUE(exists(mainFile() + ".bad"));
    store->saveInt("gold", 124);
    // A folder left at the main name would keep the new file from taking that name, so this flush
    // shows that the path was really cleared.
    ASSERT_TRUE(store->flush());
    restart();
    EXPECT_EQ(VeyUserDefault::shared()->loadInt("gold"), 124);
    EXPECT_EQ(mainText(), read(backupFile()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SomethingElseAtTheSavePath, testing::Values("folder", "pipe", "oversizedFile"));

TEST_F(VeyUserDefaultTest, ALinkPlantedAtTheTemporaryNameIsNeitherFollowedNorKept) {
    // The store starts before the links are made, because its first start writes files of its own
    // and could use up the temporary names.
    VeyUserDefault* store = VeyUserDefault::shared();
    std::string victim = folder.path() + "/victim";
    write(victim, "keep me");
    // The link lies exactly where the flush builds its new main file. Opening that name in the
    // ordinary way would overwrite the link's target.
    ASSERT_EQ(::symlink(victim.c_str(), (mainFile() + ".tmp").c_str()), 0);
    std::string created = folder.path() + "/created";
    // This target does not exist, and a writing open that followed the link would create it.
    ASSERT_EQ(::symlink(created.c_str(), (backupFile() + ".tmp").c_str()), 0);
    store->saveInt("n", 7);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(read(victim), "keep me");
    EXPECT_FALSE(exists(created));
    // Renaming the link itself into place would also leave the target untouched, so the final
    // names are checked to be no links.
    EXPECT_FALSE(std::filesystem::is_symlink(mainFile()));
    EXPECT_FALSE(std::filesystem::is_symlink(backupFile()));
    EXPECT_EQ(read(backupFile()), R"({"time":1700000000,"n":7})");
    EXPECT_EQ(mainText(), read(backupFile()));
}
