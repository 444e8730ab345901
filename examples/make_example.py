#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes examples/table.dxf, the example drawing the README's run command opens.

A small parts list drawn the way such tables are drawn in CAD: ruling lines (an outer frame
as a closed polyline, inner LINEs) and single-line TEXTs, with Japanese content. Run with
Debian's python3 and python3-ezdxf; the output is committed, so this only documents how it
was made.
"""
import sys

import ezdxf

HEADER = ["品番", "品名", "材質", "数量"]
ROWS = [
    ["A-101", "ボルト M8×20", "SS400", "12"],
    ["A-102", "ナット M8", "SS400", "12"],
    ["B-201", "平座金", "SUS304", "24"],
    ["C-301", "ブラケット", "SPCC", "2"],
    ["C-302", "カバー", "ABS", "1"],
]
COL_WIDTHS = [25.0, 45.0, 25.0, 15.0]
ROW_HEIGHT = 8.0
TEXT_HEIGHT = 3.5


def main(path):
    doc = ezdxf.new("R2018")
    doc.header["$DWGCODEPAGE"] = "ANSI_932"
    msp = doc.modelspace()
    x0, y0 = 10.0, 100.0
    rows = [HEADER] + ROWS
    width = sum(COL_WIDTHS)
    height = ROW_HEIGHT * len(rows)

    msp.add_lwpolyline(
        [(x0, y0), (x0 + width, y0), (x0 + width, y0 - height), (x0, y0 - height)],
        close=True,
        dxfattribs={"layer": "TABLE"},
    )
    x = x0
    for w in COL_WIDTHS[:-1]:
        x += w
        msp.add_line((x, y0), (x, y0 - height), dxfattribs={"layer": "TABLE"})
    for r in range(1, len(rows)):
        y = y0 - r * ROW_HEIGHT
        msp.add_line((x0, y), (x0 + width, y), dxfattribs={"layer": "TABLE"})

    for r, row in enumerate(rows):
        x = x0
        for c, value in enumerate(row):
            w = COL_WIDTHS[c]
            top = y0 - r * ROW_HEIGHT
            if c == 3:
                # Quantities are right-aligned against the cell's right edge.
                text = msp.add_text(value, dxfattribs={"height": TEXT_HEIGHT, "layer": "TEXT"})
                text.set_placement((x + w - 2.0, top - 6.0), align=ezdxf.enums.TextEntityAlignment.RIGHT)
            else:
                text = msp.add_text(value, dxfattribs={"height": TEXT_HEIGHT, "layer": "TEXT"})
                text.set_placement((x + 2.0, top - 6.0))
            x += w

    # Things around the table that a pick of the table leaves out.
    msp.add_text("部品表", dxfattribs={"height": 5.0, "layer": "TEXT"}).set_placement((x0, y0 + 4.0))
    msp.add_circle((x0 + width + 20.0, y0 - 20.0), 8.0, dxfattribs={"layer": "0"})
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/table.dxf")
