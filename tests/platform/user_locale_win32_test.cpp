// The user's decimal mark on Windows: the regional settings' decimal symbol,
// read afresh on each call. CTest runs this test alone: it changes the setting
// for every program of the prefix while it runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "trelvana/numtext.h"

namespace trelvana {
namespace {

TEST(UserLocale, GivesTheDecimalSymbolOfTheRegionalSettings) {
    wchar_t saved[8] = {};
    ASSERT_GT(::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8), 0);
    // As the control panel sets it; the symbol may be up to three characters.
    const struct {
        const wchar_t* symbol;
        char mark;
    } cases[] = {{L",", ','}, {L".", '.'}, {L"'", '\''}, {L"\u066B", '.'}, {L",,", '.'}, {L"E", '.'}};
    for (const auto& c : cases) {
        ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.symbol)) << ::GetLastError();
        EXPECT_EQ(DecimalMarkFromUserLocale(), c.mark)
            << "decimal symbol U+" << std::hex << static_cast<unsigned>(c.symbol[0]);
    }
    ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
}

}  // namespace
}  // namespace trelvana
