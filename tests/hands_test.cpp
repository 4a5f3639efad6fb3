// The rules of the hands as plain text rules: the table's rows that need no
// toolkit (paste, double-click, stepping, the opened list), and links.
#include "trelvana/hands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace trelvana::hands {
namespace {

struct Row {
    int line;
    std::string control, before, action, after, why;
};

std::vector<Row> Table() {
    std::ifstream in(TRELVANA_TEST_DATA "/hands.tsv");
    EXPECT_TRUE(in) << TRELVANA_TEST_DATA "/hands.tsv";
    std::vector<Row> rows;
    std::string line;
    bool header = true;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
        EXPECT_GE(cells.size(), 4u) << "line " << n;
        cells.resize(5);
        rows.push_back({n, cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

// A marked text: | the caret, [ ] the selection.
struct Field {
    std::u16string text;
    std::size_t from = 0, to = 0;
    bool marked = false;
};

Field Parse(const std::string& marked) {
    Field f;
    for (const char c : marked) {
        if (c == '|') {
            f.from = f.to = f.text.size();
            f.marked = true;
        } else if (c == '[') {
            f.from = f.text.size();
            f.marked = true;
        } else if (c == ']') {
            f.to = f.text.size();
        } else {
            f.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
    }
    return f;
}

std::u16string Unescaped(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out.push_back(c == 'n' ? u'\n' : c == 'r' ? u'\r' : c == 't' ? u'\t' : static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(s[i])));
        }
    }
    return out;
}

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

std::string Marked(const std::u16string& text, std::size_t from, std::size_t to) {
    std::string out = Narrow(text);
    if (from == to) return out.insert(from, "|");
    out.insert(to, "]");
    return out.insert(from, "[");
}

std::string Where(const Row& r) {
    return "hands.tsv line " + std::to_string(r.line) + ": " + r.control + " \"" + r.before + "\", " + r.action + " (" +
           r.why + ")";
}

Quantity QuantityOf(const std::string& control) {
    return control == "ComboBoxEx3" ? Quantity::kInductance : Quantity::kLength;
}

TEST(Hands, TheTablesTextRules) {
    const std::vector<Row> rows = Table();
    ASSERT_FALSE(rows.empty());
    int played = 0;
    for (const Row& r : rows) {
        const Field before = Parse(r.before);
        std::string seen;
        if (r.action.rfind("paste ", 0) == 0) {
            const auto edited = Insert(before.text, before.from, before.to, Unescaped(r.action.substr(6)));
            seen = edited ? Marked(edited->text, edited->caret, edited->caret)
                          : Marked(before.text, before.from, before.to);
        } else if (r.action.rfind("dblclick ", 0) == 0) {
            const TextRun run = RunAt(before.text, std::stoul(r.action.substr(9)));
            seen = Marked(before.text, run.start, run.start + run.length);
        } else if (r.action == "Down" || r.action == "Up" || r.action.rfind("wheel ", 0) == 0) {
            const int steps = r.action == "Down" || r.action == "wheel down" ? 1 : -1;
            const auto to = StepUnit(QuantityOf(r.control), r.before, steps);
            seen = to ? std::string(Units(QuantityOf(r.control))[*to].text) : r.before;
        } else if (r.action == "list") {
            const auto entry = ListEntry(QuantityOf(r.control), r.before);
            seen = entry ? std::string(Units(QuantityOf(r.control))[*entry].text) : "(none)";
        } else {
            continue;  // the box and the focus: the front-ends' own
        }
        ++played;
        EXPECT_EQ(seen, r.after) << Where(r);
    }
    EXPECT_GT(played, 0);
}

TEST(Hands, FirstLineStopsAtTheFirstCrOrLf) {
    EXPECT_EQ(FirstLine(u"12.5"), u"12.5");
    EXPECT_EQ(FirstLine(u"3\n\r4"), u"3");
    EXPECT_EQ(FirstLine(u"5\r"), u"5");
    EXPECT_EQ(FirstLine(u"\n6"), u"");
    EXPECT_EQ(FirstLine(u""), u"");
    EXPECT_EQ(FirstLine(u"7\u2028\v8"), u"7\u2028\v8");  // other breaks stay
    // An empty text without a line break still replaces the selection.
    EXPECT_EQ(Insert(u"ab", 0, 2, u""), (Edited{u"", 0}));
    // Positions out of order or past the end.
    EXPECT_EQ(Insert(u"abc", 9, 1, u"x\n"), (Edited{u"ax", 2}));
}

TEST(Hands, RunAtTheEndsAndAmongSpaces) {
    EXPECT_EQ(RunAt(u"", 0), (TextRun{0, 0}));
    EXPECT_EQ(RunAt(u"12", 2), (TextRun{0, 2}));
    EXPECT_EQ(RunAt(u"12", 99), (TextRun{0, 2}));
    EXPECT_EQ(RunAt(u"1  2", 2), (TextRun{1, 2}));
    EXPECT_EQ(RunAt(u" 1", 0), (TextRun{0, 1}));
}

// A link: every text back exactly with the same mark, and the same numbers
// with another.
TEST(Hands, LinksRoundTripEveryText) {
    const LinkTexts cases[] = {
        {"12,5", "1", "cm", "1", "cm", "uH"},
        {"12.5", "0,5", "c.m", "1.5E+0 ", "m H&x=1", "µH"},
        {"", "", "", "", "", ""},
        {"%41", "100%", "=", "&&", "#", "a+b"},
        {"1,5.2", "..", ",,", "'", "(", "~"},
    };
    for (const char mark : {'.', ',', '\''}) {
        for (const LinkTexts& texts : cases) {
            const std::string link = WriteLink(texts, mark);
            const ReadTexts back = ReadLink("#" + link, mark);
            for (std::size_t i = 0; i < kLinkTexts; ++i) {
                ASSERT_TRUE(back[i].has_value()) << link;
                EXPECT_EQ(*back[i], texts[i]) << "mark '" << mark << "', " << link;
            }
            EXPECT_EQ(link.find_first_of(" #\n,"), std::string::npos) << link;
        }
    }
}

TEST(Hands, ALinkMeansTheSameNumbersInEveryLanguage) {
    EXPECT_EQ(WriteLink({"12,5", "1", "cm", "1", "cm", "uH"}, ','), "n=12.5&d=1&du=cm&l=1&lu=cm&u=uH");
    EXPECT_EQ(WriteLink({"12.5", "1", "cm", "1", "cm", "uH"}, ','), "n=12%2C5&d=1&du=cm&l=1&lu=cm&u=uH");
    EXPECT_EQ(WriteLink({"12.5", "", "m H", "", "", ""}, '.'), "n=12.5&d=&du=m%20H&l=&lu=&u=");
    EXPECT_EQ(ReadLink("n=12.5", ',')[0], "12,5");
    EXPECT_EQ(ReadLink("n=12.5", '.')[0], "12.5");
    // A comma where the writer's mark was the full stop stays no number.
    EXPECT_EQ(ReadLink("n=12%2C5", '.')[0], "12,5");
    EXPECT_EQ(ReadLink("n=12%2C5", ',')[0], "12.5");
    // Units are no numbers: their full stops stay.
    EXPECT_EQ(ReadLink("du=c.m", ',')[2], "c.m");
}

TEST(Hands, ReadingALink) {
    // Keys not named are for the caller's defaults.
    const ReadTexts partial = ReadLink("#n=5", '.');
    EXPECT_EQ(partial[0], "5");
    for (std::size_t i = 1; i < kLinkTexts; ++i) EXPECT_FALSE(partial[i].has_value()) << kLinkKeys[i];
    for (const auto& t : ReadLink("", '.')) EXPECT_FALSE(t.has_value());
    for (const auto& t : ReadLink("#", '.')) EXPECT_FALSE(t.has_value());
    // The first line only.
    EXPECT_EQ(ReadLink("n=12%0A34", '.')[0], "12");
    EXPECT_EQ(ReadLink("n=%0D%0A34", '.')[0], "");
    // A key without "=", unknown keys, the last of a repeated key.
    const ReadTexts mixed = ReadLink("n=abc&d=1&l=1&colour=red&du&n=7&&", '.');
    EXPECT_EQ(mixed[0], "7");
    EXPECT_EQ(mixed[2], "");
    EXPECT_FALSE(mixed[5].has_value());
    // Broken escapes stay as they are; so does a value that is no UTF-8.
    EXPECT_EQ(ReadLink("n=100%&d=%4&l=%zz", '.')[0], "100%");
    EXPECT_EQ(ReadLink("n=100%&d=%4&l=%zz", '.')[1], "%4");
    EXPECT_EQ(ReadLink("n=100%&d=%4&l=%zz", '.')[3], "%zz");
    EXPECT_EQ(ReadLink("u=%FF%C3", '.')[5], "%FF%C3");
    EXPECT_EQ(ReadLink("u=%C2%B5H", '.')[5], "\xC2\xB5H");
    EXPECT_EQ(ReadLink("u=%ED%A0%80", '.')[5], "%ED%A0%80");  // a surrogate
    EXPECT_EQ(ReadLink("%6E=3", '.')[0], "3");                // an escaped key
}

}  // namespace
}  // namespace trelvana::hands
