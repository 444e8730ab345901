#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the fuzzer's own seed drawings, with ezdxf as the outside writer.

usage: make_seeds.py OUTDIR

mtext_table_malformed.dxf: a table of MTEXT cells in code page 932 whose contents are
malformed (an unclosed brace, a lone backslash at the end, a \\U+ escape with bad digits, a
code without its ';'), beside well-formed ones: wrapping font and height codes, a stack, %%
codes, line breaks and a content long enough to run over groups 3 and 1."""

import os
import sys

import ezdxf

doc = ezdxf.new("R2000")
doc.encoding = "cp932"
msp = doc.modelspace()
for y in (0, 10, 20, 30):
    msp.add_line((0, y), (90, y))
for x in (0, 30, 60, 90):
    msp.add_line((x, 0), (x, 30))
cells = ["{\\fArial;unclosed", "end\\", "\\U+12G4 bad", "\\H2.5", "{\\fMS Gothic;\\H3;部品}",
         "\\S1^2;%%c10%%p", "a\\Pb\\P\\P", "長い" * 160, "}{"]
for i, text in enumerate(cells):
    msp.add_mtext(text, dxfattribs={"insert": (2 + 30 * (i % 3), 28 - 10 * (i // 3)),
                                    "char_height": 2.5, "attachment_point": 1 + i})
msp.add_text("TEXT", dxfattribs={"insert": (2, 5), "height": 2.5})
doc.saveas(os.path.join(sys.argv[1], "mtext_table_malformed.dxf"))
