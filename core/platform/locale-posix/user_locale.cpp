// The user's decimal separator on POSIX systems: the C library's locale
// from the environment (LC_ALL / LC_NUMERIC / LANG), without changing the
// process's own locale.
#include "user_locale.h"

#include <langinfo.h>
#include <locale.h>

namespace trelvana::platform {

std::string UserDecimalSeparator() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return {};
    const char* separator = nl_langinfo_l(RADIXCHAR, loc);
    std::string text = separator != nullptr ? separator : "";
    freelocale(loc);
    return text;
}

}  // namespace trelvana::platform
