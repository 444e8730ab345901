// SPDX-License-Identifier: Apache-2.0

#include "cadlink/windowlink.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cadlink {

namespace {

// The trailing space belongs to each prefix: "AutoCAD" alone is some other window.
constexpr std::array<std::u16string_view, 3> kTitlePrefixes = {
    u"DWG TrueView ",
    u"AutoCAD ",
    u"Autodesk ",
};

// What the desktop's fixed-size read leaves of a title or class name.
std::u16string_view asRead(const std::u16string& name) {
    return std::u16string_view(name).substr(0, CadWindowLink::kNameReadUnits);
}

bool isCadTitle(std::u16string_view title) {
    return std::any_of(kTitlePrefixes.begin(), kTitlePrefixes.end(),
                       [title](std::u16string_view prefix) { return title.starts_with(prefix); });
}

// An MFC main frame: an "Afx:" class, whose name lists the class style among its fields (":8:"),
// or the MDI frame class.
bool isCadFrameClass(std::u16string_view className) {
    return (className.starts_with(u"Afx:") &&
            className.find(u":8:") != std::u16string_view::npos) ||
           className.starts_with(u"AfxMDIFrame");
}

} // namespace

CadWindowLink::CadWindowLink(WindowSystem& windows) : m_windows(windows) {}

bool CadWindowLink::isCadMainWindow(WindowHandle window) {
    const std::u16string title = m_windows.WindowTitle(window);
    if (title.empty() || !isCadTitle(asRead(title))) {
        return false;
    }
    return isCadFrameClass(asRead(m_windows.WindowClassName(window)));
}

WindowHandle CadWindowLink::FindCadWindow() {
    m_windows.EnumTopLevelWindows([this](WindowHandle window) {
        if (!isCadMainWindow(window)) {
            return true;
        }
        m_found = window;
        return false;
    });
    return m_found;
}

bool CadWindowLink::SendCadCommand(const std::u16string& command) {
    if (command.size() > kMaxCommandLength) {
        return false;
    }
    const WindowHandle window = FindCadWindow();
    if (!m_windows.IsWindow(window)) {
        return false;
    }
    std::array<char16_t, kCommandBufferUnits> buffer{};
    std::copy(command.begin(), command.end(), buffer.begin());
    buffer[command.size()] = u'\0';
    const CopyData data{
        .dwData = kCommandDataId,
        .cbData = static_cast<std::uint32_t>((command.size() + 1) * sizeof(char16_t)),
        .lpData = buffer.data(),
    };
    m_windows.SendCopyData(window, data, kSendTimeout);
    m_windows.PostNullMessage(window);
    return true;
}

} // namespace cadlink
