// SPDX-License-Identifier: Apache-2.0

// The log's caret and scroll position, which the desktop mirrors into its text box.

#include "app/memo.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(MemoCaretTest, AddingShowsTheCaretAtTheEndAndSettingTheTextGoesBackToTheStart) {
    Memo memo;
    memo.SetVisibleLines(3);
    for (int i = 0; i < 5; ++i) {
        memo.Add(u"line");
        EXPECT_EQ(memo.CaretPos(), memo.Text().size());
        EXPECT_EQ(memo.CaretLine(), i + 1); // on the empty line after the last break
    }
    EXPECT_EQ(memo.TopLine(), 5 - 3 + 1);

    memo.SetText(u"a\r\nb\nc");
    EXPECT_EQ(memo.CaretPos(), 0u);
    EXPECT_EQ(memo.TopLine(), 0);
    memo.SetCaretPos(3); // at "b"
    EXPECT_EQ(memo.CaretLine(), 1);
    memo.SetCaretPos(100);
    EXPECT_EQ(memo.CaretPos(), memo.Text().size());
    EXPECT_EQ(memo.CaretLine(), 2);
}

TEST(MemoCaretTest, ScrollingStaysWithinTheLines) {
    Memo memo;
    memo.SetVisibleLines(2);
    memo.Add(u"a");
    memo.Add(u"multi\nline");
    memo.Add(u"c");
    EXPECT_EQ(memo.CaretLine(), 4);
    EXPECT_EQ(memo.TopLine(), 3);
    memo.ScrollLines(-10);
    EXPECT_EQ(memo.TopLine(), 0);
    memo.ScrollLines(10);
    EXPECT_EQ(memo.TopLine(), 4);
    memo.Clear();
    EXPECT_EQ(memo.TopLine(), 0);
    EXPECT_EQ(memo.CaretLine(), 0);
}

} // namespace
} // namespace app
