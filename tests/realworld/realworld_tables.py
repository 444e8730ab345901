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

For each table: extract gives that grid; apply with a changed, an emptied and a filled cell
writes exactly those edits (the changed text's value, the emptied text gone, one new text copied
from its column's reference and moved by whole cells, every other entity as it was), which
extract and the outside reading then find; an apply that types every cell as it is leaves the
drawing byte-identical (a drawing the tool repairs aside: only the repaired handles may differ).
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
from ezdxf.math import Vec2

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
        return unescape(e.plain_text())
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
        dx = {0: h / 2, 2: -h / 2}.get(halign, 0.0)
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
    if "--blocks" in case.options:
        raise Failure("the outside reading does not expand block references yet")
    if name is None or name == "Model":
        return doc.modelspace()
    return doc.layouts.get(name)


def picked(doc, case):
    """The lines and texts of the pick, in file order."""
    kinds = {"LINE", "LWPOLYLINE", "TEXT"}
    if "--mtext" in case.options:
        kinds.add("MTEXT")
    window, crossing = case.option("--window"), case.option("--crossing")
    rect = [float(v) for v in (window or crossing).split(",")] if window or crossing else None
    result = []
    for e in layout_of(doc, case):
        if e.dxftype() not in kinds:
            continue
        if rect is not None:
            if e.dxftype() in ("TEXT", "MTEXT"):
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
        result.append(e)
    return result


def merged(values, descending):
    values = sorted(values, reverse=descending)
    kept = values[:1]
    for v in values[1:]:
        if abs(v - kept[-1]) > TOLERANCE:
            kept.append(v)
    return kept


class Grid:
    """Boundaries and data cells, cells[(row, col)] = (text, handle), rows and columns from 1."""

    def __init__(self, tate, yoko, cells):
        self.tate, self.yoko, self.cells = tate, yoko, cells

    def cell_of(self, p):
        row = next((r for r in range(1, len(self.yoko)) if self.yoko[r - 1] > p.y > self.yoko[r]),
                   None)
        col = next((c for c in range(1, len(self.tate)) if self.tate[c - 1] < p.x < self.tate[c]),
                   None)
        return None if row is None or col is None else (row, col)

    def text(self, cell):
        return self.cells.get(cell, ("", None))[0]

    def handle(self, cell):
        return self.cells.get(cell, ("", None))[1]


def outside_reading(doc, case):
    entities = picked(doc, case)
    tate, yoko = [], []
    for e in entities:
        for a, b in segments(e) if e.dxftype() in ("LINE", "LWPOLYLINE") else []:
            if abs(a.x - b.x) < TOLERANCE:
                tate.append(a.x)
            elif abs(a.y - b.y) < TOLERANCE:
                yoko.append(a.y)
    grid = Grid(merged(tate, False), merged(yoko, True), {})
    by_handle = {}
    for e in entities:
        if e.dxftype() in ("TEXT", "MTEXT"):
            by_handle[e.dxf.handle.upper()] = e
            cell = grid.cell_of(seen_point(e))
            if cell is not None:
                grid.cells[cell] = (text_value(e), e.dxf.handle.upper())
    for cell, handle in case.seen.items():
        if handle is None:
            grid.cells.pop(cell, None)
        elif handle not in by_handle:
            raise Failure("seen %d,%d: %s is no text of the pick" % (cell + (handle,)))
        else:
            grid.cells[cell] = (text_value(by_handle[handle]), handle)
    return grid


# --- running the tool -----------------------------------------------------------------------


def run_cli(cli, args, expect_rc=0):
    proc = subprocess.run([cli] + args, capture_output=True)
    out, err = proc.stdout.decode("utf-8", "replace"), proc.stderr.decode("utf-8", "replace")
    if proc.returncode != expect_rc:
        raise Failure("verinox-cli %s exited %d:\n%s%s" % (" ".join(args), proc.returncode, out,
                                                          err))
    return out, err


def tool_reading(cli, drawing, case):
    out, err = run_cli(cli, ["extract", drawing, "--json"] + case.options)
    data = json.loads(out)
    cells = {}
    for r, row in enumerate(data["cells"], 1):
        for c, cell in enumerate(row, 1):
            if cell["text"] or cell["id"]:
                cells[(r, c)] = (cell["text"], cell["id"].upper() if cell["id"] else None)
    return Grid(data["tate"], data["yoko"], cells), data["log"], err


def same_boundaries(a, b):
    return len(a) == len(b) and all(math.isclose(x, y, rel_tol=1e-12, abs_tol=1e-9)
                                    for x, y in zip(a, b))


def compare(expected, actual, what):
    """Differences between two grids, as lines; boundaries first, then cell by cell."""
    problems = []
    for name in ("tate", "yoko"):
        e, a = getattr(expected, name), getattr(actual, name)
        if not same_boundaries(e, a):
            problems.append("%s %s: %s, expected %s" % (what, name, a, e))
    if problems:
        return problems
    for cell in sorted(set(expected.cells) | set(actual.cells)):
        e = expected.cells.get(cell, ("", None))
        a = actual.cells.get(cell, ("", None))
        if e != a:
            problems.append("%s cell %d,%d: %r (%s), expected %r (%s)" % (
                (what,) + cell + (a[0], a[1], e[0], e[1])))
    return problems


def show(expected, actual):
    for name in ("tate", "yoko"):
        print("%s outside %s" % (name, getattr(expected, name)))
        print("%s tool    %s" % (name, getattr(actual, name)))
    for cell in sorted(set(expected.cells) | set(actual.cells)):
        e = expected.cells.get(cell, ("", None))
        a = actual.cells.get(cell, ("", None))
        print("%s %d,%d %-40r %-6s | %r %s" % (("  " if e == a else "!!",) + cell + e + a))


# --- edits and their checks -----------------------------------------------------------------


def spreadsheet_field(value):
    if any(c in value for c in '\t\n\r"'):
        return '"' + value.replace('"', '""') + '"'
    return value


def edits_file(path, grid, values):
    """A paste of the rows holding `values` ({cell: text}), each row from its first column up
    to its last edited one with the grid's own texts elsewhere; an empty line leaves a row as
    it is. The last line stays a line of its own even when it holds only empty cells."""
    rows = []
    for row in range(1, max(r for r, _ in values) + 1):
        cols = [c for r, c in values if r == row]
        if not cols:
            rows.append("")
            continue
        fields = [values.get((row, c), grid.text((row, c))) for c in range(1, max(cols) + 1)]
        rows.append("\t".join(spreadsheet_field(v) for v in fields))
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n\r\n")


def whole_grid_file(path, grid):
    values = {(r, c): grid.text((r, c)) for r in range(1, len(grid.yoko))
              for c in range(1, len(grid.tate))}
    edits_file(path, grid, values)


def entities_by_handle(doc):
    result = {}
    for layout in doc.layouts:
        for e in layout:
            result[e.dxf.handle.upper()] = e
    for block in doc.blocks:
        for e in block:
            result[e.dxf.handle.upper()] = e
    return result


def attributes(e, leave_out=()):
    skip = {"handle"} | set(leave_out)
    return {k: v for k, v in e.dxfattribs().items() if k not in skip}


def check_written(case, before_doc, after_doc, grid, reference, new_handles):
    """The outside reading of the edited drawing: only the three edits, the new text a copy
    of its column's reference moved by whole cells."""
    problems = []
    before, after = entities_by_handle(before_doc), entities_by_handle(after_doc)
    (changed_cell, changed_value), emptied_cell = case.change, case.empty
    changed, emptied = grid.handle(changed_cell), grid.handle(emptied_cell)
    if len(new_handles) != (1 if case.fill else 0):
        return ["new entities %s, expected %s" % (sorted(new_handles),
                                                  "one" if case.fill else "none")]
    for handle, e in before.items():
        if handle == emptied:
            if handle in after:
                problems.append("emptied text %s is still there" % handle)
            continue
        if handle not in after:
            problems.append("%s %s is gone" % (e.dxftype(), handle))
            continue
        if handle == changed:
            if text_value(after[handle]) != changed_value:
                problems.append("changed text %s reads %r, expected %r" % (
                    handle, text_value(after[handle]), changed_value))
            if attributes(after[handle], ["text"]) != attributes(e, ["text"]):
                problems.append("changed text %s: %r -> %r" % (
                    handle, attributes(e, ["text"]), attributes(after[handle], ["text"])))
            continue
        if e.dxftype() != after[handle].dxftype() or attributes(e) != attributes(after[handle]):
            problems.append("%s %s changed: %r -> %r" % (e.dxftype(), handle, attributes(e),
                                                         attributes(after[handle])))
        elif e.dxftype() == "MTEXT" and e.text != after[handle].text:
            problems.append("MTEXT %s content changed: %r -> %r" % (handle, e.text,
                                                                   after[handle].text))
    if case.fill:
        problems += check_new_text(case, grid, before[reference], after[new_handles[0]],
                                   after_doc)
    return problems


def check_new_text(case, grid, ref, new, doc):
    problems = []
    (filled_cell, filled_value) = case.fill
    reference = ref.dxf.handle.upper()
    seed = int(doc.header.get("$HANDSEED", "0"), 16)
    if int(new.dxf.handle, 16) >= seed:
        problems.append("new text %s is not below $HANDSEED %X" % (new.dxf.handle, seed))
    if new.dxftype() != ref.dxftype():
        return problems + ["new text %s is a %s, its reference %s a %s" % (
            new.dxf.handle, new.dxftype(), reference, ref.dxftype())]
    if text_value(new) != filled_value:
        problems.append("new text reads %r, expected %r" % (text_value(new), filled_value))
    # Moved by whole cells: the point it is drawn from keeps the reference's offset in its cell.
    ref_cell = next(cell for cell, (_, h) in grid.cells.items() if h == reference)
    shift = Vec2(grid.tate[filled_cell[1] - 1] - grid.tate[ref_cell[1] - 1],
                 grid.yoko[filled_cell[0] - 1] - grid.yoko[ref_cell[0] - 1])
    moved = drawn_anchor(new) - drawn_anchor(ref)
    if not moved.isclose(shift, abs_tol=1e-6):
        problems.append("new text %s moved by %s from its reference %s, expected %s" % (
            new.dxf.handle, moved, reference, shift))
    leave_out = ["text", "insert", "align_point"]
    if attributes(new, leave_out) != attributes(ref, leave_out):
        problems.append("new text %s is no copy of %s: %r, expected %r" % (
            new.dxf.handle, reference, attributes(new, leave_out), attributes(ref, leave_out)))
    return problems


def reference_of(grid, col):
    """The text the tool copies for a new one in column `col`: the topmost from row 2 down."""
    for row in range(2, len(grid.yoko)):
        if grid.handle((row, col)):
            return grid.handle((row, col))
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


def run_case(cli, drawings, case, work):
    ezdxf.options.use_matplotlib = False
    drawing = os.path.join(drawings, case.drawing)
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
    stdout, _ = run_cli(cli, ["apply", drawing, edits, "-o", out] + case.options)
    summary = "[更新] 編集 = 1, 追加 = %d, 削除 = 1" % (1 if case.fill else 0)
    if stdout.splitlines()[-1:] != [summary]:
        problems.append("apply printed %r, expected it to end in %r" % (stdout, summary))

    after = ezdxf.readfile(out)
    before_handles = set(entities_by_handle(doc))
    new_handles = [h for h in entities_by_handle(after) if h not in before_handles]
    problems += check_written(case, doc, after, expected, reference, new_handles)

    want = Grid(expected.tate, expected.yoko, dict(expected.cells))
    want.cells[changed_cell] = (changed_value, expected.handle(changed_cell))
    del want.cells[emptied_cell]
    if case.fill:
        want.cells[filled_cell] = (filled_value, new_handles[0] if new_handles else None)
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


main()
