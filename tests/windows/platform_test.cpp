// SPDX-License-Identifier: Apache-2.0

// The platform functions behind the core's seams on Windows: the whole-text width mapping
// (LCMapStringW), the candidate sort (CompareStringW) and the tolerance's number format (the
// user's decimal separator).

#include "../table/tolerance_cases.h"
#include "../zenHanUtil/width_cases.h"
#include "cadlink/com/comerror.h"
#include "edit/candidatelist.h"
#include "table/tolerance.h"
#include "zenHanUtil/zenhanutil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <oleauto.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Only what the system's mapping is known to do on Windows as under Wine: the cases every
// platform shares.
TEST(WindowsWidthMap, WholeTextThroughTheSystemMapping) {
    for (const widthcases::WidthCase& c : widthcases::kCommon) {
        std::u16string half = c.text;
        zenHanUtil::ZenToHan(half);
        EXPECT_EQ(half, c.half) << "ZenToHan: " << c.what;
        std::u16string full = c.text;
        zenHanUtil::HanToZen(full);
        EXPECT_EQ(full, c.full) << "HanToZen: " << c.what;
    }
}

// A text longer than any fixed buffer: the mapped length is asked for first, so nothing is cut.
TEST(WindowsWidthMap, LongTextGrowsWithoutBeingCut) {
    std::u16string text;
    for (int i = 0; i < 5000; ++i) {
        text += u"ガ";
    }
    zenHanUtil::ZenToHan(text);
    ASSERT_EQ(text.size(), 10000u);
    EXPECT_EQ(text.substr(9998), u"ｶﾞ");
    zenHanUtil::HanToZen(text);
    EXPECT_EQ(text.size(), 5000u);
}

TEST(WindowsCandidateSort, IgnoresCaseAndDoesNotDependOnInputOrder) {
    const std::vector<std::u16string> texts = {u"b", u"B", u"a", u"c", u"A", u"10", u"9", u"C"};
    std::vector<std::u16string> first = texts;
    edit::SortCandidates(first);
    std::vector<std::u16string> second(texts.rbegin(), texts.rend());
    edit::SortCandidates(second);
    EXPECT_EQ(first, second);
    // Compared as strings, not numbers; letters that differ only in case stand side by side.
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[0], u"10");
    EXPECT_EQ(first[1], u"9");
    auto rank = [&](const std::u16string& s) {
        return std::find(first.begin(), first.end(), s) - first.begin();
    };
    for (const char16_t* letter : {u"a", u"b", u"c"}) {
        std::u16string lower = letter;
        std::u16string upper(1, static_cast<char16_t>(lower[0] - u'a' + u'A'));
        EXPECT_EQ(std::abs(rank(lower) - rank(upper)), 1) << "letter " << char(lower[0]);
    }
    EXPECT_LT(rank(u"A"), rank(u"b"));
    EXPECT_LT(rank(u"B"), rank(u"c"));
}

// The user's decimal separator, set through the regional settings for one test and put back.
class DecimalSeparatorScope {
public:
    explicit DecimalSeparatorScope(const wchar_t* separator) {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, m_saved, 8);
        m_changed = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator) != FALSE;
    }
    ~DecimalSeparatorScope() {
        if (m_changed) {
            SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, m_saved);
        }
    }
    [[nodiscard]] bool changed() const { return m_changed; }

private:
    wchar_t m_saved[8] = L".";
    bool m_changed = false;
};

TEST(WindowsTolerance, ReadsTheSameRuleWithTheUsersSeparator) {
    for (const table::test::ToleranceCase& c : table::test::kToleranceCases) {
        const wchar_t separator[] = {static_cast<wchar_t>(c.separator), L'\0'};
        DecimalSeparatorScope scope(separator);
        ASSERT_TRUE(scope.changed());
        std::string printable;
        for (const char16_t u : c.text) {
            printable += u >= u' ' && u < 0x7F ? static_cast<char>(u) : '?';
        }
        EXPECT_DOUBLE_EQ(table::ParseTolerance(c.text), c.expected)
            << "\"" << printable << "\" with separator " << char(c.separator);
    }
}

// The error object a server sets for a failing call, as the COM channel hands it to the caller.
void setErrorDescription(const wchar_t* description) {
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<wchar_t*>(description));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    SetErrorInfo(0, info);
    info->Release();
    create->Release();
}

std::string failureOf(HRESULT hr, const char* operation) {
    try {
        cadlink::com::check(hr, operation);
    } catch (const cadlink::CadError& e) {
        return e.what();
    }
    return "no error";
}

bool isUtf8(const std::string& text) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

// The server's description is shown beside the HRESULT, the system's text after it, both in
// UTF-8 whatever the system's language (this test runs a second time under a Japanese locale);
// a description belongs to one failure only.
TEST(ComError, ServerDescriptionAndSystemTextReachTheMessageAsUtf8) {
    setErrorDescription(L"図面名を読めません\r\n");
    const std::string described = failureOf(E_FAIL, "CadDoc.DrawingName");
    const std::string head = "CadDoc.DrawingName failed: HRESULT 0x80004005: 図面名を読めません (";
    EXPECT_EQ(described.rfind(head, 0), 0u) << described;
    EXPECT_EQ(described.back(), ')') << described;
    EXPECT_TRUE(isUtf8(described)) << described;

    const std::string plain = failureOf(E_FAIL, "CadDoc.DrawingName");
    EXPECT_EQ(plain.rfind("CadDoc.DrawingName failed: HRESULT 0x80004005 (", 0), 0u) << plain;
    EXPECT_TRUE(isUtf8(plain)) << plain;
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE) {
        EXPECT_TRUE(std::any_of(plain.begin(), plain.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            << "the system's text is not Japanese: " << plain;
    }
    EXPECT_EQ(failureOf(S_FALSE, "CadDoc.DrawingName"), "no error");
}

} // namespace
