#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks an edited drawing with ezdxf, as an outside reader.

usage: ezdxf_check_edits.py ORIGINAL EDITED EXPECTATIONS

EXPECTATIONS is a UTF-8 file of lines:
    text HANDLE VALUE   the TEXT with this handle reads VALUE (rest of the line)
    at HANDLE X Y       the TEXT is placed at (X, Y): its alignment point when it is not
                        left-aligned, else its insertion point
    copied HANDLE       the entity has the extended data of VERINOX and no extension
                        dictionary
    gone HANDLE         no entity has this handle
    new HANDLE          this handle is not in ORIGINAL and is below the edited $HANDSEED
    same                every entity of ORIGINAL not named above reads the same

The audit of EDITED must not report more errors than that of ORIGINAL. Exits 1 and
prints what differs when a check fails."""

import re
import sys

import ezdxf


def unescape(text):
    """ezdxf 0.18 leaves the \\U+XXXX escapes of text values as written."""
    text = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
    return text.encode("utf-16", "surrogatepass").decode("utf-16")


def entities(doc):
    """The graphical entities of every layout and block. (Reading an R12 file, ezdxf makes
    up the table and object records R12 lacks, with handles of its own; those are left out.)"""
    for layout in doc.layouts:
        yield from layout
    for block in doc.blocks:
        yield from block


def snapshot(doc):
    r12 = doc.dxfversion <= "AC1009"
    result = {}
    for e in entities(doc):
        if e.dxf.get("handle"):
            skip = ("handle", "owner") if r12 else ("handle",)
            attribs = {k: v for k, v in e.dxfattribs().items() if k not in skip}
            result[int(e.dxf.handle, 16)] = (e.dxftype(), repr(sorted(attribs.items(), key=str)))
    return result


def main():
    original = ezdxf.readfile(sys.argv[1])
    edited = ezdxf.readfile(sys.argv[2])
    problems = []
    named = set()
    check_same = False
    db = {int(h, 16): e for h, e in edited.entitydb.items()}
    for raw in open(sys.argv[3], encoding="utf-8").read().split("\n"):
        if not raw:
            continue
        kind, _, rest = raw.partition(" ")
        if kind == "same":
            check_same = True
            continue
        handle_text, _, value = rest.partition(" ")
        handle = int(handle_text, 16)
        named.add(handle)
        entity = db.get(handle)
        if kind == "gone":
            if entity is not None and entity.is_alive:
                problems.append("%X still present" % handle)
            continue
        if entity is None:
            problems.append("%X missing" % handle)
            continue
        if kind == "text" and unescape(entity.dxf.text) != value:
            problems.append("%X reads %r, expected %r" % (handle, entity.dxf.text, value))
        elif kind == "copied":
            if entity.has_extension_dict:
                problems.append("%X kept the extension dictionary of its source" % handle)
            if not entity.has_xdata("VERINOX"):
                problems.append("%X lost its extended data" % handle)
        elif kind == "at":
            x, y = (float(v) for v in value.split())
            left = entity.dxf.get("halign", 0) == 0 and entity.dxf.get("valign", 0) == 0
            p = entity.dxf.insert if left else entity.dxf.align_point
            if abs(p[0] - x) > 1e-9 or abs(p[1] - y) > 1e-9:
                problems.append("%X at %r, expected (%r, %r)" % (handle, p, x, y))
        elif kind == "new":
            if original.dxfversion <= "AC1009":
                taken = snapshot(original)
            else:
                taken = {int(h, 16) for h in original.entitydb.keys()}
            if handle in taken:
                problems.append("%X is not a fresh handle" % handle)
            seed = int(edited.header["$HANDSEED"], 16)
            if edited.dxfversion > "AC1009" and handle >= seed:
                problems.append("%X is not below $HANDSEED %X" % (handle, seed))
    if check_same:
        before = snapshot(original)
        after = snapshot(edited)
        for handle, value in before.items():
            if handle in named:
                continue
            if after.get(handle) != value:
                problems.append("%X changed: %r -> %r" % (handle, value, after.get(handle)))
    audit_before = len(original.audit().errors)
    audit_after = len(edited.audit().errors)
    if audit_after > audit_before:
        problems.append("audit: %d errors, %d before the edits" % (audit_after, audit_before))
    if problems:
        print("\n".join(problems))
        sys.exit(1)


main()
