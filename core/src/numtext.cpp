// Choosing the decimal mark: which characters can serve, and the locale's.
#include "trelvana/numtext.h"

#include <langinfo.h>
#include <locale.h>

#include "pow10.h"

namespace trelvana {

bool IsUnambiguousDecimalMark(char c) {
    return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'E' && c != 'e';
}

char DecimalMarkFor(std::string_view localeSeparator) {
    return localeSeparator.size() == 1 && IsUnambiguousDecimalMark(localeSeparator[0]) ? localeSeparator[0] : '.';
}

char DecimalMarkFromUserLocale() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return '.';
    const char* separator = nl_langinfo_l(RADIXCHAR, loc);
    const char mark = DecimalMarkFor(separator != nullptr ? separator : "");
    freelocale(loc);
    return mark;
}

fp::Real ScaleByPowerOf10(fp::Real v, int n) { return pow10::Scale(v, n); }

}  // namespace trelvana
