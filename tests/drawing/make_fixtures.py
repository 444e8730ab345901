#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the drawings the drawing tests read, with ezdxf as the outside writer.

usage: make_fixtures.py OUTDIR

Each drawing holds a small table (ruling LINEs and TEXTs with several alignments), a
closed polyline, a TEXT with an extension dictionary and extended data, and one in paper
space. Names say the release, the code page and the line ends."""

import os
import sys

import ezdxf

try:
    from ezdxf.enums import TextEntityAlignment
except ImportError:  # older ezdxf
    TextEntityAlignment = None

CELL_TEXTS = ["Käse", "①髙\\~", "Ωmega €", "plain"]


def place(text, point, align):
    if TextEntityAlignment is not None and hasattr(text, "set_placement"):
        text.set_placement(point, align=TextEntityAlignment[align])
    else:
        text.set_pos(point, align=align)


def build(version, codepage=None):
    doc = ezdxf.new(version)
    if codepage == "ANSI_932":
        doc.encoding = "cp932"  # also sets $DWGCODEPAGE
    doc.appids.new("VERINOX")
    msp = doc.modelspace()
    for row in range(4):
        msp.add_line((0, -10 * row), (40, -10 * row))
    for col in range(3):
        msp.add_line((20 * col, 0), (20 * col, -30))
    aligns = ["LEFT", "CENTER", "MIDDLE_CENTER", "TOP_RIGHT"]
    for i, value in enumerate(CELL_TEXTS):
        text = msp.add_text(value, dxfattribs={"height": 2.5})
        place(text, (2 + 20 * (i % 2), -5 - 10 * (i // 2)), aligns[i])
    if version == "R12":
        msp.add_polyline2d([(50, 0), (60, 0), (60, -10)], close=True)
    else:
        msp.add_lwpolyline([(50, 0), (60, 0), (60, -10)], close=True)
    owned = msp.add_text("owned", dxfattribs={"insert": (2, -25)})
    if version != "R12":
        owned.new_extension_dict()
    owned.set_xdata("VERINOX", [(1000, "cell note")])
    doc.layout("Layout1").add_text("paper", dxfattribs={"insert": (0, 0)})
    return doc


def main():
    out = sys.argv[1]
    fixtures = {
        "r12_lf.dxf": ("R12", None, False),
        "r12_crlf.dxf": ("R12", None, True),
        "ac1015_ansi932_lf.dxf": ("R2000", "ANSI_932", False),
        "ac1015_ansi932_crlf.dxf": ("R2000", "ANSI_932", True),
        "ac1021_lf.dxf": ("R2007", None, False),
        "ac1032_lf.dxf": ("R2018", None, False),
        "ac1032_crlf.dxf": ("R2018", None, True),
    }
    for name, (version, codepage, crlf) in fixtures.items():
        path = os.path.join(out, name)
        build(version, codepage).saveas(path)
        if crlf:
            with open(path, "rb") as f:
                data = f.read()
            with open(path, "wb") as f:
                f.write(data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
    print("\n".join(sorted(fixtures)))


main()
