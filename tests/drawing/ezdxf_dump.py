#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints what ezdxf reads of a drawing's model space, one entity a line, in the format
the drawing tests print from Verinox's own reading, so that the two can be compared:

    HANDLE TYPE [details]

TEXT: value (repr of the str), insertion point, alignment point or -, 72, 73.
LINE: start and end.  LWPOLYLINE: closed flag and vertices.  Numbers with 6 decimals."""

import re
import sys

import ezdxf


def unescape(text):
    """ezdxf 0.18 leaves the \\U+XXXX escapes of text values as written; decode them as
    DXF defines them, so that the comparison is about everything else."""
    text = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
    return text.encode("utf-16", "surrogatepass").decode("utf-16")


def pt(p):
    return "(%.6f,%.6f,%.6f)" % (p[0], p[1], p[2] if len(p) > 2 else 0.0)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    out = []
    for e in doc.modelspace():
        t = e.dxftype()
        h = e.dxf.get("handle", "0") or "0"
        line = "%X %s" % (int(h, 16), t)
        if t == "TEXT":
            align = pt(e.dxf.align_point) if e.dxf.hasattr("align_point") else "-"
            line += " %s %s %s %d %d" % (
                unescape(e.dxf.text).encode("unicode_escape").decode("ascii"),
                pt(e.dxf.insert),
                align,
                e.dxf.get("halign", 0),
                e.dxf.get("valign", 0),
            )
        elif t == "LINE":
            line += " %s %s" % (pt(e.dxf.start), pt(e.dxf.end))
        elif t == "LWPOLYLINE":
            line += " %d %s" % (
                1 if e.closed else 0,
                " ".join("(%.6f,%.6f)" % (p[0], p[1]) for p in e.get_points("xy")),
            )
        out.append(line)
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


main()
