#include "table/tolerance.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace table {
namespace {

// Sets ICU's default locale for one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : m_saved(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~LocaleScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_saved, status);
    }

private:
    icu::Locale m_saved;
};

struct ToleranceCase {
    const char* locale;
    std::u16string text;
    double expected;
};

TEST(ToleranceTest, ReadsTheUsersNumberFormatOrFallsBack) {
    const ToleranceCase cases[] = {
        {"en_US", u"0.1", 0.1},   {"en_US", u"0.25", 0.25}, {"en_US", u"2", 2.0},
        {"en_US", u"-1.5", -1.5}, {"en_US", u"0", 0.0},     {"en_US", u"abc", 0.1},
        {"en_US", u"", 0.1},      {"en_US", u"0.5x", 0.1},  {"en_US", u" 0.5", 0.1},
        {"en_US", u"1,5", 0.1},   {"en_US", u"0,5", 0.1},   {"de_DE", u"0,5", 0.5},
        {"de_DE", u"1.000", 0.1}, {"ja_JP", u"0.3", 0.3},   {"en_US", u"NaN", 0.1},
        {"en_US", u"∞", 0.1},
    };
    for (const auto& c : cases) {
        LocaleScope scope(c.locale);
        EXPECT_DOUBLE_EQ(ParseTolerance(c.text), c.expected)
            << c.locale << " \"" << std::string(c.text.begin(), c.text.end()) << "\"";
    }
}

} // namespace
} // namespace table
