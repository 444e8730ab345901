#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Tables in real drawings written by other programs, read and written back by verinox-cli and
checked against an outside reading of the same drawing with ezdxf.

usage: realworld_tables.py CLI DRAWINGS_DIR TABLE     run the case TABLE of tables.txt
       realworld_tables.py CLI DRAWINGS_DIR TABLE --show
                                                      print the outside reading beside the
                                                      tool's, cell by cell, and run nothing else

The outside reading is what a person sees: the lines and texts the pick takes (picked as the
command line picks them: a line wholly inside the window, or touching the crossing rectangle; a
text by the point it is placed by), column and row boundaries from the vertical and horizontal
lines merged within the tolerance 0.1, and each text in the cell where it is drawn: a point
inside its drawn box, half a text height in from the edge its alignment holds it by (the
middle of the box where it is centred, and of all the lines of a multi-line text). Of two texts
drawn in one cell the later one in the file is the cell's text, as the tool shows it.

With --blocks a picked block reference shows what ezdxf places for it (its block's entities
moved, scaled and turned as the reference shows them, nested references and arrays all the way
down, then its visible attributes); a window takes a reference all of whose parts lie inside,
a crossing one of whose parts touches. Where the texts of such a pick all stand turned by one
angle and its lines run along and across them, the table is read with the sheet turned so that
they stand upright. --layout NAME reads the pick in that paper-space layout.

For each table: extract gives that grid; apply with a changed, an emptied and a filled cell
writes exactly those edits where the drawing shows them (the changed text's or attribute's
value, the emptied text gone or the emptied attribute's value empty, one new text in the
reference's space copied from its column's reference as the drawing shows it and moved by
whole cells, every other entity as it was), which extract and the outside reading then find; an
apply that types every cell as it is leaves the drawing byte-identical (a drawing the tool
repairs aside: only the repaired handles may differ).
"""

import json
import math
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

import ezdxf
import ezdxf.bbox
from ezdxf.math import Vec2, Vec3

TOLERANCE = 0.1
HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


# --- the case table -------------------------------------------------------------------------


class Case:
    def __init__(self, name, drawing, options):
        self.name = name
        self.drawing = drawing
        self.options = options  # the pick and the reading options, as verinox-cli takes them
        self.change = None  # ((row, col), value)
        self.empty = None  # (row, col)
        self.fill = None  # ((row, col), value)
        self.seen = {}  # (row, col) -> handle or None: where the outside reading is overruled
        self.repaired = []  # handles a repair of the drawing renumbers
        # (row, col) -> (block, uses): an edit refused, the block's text being shown that often
        self.refused = {}

    def option(self, name):
        if name in self.options:
            return self.options[self.options.index(name) + 1]
        return None


def cell_ref(text):
    row, col = text.split(",")
    return int(row), int(col)


def read_cases(path):
    cases = {}
    case = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = shlex.split(line, comments=True)
            if not words:
                continue
            kind, args = words[0], words[1:]
            try:
                if kind == "table":
                    case = Case(args[0], args[1], args[2:])
                    cases[case.name] = case
                elif kind == "change":
                    case.change = (cell_ref(args[0]), args[1].replace("\\n", "\n"))
                elif kind == "empty":
                    case.empty = cell_ref(args[0])
                elif kind == "fill":
                    case.fill = (cell_ref(args[0]), args[1].replace("\\n", "\n"))
                elif kind == "seen":
                    case.seen[cell_ref(args[0])] = None if args[1] == "-" else args[1].upper()
                elif kind == "repaired":
                    case.repaired.append(args[0].upper())
                elif kind == "refused":
                    case.refused[cell_ref(args[0])] = (args[1], int(args[2]))
                else:
                    raise ValueError("unknown line kind %r" % kind)
            except (ValueError, IndexError, AttributeError) as e:
                raise SystemExit("%s:%d: %s" % (path, number, e))
    return cases


# --- the outside reading --------------------------------------------------------------------


def unescape(text):
    """ezdxf 0.18 leaves the \\U+XXXX escapes of text values as written."""
    text = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
    return text.encode("utf-16", "surrogatepass").decode("utf-16")


def text_value(e):
    if e.dxftype() == "MTEXT":
        return unescape(e.plain_text(fast=False))
    return unescape(e.dxf.text)


def left_aligned(e):
    return e.dxf.get("halign", 0) == 0 and e.dxf.get("valign", 0) == 0


def pick_point(e):
    """The point the command line picks a text by."""
    if e.dxftype() == "TEXT" and not left_aligned(e):
        return Vec2(e.dxf.align_point)
    return Vec2(e.dxf.insert)


def drawn_anchor(e):
    """The point a CAD draws a text from: a TEXT's alignment point for every alignment but
    left (its insertion point is derived from it), an MTEXT's insertion point."""
    return pick_point(e)


def seen_point(e):
    """A point inside the box the text is drawn in, where a person takes it to stand."""
    if e.dxftype() == "MTEXT":
        h = e.dxf.char_height
        attachment = e.dxf.get("attachment_point", 1)
        vertical, horizontal = divmod(attachment - 1, 3)  # 0 top, 1 middle, 2 bottom
        lines = text_value(e).count("\n") + 1
        spacing = h * 5.0 / 3.0 * e.dxf.get("line_spacing_factor", 1.0)
        box = h + (lines - 1) * spacing
        dx = (h / 2, 0.0, -h / 2)[horizontal]
        dy = (-box / 2, 0.0, box / 2)[vertical]
        angle = e.get_rotation()
        anchor = Vec2(e.dxf.insert)
    else:
        h = e.dxf.height
        halign, valign = e.dxf.get("halign", 0), e.dxf.get("valign", 0)
        anchor = drawn_anchor(e)
        if halign in (3, 5):  # aligned and fit: drawn between the two points
            anchor = (Vec2(e.dxf.insert) + Vec2(e.dxf.align_point)) / 2
        # an empty value (an attribute not filled in yet) has a box of no width
        dx = {0: h / 2, 2: -h / 2}.get(halign, 0.0) if text_value(e) else 0.0
        # baseline and bottom hold the text by its foot, middle by its middle, top by its top
        dy = (h / 2, h / 2, 0.0, -h / 2)[valign] if halign != 4 else 0.0
        angle = e.dxf.get("rotation", 0.0)
    return anchor + Vec2(dx, dy).rotate_deg(angle)


def inside(p, rect):
    x1, y1, x2, y2 = rect
    return min(x1, x2) <= p.x <= max(x1, x2) and min(y1, y2) <= p.y <= max(y1, y2)


def segment_touches(a, b, rect):
    """Whether the segment a-b meets the rectangle (Liang-Barsky clipping)."""
    x1, y1, x2, y2 = min(rect[0], rect[2]), min(rect[1], rect[3]), max(rect[0], rect[2]), max(
        rect[1], rect[3])
    t0, t1 = 0.0, 1.0
    d = b - a
    for p, q in ((-d.x, a.x - x1), (d.x, x2 - a.x), (-d.y, a.y - y1), (d.y, y2 - a.y)):
        if p == 0:
            if q < 0:
                return False
        else:
            t = q / p
            if p < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
            if t0 > t1:
                return False
    return True


def segments(e):
    if e.dxftype() == "LINE":
        return [(Vec2(e.dxf.start), Vec2(e.dxf.end))]
    points = [Vec2(p[0], p[1]) for p in e.get_points()]
    result = list(zip(points, points[1:]))
    if e.closed and len(points) > 1:
        result.append((points[-1], points[0]))
    return result


def layout_of(doc, case):
    name = case.option("--layout")
    if name is None or name.upper() == "MODEL":
        return doc.modelspace()
    for layout in doc.layouts:
        if layout.name.upper() == name.upper():
            return layout
    raise Failure("the drawing has no layout %r" % name)


class Item:
    """One entity of the pick as the drawing shows it: an entity of the space, or one a picked
    block reference places (ezdxf's copy of it, moved to where the reference shows it, or one of
    the reference's attributes)."""

    def __init__(self, e, record, placed=None, outermost=None):
        self.e = e  # in the space's coordinates
        self.record = record  # what the file holds: the entity, the block's entity, the ATTRIB
        self.placed = placed  # the order among the entities references placed, or None
        self.outermost = outermost  # the picked reference that placed it

    @property
    def handle(self):
        return self.record.dxf.handle.upper()

    def kind(self):
        return self.e.dxftype()


def real_record(e):
    while e.is_virtual and e.source_of_copy is not None:
        e = e.source_of_copy
    return e


def placed_parts(insert, depth=0):
    """(entity in the space's coordinates, record in the file) for what a reference shows, in
    order: its block's entities (a nested reference's parts in its place, each element of an
    array in turn), then its visible attributes. Attribute definitions are not shown; nesting
    stops 16 deep."""
    if depth < 16 and insert.doc.blocks.get(insert.dxf.name) is not None:
        elements = list(insert.multi_insert()) if insert.mcount > 1 else [insert]
        for element in elements:
            for e in element.virtual_entities():
                if e.dxftype() == "INSERT":
                    yield from placed_parts(e, depth + 1)
                else:
                    yield e, real_record(e)
    for attrib, record in zip(insert.attribs, real_record(insert).attribs):
        if not attrib.dxf.get("flags", 0) & 1:
            yield attrib, record


def part_inside(e, rect, window):
    """Whether one part of a reference is inside the rectangle (window) or touches it (a text
    by the point it is placed by, a line by its segments, any other part by the box ezdxf
    finds around it); None for a part with nothing to show."""
    kind = e.dxftype()
    if kind in ("TEXT", "ATTRIB", "MTEXT"):
        return inside(pick_point(e), rect)
    if kind in ("LINE", "LWPOLYLINE"):
        parts = segments(e)
        if not parts:
            return False if window else None
        if window:
            return all(inside(a, rect) and inside(b, rect) for a, b in parts)
        return any(segment_touches(a, b, rect) for a, b in parts)
    try:
        box = ezdxf.bbox.extents([e])
    except Exception:  # what ezdxf cannot measure, a CAD would not show either
        return None
    if not box.has_data:
        return None
    x1, y1, x2, y2 = min(rect[0], rect[2]), min(rect[1], rect[3]), max(rect[0], rect[2]), max(
        rect[1], rect[3])
    lo, hi = box.extmin, box.extmax
    if window:
        return x1 <= lo.x and hi.x <= x2 and y1 <= lo.y and hi.y <= y2
    return lo.x <= x2 and x1 <= hi.x and lo.y <= y2 and y1 <= hi.y


def picked(doc, case):
    """The lines and texts of the pick as Items, in the order the tool reads them: the space's
    in file order, a picked reference's parts in its place."""
    kinds = {"LINE", "LWPOLYLINE", "TEXT"}
    if "--mtext" in case.options:
        kinds.add("MTEXT")
    blocks = "--blocks" in case.options
    window, crossing = case.option("--window"), case.option("--crossing")
    rect = [float(v) for v in (window or crossing).split(",")] if window or crossing else None
    result = []
    placed = 0
    for e in layout_of(doc, case):
        kind = e.dxftype()
        if kind == "INSERT" and blocks:
            parts = list(placed_parts(e))
            if rect is not None:
                verdicts = [v for v in (part_inside(p, rect, window) for p, _ in parts)
                            if v is not None]
                taken = bool(verdicts) and all(verdicts) if window else any(verdicts)
                if not taken:
                    continue
            for part, record in parts:
                if part.dxftype() in kinds or part.dxftype() == "ATTRIB":
                    result.append(Item(part, record, placed, e))
                placed += 1
            continue
        if kind not in kinds:
            continue
        if rect is not None:
            if kind in ("TEXT", "MTEXT"):
                if not inside(pick_point(e), rect):
                    continue
            else:
                parts = segments(e)
                if not parts:
                    continue
                if window:
                    if not all(inside(a, rect) and inside(b, rect) for a, b in parts):
                        continue
                elif not any(segment_touches(a, b, rect) for a, b in parts):
                    continue
        result.append(Item(e, e))
    return result


def text_angle(e):
    return e.get_rotation() if e.dxftype() == "MTEXT" else e.dxf.get("rotation", 0.0)


def apart(a, b, period):
    d = math.fmod(abs(a - b), period)
    return min(d, period - d)


def turn_of(items):
    """The angle the texts of the pick all stand at where its rules run along and across
    them (a table on a turned sheet), else 0. A slanted line (a logo's edge), which runs
    neither along nor across the sheet, is no rule."""
    turn = None
    directions = []
    for item in items:
        if item.kind() in ("TEXT", "ATTRIB", "MTEXT"):
            angle = text_angle(item.e)
            if turn is None:
                turn = angle % 360.0
            elif apart(turn, angle, 360.0) > 0.5:
                return 0.0
        else:
            for a, b in segments(item.e):
                if a != b:
                    directions.append(math.degrees(math.atan2(b.y - a.y, b.x - a.x)))
    if turn is None or apart(turn, 0.0, 360.0) <= 0.5:
        return 0.0
    if any(apart(d, turn, 90.0) > 0.5 and apart(d, 0.0, 90.0) <= 0.5 for d in directions):
        return 0.0
    return turn


def merged(values, descending):
    values = sorted(values, reverse=descending)
    kept = values[:1]
    for v in values[1:]:
        if abs(v - kept[-1]) > TOLERANCE:
            kept.append(v)
    return kept


class Grid:
    """Boundaries and data cells, cells[(row, col)] = (text, handle, placed), rows and columns
    from 1: the handle of the record the file holds (for a text a block reference shows, the
    block's text or the reference's ATTRIB), and for such a text the order the references
    placed it in (None for a text of the space). turn: the angle the table is read turned by;
    items: the texts by handle (the last one placed, for a block's text shown more than once),
    shown: the text each cell shows."""

    def __init__(self, tate, yoko, cells, turn=0.0, items=None, shown=None):
        self.tate, self.yoko, self.cells = tate, yoko, cells
        self.turn = turn
        self.items = items or {}
        self.shown = shown or {}

    def cell_of(self, p):
        row = next((r for r in range(1, len(self.yoko)) if self.yoko[r - 1] > p.y > self.yoko[r]),
                   None)
        col = next((c for c in range(1, len(self.tate)) if self.tate[c - 1] < p.x < self.tate[c]),
                   None)
        return None if row is None or col is None else (row, col)

    def text(self, cell):
        return self.cells.get(cell, ("", None, None))[0]

    def handle(self, cell):
        return self.cells.get(cell, ("", None, None))[1]

    def item(self, cell):
        return self.shown.get(cell) or self.items.get(self.handle(cell))

    def copy(self):
        return Grid(self.tate, self.yoko, dict(self.cells), self.turn, self.items,
                    dict(self.shown))


def outside_reading(doc, case):
    items = picked(doc, case)
    turn = turn_of(items) if "--blocks" in case.options else 0.0

    def upright(p):
        return Vec2(p).rotate_deg(-turn) if turn else Vec2(p)

    tate, yoko = [], []
    for item in items:
        for a, b in segments(item.e) if item.kind() in ("LINE", "LWPOLYLINE") else []:
            a, b = upright(a), upright(b)
            if abs(a.x - b.x) < TOLERANCE:
                tate.append(a.x)
            elif abs(a.y - b.y) < TOLERANCE:
                yoko.append(a.y)
    grid = Grid(merged(tate, False), merged(yoko, True), {}, turn)
    for item in items:
        if item.kind() in ("TEXT", "MTEXT", "ATTRIB"):
            grid.items[item.handle] = item
            cell = grid.cell_of(upright(seen_point(item.e)))
            if cell is not None:
                grid.cells[cell] = (text_value(item.e), item.handle, item.placed)
                grid.shown[cell] = item
    for cell, handle in case.seen.items():
        if handle is None:
            grid.cells.pop(cell, None)
            grid.shown.pop(cell, None)
        elif handle not in grid.items:
            raise Failure("seen %d,%d: %s is no text of the pick" % (cell + (handle,)))
        else:
            item = grid.items[handle]
            grid.cells[cell] = (text_value(item.e), handle, item.placed)
            grid.shown[cell] = item
    return grid


# --- running the tool -----------------------------------------------------------------------

# The ids the tool gives the texts a block reference places: this less their order.
PLACED_IDS = -(1 << 40)


def run_cli(cli, args, expect_rc=0):
    proc = subprocess.run([cli] + args, capture_output=True)
    out, err = proc.stdout.decode("utf-8", "replace"), proc.stderr.decode("utf-8", "replace")
    if proc.returncode != expect_rc:
        raise Failure("verinox-cli %s exited %d:\n%s%s" % (" ".join(args), proc.returncode, out,
                                                          err))
    return out, err


def tool_id(text):
    """(handle, None) for an id that is a handle, (None, order) for a placed text's id."""
    value = int(text, 16)
    if value >= 1 << 63:
        value -= 1 << 64
    if value <= PLACED_IDS:
        return None, PLACED_IDS - value
    return text.upper(), None


def tool_reading(cli, drawing, case):
    out, err = run_cli(cli, ["extract", drawing, "--json"] + case.options)
    data = json.loads(out)
    cells = {}
    for r, row in enumerate(data["cells"], 1):
        for c, cell in enumerate(row, 1):
            if cell["text"] or cell["id"]:
                cells[(r, c)] = (cell["text"],) + (tool_id(cell["id"]) if cell["id"] else
                                                   (None, None))
    return Grid(data["tate"], data["yoko"], cells), data["log"], err


def same_boundaries(a, b):
    return len(a) == len(b) and all(math.isclose(x, y, rel_tol=1e-12, abs_tol=1e-9)
                                    for x, y in zip(a, b))


def compare(expected, actual, what):
    """Differences between the outside reading and the tool's, as lines; boundaries first,
    then cell by cell: the same text, from the same entity of the space, or from what a block
    reference placed (the tool numbers those in the order it met them, which must be the order
    the outside reading met them in)."""
    problems = []
    for name in ("tate", "yoko"):
        e, a = getattr(expected, name), getattr(actual, name)
        if not same_boundaries(e, a):
            problems.append("%s %s: %s, expected %s" % (what, name, a, e))
    if problems:
        return problems
    orders = []
    for cell in sorted(set(expected.cells) | set(actual.cells)):
        text, handle, placed = expected.cells.get(cell, ("", None, None))
        a_text, a_handle, a_placed = actual.cells.get(cell, ("", None, None))
        if placed is not None and a_placed is not None:
            orders.append((placed, a_placed, cell))
            same = text == a_text and a_handle in (None, handle)
        else:
            same = (text, handle, placed) == (a_text, a_handle, a_placed)
        if not same:
            problems.append("%s cell %d,%d: %r (%s), expected %r (%s)" % (
                (what,) + cell + (a_text, described(a_handle, a_placed), text,
                                  described(handle, placed))))
    orders.sort()
    for (_, a, cell), (_, b, next_cell) in zip(orders, orders[1:]):
        if a >= b:
            problems.append("%s cells %d,%d and %d,%d: placed in another order than the "
                            "references place them" % ((what,) + cell + next_cell))
    return problems


def described(handle, placed):
    if placed is None:
        return handle
    return "placed %d%s" % (placed, " from " + handle if handle else "")


def show(expected, actual):
    print("turned by %g" % expected.turn)
    for name in ("tate", "yoko"):
        print("%s outside %s" % (name, getattr(expected, name)))
        print("%s tool    %s" % (name, getattr(actual, name)))
    for cell in sorted(set(expected.cells) | set(actual.cells)):
        e = expected.cells.get(cell, ("", None, None))
        a = actual.cells.get(cell, ("", None, None))
        same = e[0] == a[0] and (e[1] == a[1] or e[2] is not None and a[2] is not None)
        print("%s %d,%d %-40r %-14s | %r %s" % (("  " if same else "!!",) + cell + (
            e[0], described(e[1], e[2]), a[0], described(a[1], a[2]))))


# --- edits and their checks -----------------------------------------------------------------


def spreadsheet_field(value):
    if any(c in value for c in '\t\n\r"'):
        return '"' + value.replace('"', '""') + '"'
    return value


def edits_file(path, grid, values):
    """A paste of the rows holding `values` ({cell: text}), each row from its first column up
    to its last edited one with the grid's own texts elsewhere; an empty line leaves a row as
    it is, so a row whose edits make it one takes the next column's text too. The last line
    stays a line of its own even when it holds only empty cells."""
    rows = []
    for row in range(1, max(r for r, _ in values) + 1):
        cols = [c for r, c in values if r == row]
        if not cols:
            rows.append("")
            continue
        last = max(cols)
        if last == 1 and not values[(row, 1)]:
            last = 2
        fields = [values.get((row, c), grid.text((row, c))) for c in range(1, last + 1)]
        rows.append("\t".join(spreadsheet_field(v) for v in fields))
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n\r\n")


def whole_grid_file(path, grid):
    values = {(r, c): grid.text((r, c)) for r in range(1, len(grid.yoko))
              for c in range(1, len(grid.tate))}
    edits_file(path, grid, values)


def entities_by_handle(doc):
    """Every graphical entity of the layouts and blocks, and every attribute of a reference."""
    result = {}

    def note(e):
        result[e.dxf.handle.upper()] = e
        if e.dxftype() == "INSERT":
            for attrib in e.attribs:
                result[attrib.dxf.handle.upper()] = attrib

    for layout in doc.layouts:
        for e in layout:
            note(e)
    for block in doc.blocks:
        for e in block:
            note(e)
    return result


def attributes(e, leave_out=()):
    skip = {"handle"} | set(leave_out)
    if e.doc is not None and e.doc.dxfversion <= "AC1009":
        skip.add("owner")  # R12 keeps none: ezdxf makes them up, from $HANDSEED
    return {k: v for k, v in e.dxfattribs().items() if k not in skip}


def is_attribute(e):
    return e.dxftype() == "ATTRIB"


def check_written(case, before_doc, after_doc, grid, reference, new_handles):
    """The outside reading of the edited drawing: only the three edits (an emptied attribute
    keeps its place with an empty value), the new text a copy of its column's reference as the
    drawing shows it, moved by whole cells."""
    problems = []
    before, after = entities_by_handle(before_doc), entities_by_handle(after_doc)
    (changed_cell, changed_value), emptied_cell = case.change, case.empty
    # a refused edit leaves its text as it was
    changed = None if changed_cell in case.refused else grid.handle(changed_cell)
    emptied = None if emptied_cell in case.refused else grid.handle(emptied_cell)
    if len(new_handles) != (1 if case.fill else 0):
        return ["new entities %s, expected %s" % (sorted(new_handles),
                                                  "one" if case.fill else "none")]
    for handle, e in before.items():
        if handle == emptied and not is_attribute(e):
            if handle in after:
                problems.append("emptied text %s is still there" % handle)
            continue
        if handle not in after:
            problems.append("%s %s is gone" % (e.dxftype(), handle))
            continue
        if handle in (changed, emptied):
            value = changed_value if handle == changed else ""
            if text_value(after[handle]) != value:
                problems.append("%s %s reads %r, expected %r" % (
                    "changed text" if handle == changed else "emptied attribute", handle,
                    text_value(after[handle]), value))
            if attributes(after[handle], ["text"]) != attributes(e, ["text"]):
                problems.append("edited text %s: %r -> %r" % (
                    handle, attributes(e, ["text"]), attributes(after[handle], ["text"])))
            continue
        if e.dxftype() != after[handle].dxftype() or attributes(e) != attributes(after[handle]):
            problems.append("%s %s changed: %r -> %r" % (e.dxftype(), handle, attributes(e),
                                                         attributes(after[handle])))
        elif e.dxftype() == "MTEXT" and e.text != after[handle].text:
            problems.append("MTEXT %s content changed: %r -> %r" % (handle, e.text,
                                                                   after[handle].text))
    if case.fill:
        problems += check_new_text(case, grid, reference, after, after[new_handles[0]],
                                   after_doc)
    return problems


# What an attribute holds that a text does not.
ATTRIBUTE_ONLY = {"tag", "flags", "field_length", "lock_position", "version", "prompt"}


def same_value(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return isinstance(a, (int, float)) and isinstance(b, (int, float)) and math.isclose(
            a, b, rel_tol=1e-9, abs_tol=1e-9)
    if hasattr(a, "isclose") and hasattr(b, "isclose"):
        return a.isclose(b, abs_tol=1e-9)
    return a == b


def drawn_attributes(e):
    """What a new text copies of its reference, as the drawing shows it: every attribute but
    its value and points (and an attribute's own), the direction of an MTEXT as its angle; an
    attribute at its default value is left out, as if unset."""
    result = {}
    for k, v in attributes(e, {"text", "insert", "align_point", "owner", "text_direction",
                               "rotation"} | ATTRIBUTE_ONLY).items():
        default = e.dxf.get_default(k)
        if default is None or not same_value(v, Vec3(default) if isinstance(v, Vec3) else
                                             default):
            result[k] = v
    angle = e.get_rotation() if e.dxftype() == "MTEXT" else e.dxf.get("rotation", 0.0)
    result["angle"] = round(angle % 360.0, 6) % 360.0
    return result


def check_new_text(case, grid, ref_cell, after, new, doc):
    """The new text: below $HANDSEED, in the space of its reference (of the reference that
    shows it, for a text a block reference places), a copy of the reference as the drawing
    shows it (an attribute's copy a TEXT), moved by whole cells of the table as it is read."""
    problems = []
    (filled_cell, filled_value) = case.fill
    item = grid.item(ref_cell)
    ref, reference = item.e, item.handle
    seed = int(doc.header.get("$HANDSEED", "0"), 16)
    if int(new.dxf.handle, 16) >= seed:
        problems.append("new text %s is not below $HANDSEED %X" % (new.dxf.handle, seed))
    kind = "TEXT" if is_attribute(ref) else ref.dxftype()
    if new.dxftype() != kind:
        return problems + ["new text %s is a %s, its reference %s a %s" % (
            new.dxf.handle, new.dxftype(), reference, ref.dxftype())]
    space = after[(item.outermost or item.record).dxf.handle.upper()].dxf.owner
    if new.dxf.owner != space:
        problems.append("new text %s stands in the space %s, its reference in %s" % (
            new.dxf.handle, new.dxf.owner, space))
    if text_value(new) != filled_value:
        problems.append("new text reads %r, expected %r" % (text_value(new), filled_value))
    # Moved by whole cells: the point it is drawn from keeps the reference's offset in its cell.
    shift = Vec2(grid.tate[filled_cell[1] - 1] - grid.tate[ref_cell[1] - 1],
                 grid.yoko[filled_cell[0] - 1] - grid.yoko[ref_cell[0] - 1])
    shift = shift.rotate_deg(grid.turn)
    moved = drawn_anchor(new) - drawn_anchor(ref)
    if not moved.isclose(shift, abs_tol=1e-6):
        problems.append("new text %s moved by %s from its reference %s, expected %s" % (
            new.dxf.handle, moved, reference, shift))
    mine, theirs = drawn_attributes(new), drawn_attributes(ref)
    if set(mine) != set(theirs) or not all(same_value(mine[k], theirs[k]) for k in mine):
        problems.append("new text %s is no copy of %s as the drawing shows it: %r, expected "
                        "%r" % (new.dxf.handle, reference, mine, theirs))
    return problems


def reference_of(grid, col):
    """The cell of the text the tool copies for a new one in column `col`: the topmost from
    row 2 down."""
    for row in range(2, len(grid.yoko)):
        if grid.handle((row, col)):
            return row, col
    return None


def check_noop(case, original, written):
    """Byte-identical, but for the handles a repair renumbers and $HANDSEED."""
    if original == written:
        return []
    if not case.repaired:
        return ["an apply without edits changed the drawing"]
    a, b = original.split(b"\n"), written.split(b"\n")
    if len(a) != len(b):
        return ["an apply without edits changed the drawing's line count %d -> %d" % (
            len(a), len(b))]
    problems = []
    repaired = {h.encode() for h in case.repaired}
    for i, (x, y) in enumerate(zip(a, b)):
        if x == y:
            continue
        code = a[i - 1].strip() if i else b""
        handle_line = code in (b"5", b"105") and x.strip().upper() in repaired
        seed_line = i >= 3 and a[i - 2].strip() == b"$HANDSEED"
        if not (handle_line or seed_line):
            problems.append("line %d changed: %r -> %r" % (i + 1, x, y))
    return problems


# --- one table --------------------------------------------------------------------------------


def refusal_line(cell, block, uses):
    return "Row= %d, Col= %d : ブロック「%s」は図面で %d 回使われているため変更しません." % (
        cell + (block, uses))


class Outcome:
    """What a run found, for checks of the caller's own: the outside reading before, the grid
    the edits should give, the edited drawing as ezdxf reads it and its new text's handle."""

    def __init__(self, expected, want, after, new_handle):
        self.expected, self.want, self.after, self.new_handle = expected, want, after, new_handle


def run_case(cli, drawings, case, work):
    return run_table(cli, os.path.join(drawings, case.drawing), case, work)


def run_table(cli, drawing, case, work):
    ezdxf.options.use_matplotlib = False
    doc = ezdxf.readfile(drawing)
    expected = outside_reading(doc, case)
    actual, log, err = tool_reading(cli, drawing, case)
    problems = compare(expected, actual, "extract")
    if case.repaired and not err.strip():
        problems.append("the repair of %s was not reported on standard error" % case.repaired)
    if problems:
        raise Failure("\n".join(problems + ["log: %s" % log]))

    # The three edits, on cells the outside reading names.
    (changed_cell, changed_value), emptied_cell = case.change, case.empty
    values = {changed_cell: changed_value, emptied_cell: ""}
    cells = [(changed_cell, True), (emptied_cell, True)]
    reference = None
    if case.fill:
        (filled_cell, filled_value) = case.fill
        values[filled_cell] = filled_value
        cells.append((filled_cell, False))
        reference = reference_of(expected, filled_cell[1])
        if reference is None:
            raise Failure("column %d has no reference text below row 1" % filled_cell[1])
    for cell, full in cells:
        if bool(expected.handle(cell)) != full:
            raise Failure("the case names cell %d,%d, which is %s" % (
                cell + ("empty" if full else "not empty",)))

    edits = os.path.join(work, "edits.tsv")
    out = os.path.join(work, "edited.dxf")
    edits_file(edits, expected, values)
    stdout, _ = run_cli(cli, ["apply", drawing, edits, "-o", out] + case.options,
                        3 if case.refused else 0)
    changes = 0 if changed_cell in case.refused else 1
    erasures = 0 if emptied_cell in case.refused else 1
    summary = "[更新] 編集 = %d, 追加 = %d, 削除 = %d" % (changes, 1 if case.fill else 0, erasures)
    lines = [refusal_line(cell, *case.refused[cell]) for cell in sorted(case.refused)]
    printed = stdout.splitlines()
    refusals = [line for line in printed if "使われているため変更しません" in line]
    if printed[-1:] != [summary] or refusals != lines:
        problems.append("apply printed %r, expected it to end in %r and to refuse %r" % (
            stdout, summary, lines))

    after = ezdxf.readfile(out)
    before_handles = set(entities_by_handle(doc))
    new_handles = [h for h in entities_by_handle(after) if h not in before_handles]
    problems += check_written(case, doc, after, expected, reference, new_handles)

    want = expected.copy()
    if changes:
        want.cells[changed_cell] = (changed_value,) + expected.cells[changed_cell][1:]
    if not erasures:
        pass
    elif is_attribute(expected.item(emptied_cell).record):
        want.cells[emptied_cell] = ("",) + expected.cells[emptied_cell][1:]
    else:
        del want.cells[emptied_cell]
    if case.fill:
        want.cells[filled_cell] = (filled_value, new_handles[0] if new_handles else None, None)
    reread, _, _ = tool_reading(cli, out, case)
    problems += compare(want, reread, "extract after apply")
    problems += compare(want, outside_reading(after, case), "outside reading after apply")

    # An apply that types every cell as it is changes nothing.
    noop = os.path.join(work, "unchanged.dxf")
    whole_grid_file(edits, expected)
    stdout, _ = run_cli(cli, ["apply", drawing, edits, "-o", noop] + case.options)
    if stdout.splitlines()[-1:] != ["[更新] 編集 = 0, 追加 = 0, 削除 = 0"]:
        problems.append("apply without edits printed %r" % stdout)
    with open(drawing, "rb") as a, open(noop, "rb") as b:
        problems += check_noop(case, a.read(), b.read())
    if problems:
        raise Failure("\n".join(problems))
    return Outcome(expected, want, after, new_handles[0] if new_handles else None)


def main():
    if len(sys.argv) not in (4, 5):
        raise SystemExit(__doc__)
    cli, drawings, name = sys.argv[1:4]
    if not os.path.isdir(drawings):
        raise SystemExit("the real drawings are missing: %s should hold them (a checkout keeps "
                         "them beside itself, in ../shared/realworld-tables)" % drawings)
    cases = read_cases(os.path.join(HERE, "tables.txt"))
    if name not in cases:
        raise SystemExit("no table %r in tables.txt" % name)
    case = cases[name]
    if sys.argv[4:] == ["--show"]:
        ezdxf.options.use_matplotlib = False
        drawing = os.path.join(drawings, case.drawing)
        grid, log, err = tool_reading(cli, drawing, case)
        print("log:", log, err)
        show(outside_reading(ezdxf.readfile(drawing), case), grid)
        return
    work = tempfile.mkdtemp(prefix="verinox-realworld-%s-" % name)
    try:
        run_case(cli, drawings, case, work)
    except Failure as e:
        print("%s (%s %s):\n%s" % (name, case.drawing, " ".join(case.options), e))
        sys.exit(1)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%s: read, edited and written back as expected" % name)


if __name__ == "__main__":
    main()
