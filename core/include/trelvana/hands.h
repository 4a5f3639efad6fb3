// The rules a user's hands meet in the fields, written once for the window and
// the page: what an inserted text keeps, what a double-click selects, how the
// wheel and the arrows step a unit selector and which entry its opened list
// shows, and how a link's fragment maps to the six texts. Plain functions on
// texts and positions; the front-ends only bind their events to them.
//
// Field texts are UTF-16 code units and positions count them, as both
// front-ends hold their texts (QString, JavaScript strings). Unit texts and
// links are bytes (UTF-8), as the recalculation takes the texts.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "trelvana/units.h"

namespace trelvana::hands {

// ---- inserting (typing, pasting, dropping, a text set by the program)

// What stays of an inserted text: what stands before its first CR or LF, all
// of it without one. Other breaks (U+2028, VT) are no line end here.
//   u"12\n" -> u"12"    u"3,5\r\n4" -> u"3,5"    u"\n7" -> u""    u"12" -> u"12"
std::u16string_view FirstLine(std::u16string_view inserted);

// A field's text with its caret after an edit.
struct Edited {
    std::u16string text;
    std::size_t caret;
    bool operator==(const Edited&) const = default;
};

// The field after `inserted` goes in over [from, to) of `text` (from == to:
// at the caret): its first line in place of the selection, the caret after
// it. nullopt when nothing changes: a line break leaves nothing of the text,
// and then not even the selection is replaced. `from` and `to` are clamped to
// the text and put in order.
//   Insert(u"15", 1, 1, u"2\n9")   -> {u"125", 2}
//   Insert(u"1234", 1, 3, u"9\nx") -> {u"194", 2}
//   Insert(u"5", 1, 1, u"\n12")    -> nullopt   (the field keeps "5" and its caret)
//   Insert(u"ab", 0, 2, u"")       -> {u"", 0}  (no line break: an empty text deletes)
std::optional<Edited> Insert(std::u16string_view text, std::size_t from, std::size_t to, std::u16string_view inserted);

// ---- double-click

// What a double-click at caret place `position` selects, as {start, length}:
// the run of `text` around the character after that place (or before it, at
// the end or when the character after it is a space but the one before is
// not), either a run of non-spaces or one of spaces. ".", ",", "-", "+" and
// "E" break nothing: a number is selected whole. Positions past the end count
// as the end; an empty text gives {0, 0}.
//   RunAt(u"6.79445970968746E-7", 4) -> {0, 19}
//   RunAt(u"1 2.5", 3)               -> {2, 3}   ("2.5")
//   RunAt(u"1.5 2", 3)               -> {0, 3}   ("1.5": the caret just before the space)
//   RunAt(u"1  2", 2)                -> {1, 2}   (the spaces)
struct TextRun {
    std::size_t start;
    std::size_t length;
    bool operator==(const TextRun&) const = default;
};
TextRun RunAt(std::u16string_view text, std::size_t position);

// ---- unit selectors (the list is the unit table of the quantity, in its order)

// The entry a closed selector showing `shown` moves to on `steps` notches of
// the wheel or presses of an arrow key (negative: up, towards the list's
// start), stopping at the list's ends; nullopt when it stays where it is: at
// an end, or over a text that is no entry (byte for byte: "MM", "cm " and
// "uh" are none), which the user typed and no guess replaces.
//   StepUnit(Quantity::kLength, "cm", 1)      -> 2 ("m")
//   StepUnit(Quantity::kLength, "cm", -1)     -> 0 ("mm")
//   StepUnit(Quantity::kLength, "m", 1)       -> nullopt (the last entry)
//   StepUnit(Quantity::kInductance, "H", -1)  -> 2 ("mH")
//   StepUnit(Quantity::kLength, "MM", 1)      -> nullopt
std::optional<std::size_t> StepUnit(Quantity quantity, std::string_view shown, int steps);

// The entry the opened list shows as current: the one that reads `shown`
// byte for byte, none over a text that is no entry.
//   ListEntry(Quantity::kInductance, "uH") -> 1    ListEntry(Quantity::kLength, "MM") -> nullopt
std::optional<std::size_t> ListEntry(Quantity quantity, std::string_view shown);

// ---- the keys of a unit selector
//
// One map for every front-end, after the system's own drop-down combo box,
// with two differences and their reasons:
// - Ctrl, Shift or Alt with an arrow or a page key never steps: Ctrl with
//   an arrow moves a text field's caret elsewhere, and a selector that
//   changed its unit under it would change the result with no sign.
// - In the open list the arrows move the highlight only, and Enter chooses
//   it: a user looking down the list recalculates once, not per entry. F4,
//   Alt+Up and Alt+Down close it as they opened it, choosing nothing.

// The keys a selector looks at, named as a browser's KeyboardEvent.key
// names them.
//   KeyNamed("ArrowUp") == Key::kUp    KeyNamed("PageDown") == Key::kPageDown
//   KeyNamed("a") == Key::kOther       KeyNamed("Up") == Key::kOther
enum class Key { kOther, kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kF4, kEnter, kEscape, kTab };
Key KeyNamed(std::string_view name);

struct Modifiers {
    bool alt = false, ctrl = false, shift = false;
};

// What a selector does with a key.
enum class Does {
    kNothing,  // not the selector's: its text field (Home, End, Ctrl+Up …) or the window takes it
    kStep,     // closed: StepUnit(…, steps) chooses
    kOpen,     // closed: the list opens on ListEntry's entry
    kMove,     // open: the highlight moves to MoveHighlight(…, steps)
    kChoose,   // open: the highlighted entry is chosen and the list closes (none: it closes)
    kClose,    // open: the list closes, nothing chosen
    kLeave,    // open: the list closes, nothing chosen, and the key goes on (Tab: the next control)
};
struct KeyAction {
    Does does;
    int steps;  // kStep, kMove: negative towards the list's start
    bool operator==(const KeyAction&) const = default;
};

// A page moves to the list's end: the list shows every entry at once.
inline constexpr int kPageSteps = 1000;

// The map, for a list that is open or closed.
//   SelectorKey(Key::kDown, {}, false)            -> {kStep, 1}
//   SelectorKey(Key::kPageUp, {}, false)          -> {kStep, -kPageSteps}  ("m" -> "mm")
//   SelectorKey(Key::kUp, {.alt = true}, false)   -> {kOpen, 0}
//   SelectorKey(Key::kF4, {}, true)               -> {kClose, 0}
//   SelectorKey(Key::kEnd, {}, true)              -> {kMove, kPageSteps}
//   SelectorKey(Key::kUp, {.ctrl = true}, false)  -> {kNothing, 0}
//   SelectorKey(Key::kHome, {}, false)            -> {kNothing, 0}  (the caret)
//   SelectorKey(Key::kTab, {.shift = true}, true) -> {kLeave, 0}    (the control before)
KeyAction SelectorKey(Key key, Modifiers modifiers, bool listOpen);

// The entry the open list highlights after `steps` from `from` (none: from
// before the first entry), stopping at the ends.
//   MoveHighlight(Quantity::kLength, std::nullopt, 1)   -> 0 ("mm")
//   MoveHighlight(Quantity::kLength, std::nullopt, -1)  -> 0
//   MoveHighlight(Quantity::kLength, 2, 1)              -> 2 (the last stays)
//   MoveHighlight(Quantity::kInductance, 0, kPageSteps) -> 3 ("H")
std::size_t MoveHighlight(Quantity quantity, std::optional<std::size_t> from, int steps);

// ---- undo and redo in a field or a selector
//
// Ctrl+Z takes the last step back, Ctrl+Shift+Z and Ctrl+Y make it again;
// every front-end keeps one history a field, and a unit chosen in a selector
// (from the list, by a key or by the wheel) is a step of that history like
// an edit. Choosing the entry already shown changes nothing and adds no step.
enum class HistoryKey { kNone, kUndo, kRedo };
//   HistoryKeyOf('z', {.ctrl = true}) == kUndo   HistoryKeyOf('Z', {.ctrl = true, .shift = true}) == kRedo
//   HistoryKeyOf('y', {.ctrl = true}) == kRedo   HistoryKeyOf('z', {}) == kNone
HistoryKey HistoryKeyOf(char letter, Modifiers modifiers);

// Whether choosing `chosen` in a selector showing `shown` is a step.
//   ChoiceIsStep("mm", "cm") == true    ChoiceIsStep("cm", "cm") == false
inline bool ChoiceIsStep(std::string_view shown, std::string_view chosen) { return shown != chosen; }

// ---- links: the six texts in an address's fragment

// The six texts in the recalculation's order, and their keys in the fragment.
inline constexpr std::size_t kLinkTexts = 6;
inline constexpr std::array<std::string_view, kLinkTexts> kLinkKeys = {"n", "d", "du", "l", "lu", "u"};
// Which of them are units, and of what (units.h); the others are numbers.
inline constexpr std::array<std::optional<Quantity>, kLinkTexts> kLinkUnits = {
    std::nullopt, std::nullopt, Quantity::kLength, std::nullopt, Quantity::kLength, Quantity::kInductance};
// Which of them are numbers (their decimal mark is written as a full stop).
inline constexpr std::array<bool, kLinkTexts> kLinkNumbers = [] {
    std::array<bool, kLinkTexts> numbers{};
    for (std::size_t i = 0; i < kLinkTexts; ++i) numbers[i] = !kLinkUnits[i];
    return numbers;
}();

using LinkTexts = std::array<std::string_view, kLinkTexts>;
using ReadTexts = std::array<std::optional<std::string>, kLinkTexts>;

// The fragment (without "#") that describes the six texts, every key named:
// "n=…&d=…&du=…&l=…&lu=…&u=…". In the number texts the writer's decimal mark
// and the full stop change places (nothing changes with the full stop as the
// mark), so the address writes the mark as a full stop whatever the
// language; then every byte but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is written as
// %XX (upper-case hex), as encodeURIComponent does.
//   WriteLink({"12,5", "1", "cm", "1", "cm", "uH"}, ',') == "n=12.5&d=1&du=cm&l=1&lu=cm&u=uH"
//   WriteLink({"12.5", "1", "cm", "1", "cm", "uH"}, ',') == "n=12%2C5&d=1&du=cm&l=1&lu=cm&u=uH"
//   WriteLink({"12.5", "", "m H", "", "", ""}, '.')     == "n=12.5&d=&du=m%20H&l=&lu=&u="
std::string WriteLink(const LinkTexts& texts, char mark);

// The texts a fragment (with or without its "#"; ASCII, as the browser
// gives an address's fragment) names, for a reader whose decimal mark is
// `mark`: WriteLink undone, so ReadLink(WriteLink(t, m), m) gives t exactly
// for every UTF-8 t that has no line break; a link made with one
// mark reads as the same numbers with another. Parts are split at "&", a key
// from its value at the first "="; a part without "=" names an empty text;
// unknown keys are ignored and of a repeated key the last counts. %XX is
// decoded; a "%" not followed by two hex digits stays as it is, and so does
// a whole value that does not decode to UTF-8. Each text keeps its first
// line (as any inserted text). A key not named gives nullopt: the caller
// shows the design's text there.
//   ReadLink("#n=12.5&u=nH", ',')  -> {"12,5", -, -, -, -, "nH"}
//   ReadLink("n=12%2C5", '.')      -> {"12,5", -, ...}   (a comma in a full-stop language: no number)
//   ReadLink("n=12%0A34", '.')     -> {"12", -, ...}
//   ReadLink("", '.')              -> all nullopt
ReadTexts ReadLink(std::string_view fragment, char mark);

}  // namespace trelvana::hands
