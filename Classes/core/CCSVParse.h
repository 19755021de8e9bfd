#pragma once

#include <string>
#include <vector>

#include "platform/base/Value.h"

// Reads the enciphered CSV tables: the file holds base64 text of the RC4-enciphered CSV under the CSV key
// (the setting "csv.key"). The event scripts walk its lines; the game manager builds its tables with
// creatWithMapMap.
class CCSVParse {
public:
    CCSVParse() = default;
    explicit CCSVParse(const std::string& separator) : m_seperator(separator) {}

    // Replaces the lines with those of the file. A missing or undecodable file gives no lines; one that is
    // there and cannot be read or deciphered (a cut file, say) logs a line.
    void openFile(const char* fileName);

    const std::vector<std::string>& getLines() const { return m_lines; }
    const qoru::ValueVector& getLineValues() const { return m_lineValues; }

    // Row key (the first field) to a map from column name (line 1) to field text; line 0 is free text.
    // Fields beyond the column names are ignored, with one log line per table.
    static qoru::ValueMap creatWithMapMap(std::string fileName);
    // The table of creatWithMapMap made from lines already read; the name is for the log.
    static qoru::ValueMap mapMapOfLines(const std::vector<std::string>& lines, const std::string& fileName);
    // The lines of a table's deciphered text: split at carriage returns, line feeds dropped, empty lines
    // skipped.
    static std::vector<std::string> linesOf(const std::string& text);
    // Every line from line 1 on, split at ",".
    static qoru::ValueVector creatWithArray(std::string fileName);

    // Appends the non-empty pieces between separators.
    static void StringSplit(const std::string& text, std::vector<std::string>& out, const char& separator);

    // The quoted-field parser: a field starting with '"' runs to the next lone '"', and '""' inside it
    // stands for one '"'. Fills nothing on its own; callers keep the rows in the cells table.
    void split(std::vector<std::string>& fields, std::string& line);
    std::string getData(unsigned row, unsigned column) const;
    // The first row whose cell in the column equals the text, or -1.
    int findColsData(int column, const char* text) const;
    std::vector<std::vector<std::string>>& cells() { return m_data; }

    void setColumnCount(int count) { m_nColumn = count; }

private:
    size_t advquoted(const std::string& line, std::string& field, size_t at) const;
    size_t advplain(const std::string& line, std::string& field, size_t at) const;

    std::vector<std::vector<std::string>> m_data;
    std::vector<std::string> m_lines;
    qoru::ValueVector m_lineValues;
    std::string m_seperator = ",";
    int m_nColumn = 0;
};
