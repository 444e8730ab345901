// SPDX-License-Identifier: Apache-2.0

#include "cadlink/windowlink.h"
#include "support/fakewindows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using cadlink::CadWindowLink;
using cadlink::WindowHandle;
using support::FakeMessage;
using support::FakeWindows;

constexpr char16_t kCadTitle[] = u"AutoCAD 2020 - [plan.dwg]";
constexpr char16_t kCadClass[] = u"Afx:00400000:8:00010003:00000000:0A1B0C2D";

struct MatchCase {
    std::u16string title;
    std::u16string className;
    bool matches;
};

// The title and class rules, one window on the desktop at a time.
TEST(CadWindowLinkTest, FindsOnlyWindowsWhoseTitleAndClassBothMatch) {
    const std::u16string afx = u"Afx:00400000:8:00010003";
    const std::vector<MatchCase> cases = {
        {u"AutoCAD 2020 - [plan.dwg]", afx, true},
        {u"DWG TrueView 2021 - [plan.dwg]", afx, true},
        {u"Autodesk DWG TrueView", afx, true},
        {u"AutoCAD ", afx, true},
        // The trailing space belongs to the prefix; a shorter title never matches.
        {u"AutoCAD", afx, false},
        {u"DWG TrueView", afx, false},
        {u"Autodesk", afx, false},
        {u"AutoCADLT 2020", afx, false},
        {u"AutoCA", afx, false},
        // Unit by unit, case-sensitive, from the first unit.
        {u"AUTOCAD 2020", afx, false},
        {u"autodesk viewer", afx, false},
        {u"DWG Trueview 2021", afx, false},
        {u" AutoCAD 2020", afx, false},
        {u"", afx, false},
        // "Afx:" classes only with the frame style ":8:" somewhere.
        {kCadTitle, u"Afx::8:", true},
        {kCadTitle, u"Afx:00400000:0:00010003", false},
        {kCadTitle, u"Afx:00400000:8", false},
        {kCadTitle, u"afx:00400000:8:00010003", false},
        {kCadTitle, u"XAfx:00400000:8:00010003", false},
        {kCadTitle, u"Afx", false},
        // "AfxMDIFrame" matches whatever follows.
        {kCadTitle, u"AfxMDIFrame", true},
        {kCadTitle, u"AfxMDIFrame140u", true},
        {kCadTitle, u"AfxMDIFram", false},
        {kCadTitle, u"AfxFrameOrView140u", false},
        {kCadTitle, u"", false},
        // Only the first 254 units of a name are read: ":8:" must lie within them.
        {kCadTitle, u"Afx:" + std::u16string(247, u'x') + u":8:", true},
        {kCadTitle, u"Afx:" + std::u16string(248, u'x') + u":8:", false},
        {u"AutoCAD " + std::u16string(400, u'x'), afx, true},
    };
    for (const MatchCase& c : cases) {
        FakeWindows desktop;
        const WindowHandle window = desktop.AddWindow(c.title, c.className);
        CadWindowLink link(desktop);
        SCOPED_TRACE(::testing::Message() << "title length " << c.title.size() << ", class length "
                                          << c.className.size() << ", case #" << (&c - &cases[0]));
        EXPECT_EQ(link.FindCadWindow(), c.matches ? window : 0);
    }
}

TEST(CadWindowLinkTest, FirstMatchingWindowInEnumerationOrderWins) {
    FakeWindows desktop;
    desktop.AddWindow(u"AutoCAD", kCadClass);                 // title lacks the space
    desktop.AddWindow(u"AutoCAD 2020 - [a.dwg]", u"Notepad"); // class does not match
    const WindowHandle first = desktop.AddWindow(u"Autodesk DWG TrueView", u"AfxMDIFrame140u");
    desktop.AddWindow(kCadTitle, kCadClass);
    CadWindowLink link(desktop);

    EXPECT_EQ(link.FindCadWindow(), first);
    ASSERT_TRUE(link.SendCadCommand(u"\u0003"));
    ASSERT_EQ(desktop.Messages().size(), 2u);
    EXPECT_EQ(desktop.Messages()[0].window, first);
    EXPECT_EQ(desktop.Messages()[1].window, first);
}

TEST(CadWindowLinkTest, NoWindowFoundSendsNothing) {
    FakeWindows desktop;
    desktop.AddWindow(u"Verinox", u"Qt6QWindowIcon");
    CadWindowLink link(desktop);

    EXPECT_EQ(link.FindCadWindow(), 0);
    EXPECT_FALSE(link.SendCadCommand(u"\u0003"));
    EXPECT_TRUE(desktop.Messages().empty());
}

// A search that finds nothing keeps the window found before, which still gets commands while
// it is open; a later successful search replaces it.
TEST(CadWindowLinkTest, FoundWindowOutlivesItsMatchUntilClosed) {
    FakeWindows desktop;
    const WindowHandle cad = desktop.AddWindow(kCadTitle, kCadClass);
    CadWindowLink link(desktop);
    ASSERT_EQ(link.FindCadWindow(), cad);

    desktop.Window(cad).title = u"Plot - plan.dwg";
    EXPECT_EQ(link.FindCadWindow(), cad);
    EXPECT_TRUE(link.SendCadCommand(u"\u0003"));
    ASSERT_EQ(desktop.Messages().size(), 2u);
    EXPECT_EQ(desktop.Messages()[0].window, cad);

    desktop.ClearMessages();
    desktop.Close(cad);
    EXPECT_EQ(link.FindCadWindow(), cad);
    EXPECT_FALSE(link.SendCadCommand(u"\u0003"));
    EXPECT_TRUE(desktop.Messages().empty());

    const WindowHandle next = desktop.AddWindow(u"AutoCAD 2021", u"AfxMDIFrame140u");
    EXPECT_TRUE(link.SendCadCommand(u"\u0003"));
    EXPECT_EQ(link.FindCadWindow(), next);
    ASSERT_FALSE(desktop.Messages().empty());
    EXPECT_EQ(desktop.Messages()[0].window, next);
}

TEST(CadWindowLinkTest, EachLinkKeepsItsOwnFoundWindow) {
    FakeWindows desktop;
    const WindowHandle cad = desktop.AddWindow(kCadTitle, kCadClass);
    CadWindowLink searched(desktop);
    ASSERT_EQ(searched.FindCadWindow(), cad);

    desktop.Window(cad).title = u"Plot";
    CadWindowLink fresh(desktop);
    EXPECT_EQ(fresh.FindCadWindow(), 0);
    EXPECT_EQ(searched.FindCadWindow(), cad);
}

struct SendCase {
    std::u16string command;
    std::uint32_t cbData;
};

// The command goes out with its terminating zero unit, then the null message follows it.
TEST(CadWindowLinkTest, SendsCommandWithTerminatorThenPostsNull) {
    const std::vector<SendCase> cases = {
        {u"\u0003", 4},
        {u"", 2},
        {u"_REGEN\n", 16},
        {u"\u56F3\u9762 \U00020BB7", 12}, // a surrogate pair counts two units
        {std::u16string(511, u'A'), 1024},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command length " << c.command.size());
        FakeWindows desktop;
        const WindowHandle cad = desktop.AddWindow(kCadTitle, kCadClass);
        CadWindowLink link(desktop);

        ASSERT_TRUE(link.SendCadCommand(c.command));
        ASSERT_EQ(desktop.Messages().size(), 2u);
        const FakeMessage& sent = desktop.Messages()[0];
        EXPECT_EQ(sent.kind, FakeMessage::Kind::CopyData);
        EXPECT_EQ(sent.window, cad);
        EXPECT_EQ(sent.dwData, 1u);
        EXPECT_EQ(sent.cbData, c.cbData);
        EXPECT_EQ(sent.data, c.command + u'\0');
        EXPECT_EQ(sent.timeout, std::chrono::seconds(5));
        EXPECT_EQ(desktop.Messages()[1].kind, FakeMessage::Kind::Null);
        EXPECT_EQ(desktop.Messages()[1].window, cad);
    }
}

// 512 units do not fit the buffer with the terminator; the command is refused, never cut,
// and refused before anything happens on the desktop.
TEST(CadWindowLinkTest, RefusesCommandTooLongForBuffer) {
    FakeWindows desktop;
    desktop.AddWindow(kCadTitle, kCadClass);
    CadWindowLink link(desktop);

    EXPECT_FALSE(link.SendCadCommand(std::u16string(512, u'A')));
    EXPECT_FALSE(link.SendCadCommand(std::u16string(4096, u'A')));
    EXPECT_TRUE(desktop.Messages().empty());
    EXPECT_EQ(desktop.Enumerations(), 0);
}

} // namespace
