// SPDX-License-Identifier: Apache-2.0

#include "app/memo.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(MemoTest, LinesEndInCrLfAndSplitBack) {
    Memo memo;
    EXPECT_TRUE(memo.Lines().empty());
    memo.Add(u"Select = 3");
    memo.Add(u"");
    memo.Add(u"Yoko = 12, Tate = 6");
    // Each Add appends CR LF, the last line included, so an empty line becomes a bare CR LF
    // between its neighbours.
    EXPECT_EQ(memo.Text(), u"Select = 3\r\n\r\nYoko = 12, Tate = 6\r\n");
    EXPECT_EQ(memo.Lines(),
              (std::vector<std::u16string>{u"Select = 3", u"", u"Yoko = 12, Tate = 6"}));
    memo.SetText(u"a\tb\r\nc");
    // Text set without a final break still ends in the line "c", and a tab stays inside its line.
    EXPECT_EQ(memo.Lines(), (std::vector<std::u16string>{u"a\tb", u"c"}));
    memo.Clear();
    EXPECT_EQ(memo.Text(), u"");
}

} // namespace
} // namespace app
