// SPDX-License-Identifier: Apache-2.0

// The settings file's values as the main window reads and writes them.

#include "app/formsettings.h"
#include "fakehost.h"

#include <gtest/gtest.h>
#include <optional>

namespace app {
namespace {

TEST(FormSettingsTest, StoredIntegersAreDecimalAndFit32Bits) {
    const struct {
        const char16_t* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {u"12", 12},
        {u" -50\t", -50},
        {u"+7", 7},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"0x20", std::nullopt},
        {u"$20", std::nullopt},
        {u"1e3", std::nullopt},
        {u"1 2", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"１２", std::nullopt}, // full-width digits
        {u"\x0001\xfffd", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadStoredInteger(c.text), c.value);
    }
}

TEST(FormSettingsTest, MainWindowPlace) {
    const ScreenAndWindow screen{1280, 800, 640, 380};
    const struct {
        std::optional<std::u16string> left, top;
        WindowPosition expected;
    } cases[] = {
        {std::nullopt, std::nullopt, {320, 210}},   // centred
        {u"100", u"50", {100, 50}},                 // as stored
        {u"1000", u"700", {640, 420}},              // right and bottom edges kept on screen
        {u"-50", u"-20", {-50, -20}},               // off the left and top: kept
        {u"abc", u"0x10", {320, 210}},              // not numbers: centred
        {u"2147483647", u"2147483647", {640, 420}}, // no overflow at the limit
    };
    for (const auto& c : cases) {
        StoredSettings stored;
        stored.Left = c.left;
        stored.Top = c.top;
        EXPECT_EQ(PlaceMainWindow(stored, screen), c.expected);
    }
    // A window larger than the screen: the integer division truncates toward zero.
    EXPECT_EQ(PlaceMainWindow({}, {600, 400, 641, 403}), (WindowPosition{-41, -3}));
}

TEST(FormSettingsTest, OptionsLoadAndWriteBack) {
    test::FakeHost host;
    TncadVNXForm form(host);
    StoredSettings stored;
    stored.chk2 = u"1";
    stored.chk3 = u"1"; // loaded after chk2, so only CheckBox3 stays ticked
    stored.chk4 = u"junk";
    stored.edt1 = u"not a number";
    LoadFormOptions(form, stored);
    EXPECT_FALSE(form.CheckBox2.Checked);
    EXPECT_TRUE(form.CheckBox3.Checked);
    EXPECT_FALSE(form.CheckBox4.Checked);
    EXPECT_EQ(form.Edit1Text, u"not a number");

    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"Left", u"-5"}, {u"Top", u"7"},  {u"chk2", u"0"},
        {u"chk3", u"1"},  {u"chk4", u"0"}, {u"edt1", u"not a number"}};
    EXPECT_EQ(SettingsToWrite(form, {-5, 7}), expected);

    LoadFormOptions(form, {});
    EXPECT_FALSE(form.CheckBox3.Checked);
    EXPECT_EQ(form.Edit1Text, u"0.1");
}

} // namespace
} // namespace app
