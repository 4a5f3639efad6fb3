// The user's decimal separator as the operating system gives it: one file per
// system (core/platform/locale-*), the choice of the mark (DecimalMarkFor)
// shared in numtext.cpp.
#pragma once

#include <string>

namespace trelvana::platform {

// The decimal separator text of the user's locale, as bytes (UTF-8 where it
// is not ASCII); "" when the system cannot say. Read afresh on each call.
//   POSIX, LC_ALL=hr_HR.UTF-8 -> ","     Windows, regional settings "." -> "."
std::string UserDecimalSeparator();

}  // namespace trelvana::platform
