// The tables of cases in tests/data/ (tab-separated, '#' comments, a header
// line), as every C++ test reads them, the window's included.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace trelvana::tables {

struct Row {
    int line;                        // in the file, for the failure messages
    std::vector<std::string> cells;  // as written; at least `columns` of them
};

// The rows of `path` after its header, each with at least `columns` cells
// (missing ones empty). No rows when the file cannot be read.
inline std::vector<Row> Read(const std::string& path, std::size_t columns) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Row> rows;
    std::string line;
    bool header = true;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        Row row{n, {}};
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            row.cells.push_back(line.substr(start, tab - start));
        row.cells.push_back(line.substr(start));
        if (row.cells.size() < columns) row.cells.resize(columns);
        rows.push_back(std::move(row));
    }
    return rows;
}

// A cell's text with \n, \r, \t and \\ read as a line break, a carriage
// return, a tab and a backslash; any other backslash stays (paths).
inline std::string Unescaped(const std::string& cell) {
    std::string text;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            const char next = cell[i + 1];
            if (next == 'n' || next == 'r' || next == 't' || next == '\\') {
                text += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        text += cell[i];
    }
    return text;
}

// A field as the tables write it: "|" the caret, "[" and "]" the selection
// (positions in bytes: the marked texts are ASCII).
//   ParseMarked("12[.5]") == {"12.5", 2, 4, true}   ParseMarked("1|2") == {"12", 1, 1, true}
//   ParseMarked("12") == {"12", 0, 0, false}         WriteMarked("12.5", 2, 4) == "12[.5]"
struct MarkedText {
    std::string text;
    std::size_t from = 0, to = 0;
    bool marked = false;  // whether the cell says where the caret is
};

inline MarkedText ParseMarked(const std::string& cell) {
    MarkedText m;
    for (const char c : cell) {
        if (c == '|') {
            m.from = m.to = m.text.size();
            m.marked = true;
        } else if (c == '[') {
            m.from = m.text.size();
            m.marked = true;
        } else if (c == ']') {
            m.to = m.text.size();
        } else {
            m.text += c;
        }
    }
    return m;
}

inline std::string WriteMarked(std::string text, std::size_t from, std::size_t to) {
    if (from == to) return text.insert(from, "|");
    text.insert(to, "]");
    return text.insert(from, "[");
}

}  // namespace trelvana::tables
