/*
 * Decides what edits and key presses mean for text fields and unit lists, and turns a set of texts
 * into a link fragment and back. Nothing here keeps state: callers pass in the text, the shown
 * unit or the open-list flag and get a new value or an action to carry out. List positions are
 * indices into Units(quantity), so ListEntry, StepUnit and MoveHighlight number entries alike.
 * WriteLink and ReadLink mirror each other: both pass numbers through SwapMark, so a link holds
 * the full stop whatever mark its writer or reader uses.
 */
#include "trelvana/hands.h"

#include <algorithm>
#include <utility>

namespace trelvana::hands {

std::u16string_view FirstLine(std::u16string_view inserted) {
    const std::size_t end = inserted.find_first_of(u"\r\n");
    return end == std::u16string_view::npos ? inserted : inserted.substr(0, end);
}

std::optional<Edited> Insert(std::u16string_view text, std::size_t from, std::size_t to, std::u16string_view inserted) {
    const std::u16string_view kept = FirstLine(inserted);
    // An insertion that starts with a line break has nothing to keep and is refused, leaving the
    // text as it was. A truly empty insertion passes and deletes the range.
    if (kept.empty() && kept.size() != inserted.size()) return std::nullopt;
    // Clamping comes first because substr throws when its start lies past the end; a backwards
    // range is then put in order.
    from = std::min(from, text.size());
    to = std::min(to, text.size());
    if (from > to) std::swap(from, to);
    std::u16string result;
    result.reserve(text.size() - (to - from) + kept.size());
    result.append(text.substr(0, from)).append(kept).append(text.substr(to));
    // The offset lies just past the inserted text: "abcd" with range 1 to 3 and "X" gives "aXd"
    // and 2.
    return Edited{std::move(result), from + kept.size()};
}

TextRun RunAt(std::u16string_view text, std::size_t position) {
    const std::size_t size = text.size();
    if (size == 0) return {0, 0};
    position = std::min(position, size);
    std::size_t at = std::min(position, size - 1);
    // At the end of a word the word wins over the space after it: in "ab  cd", position 2 steps
    // back to 1 and yields the run {0, 2}.
    if (position > 0 && (position == size || (text[at] == u' ' && text[position - 1] != u' '))) at = position - 1;
    // Only u' ' separates runs, so a tab counts as part of a word.
    const bool space = text[at] == u' ';
    std::size_t start = at, end = at + 1;
    while (start > 0 && (text[start - 1] == u' ') == space) --start;
    while (end < size && (text[end] == u' ') == space) ++end;
    return {start, end - start};
}

std::optional<std::size_t> ListEntry(Quantity quantity, std::string_view shown) {
    const auto units = Units(quantity);
    const auto found = std::find_if(units.begin(), units.end(), [&](const Unit& u) { return u.text == shown; });
    if (found == units.end()) return std::nullopt;
    return static_cast<std::size_t>(found - units.begin());
}

std::optional<std::size_t> StepUnit(Quantity quantity, std::string_view shown, int steps) {
    const std::optional<std::size_t> from = ListEntry(quantity, shown);
    if (!from) return std::nullopt;
    const long last = static_cast<long>(Units(quantity).size()) - 1;
    // Signed arithmetic lets negative steps fall below zero before the clamp. With last = 3, entry
    // 2 plus 5 steps gives 3. A step that ends where it began returns nullopt, so the caller sees
    // that nothing changed.
    const auto to = static_cast<std::size_t>(std::clamp(static_cast<long>(*from) + steps, 0L, last));
    if (to == *from) return std::nullopt;
    return to;
}

Key KeyNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"ArrowUp", Key::kUp}, {"ArrowDown", Key::kDown}, {"PageUp", Key::kPageUp}, {"PageDown", Key::kPageDown},
        {"Home", Key::kHome},  {"End", Key::kEnd},        {"F4", Key::kF4},         {"Enter", Key::kEnter},
        {"Escape", Key::kEscape}, {"Tab", Key::kTab},
    };
    for (const auto& [n, key] : kNames)
        if (n == name) return key;
    // Names match exactly, case included; SelectorKey answers kOther with kNothing.
    return Key::kOther;
}

KeyAction SelectorKey(Key key, Modifiers m, bool listOpen) {
    const bool plain = !m.alt && !m.ctrl && !m.shift;
    const bool altOnly = m.alt && !m.ctrl && !m.shift;
    const bool toggle = (altOnly && (key == Key::kUp || key == Key::kDown)) || (plain && key == Key::kF4);
    if (!listOpen) {
        // Toggles are tested before the plain check, which would turn Alt+Down away.
        if (toggle) return {Does::kOpen, 0};
        if (!plain) return {Does::kNothing, 0};
        switch (key) {
            case Key::kUp: return {Does::kStep, -1};
            case Key::kDown: return {Does::kStep, 1};
            case Key::kPageUp: return {Does::kStep, -kPageSteps};
            case Key::kPageDown: return {Does::kStep, kPageSteps};
            default: return {Does::kNothing, 0};
        }
    }
    if (toggle) return {Does::kClose, 0};
    // Tested before the plain check so that Shift+Tab leaves the list as Tab does.
    if (key == Key::kTab && !m.alt && !m.ctrl) return {Does::kLeave, 0};
    if (!plain) return {Does::kNothing, 0};
    switch (key) {
        case Key::kUp: return {Does::kMove, -1};
        case Key::kDown: return {Does::kMove, 1};
        case Key::kPageUp:
        // Home and End have no action of their own: they reach the ends through MoveHighlight's
        // clamp, which holds only while kPageSteps spans the list.
        case Key::kHome: return {Does::kMove, -kPageSteps};
        case Key::kPageDown:
        case Key::kEnd: return {Does::kMove, kPageSteps};
        case Key::kEnter: return {Does::kChoose, 0};
        case Key::kEscape: return {Does::kClose, 0};
        default: return {Does::kNothing, 0};
    }
}

std::size_t MoveHighlight(Quantity quantity, std::optional<std::size_t> from, int steps) {
    const long last = static_cast<long>(Units(quantity).size()) - 1;
    // Without a highlight the count starts before the first entry, so one step down lands on 0,
    // and a step up is clamped to 0 too. The list must not be empty, as clamp needs last >= 0.
    const long start = from ? static_cast<long>(*from) : -1;
    return static_cast<std::size_t>(std::clamp(start + steps, 0L, last));
}

HistoryKey HistoryKeyOf(char letter, Modifiers m) {
    if (!m.ctrl || m.alt) return HistoryKey::kNone;
    // Shift may deliver a capital letter, so case is folded and the modifier alone separates undo
    // from redo.
    const char c = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    if (c == 'z') return m.shift ? HistoryKey::kRedo : HistoryKey::kUndo;
    if (c == 'y' && !m.shift) return HistoryKey::kRedo;
    return HistoryKey::kNone;
}

namespace {

// The writer's mark and the full stop change places; the change undoes itself.
std::string SwapMark(std::string_view text, char mark) {
    std::string out(text);
    if (mark == '.') return out;
    // One pass exchanges both characters: with mark ',' the text "1.234,5" becomes "1,234.5". Two
    // successive replacements would merge them.
    for (char& c : out) {
        if (c == mark) c = '.';
        else if (c == '.') c = mark;
    }
    return out;
}

bool Unreserved(unsigned char c) {
    // The same set that JavaScript's encodeURIComponent leaves bare.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        int hi = -1, lo = -1;
        // A malformed or cut-off escape stays as literal text, so "100%" survives. For "%2C", 2 *
        // 16 + 12 = 44 gives a comma. Decoded characters are not scanned again: "%2541" ends as
        // "%41".
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexDigit(s[i + 1])) >= 0 && (lo = HexDigit(s[i + 2])) >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            // 0xC0 and 0xC1 could only begin overlong two-byte forms; leaving them out here is why
            // the check after the loop needs no case for n == 1.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // cut short
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // The bytes ED A0 80 build up 0xD, 0x360, then 0xD800, a surrogate, and are refused.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

// The first line of a UTF-8 text: CR and LF are single bytes in UTF-8.
std::string_view FirstLine8(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

std::string WriteLink(const LinkTexts& texts, char mark) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < kLinkTexts; ++i) {
        if (i > 0) out.push_back('&');
        // Keys are written unescaped, so they must not contain '&', '=' or '%'. Each slot is
        // written, even when its text is empty.
        out.append(kLinkKeys[i]).push_back('=');
        const std::string text = kLinkNumbers[i] ? SwapMark(texts[i], mark) : std::string(texts[i]);
        for (const char ch : text) {
            // The byte must be unsigned, or the shift below would give a negative index for
            // non-ASCII text.
            const auto c = static_cast<unsigned char>(ch);
            if (Unreserved(c)) {
                out.push_back(ch);
            } else {
                out.push_back('%');
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            }
        }
    }
    return out;
}

ReadTexts ReadLink(std::string_view fragment, char mark) {
    if (!fragment.empty() && fragment.front() == '#') fragment.remove_prefix(1);
    ReadTexts texts;
    while (!fragment.empty()) {
        const std::size_t amp = fragment.find('&');
        const std::string_view part = fragment.substr(0, amp);
        // Consuming the part here, before the checks below, lets each `continue` move on to the
        // next pair.
        fragment = amp == std::string_view::npos ? std::string_view() : fragment.substr(amp + 1);
        if (part.empty()) continue;
        const std::size_t eq = part.find('=');
        const std::string_view rawKey = part.substr(0, eq);
        const std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
        std::string key = PercentDecoded(rawKey);
        // Bytes that decode to invalid UTF-8 fall back to the raw, still escaped text.
        if (!IsUtf8(key)) key = rawKey;
        const auto slot = std::find(kLinkKeys.begin(), kLinkKeys.end(), key);
        // Unknown keys are skipped, and a repeated key overwrites the earlier value.
        if (slot == kLinkKeys.end()) continue;
        const auto i = static_cast<std::size_t>(slot - kLinkKeys.begin());
        std::string value = PercentDecoded(rawValue);
        if (!IsUtf8(value)) value = rawValue;
        // The cut follows decoding, since "%0A" becomes a line break only then.
        value.resize(FirstLine8(value).size());
        texts[i] = kLinkNumbers[i] ? SwapMark(value, mark) : std::move(value);
    }
    return texts;
}

}  // namespace trelvana::hands
