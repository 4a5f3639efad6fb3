// Any bytes as a field's text: either a number, whose written text reads back
// to the same text, or the conversion error carrying the text unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "trelvana/errors.h"
#include "trelvana/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the decimal mark, as a locale would.
    const char mark = (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const auto value = trelvana::NumberFromText(text, mark);
        const auto written = trelvana::NumberToText(value, mark);
        if (written.View().size() > 24) std::abort();
        if (trelvana::NumberToText(trelvana::NumberFromText(written, mark), mark).View() != written.View())
            std::abort();
    } catch (const trelvana::EConvertError& e) {
        const std::string expected = "'" + std::string(text) + "' is not a valid floating point value";
        if (e.Message() != expected) std::abort();
    }
    return 0;
}
