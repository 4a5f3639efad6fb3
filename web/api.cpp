// The core's recalculation for the page: a C interface over
// trelvana::RecalculateTexts that JavaScript calls with byte buffers.
//
// The six field texts arrive UTF-8 encoded, one after the other, in the input
// buffer (trelvana_input); their lengths are the arguments. The outcome is
// written to the output buffer as records (record.h).
//
// The rules of the hands (trelvana/hands.h) take field texts as UTF-16 code
// units, as JavaScript holds them, in a buffer of their own (trelvana_input16);
// their answers are numbers, or come back in the output buffer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "trelvana/errors.h"
#include "trelvana/hands.h"
#include "trelvana/mathlib.h"
#include "trelvana/notes.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"
#include "trelvana/shell.h"

#include "record.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define TRELVANA_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define TRELVANA_EXPORT extern "C"
#endif

namespace {

using trelvana::web::Record;

std::string input;
std::string output;
std::u16string input16;

void PutTag(Record tag) { output.push_back(static_cast<char>(tag)); }

void PutText(std::string_view text) {
    for (int i = 0; i < trelvana::web::kLengthBytes; ++i) {
        output.push_back(static_cast<char>((text.size() >> (8 * i)) & 0xFF));
    }
    output.append(text);
}

void Put(Record tag, std::string_view text) {
    PutTag(tag);
    PutText(text);
}

// The page's names, from its program's path (trelvana_program).
trelvana::shell::Names names = trelvana::shell::NamesFromPath("Trelvana");

// Reports go to the output as they are raised, before the outcome: the
// caption of their box, then the text.
const trelvana::mathlib::ReportSink reportSink = [](const std::string& text) {
    const auto shown = trelvana::shell::PresentReport(text, names);
    Put(Record::kReport, shown.caption);
    PutText(shown.text);
};

// The page's event boundary: an error that leaves `handler` becomes what the
// core's rule shows of it: a box (kError), or nothing (kUnchanged: the result
// field keeps its text).
template <class Handler>
void Boundary(const Handler& handler) {
    try {
        handler();
    } catch (...) {
        const auto shown = trelvana::shell::Present(std::current_exception(), names);
        if (shown.shown == trelvana::shell::Shown::kNothing) {
            PutTag(Record::kUnchanged);
        } else {
            Put(Record::kError, shown.className);
            PutText(shown.caption);
            PutText(shown.text);
        }
    }
}

}  // namespace

// The program's path (UTF-8, in the input buffer), from which the boxes'
// captions are taken by the core's rule, as the desktop's are from its
// executable's.
TRELVANA_EXPORT void trelvana_program(std::uint32_t size) {
    names = trelvana::shell::NamesFromPath(std::string_view(input).substr(0, size));
}

// A buffer for `size` bytes of field texts, valid until the next call.
TRELVANA_EXPORT char* trelvana_input(std::uint32_t size) {
    input.resize(size);
    return input.data();
}

// Recalculates from the six texts in the input buffer with `mark` as decimal
// mark; returns the size of the records in the output buffer.
TRELVANA_EXPORT std::uint32_t trelvana_recalculate(std::uint32_t turns, std::uint32_t diameter,
                                                   std::uint32_t diameterUnit, std::uint32_t length,
                                                   std::uint32_t lengthUnit, std::uint32_t resultUnit, char mark) {
    output.clear();
    const std::uint32_t sizes[6] = {turns, diameter, diameterUnit, length, lengthUnit, resultUnit};
    std::string_view fields[6];
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (sizes[i] > input.size() - at) {  // a caller's fault: nothing is read outside the buffer
            Boundary([] { throw trelvana::Exception(""); });
            return static_cast<std::uint32_t>(output.size());
        }
        fields[i] = std::string_view(input).substr(at, sizes[i]);
        at += sizes[i];
    }
    trelvana::InputNotes notes;
    Boundary([&] {
        const auto result = trelvana::RecalculateTexts(
            {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]}, mark, reportSink, notes);
        if (result) {
            Put(Record::kResult, result->View());
        } else {
            PutTag(Record::kUnchanged);
        }
    });
    for (const std::string& warning : notes.unitWarning) Put(Record::kUnitWarning, warning);
    if (notes.resultKept) PutTag(Record::kKept);
    return static_cast<std::uint32_t>(output.size());
}

// For the page's tests of its boundary: the error a table of cases names
// (its class, then its message, UTF-8 in the input buffer) raised inside the
// page's boundary, the outcome in the output buffer as after a
// recalculation.
TRELVANA_EXPORT std::uint32_t trelvana_raise_named(std::uint32_t classSize, std::uint32_t messageSize) {
    output.clear();
    const std::string_view all(input);
    if (std::uint64_t{classSize} + messageSize > all.size()) return 0;
    Boundary([&] {
        trelvana::shell::RaiseNamed(all.substr(0, classSize), std::string(all.substr(classSize, messageSize)));
    });
    return static_cast<std::uint32_t>(output.size());
}

TRELVANA_EXPORT const char* trelvana_output() { return output.data(); }

// trelvana::SpokenResult of the label, the number and the unit text (UTF-8,
// one after the other in the input buffer): the text in the output buffer,
// its length returned.
TRELVANA_EXPORT std::uint32_t trelvana_spoken_result(std::uint32_t labelSize, std::uint32_t numberSize,
                                                     std::uint32_t unitSize, bool kept) {
    const std::string_view all(input);
    if (std::uint64_t{labelSize} + numberSize + unitSize > all.size()) return 0;
    output = trelvana::SpokenResult(all.substr(0, labelSize), all.substr(labelSize, numberSize),
                                    all.substr(labelSize + numberSize, unitSize), kept);
    return static_cast<std::uint32_t>(output.size());
}

// The marks' colours, 0xRRGGBB: 0 a selector's text that is no unit, 1 a
// kept result.
TRELVANA_EXPORT std::uint32_t trelvana_box_text_max_width() { return trelvana::shell::kBoxTextMaxWidth; }

TRELVANA_EXPORT std::uint32_t trelvana_note_colour(std::uint32_t which) {
    return which == 0 ? trelvana::kWarningColour : trelvana::kKeptColour;
}

// The decimal mark for a locale's separator text (UTF-8, in the input
// buffer): the same rule as the desktop's.
TRELVANA_EXPORT char trelvana_decimal_mark_for(std::uint32_t size) {
    return trelvana::DecimalMarkFor(std::string_view(input).substr(0, size));
}

// ---- the rules of the hands

// A buffer for `units` UTF-16 code units, valid until the next call.
TRELVANA_EXPORT char16_t* trelvana_input16(std::uint32_t units) {
    input16.resize(units);
    return input16.data();
}

// trelvana::hands::Insert: the field's text (`size` units) then the inserted
// text (`insertedSize`) in the UTF-16 input buffer. Returns the caret after
// the insertion; -1 when nothing changes.
TRELVANA_EXPORT std::int32_t trelvana_insert(std::uint32_t size, std::uint32_t from, std::uint32_t to,
                                             std::uint32_t insertedSize) {
    if (std::uint64_t{size} + insertedSize > input16.size()) return -1;
    const std::u16string_view all(input16);
    const auto edited = trelvana::hands::Insert(all.substr(0, size), from, to, all.substr(size, insertedSize));
    if (!edited) return -1;
    return static_cast<std::int32_t>(edited->caret);
}

// trelvana::hands::RunAt on the text in the UTF-16 input buffer: returns the
// run's start; trelvana_run_length then gives its length.
namespace {
std::uint32_t runLength = 0;
}
TRELVANA_EXPORT std::uint32_t trelvana_run_at(std::uint32_t size, std::uint32_t position) {
    const auto run = trelvana::hands::RunAt(std::u16string_view(input16).substr(0, size), position);
    runLength = static_cast<std::uint32_t>(run.length);
    return static_cast<std::uint32_t>(run.start);
}
TRELVANA_EXPORT std::uint32_t trelvana_run_length() { return runLength; }

// trelvana::hands::StepUnit and ListEntry on the shown text (UTF-8, `size`
// bytes in the input buffer); quantity 0 lengths, 1 inductance. The entry's
// place in the list, or -1.
namespace {
trelvana::Quantity QuantityOf(std::uint32_t q) {
    return q == 0 ? trelvana::Quantity::kLength : trelvana::Quantity::kInductance;
}
}  // namespace
TRELVANA_EXPORT std::int32_t trelvana_step_unit(std::uint32_t quantity, std::uint32_t size, std::int32_t steps) {
    const auto to = trelvana::hands::StepUnit(QuantityOf(quantity), std::string_view(input).substr(0, size), steps);
    return to ? static_cast<std::int32_t>(*to) : -1;
}
TRELVANA_EXPORT std::int32_t trelvana_list_entry(std::uint32_t quantity, std::uint32_t size) {
    const auto at = trelvana::hands::ListEntry(QuantityOf(quantity), std::string_view(input).substr(0, size));
    return at ? static_cast<std::int32_t>(*at) : -1;
}

// trelvana::hands::SelectorKey: the key's name (KeyboardEvent.key, UTF-8,
// `size` bytes in the input buffer), the modifiers as bits (1 Alt, 2 Ctrl,
// 4 Shift) and whether the list is open. Returns what the selector does
// (the order of hands::Does); trelvana_key_steps then gives its steps.
namespace {
std::int32_t keySteps = 0;
trelvana::hands::Modifiers ModifiersOf(std::uint32_t bits) {
    return {.alt = (bits & 1) != 0, .ctrl = (bits & 2) != 0, .shift = (bits & 4) != 0};
}
}  // namespace
TRELVANA_EXPORT std::int32_t trelvana_selector_key(std::uint32_t size, std::uint32_t modifiers, std::uint32_t open) {
    const auto key = trelvana::hands::KeyNamed(std::string_view(input).substr(0, size));
    const auto action = trelvana::hands::SelectorKey(key, ModifiersOf(modifiers), open != 0);
    keySteps = action.steps;
    return static_cast<std::int32_t>(action.does);
}
TRELVANA_EXPORT std::int32_t trelvana_key_steps() { return keySteps; }

// trelvana::hands::MoveHighlight from entry `from` (-1: none).
TRELVANA_EXPORT std::int32_t trelvana_move_highlight(std::uint32_t quantity, std::int32_t from, std::int32_t steps) {
    const std::optional<std::size_t> start = from < 0 ? std::nullopt : std::optional<std::size_t>(from);
    return static_cast<std::int32_t>(trelvana::hands::MoveHighlight(QuantityOf(quantity), start, steps));
}

// trelvana::hands::HistoryKeyOf: 0 none, 1 undo, 2 redo.
TRELVANA_EXPORT std::int32_t trelvana_history_key(std::uint32_t letter, std::uint32_t modifiers) {
    return static_cast<std::int32_t>(trelvana::hands::HistoryKeyOf(static_cast<char>(letter), ModifiersOf(modifiers)));
}

// trelvana::hands::WriteLink of the six texts in the input buffer (UTF-8,
// their lengths the arguments): the fragment in the output buffer, its
// length returned.
TRELVANA_EXPORT std::uint32_t trelvana_write_link(std::uint32_t turns, std::uint32_t diameter,
                                                  std::uint32_t diameterUnit, std::uint32_t length,
                                                  std::uint32_t lengthUnit, std::uint32_t resultUnit, char mark) {
    const std::uint32_t sizes[6] = {turns, diameter, diameterUnit, length, lengthUnit, resultUnit};
    trelvana::hands::LinkTexts texts;
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (sizes[i] > input.size() - at) return 0;
        texts[i] = std::string_view(input).substr(at, sizes[i]);
        at += sizes[i];
    }
    output = trelvana::hands::WriteLink(texts, mark);
    return static_cast<std::uint32_t>(output.size());
}

// trelvana::hands::ReadLink of the fragment in the input buffer: six records
// in the output buffer, each kNamed or kNotNamed.
TRELVANA_EXPORT std::uint32_t trelvana_read_link(std::uint32_t size, char mark) {
    const auto texts = trelvana::hands::ReadLink(std::string_view(input).substr(0, size), mark);
    output.clear();
    for (const auto& text : texts) {
        if (text) Put(Record::kNamed, *text);
        else PutTag(Record::kNotNamed);
    }
    return static_cast<std::uint32_t>(output.size());
}
