/*
 * Turns an enciphered table file into lines, and lines into nested value maps or arrays. openFile
 * reads the bytes, deciphers them with the key from the settings and fills m_lines, with
 * m_lineValues holding the same lines as Values. The two static creators each open a parser of
 * their own and split its lines at plain commas, without regard to quotes. The quoted-field parser
 * is a separate path: split works on a line the caller hands in, and the cell lookups read m_data,
 * which openFile leaves alone.
 */
#include "core/CCSVParse.h"

#include "core/StoreCodec.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"

using namespace qoru;

void CCSVParse::openFile(const char* fileName) {
    // Both lists are emptied before the first check, so a failed open leaves no lines of an
    // earlier file behind.
    m_lines.clear();
    m_lineValues.clear();
    QORU_FAIL_IF_VOID(!fileName, "CCSVParse: no file name");
    ReadFailure failure{};
    auto bytes = FileUtils::getInstance()->readData(fileName, &failure);
    // A missing table reads as empty without a word; one that is there and cannot be used is reported.
    QORU_FAIL_IF_VOID(!bytes && failure != ReadFailure::missing, "CCSVParse: %s %s, read as empty", fileName,
                      describeReadFailure(failure));
    if (!bytes)
        return;
    std::string key = Settings::shared().getString("csv.key");
    QORU_FAIL_IF_VOID(key.empty(), "CCSVParse: the setting csv.key is empty, %s is not read", fileName);
    auto text = rc4_base64_decrypt(key, *bytes);
    QORU_FAIL_IF_VOID(!text, "CCSVParse: %s is not an enciphered table, read as empty", fileName);
    m_lines = linesOf(*text);
    for (const std::string& line : m_lines)
        m_lineValues.push_back(Value(line));
}

std::vector<std::string> CCSVParse::linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // With "\r\n" line ends the line feed lands at the head of the next piece: "a\r\nb" splits
    // into "a" and "\nb". That is why line feeds are removed after the split.
    StringSplit(text, lines, '\r');
    for (std::string& line : lines) {
        VeyClass::replace(line, "\n", "");
        VeyClass::replace(line, "\r", "");
    }
    return lines;
}

ValueMap CCSVParse::creatWithMapMap(std::string fileName) {
    CCSVParse parser(";");
    parser.setColumnCount(0);
    parser.openFile(fileName.c_str());
    return mapMapOfLines(parser.m_lines, fileName);
}

ValueMap CCSVParse::mapMapOfLines(const std::vector<std::string>& lines, const std::string& fileName) {
    ValueMap table;
    if (lines.size() < 2)
        return table;
    std::vector<std::string> names = VeyClass::splitToVector(lines[1], ",");
    bool reported = false;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::vector<std::string> fields = VeyClass::splitToVector(lines[i], ",");
        if (fields.size() > names.size() && !reported) {
            log("CCSVParse: %s has rows with more fields than its %zu columns; the extra fields are ignored",
                fileName.c_str(), names.size());
            reported = true;
        }
        ValueMap record;
        // A short row sets only the columns it has: three names and two fields give a record of
        // two entries.
        size_t count = std::min(fields.size(), names.size());
        for (size_t j = 0; j < count; ++j)
            record[names[j]] = Value(fields[j]);
        // When two rows share a first field, the later row replaces the earlier one.
        table[fields[0]] = Value(std::move(record));
    }
    return table;
}

ValueVector CCSVParse::creatWithArray(std::string fileName) {
    CCSVParse parser;
    parser.openFile(fileName.c_str());
    ValueVector lines;
    for (size_t i = 1; i < parser.m_lines.size(); ++i) {
        ValueVector fields;
        for (std::string& field : VeyClass::splitToVector(parser.m_lines[i], ","))
            fields.push_back(Value(std::move(field)));
        lines.push_back(Value(std::move(fields)));
    }
    return lines;
}

void CCSVParse::StringSplit(const std::string& text, std::vector<std::string>& out, const char& separator) {
    // Starting at the first character that is no separator skips leading and repeated ones, so
    // "a,,b" split at ',' gives "a" and "b".
    size_t begin = text.find_first_not_of(separator);
    while (begin != std::string::npos) {
        size_t end = text.find(separator, begin);
        if (end == std::string::npos) {
            out.push_back(text.substr(begin));
            return;
        }
        out.push_back(text.substr(begin, end - begin));
        begin = text.find_first_not_of(separator, end);
    }
}

void CCSVParse::split(std::vector<std::string>& fields, std::string& line) {
    fields.clear();
    if (line.empty())
        return;
    // An empty separator is found at every position and moves the index by nothing, so without
    // this exit the loop below would not end.
    if (m_seperator.empty()) {
        fields.push_back(line);
        return;
    }
    size_t at = 0;
    while (true) {
        std::string field;
        if (at < line.size() && line[at] == '"')
            at = advquoted(line, field, at + 1);
        else
            at = advplain(line, field, at);
        fields.push_back(field);
        if (at >= line.size())
            return;
        // Steps over the separator. For the line "a,b",c with its quotes, the quoted field ends at
        // index 5 and the next starts at 6. A line ending in a separator gets one last empty
        // field.
        at += m_seperator.size();
    }
}

// Takes the index just after the opening quote and returns that of the next separator, or the
// line's length. A field whose quote is not closed runs to the end of the line.
size_t CCSVParse::advquoted(const std::string& line, std::string& field, size_t at) const {
    size_t j = at;
    for (; j < line.size(); ++j) {
        if (line[j] == '"') {
            if (j + 1 < line.size() && line[j + 1] == '"') {
                field += '"';
                ++j;
                continue;
            }
            // The text after the closing quote, up to the separator, belongs to the field.
            size_t end = line.find(m_seperator, j + 1);
            if (end == std::string::npos)
                end = line.size();
            field += line.substr(j + 1, end - j - 1);
            return end;
        }
        field += line[j];
    }
    return j;
}

size_t CCSVParse::advplain(const std::string& line, std::string& field, size_t at) const {
    size_t end = line.find(m_seperator, at);
    if (end == std::string::npos)
        end = line.size();
    field = line.substr(at, end - at);
    return end;
}

// A position outside the table reads as "", so the caller cannot tell it from an empty cell.
std::string CCSVParse::getData(unsigned row, unsigned column) const {
    if (row >= m_data.size() || column >= m_data[row].size())
        return "";
    return m_data[row][column];
}

int CCSVParse::findColsData(int column, const char* text) const {
    if (column < 0 || !text)
        return -1;
    for (size_t row = 0; row < m_data.size(); ++row) {
        // Rows may differ in length; one too short for the column is passed over.
        if (static_cast<size_t>(column) < m_data[row].size() && m_data[row][column] == text)
            return static_cast<int>(row);
    }
    return -1;
}
