/*
 * Tests installPreparedSave, which puts a JSON profile or a finished save file where the game
 * opens its save, and returns an empty string on success or a reason on failure. The fixture sets
 * the store key and the writable folder, both shared by the whole process, and clears them
 * afterwards. Results are checked by decoding the file on disk with the same key, not by trusting
 * the return value alone.
 */
#include <gtest/gtest.h>

#include "core/StoreJson.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"
#include "host/GameStart.h"
#include "support/TestFolder.h"

using namespace qoru;
using namespace qoru::host;

namespace {

const char* const storeKey = "testSaveKey#14";
const char* const profile = R"({"fileNum": "1", "name": "雪儿", "gold": 1234})";

class PreparedSaveTest : public testing::Test {
protected:
    void SetUp() override {
        Settings::shared().override("store.key", storeKey);
        FileUtils::getInstance()->setWritablePath(data.path());
    }
    void TearDown() override {
        Settings::shared().clear();
        FileUtils::getInstance()->reset();
    }

    std::string savePath() const { return FileUtils::getInstance()->getWritablePath() + "VUD_Default.bin"; }
    std::optional<StoreJson> savedProfile() const {
        std::optional<std::string> bytes = FileUtils::readFileAtPath(savePath());
        // Nothing comes back when the file is absent, so tests assert on the result before they
        // look inside it.
        return bytes ? VeyUserDefault::decodeDocument(*bytes, storeKey) : std::nullopt;
    }

    TestFolder data;
    // Kept apart from the writable folder, so that writing a source named VUD_Default.bin cannot
    // itself create the save under test.
    TestFolder sources;
};

struct BadSave {
    const char* name;
    // Empty: no file at all.
    std::string bytes;
    // Looked for inside the message, which may therefore say more, such as a path.
    const char* reason;
};

// PreparedSaveTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusesSave : public PreparedSaveTest, public testing::WithParamInterface<BadSave> {};

} // namespace

TEST_F(PreparedSaveTest, JsonOrASaveFileBecomesTheProfileTheGameOpens) {
    EXPECT_EQ(installPreparedSave(sources.write("a.save.json", profile)), "");
    std::optional<StoreJson> saved = savedProfile();
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->find("name"));
    EXPECT_EQ(saved->find("name")->getString(), "雪儿");
    EXPECT_TRUE(FileUtils::readFileAtPath(savePath() + ".bac")) << "the plain copy is written too";

    // A save file itself, as the game wrote it, is taken as it is.
    std::string saveBytes = *FileUtils::readFileAtPath(savePath());
    // A fresh writable folder holds no save yet, so the gold read below can only come from
    // installing the save file's bytes.
    TestFolder other;
    FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_EQ(installPreparedSave(sources.write("VUD_Default.bin", saveBytes)), "");
    ASSERT_TRUE(savedProfile());
    EXPECT_EQ(savedProfile()->find("gold")->getInteger(), 1234);
}

TEST_P(RefusesSave, WithAReasonAndLeavesTheProfileAsItWas) {
    // A good profile goes in first, so that the last lines can show a refused file did not replace
    // or damage it.
    ASSERT_EQ(installPreparedSave(sources.write("good.json", profile)), "");
    std::string path =
        GetParam().bytes.empty() ? sources.path() + "/none.json" : sources.write(GetParam().name, GetParam().bytes);
    std::string error = installPreparedSave(path);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    ASSERT_TRUE(savedProfile());
    EXPECT_EQ(savedProfile()->find("name")->getString(), "雪儿");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusesSave,
    testing::Values(BadSave{"missing", "", "cannot be read"},
                    BadSave{"text.json", "not a profile at all", "neither a profile in JSON nor a save"},
                    BadSave{"list.json", "[1, 2, 3]", "neither a profile in JSON nor a save"},
                    BadSave{"cut.json", R"({"name": "雪)", "neither a profile in JSON nor a save"}),
    [](const testing::TestParamInfo<BadSave>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the extension
        // goes: "text.json" becomes "text". "missing" has no dot, and substr with npos keeps it
        // whole.
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST_F(PreparedSaveTest, NoSaveIsWrittenWithoutAValidStoreKey) {
    // Replaces the key from SetUp before anything is installed, so the folder is still empty and a
    // file found there would have been written under the bad key.
    Settings::shared().override("store.key", "short");
    EXPECT_NE(installPreparedSave(sources.write("a.save.json", profile)).find("store.key"), std::string::npos);
    EXPECT_FALSE(FileUtils::readFileAtPath(savePath()));
}
