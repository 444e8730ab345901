// SPDX-License-Identifier: Apache-2.0

// The window link over user32 with real top-level windows of this process: the title and class
// rules, the enumeration order, and the command message as the window receives it.

#include "cadlink/com/userwindows.h"
#include "cadlink/windowlink.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using cadlink::CadWindowLink;
using cadlink::WindowHandle;
using cadlink::com::UserWindows;

// Accepted by the link; the match table rejects the variant without ":8:" after "Afx:", so both
// parts of this value matter.
constexpr wchar_t kCadClass[] = L"Afx:400000:8:10003:0:0";
constexpr wchar_t kCadTitle[] = L"AutoCAD 2024 - [table.dwg]";

// One WM_COPYDATA message, its payload copied out while the message was handled so it can be
// checked after the send.
struct Received {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    std::u16string data;
};

// Shared by every test class; tests read it as soon as SendCadCommand returns, without pumping
// messages, so each command must be delivered during the call.
std::vector<Received>& received() {
    static std::vector<Received> messages;
    return messages;
}

// WM_COPYDATA is logged and answered TRUE, anything else goes to DefWindowProcW; the payload is
// read as cbData / 2 UTF-16 units, so 4 bytes give a command unit and its terminator.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Received r{copy->dwData, copy->cbData, {}};
        r.data.assign(static_cast<const char16_t*>(copy->lpData), copy->cbData / 2);
        received().push_back(r);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden top-level window with the given title and class name, destroyed with the object.
class TestWindow {
public:
    // Each class name is registered once per process; a failed registration is stored as false and
    // tried again for the next window. Without WS_VISIBLE and without a parent the window is
    // hidden yet top-level, so EnumWindows still reports it.
    TestWindow(const std::wstring& title, const std::wstring& className) {
        static std::map<std::wstring, bool> registered;
        if (!registered[className]) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = recordingProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = className.c_str();
            registered[className] = RegisterClassW(&wc) != 0;
        }
        m_window = CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                                   100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~TestWindow() { close(); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    void close() {
        if (m_window != nullptr) {
            DestroyWindow(m_window);
            m_window = nullptr;
        }
    }
    [[nodiscard]] HWND hwnd() const { return m_window; }
    // Cast through INT_PTR so it compares directly with FindCadWindow's result; a null window
    // gives 0.
    [[nodiscard]] WindowHandle handle() const {
        return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(m_window));
    }

private:
    HWND m_window = nullptr;
};

struct MatchCase {
    const wchar_t* title;
    const wchar_t* className;
    bool matches;
};

TEST(UserWindowsLink, TitleAndClassRulesOnRealWindows) {
    const MatchCase cases[] = {
        {kCadTitle, kCadClass, true},
        {L"DWG TrueView 2024 - [a.dwg]", L"AfxMDIFrame140u", true},
        {L"Autodesk ", kCadClass, true},
        {L"AutoCAD", kCadClass, false},      // the prefix without its trailing space
        {L"DWG TrueView", kCadClass, false}, // likewise
        {L"AUTOCAD 2024 - [table.dwg]", kCadClass, false},
        {L"autodesk viewer", kCadClass, false},
        {kCadTitle, L"Afx:400000:0:10003:0:0", false}, // "Afx:" without ":8:"
        {kCadTitle, L"AfxFrameOrView140u", false},
        {kCadTitle, L"Notepad", false},
    };
    // A fresh link per row, so a window found in one row is not carried into the next; a non-match
    // expects 0, so no other matching top-level window may exist while this runs.
    UserWindows desktop;
    for (const MatchCase& c : cases) {
        TestWindow window(c.title, c.className);
        ASSERT_NE(window.hwnd(), nullptr);
        CadWindowLink link(desktop);
        EXPECT_EQ(link.FindCadWindow(), c.matches ? window.handle() : 0)
            << "case #" << (&c - &cases[0]);
    }
}

TEST(UserWindowsLink, FirstMatchingWindowInEnumerationOrderWins) {
    TestWindow a(kCadTitle, kCadClass);
    TestWindow b(L"AutoCAD 2023 - [other.dwg]", L"AfxMDIFrame140u");
    // Whichever of the two the desktop enumerates first.
    struct Order {
        HWND a;
        HWND b;
        HWND first = nullptr;
    } order{a.hwnd(), b.hwnd()};
    // Asks the system which of the two windows EnumWindows reports first, stopping there by
    // returning FALSE, so the expectation follows the real enumeration order, not creation order.
    EnumWindows(
        [](HWND w, LPARAM context) -> BOOL {
            auto* o = reinterpret_cast<Order*>(context);
            if (w == o->a || w == o->b) {
                o->first = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&order));
    const HWND first = order.first;
    ASSERT_NE(first, nullptr);

    UserWindows desktop;
    CadWindowLink link(desktop);
    EXPECT_EQ(link.FindCadWindow(), static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(first)));
}

// Removes one posted WM_NULL for this window, leaving every other message queued; returns false
// when none is left.
bool takePostedNull(HWND window) {
    MSG msg;
    return PeekMessageW(&msg, window, WM_NULL, WM_NULL, PM_REMOVE) != FALSE;
}

TEST(UserWindowsLink, CommandArrivesWithItsTerminatorFollowedByANullMessage) {
    TestWindow window(kCadTitle, kCadClass);
    UserWindows desktop;
    CadWindowLink link(desktop);
    received().clear();

    // Each accepted command arrives with dwData 1 and a zero terminator: one unit gives 4 bytes,
    // the empty command 2, and kMaxCommandLength units 1024, so (n + 1) * 2 = 1024 makes that
    // constant 511.
    ASSERT_TRUE(link.SendCadCommand(u"\x0003"));
    ASSERT_TRUE(link.SendCadCommand(u""));
    const std::u16string longest(CadWindowLink::kMaxCommandLength, u'x');
    ASSERT_TRUE(link.SendCadCommand(longest));
    // One unit more would not fit the command buffer: refused, never cut.
    EXPECT_FALSE(link.SendCadCommand(longest + u"x"));

    ASSERT_EQ(received().size(), 3u);
    EXPECT_EQ(received()[0].dwData, 1u);
    EXPECT_EQ(received()[0].cbData, 4u);
    EXPECT_EQ(received()[0].data, std::u16string(u"\x0003\0", 2));
    EXPECT_EQ(received()[1].cbData, 2u);
    EXPECT_EQ(received()[1].data, std::u16string(1, u'\0'));
    EXPECT_EQ(received()[2].cbData, 1024u);
    EXPECT_EQ(received()[2].data, longest + std::u16string(1, u'\0'));
    // Each accepted send posted one WM_NULL: three are taken and a fourth take fails, so the
    // refused send posted none.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(takePostedNull(window.hwnd())) << "null message #" << i;
    }
    EXPECT_FALSE(takePostedNull(window.hwnd()));
}

// The found window is kept: one that matches no more still gets the command while it exists.
TEST(UserWindowsLink, FoundWindowGetsCommandsUntilItIsClosed) {
    UserWindows desktop;
    CadWindowLink link(desktop);
    EXPECT_FALSE(link.SendCadCommand(u"\x0003")) << "no window was ever found";

    TestWindow window(kCadTitle, kCadClass);
    // The link keeps the found window: after its title stops matching, the command still reaches
    // it.
    ASSERT_EQ(link.FindCadWindow(), window.handle());
    SetWindowTextW(window.hwnd(), L"Notepad");
    received().clear();
    EXPECT_TRUE(link.SendCadCommand(u"\x0003"));
    EXPECT_EQ(received().size(), 1u);
    window.close();
    received().clear();
    // The search finds nothing and keeps the closed window's handle, which is no window now.
    EXPECT_FALSE(link.SendCadCommand(u"\x0003"));
    EXPECT_TRUE(received().empty());
}

} // namespace
