// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/copygrid.h"
#include "app/tncadvnxform.h"
#include "fakehost.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace app::test {

using Lines = std::vector<std::u16string>;

// A form whose grid holds a table loaded directly, as an acquisition leaves it.
class EditTest : public ::testing::Test {
protected:
    // `cols` x `rows` data cells below one header row and right of one header column. Data
    // cell (c, r) holds "c-r" and the id 0x100 * r + c, except in the columns of `noTexts`,
    // which hold texts without ids (typed into a column without drawing texts). The snapshot
    // is taken.
    void loadTable(int cols, int rows, std::vector<int> noTexts = {}) {
        grid::StringGrid& g = form.StringGrid1;
        g.SetColCount(cols + 1);
        g.SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                g.SetCells(c, r, loaded(c, r));
                const bool text = std::find(noTexts.begin(), noTexts.end(), c) == noTexts.end();
                g.SetObjects(c, r, text ? 0x100 * r + c : 0);
            }
        }
        CopyGrid(g, form.StringGrid2);
    }

    // The text loadTable puts into data cell (c, r).
    static std::u16string loaded(int c, int r) {
        const std::string s = std::to_string(c) + "-" + std::to_string(r);
        return {s.begin(), s.end()};
    }

    // A typed character as the desktop delivers it, with the modifier keys down meanwhile.
    char16_t press(char16_t key, bool ctrl = false, bool shift = false) {
        host.ctrlDown = ctrl;
        host.shiftDown = shift;
        form.StringGrid1KeyPress(key);
        host.ctrlDown = false;
        host.shiftDown = false;
        return key;
    }

    // A key release with the Ctrl flag it carries; the key code afterwards (0: swallowed).
    std::uint16_t release(std::uint16_t key, bool ctrl = false) {
        form.StringGrid1KeyUp(key, ctrl);
        return key;
    }

    // The user moves to (col, row) and types `text` into it through the in-place editor.
    void type(int col, int row, const std::u16string& text) {
        form.StringGrid1.MoveCurrent(col, row);
        form.StringGrid1.SetEditorText(text);
    }

    [[nodiscard]] Lines log() const { return form.Memo1.Lines(); }

    FakeHost host;
    TncadVNXForm form{host};
};

} // namespace app::test
