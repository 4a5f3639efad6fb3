// The rules of the hands as plain text rules: the table's rows that need no
// toolkit (paste, double-click, stepping, the opened list), and links.
#include "trelvana/hands.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "tables.h"
#include "trelvana/design_table.h"

namespace trelvana::hands {
namespace {

struct Row {
    int line;
    std::string control, before, action, after, why;
};

std::vector<Row> Table() {
    std::vector<Row> rows;
    for (const auto& row : tables::Read(TRELVANA_TEST_DATA "/hands.tsv", 5)) {
        const auto& c = row.cells;
        rows.push_back({row.line, c[0], c[1], c[2], c[3], c[4]});
    }
    EXPECT_FALSE(rows.empty()) << TRELVANA_TEST_DATA "/hands.tsv";
    return rows;
}

// A marked text (tables.h), in the UTF-16 the core's hands take.
struct Field {
    std::u16string text;
    std::size_t from = 0, to = 0;
    bool marked = false;
};

std::u16string Widened(const std::string& s) {
    std::u16string out;
    for (const char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

Field Parse(const std::string& cell) {
    const tables::MarkedText m = tables::ParseMarked(cell);
    return {Widened(m.text), m.from, m.to, m.marked};
}

std::u16string Unescaped(const std::string& s) { return Widened(tables::Unescaped(s)); }

std::string Marked(const std::u16string& text, std::size_t from, std::size_t to) {
    return tables::WriteMarked(Narrow(text), from, to);
}

std::string Where(const Row& r) {
    return "hands.tsv line " + std::to_string(r.line) + ": " + r.control + " \"" + r.before + "\", " + r.action + " (" +
           r.why + ")";
}

// The quantity of the unit input the design binds to `control`; none for a
// number's field or the result field.
std::optional<Quantity> QuantityOf(const std::string& control) {
    for (std::size_t i = 0; i < kLinkTexts; ++i)
        if (design::kInputs[i] == control) return kLinkUnits[i];
    return std::nullopt;
}

// What a row expects: the text (marked or not) and, when the list is to be
// open afterwards, the entry it highlights.
// (Where the focus goes afterwards, ", focus: C", is the front-ends' own.)
struct Expected {
    std::string text;
    std::optional<std::string> openOn;
};

Expected ParseAfter(std::string after) {
    after = after.substr(0, after.find(", focus: "));
    const std::size_t open = after.find(", open: ");
    if (open == std::string::npos) return {after, std::nullopt};
    return {after.substr(0, open), after.substr(open + 8)};
}

std::vector<std::string> Steps(const std::string& action) {
    std::vector<std::string> steps;
    for (std::size_t at = 0;;) {
        const std::size_t next = action.find(" then ", at);
        steps.push_back(action.substr(at, next - at));
        if (next == std::string::npos) return steps;
        at = next + 6;
    }
}

// "Alt+Control+ArrowUp" -> the key's name and the modifiers.
std::pair<std::string, Modifiers> Chord(std::string chord) {
    Modifiers m;
    for (std::size_t plus; (plus = chord.find('+')) != std::string::npos && plus + 1 < chord.size();) {
        const std::string mod = chord.substr(0, plus);
        (mod == "Alt" ? m.alt : mod == "Control" ? m.ctrl : m.shift) = true;
        chord.erase(0, plus + 1);
    }
    return {chord, m};
}

// A row played on the core's rules alone, as a front-end binds them. Rows
// that need a field's own history or the error box are the front-ends'.
struct Played {
    bool played = true;
    Field field;
    bool caretKnown = true;  // false after a key the text field takes itself
    bool open = false;
    std::optional<std::size_t> highlight;
};

Played Play(const Row& r) {
    Played p{.field = Parse(r.before)};
    const std::optional<Quantity> unit = QuantityOf(r.control);
    const bool selector = unit.has_value();
    const Quantity q = unit.value_or(Quantity::kLength);
    const auto units = Units(q);
    const auto choose = [&](std::size_t entry) {
        p.open = false;
        p.highlight.reset();
        const std::u16string text(units[entry].text.begin(), units[entry].text.end());
        if (text != p.field.text) p.field = {text, text.size(), text.size(), true};
    };
    for (const std::string& step : Steps(r.action)) {
        if (step.rfind("paste ", 0) == 0) {
            if (const auto edited = Insert(p.field.text, p.field.from, p.field.to, Unescaped(step.substr(6))))
                p.field = {edited->text, edited->caret, edited->caret, true};
        } else if (step.rfind("dblclick ", 0) == 0) {
            const TextRun run = RunAt(p.field.text, std::stoul(step.substr(9)));
            p.field.from = run.start, p.field.to = run.start + run.length;
        } else if (step.rfind("wheel ", 0) == 0) {
            if (const auto to = StepUnit(q, Narrow(p.field.text), step == "wheel down" ? 1 : -1)) choose(*to);
        } else if (step == "list") {
            p.open = true;
            p.highlight = ListEntry(q, Narrow(p.field.text));
        } else if (step.rfind("choose ", 0) == 0) {
            const auto entry = ListEntry(q, step.substr(7));
            EXPECT_TRUE(entry && p.open) << Where(r) << ": no such entry, or no list open";
            if (entry) choose(*entry);
        } else if (step == "Down" || step == "Up" || step.rfind("key ", 0) == 0) {
            const auto [name, m] = step == "Down" ? Chord("ArrowDown") : step == "Up" ? Chord("ArrowUp") : Chord(step.substr(4));
            if (name.size() == 1 || !selector) return {.played = false};  // the field's history
            const KeyAction action = SelectorKey(KeyNamed(name), m, p.open);
            switch (action.does) {
                case Does::kStep:
                    if (const auto to = StepUnit(q, Narrow(p.field.text), action.steps)) choose(*to);
                    break;
                case Does::kOpen:
                    p.open = true;
                    p.highlight = ListEntry(q, Narrow(p.field.text));
                    break;
                case Does::kMove: p.highlight = MoveHighlight(q, p.highlight, action.steps); break;
                case Does::kChoose:
                    if (p.highlight) choose(*p.highlight);
                    p.open = false;
                    break;
                case Does::kClose:
                case Does::kLeave:
                    p.open = false;
                    p.highlight.reset();
                    break;
                case Does::kNothing: p.caretKnown = false; break;
            }
        } else {
            return {.played = false};  // the box
        }
    }
    return p;
}

TEST(Hands, TheTablesTextRules) {
    const std::vector<Row> rows = Table();
    ASSERT_FALSE(rows.empty());
    int played = 0;
    for (const Row& r : rows) {
        const Played p = Play(r);
        if (!p.played) continue;
        ++played;
        const Expected want = ParseAfter(r.after);
        const Field after = Parse(want.text);
        const std::string seen = after.marked && p.caretKnown ? Marked(p.field.text, p.field.from, p.field.to)
                                                              : Narrow(p.field.text);
        EXPECT_EQ(seen, after.marked && p.caretKnown ? want.text : Narrow(after.text)) << Where(r);
        EXPECT_EQ(p.open, want.openOn.has_value()) << Where(r) << ": the list open afterwards";
        if (p.open && want.openOn)
            EXPECT_EQ(p.highlight ? std::string(Units(*QuantityOf(r.control))[*p.highlight].text) : "(none)",
                      *want.openOn)
                << Where(r) << ": the entry highlighted";
    }
    EXPECT_GT(played, 0);
}

// The key map's corners that the table's rows do not reach.
TEST(Hands, KeyNamesAndHistoryKeys) {
    EXPECT_EQ(KeyNamed("ArrowUp"), Key::kUp);
    EXPECT_EQ(KeyNamed("Up"), Key::kOther);  // only the browser's names
    EXPECT_EQ(KeyNamed(""), Key::kOther);
    EXPECT_EQ(SelectorKey(Key::kOther, {}, false), (KeyAction{Does::kNothing, 0}));
    EXPECT_EQ(SelectorKey(Key::kEnter, {}, false), (KeyAction{Does::kNothing, 0}));  // no new entry, no choice
    EXPECT_EQ(SelectorKey(Key::kF4, {.alt = true}, false), (KeyAction{Does::kNothing, 0}));  // the window's Alt+F4
    EXPECT_EQ(SelectorKey(Key::kTab, {}, false), (KeyAction{Does::kNothing, 0}));  // the window moves the focus
    EXPECT_EQ(SelectorKey(Key::kTab, {.ctrl = true}, true), (KeyAction{Does::kNothing, 0}));
    EXPECT_EQ(SelectorKey(Key::kUp, {.alt = true, .ctrl = true}, false), (KeyAction{Does::kNothing, 0}));
    EXPECT_EQ(HistoryKeyOf('z', {.ctrl = true}), HistoryKey::kUndo);
    EXPECT_EQ(HistoryKeyOf('Z', {.ctrl = true, .shift = true}), HistoryKey::kRedo);
    EXPECT_EQ(HistoryKeyOf('y', {.ctrl = true}), HistoryKey::kRedo);
    EXPECT_EQ(HistoryKeyOf('Y', {.ctrl = true, .shift = true}), HistoryKey::kNone);
    EXPECT_EQ(HistoryKeyOf('z', {.alt = true, .ctrl = true}), HistoryKey::kNone);
    EXPECT_EQ(HistoryKeyOf('z', {}), HistoryKey::kNone);
    EXPECT_EQ(MoveHighlight(Quantity::kInductance, 3, -kPageSteps), 0u);
    EXPECT_TRUE(ChoiceIsStep("MM", "mm"));
    EXPECT_FALSE(ChoiceIsStep("mm", "mm"));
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
    EXPECT_EQ(Insert(u"abc", 1, 9, u"x"), (Edited{u"ax", 2}));
    EXPECT_EQ(Insert(u"abc", 9, 9, u"x"), (Edited{u"abcx", 4}));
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
    // The unreserved marks as they are, as encodeURIComponent writes them.
    EXPECT_EQ(WriteLink({"", "", "-_.!~*'()", "", "", "=&+/"}, '.'), "n=&d=&du=-_.!~*'()&l=&lu=&u=%3D%26%2B%2F");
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
    EXPECT_EQ(ReadLink("n=1=2&u=%3D", '.')[0], "1=2");        // split at the first "=" only
    EXPECT_EQ(ReadLink("n=1=2&u=%3D", '.')[5], "=");
}

}  // namespace
}  // namespace trelvana::hands
