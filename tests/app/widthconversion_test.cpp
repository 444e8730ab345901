// SPDX-License-Identifier: Apache-2.0

// The width conversions of the popup menu on the main window.

#include "app/tncadvnxform.h"
#include "fakehost.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using zenHanUtil::Conversion;

class WidthConversionTest : public ::testing::Test {
protected:
    WidthConversionTest() {
        form.StringGrid1.SetCells(1, 1, u"ｶﾞｷﾞ");
        form.StringGrid1.SetCells(2, 1, u"ﾊﾟﾝ");
        form.StringGrid1.SetCells(1, 2, u"ｳﾞ");
        form.StringGrid1.SetCells(2, 2, u"");
        form.StringGrid1.SetCells(3, 3, u"ｱ"); // outside the selection
        form.StringGrid1.SetSelection({1, 1, 2, 2});
        form.saveRect = {3, 3, 4, 4};
    }

    test::FakeHost host;
    TncadVNXForm form{host};
};

TEST_F(WidthConversionTest, ConvertsTheSelectionAfterTakingTheSnapshot) {
    form.N8Click(Conversion::HanKanaToZen);
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"ガギ");
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"パン");
    EXPECT_EQ(form.StringGrid1.Cells(1, 2), u"ヴ");
    EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"");
    EXPECT_EQ(form.StringGrid1.Cells(3, 3), u"ｱ");
    // The snapshot holds the texts from before; the saved selection is left alone.
    EXPECT_EQ(form.StringGrid2.Cells(1, 1), u"ｶﾞｷﾞ");
    EXPECT_EQ(form.saveRect, (grid::CellRect{3, 3, 4, 4}));
    // Events run after every table entry of every cell, also for entries that do not occur.
    EXPECT_EQ(host.processMessagesCalls, 4 * 84);
}

TEST_F(WidthConversionTest, WholeTextConversionsLetNoEventsRun) {
    form.N8Click(Conversion::ZenToHan);
    EXPECT_EQ(host.processMessagesCalls, 0);
    form.StringGrid1.SetCells(1, 1, u"ガ　Ａ");
    form.N8Click(Conversion::ZenToHan);
    EXPECT_EQ(form.StringGrid1.Cells(1, 1), u"ｶﾞ A");
}

TEST_F(WidthConversionTest, ColumnsAreReadAgainForEveryRow) {
    form.StringGrid1.SetSelection({1, 1, 1, 2});
    bool widened = false;
    host.onProcessMessages = [&] {
        if (!widened) {
            widened = true;
            form.StringGrid1.SetSelection({1, 1, 2, 2});
        }
    };
    form.StringGrid1.SetCells(2, 2, u"ﾝ");
    form.N8Click(Conversion::HanKanaToZen);
    EXPECT_EQ(form.StringGrid1.Cells(2, 1), u"ﾊﾟﾝ"); // row 1 had already begun
    EXPECT_EQ(form.StringGrid1.Cells(2, 2), u"ン");
}

TEST_F(WidthConversionTest, ASecondCommandWhileOneRunsIsRefused) {
    int nested = 0;
    host.onProcessMessages = [&] {
        if (nested++ == 0) {
            form.N8Click(Conversion::HanKanaToZen);
        }
    };
    form.N8Click(Conversion::HanKanaToZen);
    EXPECT_EQ(host.processMessagesCalls, 4 * 84);
    EXPECT_FALSE(form.Busy());
}

} // namespace
} // namespace app
