/*
 * Runs the qoru-check program as a separate process on temporary folders and judges it by its exit
 * status and the lines it prints. Most cases are rows of a table: each copies the sample assets,
 * damages the copy in one place and expects status 1 together with one exact line. The output for
 * an undamaged copy is gathered once and shared, so that a line the assets already bring cannot
 * pass for the effect of the damage. The tests after the table cover what must stay unreported, a
 * folder given by a relative path, and the status for a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// The lines are held as a set, so their order and any repetition are lost; tests can ask whether a
// line was printed, not where or how often.
struct CheckRun {
    // Stays -1 when the process could not be started or did not exit by itself, a value no real
    // exit status can have.
    int status = -1;
    std::set<std::string> lines;
};

// Runs the check on a folder of assets, from a working folder; its exit status and the lines it printed.
CheckRun runCheck(const std::string& folder, const std::string& workingFolder = "/") {
    // The shell runs the check only if the cd succeeds. The program's own path is resolved after
    // the cd, so QORU_BINARY_DIR has to be absolute. Error output is dropped, which leaves just
    // the standard output to be compared.
    std::string command =
        "cd " + workingFolder + " && " + std::string(QORU_BINARY_DIR) + "/qoru-check " + folder + " 2>/dev/null";
    CheckRun run;
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return run;
    std::string text;
    char buffer[4096];
    // Reads until fread returns 0 at the end of the output. This comes before pclose, since a
    // child that still has much to write would block on a full pipe or lose its reader.
    while (size_t read = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, read);
    int status = pclose(out);
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
    // WEXITSTATUS has a meaning only after a normal exit, so a shell ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    // getline strips the newline, so the expected findings are written without one.
    for (std::string line; std::getline(lines, line);)
        run.lines.insert(line);
    return run;
}

// A copy of the shipped sample set, to be damaged in one place.
class SampleCopy {
public:
    // Each instance copies the whole tree into a folder of its own, so damage done by one case
    // reaches neither the source assets nor another case.
    SampleCopy() { fs::copy(std::string(QORU_SOURCE_DIR) + "/assets", folder.path(), fs::copy_options::recursive); }
    const std::string& path() const { return folder.path(); }
    std::string read(const std::string& relative) const {
        // A file that cannot be read gives the same empty string as an empty file; replace then
        // finds nothing in it and returns false.
        return qoru::FileUtils::readFileAtPath(path() + "/" + relative).value_or("");
    }
    void write(const std::string& relative, const std::string& bytes) const { folder.write(relative, bytes); }
    // Replaces the first occurrence of a text in a file; false when the file lacks it.
    bool replace(const std::string& relative, const std::string& from, const std::string& to) const {
        std::string text = read(relative);
        size_t at = text.find(from);
        if (at == std::string::npos)
            return false;
        // An empty replacement deletes the text, which is how several cases below drop a line from
        // a list.
        write(relative, text.replace(at, from.size(), to));
        return true;
    }
    void remove(const std::string& relative) const { fs::remove(path() + "/" + relative); }

private:
    TestFolder folder;
};

// One way to damage the set and the finding it must bring.
struct Damage {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Returns whether it changed anything. A false result means that the sample no longer holds
    // the expected text or file, and the case fails before the check is run.
    std::function<bool(const SampleCopy&)> apply;
    // The complete line as printed, since it is looked up in a set and a part of a line would not
    // match.
    const char* finding;
};

class QoruCheckDamage : public testing::TestWithParam<Damage> {
protected:
    // What the undamaged set reports, so that each case sees only what its damage adds.
    static const std::set<std::string>& shipped() {
        // A function-local static is filled on first use, so the copy and the run of the check
        // happen once per process however many cases ask. The copy itself is gone when the lambda
        // returns; the lines stay.
        static const std::set<std::string> lines = [] {
            SampleCopy copy;
            return runCheck(copy.path()).lines;
        }();
        return lines;
    }
};

// Three things must hold together: the damage changed something, the finding appears, and the
// undamaged set does not print it. Without the last, a finding that the shipped assets already
// bring would let a case pass whatever its damage did.
TEST_P(QoruCheckDamage, IsReportedOnALineOfItsOwn) {
    SampleCopy copy;
    ASSERT_TRUE(GetParam().apply(copy)) << "the damage found nothing to change";
    CheckRun run = runCheck(copy.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.lines.count(GetParam().finding)) << GetParam().finding;
    EXPECT_FALSE(shipped().count(GetParam().finding)) << "the shipped set already reports it";
}

// A sprite sheet that defines the frame title_cg.png, as the album sheet does, but takes it from
// chess.png. FrameDrawnByTwoSheets adds it to a copy to bring about the clash.
const char* const sheetWithOtherPicture =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
    "<key>title_cg.png</key><dict><key>frame</key><string>{{0,0},{240,70}}</string>"
    "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
    "<key>sourceSize</key><string>{240,70}</string></dict></dict>"
    "<key>metadata</key><dict><key>textureFileName</key><string>chess.png</string></dict></dict></plist>\n";

// Each row holds a name, the damage and the full expected line; the lambda at the end turns the
// name into the test's name. The findings quote ids, row numbers and paths from the sample assets,
// so a change to those assets can call for a change here.
INSTANTIATE_TEST_SUITE_P(
    Sample, QoruCheckDamage,
    testing::Values(
        Damage{"ScriptRemoved", [](const SampleCopy& c) { return fs::remove(c.path() + "/zh-tw/csv/604.csv"); },
               "zh-cn/data/sectionList_1.plist, section 2: names event 604, which has no script zh-tw/csv/604.csv"},
        Damage{
            "SectionNamesAnEventWithoutScript",
            [](const SampleCopy& c) { return c.replace("zh-cn/data/sectionList_2.plist", "story|611", "story|6110"); },
            "zh-cn/data/sectionList_2.plist, section 1: names event 6110, which has no script "
            "zh-tw/csv/6110.csv"},
        Damage{"ChapterListMissing",
               [](const SampleCopy& c) { return fs::remove(c.path() + "/zh-cn/data/sectionList_3.plist"); },
               "zh-cn/data/sectionList_3.plist: missing, but the end of chapter 2's last section opens chapter 3"},
        Damage{"LastSectionEndsWithoutItsEnding",
               [](const SampleCopy& c) {
                   // The finding names chapter 4, not the edited list: once the "over" entry is
                   // gone, the last section of chapter 3 counts as leading on to a next chapter,
                   // and that chapter has no list.
                   return c.replace("zh-cn/data/sectionList_3.plist", "\t\t<string>over|901</string>\n", "");
               },
               "zh-cn/data/sectionList_4.plist: missing, but the end of chapter 3's last section opens chapter 4"},
        Damage{"GiftWithoutGoodsRow",
               [](const SampleCopy& c) {
                   return c.replace("zh-cn/data/giftProps.plist", "<integer>92</integer>", "<integer>99</integer>");
               },
               "zh-cn/data/giftProps.plist: names goods 99, which has no row in zh-tw/csv/reward.csv"},
        Damage{"GiftTypedAsFragment",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/reward.csv", "\n60,0,", "\n60,2,"); },
               "zh-cn/data/giftProps.plist: names goods 60 as a gift, but its type is 2 (a clothes fragment)"},
        Damage{"ShortGiftList",
               [](const SampleCopy& c) {
                   // Five entries go at once because the list has some to spare: 9 are left, just
                   // one fewer than the 10 the gift pack draws.
                   return c.replace("zh-cn/data/giftProps.plist",
                                    "\t<integer>84</integer>\n\t<integer>86</integer>\n\t<integer>88</integer>\n"
                                    "\t<integer>90</integer>\n\t<integer>92</integer>\n",
                                    "");
               },
               "zh-cn/data/giftProps.plist: holds 9 gifts, but the gift pack draws 10"},
        Damage{"ClothWithoutFragmentRow",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/reward.csv", "\n93,2,", "\n93,0,"); },
               "zh-cn/data/clothes.plist: names goods 93 as a clothes fragment, but its type is 0 (an item, a "
               "gift or a currency)"},
        Damage{"TreatmentEventThatUnlocksAGame",
               [](const SampleCopy& c) {
                   // The id is swapped for another one that is in use, so the finding rests on
                   // what event 506 also does and not on a missing script.
                   return c.replace("zh-cn/data/otherEvent.plist", "<integer>507</integer>", "<integer>506</integer>");
               },
               "zh-cn/data/otherEvent.plist, companion 5: treats with event 506, which also unlocks a practice game"},
        Damage{"PictureMissing", [](const SampleCopy& c) { return fs::remove(c.path() + "/cg/cg_361.jpg"); },
               "zh-tw/csv/361.csv: names cg/cg_361.jpg, which is missing"},
        Damage{"FrameDrawnByTwoSheets",
               [](const SampleCopy& c) {
                   // Adds a file instead of editing one, so there is no text to miss and the
                   // result is simply true.
                   c.write("link/other.plist", sheetWithOtherPicture);
                   return true;
               },
               "zh-cn/textures/album.plist: defines the frame title_cg.png with another picture than "
               "link/other.plist"},
        Damage{"LayoutWithAnOddKind",
               [](const SampleCopy& c) {
                   std::string layouts = c.read("link/LinkLook.plist");
                   // Searching from the end puts the damage in the last layout that uses this
                   // kind, which the finding counts as layout 2.
                   size_t last = layouts.rfind("<string>d</string>");
                   if (last == std::string::npos)
                       return false;
                   // 18 is the length of "<string>d</string>": 8 + 1 + 9. Turning one d into a c
                   // lowers one count and raises the other, so two kinds that could be paired off
                   // are each left with an odd tile.
                   c.write("link/LinkLook.plist", layouts.replace(last, 18, "<string>c</string>"));
                   return true;
               },
               "link/LinkLook.plist, layout 2: cannot be cleared"},
        Damage{"FightWithAMissingMonster",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/fight.csv", "\n1,3,101,", "\n1,3,199,"); },
               "zh-tw/csv/fight.csv, row 1: names monster 199, which zh-cn/data/monster.plist lacks"},
        Damage{"ScriptJumpsOutside",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/602.csv", "1,say,0,", "1,say,9,"); },
               "zh-tw/csv/602.csv: row 1 jumps to row 9, outside the script's 2 rows"},
        Damage{"ScriptWithoutCarriageReturns",
               [](const SampleCopy& c) {
                   // The rows are well formed and differ from a proper script in ending with \n
                   // alone, so the line ending is the one thing to report.
                   c.write("zh-tw/csv/603.csv", "1,say,0,0,2,那就先守住城门。,,\n2,fin,0,0\n");
                   return true;
               },
               "zh-tw/csv/603.csv: its lines end without a carriage return, so the game reads it as one line"},
        Damage{"UnlockNoLongerPlayed",
               [](const SampleCopy& c) {
                   // The finding lists two events that may unlock the game. For game 2 both are
                   // 210, so the repeated number in the expected line is intended.
                   return c.replace("zh-cn/data/sectionList_1.plist", "\t\t<string>story|210</string>\n", "");
               },
               "the practice menu's unlock of game 2: neither event 210 nor 210 is played by the story"},
        Damage{"AlbumEventShowsAnotherPicture",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/364.csv", "cgin,0,0,364", "cgin,0,0,365"); },
               "zh-tw/csv/364.csv: replays album picture 364 but never shows it"},
        Damage{"SheetPictureMissing", [](const SampleCopy& c) { return fs::remove(c.path() + "/link/chess.png"); },
               "link/chess.plist: draws its frames from link/chess.png, which is missing"},
        Damage{"PictureOfASheetSharingFramesMissing",
               [](const SampleCopy& c) { return fs::remove(c.path() + "/textures/tAttack.png"); },
               "textures/tAttack.plist: draws its frames from textures/tAttack.png, which is missing"},
        Damage{"ShopGoldPictureMissing", [](const SampleCopy& c) { return fs::remove(c.path() + "/goods/gold_2.jpg"); },
               "zh-cn/data/shop_android.plist, coins: names goods/gold_2.jpg, which is missing"},
        Damage{"ShopGiftBagPictureMissing",
               [](const SampleCopy& c) { return fs::remove(c.path() + "/goods/iap_16.jpg"); },
               "zh-cn/data/shop_android.plist, IAP: names goods/iap_16.jpg, which is missing"},
        Damage{"ShownCharacterWithoutAFacePosition",
               [](const SampleCopy& c) {
                   // Key and value are removed together; taking out the key alone would leave the
                   // plist's dictionary malformed and bring a different finding.
                   return c.replace("zh-cn/data/emotePosition.plist", "<key>2</key>\n\t<string>{118,640}</string>", "");
               },
               "zh-tw/csv/201.csv: shows character 2, who has no face position in zh-cn/data/emotePosition.plist"},
        Damage{"FirstChapterListMissing",
               [](const SampleCopy& c) { return fs::remove(c.path() + "/zh-cn/data/sectionList_1.plist"); },
               "zh-cn/data/sectionList_1.plist: missing, but a new game opens chapter 1"},
        Damage{"ScriptWithAnUnknownCommand",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/602.csv", "1,say,0,", "1,sya,0,"); },
               "zh-tw/csv/602.csv: row 1 has the command \"sya\", which the interpreter does not know"},
        Damage{"RowShorterThanItsCommand",
               [](const SampleCopy& c) { return c.replace("zh-tw/csv/602.csv", "2,fin,0,0", "2,fin,0"); },
               "zh-tw/csv/602.csv: row 2 (fin) has 3 columns, fewer than its 4"},
        Damage{"OmittedEventThatHasAScript",
               [](const SampleCopy& c) {
                   // Appends to the present content, because overwriting it would cancel the
                   // existing omissions and could bring findings of their own.
                   c.write("omitted-events.txt", c.read("omitted-events.txt") + "601\n");
                   return true;
               },
               "omitted-events.txt: leaves out event 601, which has a script"}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// With the picture gone there is nothing to compare a shared frame with, so the check must not
// claim that two sheets draw it differently. That the missing picture itself is reported is
// covered by PictureOfASheetSharingFramesMissing.
TEST(QoruCheck, ASheetWithoutItsPictureIsNotSaidToDrawItsFramesAnotherWay) {
    SampleCopy copy;
    ASSERT_TRUE(fs::remove(copy.path() + "/textures/tAttack.png"));
    CheckRun run = runCheck(copy.path());
    // Looks at every printed line, so the shipped assets must not bring such a finding either.
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find("with another picture"), std::string::npos) << line;
}

TEST(QoruCheck, AnEventLeftOutOnPurposeNeedsNoScript) {
    SampleCopy copy;
    ASSERT_TRUE(fs::remove(copy.path() + "/zh-tw/csv/604.csv"));
    // The same script is removed as in ScriptRemoved, but here its event is listed as left out.
    // The text after the number also shows that a trailing # remark does not spoil the entry.
    copy.write("omitted-events.txt", copy.read("omitted-events.txt") + "604  # the market scene\n");
    CheckRun run = runCheck(copy.path());
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find("event 604"), std::string::npos) << line;
}

TEST(QoruCheck, AFolderNamedByARelativePathIsCheckedAsByItsWholePath) {
    SampleCopy copy;
    fs::path folder(copy.path());
    // For a copy at /tmp/abc this runs the check on "abc" from /tmp. Equal lines then mean that
    // the findings do not depend on how the folder was named.
    CheckRun relative = runCheck(folder.filename().string(), folder.parent_path().string());
    EXPECT_EQ(relative.status, 0);
    EXPECT_EQ(relative.lines, runCheck(copy.path()).lines);
}

// Status 2 keeps a wrong call apart from status 1, which the damaged sets give.
TEST(QoruCheck, AFolderThatIsNoAssetSetIsAUsageError) { EXPECT_EQ(runCheck("/nonexistent-folder").status, 2); }

} // namespace
