// The user's decimal separator on Windows: the regional settings
// (LOCALE_SDECIMAL of the user's default locale), in UTF-8.
#include <windows.h>

#include "user_locale.h"

namespace trelvana::platform {

std::string UserDecimalSeparator() {
    wchar_t separator[8];  // the system allows at most 3 characters and the NUL
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    if (length <= 1) return {};
    char bytes[32];
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, separator, length - 1, bytes, sizeof bytes, nullptr, nullptr);
    return size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace trelvana::platform
