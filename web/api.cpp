// The core's recalculation for the page: a C interface over
// trelvana::RecalculateTexts that JavaScript calls with byte buffers.
//
// The six field texts arrive UTF-8 encoded, one after the other, in the input
// buffer (trelvana_input); their lengths are the arguments. The outcome is
// written to the output buffer as records, each a tag byte followed by
// length-prefixed byte strings (lengths as 4 bytes, little-endian):
//   'M' text                 a math-library report, in the order raised
//   'R' text                 the result text (the last record)
//   'U'                      the result field keeps its text (the last record)
//   'E' class text           an error: its class and the error box's text,
//                            with the full stop the box adds (the last record)
// The page shows the 'M' records' boxes first, then the last record.
#include <cstdint>
#include <string>
#include <string_view>

#include "trelvana/errors.h"
#include "trelvana/mathlib.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define TRELVANA_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define TRELVANA_EXPORT extern "C"
#endif

namespace {

std::string input;
std::string output;

void PutLength(std::size_t n) {
    for (int i = 0; i < 4; ++i) output.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

void Put(char tag, std::string_view a) {
    output.push_back(tag);
    PutLength(a.size());
    output.append(a);
}

// Reports go to the output as they are raised, before the outcome.
const trelvana::mathlib::ReportSink reportSink = [](const std::string& text) { Put('M', text); };

}  // namespace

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
            Put('E', "Exception");
            PutLength(0);
            return static_cast<std::uint32_t>(output.size());
        }
        fields[i] = std::string_view(input).substr(at, sizes[i]);
        at += sizes[i];
    }
    try {
        const auto result = trelvana::RecalculateTexts(
            {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]}, mark, reportSink);
        if (result) {
            Put('R', result->View());
        } else {
            output.push_back('U');
        }
    } catch (const trelvana::Exception& e) {
        Put('E', e.ClassName());
        const std::string text = trelvana::BoxText(e.Message());
        PutLength(text.size());
        output.append(text);
    }
    return static_cast<std::uint32_t>(output.size());
}

TRELVANA_EXPORT const char* trelvana_output() { return output.data(); }

// The decimal mark for a locale's separator text (UTF-8, in the input
// buffer): the same rule as the desktop's.
TRELVANA_EXPORT char trelvana_decimal_mark_for(std::uint32_t size) {
    return trelvana::DecimalMarkFor(std::string_view(input).substr(0, size));
}
