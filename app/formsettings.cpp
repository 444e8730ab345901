// SPDX-License-Identifier: Apache-2.0

#include "app/formsettings.h"

#include "app/text.h"

#include <limits>

namespace app {

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// A stored boolean: an integer, nonzero meaning ticked; not a number means unticked.
bool readStoredBool(const std::optional<std::u16string>& text) {
    if (!text) {
        return false;
    }
    return ReadStoredInteger(*text).value_or(0) != 0;
}

} // namespace

std::optional<std::int32_t> ReadStoredInteger(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulated negatively, so that the lowest 32-bit value needs no larger type; every
    // step is checked before it could leave 32 bits.
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::int32_t>(c - u'0');
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

WindowPosition PlaceMainWindow(const StoredSettings& stored, const ScreenAndWindow& g) {
    // Integer division truncates toward zero, also when the window is larger than the screen.
    const int centredLeft = (g.screenWidth - g.windowWidth) / 2;
    const int centredTop = (g.screenHeight - g.windowHeight) / 2;
    WindowPosition p;
    p.left = stored.Left ? ReadStoredInteger(*stored.Left).value_or(centredLeft) : centredLeft;
    p.top = stored.Top ? ReadStoredInteger(*stored.Top).value_or(centredTop) : centredTop;
    // Compared in 64 bits: a stored value near the 32-bit limit plus the window's size would
    // overflow.
    if (std::int64_t{p.left} + g.windowWidth > g.screenWidth) {
        p.left = g.screenWidth - g.windowWidth;
    }
    if (std::int64_t{p.top} + g.windowHeight > g.screenHeight) {
        p.top = g.screenHeight - g.windowHeight;
    }
    return p;
}

void LoadFormOptions(TncadVNXForm& form, const StoredSettings& stored) {
    // Ticking a box from code runs its click handler only when the state changes.
    const auto load = [](app::CheckBoxState& box, bool checked, auto click) {
        if (box.Checked != checked) {
            box.Checked = checked;
            click();
        }
    };
    load(form.CheckBox2, readStoredBool(stored.chk2), [&] { form.CheckBox2Click(); });
    load(form.CheckBox3, readStoredBool(stored.chk3), [&] { form.CheckBox3Click(); });
    load(form.CheckBox4, readStoredBool(stored.chk4), [] {});
    form.Edit1Text = stored.edt1.value_or(u"0.1");
    form.Host().StateChanged();
}

std::vector<std::pair<std::u16string, std::u16string>> SettingsToWrite(const TncadVNXForm& form,
                                                                       WindowPosition position) {
    const auto flag = [](bool checked) { return std::u16string(checked ? u"1" : u"0"); };
    return {{u"Left", app::Decimal(position.left)},  {u"Top", app::Decimal(position.top)},
            {u"chk2", flag(form.CheckBox2.Checked)}, {u"chk3", flag(form.CheckBox3.Checked)},
            {u"chk4", flag(form.CheckBox4.Checked)}, {u"edt1", form.Edit1Text}};
}

} // namespace app
