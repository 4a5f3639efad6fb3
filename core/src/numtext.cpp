// Choosing the decimal mark: which characters can serve, and the locale's
// (read by the platform's part, core/platform/locale-*).
#include "trelvana/numtext.h"

#include "pow10.h"
#include "user_locale.h"

namespace trelvana {

bool IsUnambiguousDecimalMark(char c) {
    return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'E' && c != 'e';
}

char DecimalMarkFor(std::string_view localeSeparator) {
    return localeSeparator.size() == 1 && IsUnambiguousDecimalMark(localeSeparator[0]) ? localeSeparator[0] : '.';
}

char DecimalMarkFromUserLocale() { return DecimalMarkFor(platform::UserDecimalSeparator()); }

fp::Real ScaleByPowerOf10(fp::Real v, int n) { return pow10::Scale(v, n); }

}  // namespace trelvana
