#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reads the table objects of an edited drawing with ezdxf, as an outside reader.

usage: ezdxf_acadtable.py ORIGINAL EDITED

Prints, for each ACAD_TABLE of EDITED's model space, two lines: the strings its entity holds
for its cells and those its table-content object holds, in the cells' order, each string as
Python's unicode_escape writes it, separated by "|":

    HANDLE entity|s1|s2|...
    HANDLE content|s1|s2|...

(ezdxf 0.18 keeps both records as tags; a string is its group 1 and continuation groups 2
and 3, in file order, inside a value block.) EDITED's audit must not report more errors than
ORIGINAL's; exits 1 and says so when it does."""

import sys

import ezdxf


def strings(tags, marker):
    """The strings of the value blocks that open with marker (code, value)."""
    out = []
    parts = None
    for tag in tags:
        if parts is None:
            if (tag.code, tag.value) == marker:
                parts = []
        elif tag.code == 304:
            out.append("".join(parts))
            parts = None
        elif tag.code in (1, 2, 3):
            parts.append(tag.value)
    return out


def escape(text):
    return text.encode("unicode_escape").decode("ascii")


def content_of(doc, table):
    """The TABLECONTENT the table's extension dictionary leads to."""
    if not table.has_extension_dict:
        return None
    for _, record in table.get_extension_dict().items():
        for tag in getattr(record, "tags", []):
            if tag.code in (360, 361):
                entity = doc.entitydb.get(tag.value)
                if entity is not None and entity.dxftype() == "TABLECONTENT":
                    return entity
    return None


def main():
    original = ezdxf.readfile(sys.argv[1])
    edited = ezdxf.readfile(sys.argv[2])
    for table in edited.modelspace().query("ACAD_TABLE"):
        own = [tag for subclass in table.xtags.subclasses for tag in subclass]
        print(table.dxf.handle, "entity|" + "|".join(escape(s) for s in strings(own, (301, "CELL_VALUE"))))
        content = content_of(edited, table)
        if content is not None:
            tags = [tag for subclass in content.xtags.subclasses for tag in subclass]
            print(table.dxf.handle, "content|" + "|".join(escape(s) for s in strings(tags, (300, "VALUE"))))
    before = len(original.audit().errors)
    after = len(edited.audit().errors)
    if after > before:
        print("audit: %d errors, %d before the edits" % (after, before))
        sys.exit(1)


main()
