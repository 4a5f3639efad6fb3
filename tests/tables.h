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

// A cell's text with \n, \t and \\ read as a line break, a tab and a
// backslash.
inline std::string Unescaped(const std::string& cell) {
    std::string text;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            const char next = cell[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        text += cell[i];
    }
    return text;
}

}  // namespace trelvana::tables
