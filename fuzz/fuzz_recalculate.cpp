// Any bytes as the six field texts (split at tabs): a result text, the silent
// stop, or one of the calculator's error objects; nothing else escapes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char mark = (data[0] & 1) ? ',' : '.';
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view f[6];
    for (auto& field : f) {
        const std::size_t tab = rest.find('\t');
        field = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }
    int reports = 0;
    const trelvana::mathlib::ReportSink sink = [&reports](const std::string& text) {
        if (text.size() < 12 || text.substr(text.size() - 6) != " error") std::abort();
        ++reports;
    };
    try {
        const auto result = trelvana::RecalculateTexts({f[0], f[1], f[2], f[3], f[4], f[5]}, mark, sink);
        if (result && result->View().empty()) std::abort();
    } catch (const trelvana::Exception& e) {
        if (e.Message().empty()) std::abort();
    }
    if (reports > 8) std::abort();  // at most one per power or logarithm call
    return 0;
}
