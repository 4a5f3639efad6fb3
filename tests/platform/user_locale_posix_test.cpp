// The user's decimal mark on POSIX systems: the C library's locale from the
// environment, read afresh on each call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "trelvana/numtext.h"

namespace trelvana {
namespace {

class UserLocale : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LC_ALL");
        saved_ = old ? old : "";
        hadValue_ = old != nullptr;
    }
    void TearDown() override {
        if (hadValue_) setenv("LC_ALL", saved_.c_str(), 1);
        else unsetenv("LC_ALL");
    }

private:
    std::string saved_;
    bool hadValue_ = false;
};

TEST_F(UserLocale, GivesTheSeparatorOfTheUsersLocale) {
    // Croatian writes a decimal comma; the set-up generates this locale.
    setenv("LC_ALL", "hr_HR.UTF-8", 1);
    EXPECT_EQ(DecimalMarkFromUserLocale(), ',') << "is hr_HR.UTF-8 generated (locale -a)?";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(DecimalMarkFromUserLocale(), '.');
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(DecimalMarkFromUserLocale(), '.');
}

}  // namespace
}  // namespace trelvana
