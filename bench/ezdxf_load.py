#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Loads a drawing with ezdxf and queries its lines, texts and polylines: the outside reader's
time for what verinox-cli extract does. Usage: ezdxf_load.py DRAWING.dxf"""
import sys
import time

import ezdxf

start = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
lines = [(e.dxf.start, e.dxf.end) for e in msp.query("LINE")]
texts = [(e.dxf.insert, e.dxf.text) for e in msp.query("TEXT")]
polylines = [list(e.get_points("xy")) for e in msp.query("LWPOLYLINE")]
print(
    "%d lines, %d texts, %d polylines in %.2f s"
    % (len(lines), len(texts), len(polylines), time.perf_counter() - start)
)
