/*
 * Tests the qoru-art command-line tool from outside, by running the built program on temporary
 * asset folders. Each test writes manifests under art/, runs the tool and checks its exit status,
 * then reads the files it made back through the engine's own loaders. Running with --check
 * compares a folder with its manifests, so tests change a file or a manifest to see the mismatch
 * reported. The fixture points the engine's file lookup at the test's folder and empties the
 * caches afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Bitmap.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

// Runs the art tool on a folder of assets; its exit status.
int runArt(const std::string& arguments) {
    // The arguments go to the shell as they are, so a folder path must hold no spaces. Output is
    // dropped; only the status counts.
    std::string command = std::string(QORU_BINARY_DIR) + "/qoru-art " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // A tool ended by a signal gives -1, which also satisfies the tests that merely expect a
    // status other than 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class QoruArtTest : public testing::Test {
protected:
    void SetUp() override {
        // The reset drops earlier lookup state before the root is set, so relative names such as
        // "battle/card.png" resolve in this test's folder.
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(assets.path());
    }
    void TearDown() override {
        // The caches are shared by the whole process and keyed by name, so what they hold must go
        // before another test reuses a name for a different picture. The pool is drained last, to
        // release what the engine objects left in it.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    // Made before SetUp() and removed after TearDown(), so the asset root exists while the engine
    // uses it.
    TestFolder assets;
};

} // namespace

TEST_F(QoruArtTest, ManifestLinesBecomePicturesAndSheetsTheEngineReads) {
    // A line gives a name, a size, a fill and a label. "sheet.plist:frame" puts the picture into a
    // sheet as a frame, a "-" as the fill leaves the colour to the tool, and a "-" as the label
    // means no word is drawn.
    assets.write("art/battle.txt", "# The battle's samples.\n"
                                   "bg/bg_battle.jpg 320x480 #203040\n"
                                   "battle/card.png 120x160 - 卡牌\n"
                                   "battle/battleUI.plist:btn_fight.png 120x60 #c04040 出战\n"
                                   "battle/battleUI.plist:bean.png 30x30 #40c040 -\n");
    ASSERT_EQ(runArt(assets.path()), 0);

    std::optional<std::string> background = FileUtils::readFileAtPath(assets.path() + "/bg/bg_battle.jpg");
    ASSERT_TRUE(background);
    // Decoded as JPEG outright, because a PNG saved under a .jpg name could pass a decoder that
    // goes by content.
    EXPECT_TRUE(decodeJpeg(*background)) << "a .jpg name makes a real JPEG file";
    Texture2D* card = TextureCache::getInstance()->addImage("battle/card.png");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->getContentSize(), Size(120, 160));

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("battle/battleUI.plist");
    SpriteFrame* fight = frames->getSpriteFrameByName("btn_fight.png");
    SpriteFrame* bean = frames->getSpriteFrameByName("bean.png");
    ASSERT_TRUE(fight);
    ASSERT_TRUE(bean);
    EXPECT_EQ(fight->getOriginalSize(), Size(120, 60));
    EXPECT_EQ(bean->getOriginalSize(), Size(30, 30));
    // Sizes alone would not show that two frames were drawn over each other in the sheet.
    EXPECT_FALSE(fight->getRect().intersectsRect(bean->getRect())) << "frames do not overlap in the sheet";
    std::optional<Bitmap> sheet = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/battle/battleUI.png"));
    ASSERT_TRUE(sheet);
    // The bean has no label, so even its middle must be the plain fill; #40c040 is 64, 192, 64.
    Vec2 centre(bean->getRect().getMidX(), bean->getRect().getMidY());
    EXPECT_EQ(sheet->pixelAt(static_cast<int>(centre.x), static_cast<int>(centre.y)), Color4B(64, 192, 64, 255))
        << "an unlabelled frame is its colour";

    EXPECT_EQ(runArt("--check " + assets.path()), 0) << "a second run finds everything made";
    // The check must notice a file that exists but has other bytes, and the next plain run must
    // put it right.
    assets.write("battle/card.png", "changed by hand");
    EXPECT_NE(runArt("--check " + assets.path()), 0) << "a hand-changed picture no longer matches";
    EXPECT_EQ(runArt(assets.path()), 0);
    EXPECT_EQ(runArt("--check " + assets.path()), 0);
}

TEST_F(QoruArtTest, BadLinesAndNamesOutsideTheAssetsWriteNothing) {
    // The groups are: names that leave the assets or land on the tool's own inputs and list; bad
    // sizes and colours; sheet names without .plist or without a frame; an ink given where there
    // is no label or in no valid colour; character maps; and unknown or empty sides. Among the
    // maps, 30 is not a multiple of a 20-wide cell, "012" is three characters for two cells, "0"
    // one for two, and "0 1" has a space.
    for (const char* line : {"../outside.png 10x10 #ffffff",
                             "/tmp/outside.png 10x10 #ffffff",
                             "art/self.png 10x10 #ffffff",
                             "a.png 0x10 #ffffff",
                             "a.png 10x5000 #ffffff",
                             "a.png 10x10 red",
                             "a.png 10x10",
                             "sheet.png:frame.png 10x10 #ffffff",
                             "sheet.plist: 10x10 #ffffff",
                             "art-labels.txt 10x10 #ffffff",
                             "a.png 10x10 #ffffff/-",
                             "a.png 10x10 #ffffff/red",
                             "digits.png 30x10/20x10 #00000000 01",
                             "digits.png 20x10/10x10 #00000000 012",
                             "digits.png 20x10/10x10 #00000000 0",
                             "digits.png 30x10/10x10 #00000000 0 1",
                             "digits.png 20x10/10x10 #00000000 -",
                             "digits.png 20x10/0x10 #00000000 01",
                             "a.png 10x10@middle #ffffff",
                             "a.png 10x10@ #ffffff"}) {
        // A new folder for each line, so a good.png can only come from the line being tried.
        TestFolder folder;
        // The valid line stands first, so a tool that wrote pictures while still reading would
        // leave good.png behind and fail the test.
        folder.write("art/bad.txt", std::string("good.png 10x10 #ffffff\n") + line + "\n");
        EXPECT_NE(runArt(folder.path()), 0) << line;
        EXPECT_FALSE(FileUtils::readFileAtPath(folder.path() + "/good.png")) << line;
    }
    TestFolder twice;
    twice.write("art/a.txt", "same.png 10x10 #ffffff\n");
    // The size and colour differ here, but the clash is over the file name itself.
    twice.write("art/b.txt", "same.png 20x20 #000000\n");
    EXPECT_NE(runArt(twice.path()), 0) << "two manifests may not make one file";

    // Unlike a file, a frame name may appear in two sheets, as long as both lines draw the same
    // picture; the second half changes only the label to break that.
    TestFolder shared;
    shared.write("art/a.txt", "one.plist:btn_ok.png 100x40 #40a040 确定\n");
    shared.write("art/b.txt", "two.plist:btn_ok.png 100x40 #40a040 确定\n");
    EXPECT_EQ(runArt(shared.path()), 0) << "two sheets may share a frame name that they draw alike";
    shared.write("art/b.txt", "two.plist:btn_ok.png 100x40 #40a040 -\n");
    EXPECT_NE(runArt(shared.path()), 0) << "a frame name that a second sheet draws otherwise is refused";
}

// A label must read on what lies under it: its fill, over anything the screen shows where the fill lets it
// through, or its outline. Lines whose label would not are refused whole, by the check as by a run.
TEST_F(QoruArtTest, ALabelWhoseInkIsTooCloseToItsGroundIsRefused) {
    // One manifest line and whether its label has enough contrast to be accepted.
    struct Case {
        const char* line;
        bool reads;
    };
    for (const Case& known : {
             // Most pairs change only the ink or the fill. White on cream fails where brown
             // passes; on a transparent fill the default ink fails and white is accepted. Under
             // white ink, a half-transparent gray veil lets too much through, while a dark one at
             // alpha c0, about 75%, does not. "icon_7.png" without a label fails on the green that
             // passes with "-", so leaving the label out is not the same as "-".
             Case{"card.png 144x168 #f5ecd8/#ffffff 玉镯", false},
             Case{"card.png 144x168 #f5ecd8/#5a3018 玉镯", true},
             Case{"prompt.png 420x60 #00000000 同伴受伤了", false},
             Case{"prompt.png 420x60 #00000000/#ffffff 同伴受伤了", true},
             Case{"veil.png 120x60 #80808080/#ffffff 字", false},
             Case{"veil.png 120x60 #202020c0/#ffffff 字", true},
             Case{"green.png 120x60 #40c040 字", false},
             Case{"green.png 120x60 #40c040/#000000 字", true},
             Case{"icon_7.png 120x60 #40c040", false},
             Case{"green.png 120x60 #40c040 -", true},
             Case{"digits.png 40x20/20x20 #00000000/#505050 01", false},
             Case{"digits.png 40x20/20x20 #00000000/#e83030 01", true},
         }) {
        TestFolder folder;
        // The good line has "-" for its label, so it cannot be refused for its own contrast; only
        // the second line decides.
        folder.write("art/words.txt", std::string("good.png 10x10 #ffffff -\n") + known.line + "\n");
        EXPECT_EQ(runArt(folder.path()) == 0, known.reads) << known.line;
        // A refusal must take the good picture with it, so good.png exists exactly when the line
        // is accepted.
        EXPECT_EQ(FileUtils::readFileAtPath(folder.path() + "/good.png").has_value(), known.reads) << known.line;
        if (known.reads) {
            EXPECT_EQ(runArt("--check " + folder.path()), 0) << known.line;
        }
    }
}

TEST_F(QoruArtTest, TheLabelsTheManifestsGiveAreListedBesideThePicturesAndChecked) {
    assets.write("art/title.txt", "bg/bg_main.jpg 64x96 #f0e0cc -\n"
                                  "start_btn_1.png 120x60 - 新的游戏\n"
                                  "icon.png 40x40 #ffffff\n"
                                  "textures/tMain.plist:main_btn_7.png 110x110 #e0e0f2 设置 一下\n");
    // The same frame name, drawn alike in a second sheet, which is allowed and must still give a
    // single entry in the list.
    assets.write("art/other.txt", "textures/tOther.plist:main_btn_7.png 110x110 #e0e0f2 设置 一下\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    std::optional<std::string> labels = FileUtils::readFileAtPath(assets.path() + "/art-labels.txt");
    ASSERT_TRUE(labels);
    // One search for both lines together, with the newline in front, proves that they are
    // adjacent, in name order and without their sheet or folder. The space inside the first label
    // must survive.
    EXPECT_NE(labels->find("\nmain_btn_7.png 设置 一下\nstart_btn_1.png 新的游戏\n"), std::string::npos)
        << "a frame by its frame name, once, and in name order:\n"
        << *labels;
    EXPECT_EQ(labels->find("bg_main"), std::string::npos) << "\"-\" gives no label";
    EXPECT_EQ(labels->find("icon"), std::string::npos) << "nor does a line without one";

    EXPECT_EQ(runArt("--check " + assets.path()), 0);
    // This replaces the whole manifest, so the other three pictures drop out of it too; the frame
    // in other.txt stays.
    assets.write("art/title.txt", "start_btn_1.png 120x60 - 继续游戏\n");
    EXPECT_NE(runArt("--check " + assets.path()), 0) << "a changed label no longer matches the list";
    ASSERT_EQ(runArt(assets.path()), 0);
    EXPECT_NE(FileUtils::readFileAtPath(assets.path() + "/art-labels.txt")->find("start_btn_1.png 继续游戏"),
              std::string::npos);
}

namespace {

// Pixels of one cell of a picture that the ink covers fully, and whether anything else in it is opaque.
struct CellInk {
    // Counts exact matches only, so the blended pixels at a character's edges are left out.
    int inked = 0;
    // Looks at the four corner pixels of the cell, not at its whole border.
    bool cornersClear = true;
    // One entry per pixel, row by row; two masks can be compared only when their cells have the
    // same size.
    std::vector<bool> mask;
};

// Covers the full height of the picture, so a cell in a lower row must first be copied into a
// bitmap of its own.
CellInk inkOf(const Bitmap& picture, int left, int width, const Color4B& ink) {
    CellInk cell;
    for (int y = 0; y < picture.height; ++y)
        for (int x = left; x < left + width; ++x) {
            bool full = picture.pixelAt(x, y) == ink;
            cell.inked += full ? 1 : 0;
            cell.mask.push_back(full);
        }
    for (int x : {left, left + width - 1})
        for (int y : {0, picture.height - 1})
            cell.cornersClear = cell.cornersClear && picture.pixelAt(x, y).a == 0;
    return cell;
}

} // namespace

TEST_F(QoruArtTest, ACharacterMapDrawsEachCharacterOfItsLabelInItsOwnCell) {
    // 132 / 22 makes six cells in one row for the six characters of "0148:×". The last one takes
    // more than one byte in UTF-8, so the tool has to count characters and not bytes.
    assets.write("art/digits.txt", "num.png 132x32/22x32 #00000000/#e83030 0148:×\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    std::optional<Bitmap> picture = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/num.png"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 132);
    ASSERT_EQ(picture->height, 32);
    std::vector<CellInk> cells;
    for (int k = 0; k < 6; ++k) {
        // #e83030 is 232, 48, 48; cell k starts at x = 22k, so the last covers 110 to 131.
        cells.push_back(inkOf(*picture, k * 22, 22, Color4B(232, 48, 48, 255)));
        EXPECT_GT(cells.back().inked, 4) << "cell " << k << " draws its character in the ink";
        EXPECT_TRUE(cells.back().cornersClear) << "cell " << k << " keeps the fill around it";
    }
    // Compares each pair once, which catches one character repeated in several cells, something
    // the ink counts would miss.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_NE(cells[a].mask, cells[b].mask) << "cells " << a << " and " << b << " draw different characters";

    // Now two columns and two rows, 44 / 22 by 64 / 32, for four characters: "0" and "1" above,
    // "4" and "8" below.
    assets.write("art/digits.txt", "num.png 44x64/22x32 #00000000/#e83030 0148\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    picture = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/num.png"));
    ASSERT_TRUE(picture);
    // The lower 32 rows are copied out so that the mask has the same 22x32 pixels as the cells
    // kept from the single-row picture.
    Bitmap secondRow(44, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 44; ++x)
            secondRow.setPixel(x, y, picture->pixelAt(x, y + 32));
    // Cell 2 of the first picture was "4" as well, so equal masks show that the cells fill row by
    // row.
    EXPECT_EQ(inkOf(secondRow, 0, 22, Color4B(232, 48, 48, 255)).mask, cells[2].mask)
        << "the third character starts the second row of cells";
}

TEST_F(QoruArtTest, AFullyTransparentPictureHidesNothing) {
    assets.write("art/blank.txt", "blank.png 64x48 #00000000 -\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    std::optional<Bitmap> picture = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/blank.png"));
    ASSERT_TRUE(picture);
    // Pixels are four bytes with alpha last, so the walk starts at 3 and steps by 4; a single
    // visible pixel, such as an outline, fails it.
    for (size_t i = 3; i < picture->pixels.size(); i += 4)
        ASSERT_EQ(picture->pixels[i], 0) << "pixel " << i / 4 << " is not transparent";
}

TEST_F(QoruArtTest, ALabelCanHaveAnInkOfItsOwn) {
    assets.write("art/ink.txt", "word.png 120x60 #ffffff/#2040c0 字\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    std::optional<Bitmap> picture = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/word.png"));
    ASSERT_TRUE(picture);
    // The ink #2040c0 is 32, 64, 192. Asking for more than 10 exact pixels shows a drawn word
    // without depending on the font's shapes.
    EXPECT_GT(inkOf(*picture, 0, 120, Color4B(32, 64, 192, 255)).inked, 10);
}

TEST_F(QoruArtTest, ALabelGoesToTheSideItsLineNamesSoThatTheScreensOwnTextStaysClear) {
    // The side follows the size after an "@". The bar's word goes left and the badge's goes to the
    // top.
    assets.write("art/sides.txt", "bar.png 240x60@left #203040/#ffffff 体力\n"
                                  "badge.png 120x160@top #00000000/#20a040 出战\n");
    ASSERT_EQ(runArt(assets.path()), 0);
    std::optional<Bitmap> bar = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/bar.png"));
    ASSERT_TRUE(bar);
    // The word must show within the first third, 80 of 240 pixels, and the next line wants no ink
    // in the other 160.
    EXPECT_GT(inkOf(*bar, 0, 80, Color4B(255, 255, 255, 255)).inked, 10);
    EXPECT_EQ(inkOf(*bar, 80, 160, Color4B(255, 255, 255, 255)).inked, 0) << "the right part stays free";
    std::optional<Bitmap> badge = decodePicture(*FileUtils::readFileAtPath(assets.path() + "/badge.png"));
    ASSERT_TRUE(badge);
    // Rows are walked downwards, so the last one stored is the lowest with a visible pixel; -1
    // remains when nothing was drawn, and the first check below then fails.
    int lowest = -1;
    for (int y = 0; y < badge->height; ++y)
        for (int x = 0; x < badge->width; ++x)
            if (badge->pixelAt(x, y).a != 0)
                lowest = y;
    EXPECT_GT(lowest, 0) << "the word is drawn";
    // Any visible pixel counts here, whatever its colour, so an outline or blended edge below row
    // 49 of the 160 would fail too.
    EXPECT_LT(lowest, 50) << "only the top of the badge is drawn on; the rest is transparent";
}
