/*
 * Feeds CCSVParse small tables and checks the lines, cells and maps it makes of them. The tables
 * are enciphered with a fixed key and written to a test folder that serves as the asset root, so
 * most tests go from stored text to parsed values. The last two call the splitters directly: one
 * drops empty pieces, the other keeps them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CCSVParse.h"
#include "core/StoreCodec.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

const std::string csvKey = "TestCsvKey012345";

class CCSVParseTest : public ::testing::Test {
protected:
    // The parser takes its key from the setting csv.key, so it has to match the key table()
    // enciphers with. The asset root makes a bare name such as t.csv resolve to the test folder.
    void SetUp() override {
        Settings::shared().set("csv.key", csvKey);
        FileUtils::getInstance()->setAssetRoot(folder.path());
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }

    void table(const std::string& name, const std::string& csv) { folder.write(name, rc4_base64_encrypt(csvKey, csv)); }

    std::vector<std::string> linesOf(const std::string& csv) {
        table("t.csv", csv);
        CCSVParse parser;
        parser.openFile("t.csv");
        return parser.getLines();
    }

    TestFolder folder;
};

std::string field(const ValueMap& table, const std::string& row, const std::string& column) {
    return valueAt(valueAt(table, row).asValueMap(), column).asString();
}

} // namespace

TEST_F(CCSVParseTest, RowsAreKeyedByTheirFirstFieldUnderTheColumnNames) {
    // The first line is skipped, the second names the columns, and rows start at the third.
    table("goods.csv", "free text\r\nid,name,price\r\n38,元宝,10\r\n39,,5\r\n");
    ValueMap goods = CCSVParse::creatWithMapMap("goods.csv");
    ASSERT_EQ(goods.size(), 3u);
    EXPECT_EQ(field(goods, "38", "id"), "38");
    EXPECT_EQ(field(goods, "38", "name"), "元宝");
    EXPECT_EQ(field(goods, "38", "price"), "10");
    EXPECT_EQ(valueAt(goods, "39").asValueMap().size(), 3u);
    EXPECT_EQ(field(goods, "39", "name"), "");
    EXPECT_EQ(field(goods, "39", "price"), "5");
    // The empty line after the last CR LF.
    ASSERT_EQ(valueAt(goods, "").asValueMap().size(), 1u);
    EXPECT_EQ(field(goods, "", "id"), "");
}

TEST_F(CCSVParseTest, ALaterRowWithTheSameKeyWins) {
    // Bare CR line ends leave no empty last line, so the two rows with key 7 give a map of one.
    table("t.csv", "x\rid,name\r7,first\r7,second\r");
    ValueMap rows = CCSVParse::creatWithMapMap("t.csv");
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(field(rows, "7", "name"), "second");
}

TEST_F(CCSVParseTest, ExtraFieldsAreIgnoredAndLoggedOnce) {
    // Two columns are named; the first row has two fields too many, the second has one. Both rows
    // share a single log line.
    table("t.csv", "x\rid,name\r1,a,spare,more\r2,b,spare\r");
    LogCapture log;
    ValueMap rows = CCSVParse::creatWithMapMap("t.csv");
    EXPECT_EQ(valueAt(rows, "1").asValueMap().size(), 2u);
    EXPECT_EQ(field(rows, "2", "name"), "b");
    EXPECT_EQ(log.lines().size(), 1u);
}

struct LineCase {
    const char* name;
    std::string csv;
    std::vector<std::string> lines;
};

class CCSVParseLines : public CCSVParseTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CCSVParseLines, CutsAtEveryCarriageReturn) { EXPECT_EQ(linesOf(GetParam().csv), GetParam().lines); }

// The results fit a cut at CR that drops empty pieces before the LF is taken off. "a\r\n\r\nb"
// falls into "a", a lone LF and LF with "b": the lone LF is not an empty piece, so it stays as an
// empty line, while "a\r\rb" loses the piece between its CRs.
INSTANTIATE_TEST_SUITE_P(LineEnds, CCSVParseLines,
                         ::testing::Values(LineCase{"crOnly", "a\rb\r", {"a", "b"}},
                                           LineCase{"crLf", "a\r\nb\r\n", {"a", "b", ""}},
                                           LineCase{"twoCrs", "a\r\rb", {"a", "b"}},
                                           LineCase{"crLfTwice", "a\r\n\r\nb", {"a", "", "b"}},
                                           LineCase{"noEnd", "a,b", {"a,b"}}),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(CCSVParseTest, ASecondFileReplacesTheLinesOfTheFirst) {
    table("one.csv", "a\rb\r");
    table("two.csv", "c\r");
    CCSVParse parser;
    parser.openFile("one.csv");
    parser.openFile("two.csv");
    EXPECT_EQ(parser.getLines(), std::vector<std::string>{"c"});
    ASSERT_EQ(parser.getLineValues().size(), 1u);
    EXPECT_EQ(parser.getLineValues()[0].asString(), "c");
}

TEST_F(CCSVParseTest, MissingUndecodableOrOneLineTablesReadAsEmpty) {
    // Written without encipherment, so decoding fails; one.csv decodes but ends before a line of
    // column names.
    folder.write("plain.csv", "id,name\r\n1,ab\r\n");
    table("one.csv", "only a title\r");
    LogCapture log;
    EXPECT_TRUE(CCSVParse::creatWithMapMap("none.csv").empty());
    EXPECT_TRUE(CCSVParse::creatWithMapMap("plain.csv").empty());
    EXPECT_TRUE(log.contains("plain.csv"));
    EXPECT_TRUE(CCSVParse::creatWithMapMap("one.csv").empty());
}

TEST_F(CCSVParseTest, AnEmptyKeyReadsNothing) {
    table("t.csv", "x\rid\r1\r");
    // The table was enciphered with the good key beforehand, so the setting alone causes the empty
    // result.
    Settings::shared().set("csv.key", "");
    LogCapture log;
    EXPECT_TRUE(CCSVParse::creatWithMapMap("t.csv").empty());
    EXPECT_TRUE(log.contains("csv.key"));
}

TEST_F(CCSVParseTest, ArrayFormStartsAtTheColumnNames) {
    table("t.csv", "x\rid,name\r1,,a\r");
    ValueVector lines = CCSVParse::creatWithArray("t.csv");
    // The title line is left out: entry 0 holds the column names and entry 1 the first row, with
    // its empty middle field kept.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].asValueVector().size(), 2u);
    ASSERT_EQ(lines[1].asValueVector().size(), 3u);
    EXPECT_EQ(lines[1].asValueVector()[1].asString(), "");
}

TEST(CCSVParseSplit, SkipsEmptyPieces) {
    std::vector<std::string> pieces;
    CCSVParse::StringSplit(";;a;;b;", pieces, ';');
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
}

TEST(CCSVParseSplit, QuotedFieldsKeepSeparatorsAndDoubledQuotes) {
    CCSVParse parser(";");
    std::vector<std::string> fields;
    // Quotes shield the separator inside them, a doubled quote stands for one, and text after the
    // closing quote joins the field. The final separator opens a fourth, empty field.
    std::string line = "plain;\"a;b\";\"say \"\"hi\"\"\"x;";
    parser.split(fields, line);
    EXPECT_EQ(fields, (std::vector<std::string>{"plain", "a;b", "say \"hi\"x", ""}));
    parser.cells().push_back(fields);
    EXPECT_EQ(parser.getData(0, 1), "a;b");
    EXPECT_EQ(parser.getData(3, 0), "");
    EXPECT_EQ(parser.findColsData(0, "plain"), 0);
    EXPECT_EQ(parser.findColsData(0, "other"), -1);
}
