#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Tables inside block references and on layouts, in small drawings made here with ezdxf:
title blocks with attributes, nested references scaled and turned, blocks shown once, twice and
as an array, tables on the active and on another layout, tables on a turned sheet.

usage: block_cases.py CLI CASE      run one case of CASES, or one of CHECKS

Each case is read and written back by verinox-cli with --blocks, as realworld_tables.py does
for the real drawings (extract against the outside reading with ezdxf, an apply with a changed,
an emptied and a filled cell that ezdxf then finds where the drawing shows them, a re-extract,
an apply without edits that leaves the drawing byte-identical), and checked besides against
what is written down here: the grid before and after the edits, and where the new text stands.
With --blocks left out every drawing reads as the outside reading without references (the
block contents are not read), and an apply without edits leaves it byte-identical too.
"""

import json
import math
import os
import shutil
import sys
import tempfile

import ezdxf
from ezdxf.math import Vec2

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realworld_tables as rw  # noqa: E402

H = 2.5  # text height of the drawings made here


# --- the drawings ---------------------------------------------------------------------------


def new_drawing():
    doc = ezdxf.new("R2010")
    doc.layers.add("TITLE", color=1)
    return doc


def rules(layout, xs, ys, origin=(0, 0), attribs=None):
    """The lines of a grid with column boundaries xs and row boundaries ys."""
    ox, oy = origin
    for y in ys:
        layout.add_line((ox + xs[0], oy + y), (ox + xs[-1], oy + y), dxfattribs=attribs)
    for x in xs:
        layout.add_line((ox + x, oy + ys[0]), (ox + x, oy + ys[-1]), dxfattribs=attribs)


def text(layout, value, at, **attribs):
    attribs.setdefault("height", H)
    attribs["insert"] = at
    return layout.add_text(value, dxfattribs=attribs)


def title_block(doc, name="TB", base=(0, 0), logo=False):
    """A title block of 3 x 3 cells, 100 x 24 from its base point: labels as texts, the values
    a user fills in as attributes. The author's attribute shares its cell with a small label;
    an invisible attribute stands in the last empty cell. logo: a filled triangle (a HATCH)
    beside the approval's label."""
    block = doc.blocks.new(name, base_point=base)
    bx, by = base
    rules(block, (0, 25, 70, 100), (0, 8, 16, 24), origin=base, attribs={"layer": "TITLE"})
    for value, (x, y) in (("図番", (2, 18.5)), ("備考", (72, 18.5)), ("日付", (2, 10.5)),
                          ("承認", (72, 10.5)), ("作成", (2, 2.5)), ("氏名:", (27, 2.5))):
        text(block, value, (bx + x, by + y), layer="TITLE")
    for tag, (x, y), flags in (("DWGNO", (27, 18.5), 0), ("DATE", (27, 10.5), 0),
                               ("AUTHOR", (40, 2.5), 0), ("REMARK", (72, 2.5), 1)):
        block.add_attdef(tag, (bx + x, by + y), dxfattribs={"height": H, "flags": flags,
                                                             "layer": "TITLE"})
    if logo:
        hatch = block.add_hatch(color=1)
        hatch.paths.add_polyline_path([(bx + 90, by + 9), (bx + 98, by + 9), (bx + 94, by + 15)])
    return block


TITLE_VALUES = {"DWGNO": "A-100", "DATE": "2024-04-01", "AUTHOR": "山田", "REMARK": "内部用"}


def make_title(path):
    doc = new_drawing()
    title_block(doc)
    msp = doc.modelspace()
    msp.add_blockref("TB", (200, 100), dxfattribs={"layer": "TITLE"}).add_auto_attribs(
        TITLE_VALUES)
    text(msp, "欄外", (200, 150))
    doc.saveas(path)


def make_form(path):
    """A form whose labels are MTEXT and whose values are attributes: the drawing holds no
    TEXT at all until a value is copied into a new one."""
    doc = new_drawing()
    form = doc.blocks.new("FORM")
    rules(form, (0, 30, 80), (0, 10, 20, 30))
    for value, y in (("品番", 28), ("数量", 18), ("単価", 8)):
        form.add_mtext(value, dxfattribs={"insert": (2, y), "char_height": H,
                                          "attachment_point": 1})
    for tag, y in (("PART", 22.5), ("QTY", 12.5)):
        form.add_attdef(tag, (32, y), dxfattribs={"height": H})
    doc.modelspace().add_blockref("FORM", (0, 0)).add_auto_attribs({"PART": "X-1",
                                                                     "QTY": "10"})
    doc.saveas(path)


def make_title_far_base(path):
    """The title block with a logo, drawn 1000 away from its block's origin (its base point
    where the drawing is), as CAXA's blocks are."""
    doc = new_drawing()
    title_block(doc, base=(1000, -500), logo=True)
    doc.modelspace().add_blockref("TB", (200, 100)).add_auto_attribs(TITLE_VALUES)
    doc.saveas(path)


def make_turned(path):
    """The same title block on a sheet turned to portrait: inserted turned by 90°."""
    doc = new_drawing()
    title_block(doc)
    doc.modelspace().add_blockref("TB", (300, 100), dxfattribs={"rotation": 90}) \
        .add_auto_attribs(TITLE_VALUES)
    doc.saveas(path)


def make_turned_plain(path):
    """A table drawn turned by 90° in model space, without blocks: 3 columns across x 0..24,
    2 rows along y 0..70, read upright."""
    doc = new_drawing()
    msp = doc.modelspace()
    rules(msp, (0, 8, 16, 24), (0, 25, 70))
    # Upright, row r spans x from 8r - 8 to 8r (a turned text's top points to -x), column c
    # spans y from its boundary.
    for value, (row, col) in (("品名", (1, 1)), ("ボルト", (1, 2)), ("数量", (2, 1)),
                              ("4", (2, 2)), ("M8", (3, 2))):
        x = 8 * row - 2
        y = (0, 25)[col - 1] + 2
        text(msp, value, (x, y), rotation=90)
    doc.saveas(path)


def make_nested(path):
    """A parts list whose outer block is inserted turned by 90° and doubled, and whose middle
    row is a nested block turned back by 270° and scaled by 1.5, with an attribute: the table
    stands upright, 80 x 30, from 500,500."""
    doc = new_drawing()
    row = doc.blocks.new("ROW")
    # ROW's units are a third of the drawing's; its origin is the row's lower left corner.
    text(row, "ボルト", (2 / 3, 1), height=H / 3)
    text(row, "SS400", (22 / 3, 1), height=H / 3)
    outer = doc.blocks.new("LIST")

    def inner(x, y):  # the drawing's offset from 500,500 in LIST's coordinates
        return (y / 2, -x / 2)

    for y in (0, 10, 20, 30):
        outer.add_line(inner(0, y), inner(80, y))
    for x in (0, 20, 50, 80):
        outer.add_line(inner(x, 0), inner(x, 30))
    for value, at in (("品名", (2, 23)), ("材質", (22, 23)), ("数量", (52, 23)),
                      ("ナット", (2, 3)), ("8", (52, 3))):
        text(outer, value, inner(*at), height=H / 2, rotation=270)
    ref = outer.add_blockref("ROW", (5, 0), dxfattribs={"rotation": 270, "xscale": 1.5,
                                                        "yscale": 1.5})
    ref.add_attrib("QTY", "4", inner(52, 13), dxfattribs={"height": H / 2, "rotation": 270})
    doc.modelspace().add_blockref("LIST", (500, 500), dxfattribs={
        "rotation": 90, "xscale": 2, "yscale": 2})
    doc.saveas(path)


def make_uses(path):
    """Cards of 3 x 3 cells: CARD1 shown once, CARD shown twice, and the notes of both a block
    NOTE nested in each (shown three times)."""
    doc = new_drawing()
    note = doc.blocks.new("NOTE")
    text(note, "備考", (52, 23))
    text(note, "要", (52, 13))
    for name in ("CARD1", "CARD"):
        card = doc.blocks.new(name)
        rules(card, (0, 20, 50, 70), (0, 10, 20, 30))
        for value, at in (("名称", (2, 23)), ("数量", (2, 13)), ("単位", (2, 3))):
            text(card, value, at)
        for tag, at in (("NAME", (22, 23)), ("QTY", (22, 13)), ("UNIT", (22, 3))):
            card.add_attdef(tag, at, dxfattribs={"height": H})
        card.add_blockref("NOTE", (0, 0))
    msp = doc.modelspace()
    for name, at, values in (("CARD1", (0, 0), ("板", "3", "枚")),
                             ("CARD", (100, 0), ("棒", "5", "本")),
                             ("CARD", (100, 100), ("管", "7", "m"))):
        msp.add_blockref(name, at).add_auto_attribs(dict(zip(("NAME", "QTY", "UNIT"), values)))
    doc.saveas(path)


def make_array(path):
    """A column of marks as an array of one block (3 rows, 10 apart) beside labels in model
    space, and an empty row below."""
    doc = new_drawing()
    mark = doc.blocks.new("MARK")
    text(mark, "○", (22, 3))
    msp = doc.modelspace()
    rules(msp, (0, 20, 40), (-10, 0, 10, 20, 30))
    for value, y in (("A", 23), ("B", 13), ("C", 3), ("D", -7)):
        text(msp, value, (2, y))
    msp.add_blockref("MARK", (0, 0)).grid(size=(3, 1), spacing=(10, 0))
    doc.saveas(path)


def sheet(layout, values):
    """A table of 3 x 2 cells on a layout, 10..90 x 0..30: labels as texts of the layout, the
    values attributes of a stamp inserted at 40,0."""
    rules(layout, (10, 40, 90), (0, 10, 20, 30))
    for value, y in (("図面名", 23), ("縮尺", 13), ("日付", 3)):
        text(layout, value, (12, y))
    layout.add_blockref("STAMP", (40, 0)).add_auto_attribs(values)


def make_layouts(path):
    """Tables on the active layout (Layout1) and on a second one (Layout2, whose paper space is
    a block of its own), each with a viewport, and a decoy table in model space under them."""
    doc = new_drawing()
    stamp = doc.blocks.new("STAMP")
    stamp.add_attdef("TITLE", (2, 23), dxfattribs={"height": H})
    stamp.add_attdef("SCALE", (2, 13), dxfattribs={"height": H})
    msp = doc.modelspace()
    rules(msp, (10, 40, 90), (0, 10, 20, 30))
    text(msp, "MODEL", (12, 23))
    first = doc.layouts.get("Layout1")
    first.add_viewport(center=(150, 100), size=(80, 60), view_center_point=(50, 15),
                       view_height=40)
    sheet(first, {"TITLE": "平面図", "SCALE": "1:100"})
    second = doc.layouts.new("Layout2")
    second.add_viewport(center=(150, 100), size=(80, 60), view_center_point=(50, 15),
                        view_height=40)
    sheet(second, {"TITLE": "配置図", "SCALE": "1:200"})
    doc.saveas(path)


# --- the cases ------------------------------------------------------------------------------


class Case(rw.Case):
    def __init__(self, name, make, options, grid, after, change, empty, fill, new_text=None,
                 refused=None, off=()):
        super().__init__(name, name + ".dxf", options)
        self.make = make
        self.grid = grid  # the table's texts as written down here, row by row
        self.after = after  # ... after the three edits
        self.change, self.empty, self.fill = change, empty, fill
        self.new_text = new_text  # (layout, drawn point, rotation, height) of the new text
        self.refused = refused or {}
        self.off = [list(row) for row in off]  # the texts read without --blocks


TITLE_GRID = [["図番", "A-100", "備考"], ["日付", "2024-04-01", "承認"], ["作成", "山田", ""]]

CASES = [
    # The attribute is the cell's text where it shares the cell with a label, and stays so
    # once emptied; the invisible attribute is no text; the new text copies a label of the
    # block into model space, where the reference shows it.
    Case("title_attributes", make_title, ["--window", "190,90,310,130", "--blocks"],
         TITLE_GRID,
         [["図番", "B-200", "備考"], ["日付", "2024-04-01", "承認"], ["作成", "", "済"]],
         change=((1, 2), "B-200"), empty=(3, 2), fill=((3, 3), "済"),
         new_text=("Model", (272, 102.5), 0, H)),
    # The same drawn far from its block's origin, with a filled logo: the window around what
    # the reference shows takes it.
    Case("title_far_base", make_title_far_base, ["--window", "190,90,310,130", "--blocks"],
         TITLE_GRID,
         [["図番", "B-200", "備考"], ["日付", "2024-04-01", "承認"], ["作成", "", "済"]],
         change=((1, 2), "B-200"), empty=(3, 2), fill=((3, 3), "済"),
         new_text=("Model", (272, 102.5), 0, H)),
    # Labels as MTEXT, values as attributes: the new text copied from an attribute is the
    # drawing's first TEXT.
    Case("attributes_no_text", make_form, ["--window", "-5,-5,85,35", "--mtext", "--blocks"],
         [["品番", "X-1"], ["数量", "10"], ["単価", ""]],
         [["部品番号", ""], ["数量", "10"], ["単価", "250"]],
         change=((1, 1), "部品番号"), empty=(1, 2), fill=((3, 2), "250"),
         new_text=("Model", (32, 2.5), 0, H)),
    # The outer block doubled and turned by 90°, the row inside it turned back and scaled by
    # 1.5: everything stands upright, three times the row's own size.
    Case("nested_scaled_turned", make_nested, ["--window", "490,490,590,540", "--blocks"],
         [["品名", "材質", "数量"], ["ボルト", "SS400", "4"], ["ナット", "", "8"]],
         [["品名", "材質", "数量"], ["六角ボルト", "SS400", "4"], ["ナット", "SUS304", ""]],
         change=((2, 1), "六角ボルト"), empty=(3, 3), fill=((3, 2), "SUS304"),
         new_text=("Model", (522, 503), 0, H)),
    # CARD1 is shown once: its label changes; NOTE, nested in CARD1 and in CARD (shown
    # twice), is shown three times: its text stays.
    Case("block_used_once", make_uses, ["--window", "-10,-10,80,40", "--blocks"],
         [["名称", "板", "備考"], ["数量", "3", "要"], ["単位", "枚", ""]],
         [["品名", "板", "備考"], ["数量", "3", "要"], ["単位", "枚", "至急"]],
         change=((1, 1), "品名"), empty=(2, 3), fill=((3, 3), "至急"),
         refused={(2, 3): ("NOTE", 3)}, new_text=("Model", (52, 3), 0, H)),
    Case("block_used_twice", make_uses, ["--window", "90,-10,180,40", "--blocks"],
         [["名称", "棒", "備考"], ["数量", "5", "要"], ["単位", "本", ""]],
         [["名称", "棒", "備考"], ["数量", "", "要"], ["単位", "本", "至急"]],
         change=((1, 1), "品名"), empty=(2, 2), fill=((3, 3), "至急"),
         refused={(1, 1): ("CARD", 2)}, new_text=("Model", (152, 3), 0, H)),
    # An array of three: its text is shown three times. A new text copies the middle one.
    Case("block_array", make_array, ["--window", "-5,-15,45,35", "--blocks"],
         [["A", "○"], ["B", "○"], ["C", "○"], ["D", ""]],
         [["A", "○"], ["", "○"], ["C", "○"], ["D", "●"]],
         change=((1, 2), "×"), empty=(2, 1), fill=((4, 2), "●"),
         refused={(1, 2): ("MARK", 3)}, new_text=("Model", (22, -7), 0, H),
         off=[["A"], ["B"], ["C"], ["D"]]),
    # Tables on layouts: labels of the layout, values a stamp's attributes; the viewport and
    # the model space under it take no part.
    Case("layout_active", make_layouts,
         ["--layout", "Layout1", "--window", "0,-5,100,35", "--blocks"],
         [["図面名", "平面図"], ["縮尺", "1:100"], ["日付", ""]],
         [["", "立面図"], ["縮尺", "1:100"], ["日付", "2024-06-01"]],
         change=((1, 2), "立面図"), empty=(1, 1), fill=((3, 2), "2024-06-01"),
         new_text=("Layout1", (42, 3), 0, H),
         off=[["図面名"], ["縮尺"], ["日付"]]),
    Case("layout_other", make_layouts,
         ["--layout", "layout2", "--window", "0,-5,100,35", "--blocks"],
         [["図面名", "配置図"], ["縮尺", "1:200"], ["日付", ""]],
         [["図面名", ""], ["スケール", "1:200"], ["日付", "2024-06-02"]],
         change=((2, 1), "スケール"), empty=(1, 2), fill=((3, 2), "2024-06-02"),
         new_text=("Layout2", (42, 3), 0, H),
         off=[["図面名"], ["縮尺"], ["日付"]]),
    # The title block turned by 90° reads as it does upright; the new text is turned too.
    Case("turned_title", make_turned, ["--window", "270,90,310,210", "--blocks"],
         TITLE_GRID,
         [["図番", "A-100", ""], ["日付", "2024-05-05", "承認"], ["作成", "山田", "済"]],
         change=((2, 2), "2024-05-05"), empty=(1, 3), fill=((3, 3), "済"),
         new_text=("Model", (297.5, 172), 90, H)),
    # A turned table of the space's own lines and texts reads upright with --blocks, as
    # before without.
    Case("turned_plain", make_turned_plain, ["--window", "-5,-5,30,75", "--blocks"],
         [["品名", "ボルト"], ["数量", "4"], ["", "M8"]],
         [["品名", "ボルト"], ["数量", ""], ["ねじ", "M10"]],
         change=((3, 2), "M10"), empty=(2, 2), fill=((3, 1), "ねじ"),
         new_text=("Model", (22, 2), 90, H),
         off=[["ボルト", "4", "M8"], ["品名", "数量", ""]]),
]


# --- checks of this file's own --------------------------------------------------------------


def texts(cli, drawing, options):
    out, _ = rw.run_cli(cli, ["extract", drawing, "--json"] + options)
    rows = [[cell["text"] for cell in row] for row in json.loads(out)["cells"]]
    return trimmed(rows)


def trimmed(rows):
    rows = [list(row) for row in rows]
    while rows and not any(rows[-1]):
        rows.pop()
    width = max((max((i + 1 for i, t in enumerate(row) if t), default=0) for row in rows),
                default=0)
    return [row[:width] + [""] * (width - len(row)) for row in rows]


def layout_named(doc, name):
    return doc.modelspace() if name == "Model" else doc.layouts.get(name)


def check_new_text(case, outcome):
    layout_name, point, rotation, height = case.new_text
    new = next((e for e in rw.entities_by_handle(outcome.after).values()
                if e.dxf.handle.upper() == outcome.new_handle), None)
    if new is None:
        return ["no new text"]
    problems = []
    layout = layout_named(outcome.after, layout_name)
    if new.dxf.owner != layout.layout_key:
        problems.append("the new text stands in %s, expected %s" % (new.dxf.owner, layout_name))
    if not rw.drawn_anchor(new).isclose(Vec2(point), abs_tol=1e-6):
        problems.append("the new text stands at %s, expected %s" % (rw.drawn_anchor(new), point))
    if not math.isclose(new.dxf.get("rotation", 0.0) % 360, rotation, abs_tol=1e-6):
        problems.append("the new text is turned by %s, expected %s" % (new.dxf.rotation,
                                                                        rotation))
    if not math.isclose(new.dxf.height, height, rel_tol=1e-9):
        problems.append("the new text is %s high, expected %s" % (new.dxf.height, height))
    return problems


def check_without_blocks(cli, drawing, case, work):
    """Without --blocks: the outside reading without references, the texts written down, and
    an apply without edits that changes nothing."""
    options = [o for o in case.options if o != "--blocks"]
    plain = rw.Case(case.name, case.drawing, options)
    expected = rw.outside_reading(ezdxf.readfile(drawing), plain)
    actual, _, _ = rw.tool_reading(cli, drawing, plain)
    problems = rw.compare(expected, actual, "extract without --blocks")
    if texts(cli, drawing, options) != case.off:
        problems.append("extract without --blocks read %r, expected %r" % (
            texts(cli, drawing, options), case.off))
    edits = os.path.join(work, "plain.tsv")
    if actual.yoko:
        rw.whole_grid_file(edits, actual)
    else:
        with open(edits, "w") as f:
            f.write("\r\n")
    noop = os.path.join(work, "plain.dxf")
    rw.run_cli(cli, ["apply", drawing, edits, "-o", noop] + options)
    with open(drawing, "rb") as a, open(noop, "rb") as b:
        if a.read() != b.read():
            problems.append("an apply without edits and without --blocks changed the drawing")
    return problems


def run(cli, case, work):
    drawing = os.path.join(work, case.drawing)
    case.make(drawing)
    problems = []
    if texts(cli, drawing, case.options) != case.grid:
        problems.append("extract read %r, expected %r" % (texts(cli, drawing, case.options),
                                                         case.grid))
    try:
        outcome = rw.run_table(cli, drawing, case, work)
    except rw.Failure as e:
        raise rw.Failure("\n".join(problems + [str(e)]))
    after = os.path.join(work, "edited.dxf")
    if texts(cli, after, case.options) != case.after:
        problems.append("extract after apply read %r, expected %r" % (
            texts(cli, after, case.options), case.after))
    if case.new_text:
        problems += check_new_text(case, outcome)
    problems += check_without_blocks(cli, drawing, case, work)
    if problems:
        raise rw.Failure("\n".join(problems))


def run_unknown_layout(cli, work):
    """--layout with a name the drawing has not: exit status 2, the layouts listed."""
    drawing = os.path.join(work, "layouts.dxf")
    make_layouts(drawing)
    proc = rw.subprocess.run([cli, "extract", drawing, "--layout", "Layout9"],
                             capture_output=True)
    err = proc.stderr.decode("utf-8", "replace")
    want = 'the drawing has no layout "Layout9" (its layouts: Model, Layout1, Layout2)'
    if proc.returncode != 2 or want not in err:
        raise rw.Failure("extract --layout Layout9 exited %d: %s, expected 2 and %r" % (
            proc.returncode, err, want))


def run_pick_extent(cli, work):
    """A window takes a reference all of whose parts lie inside, a crossing one that any part
    touches: a rectangle over the title block's left half takes none of it as a window and all
    of it as a crossing."""
    drawing = os.path.join(work, "title.dxf")
    make_title(drawing)
    problems = []
    for mode, want in (("--window", []), ("--crossing", TITLE_GRID)):
        got = texts(cli, drawing, [mode, "190,90,260,130", "--blocks"])
        if got != want:
            problems.append("%s over half the reference read %r, expected %r" % (mode, got, want))
    if problems:
        raise rw.Failure("\n".join(problems))


# Checks other than the round trip of a case.
CHECKS = {"unknown_layout": run_unknown_layout, "pick_extent": run_pick_extent}


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    cli, name = sys.argv[1:]
    ezdxf.options.use_matplotlib = False
    cases = {case.name: case for case in CASES}
    if name not in cases and name not in CHECKS:
        raise SystemExit("no case %r: %s" % (name, ", ".join(list(cases) + list(CHECKS))))
    work = tempfile.mkdtemp(prefix="verinox-blocks-%s-" % name)
    try:
        if name in CHECKS:
            CHECKS[name](cli, work)
        else:
            run(cli, cases[name], work)
    except rw.Failure as e:
        print("%s:\n%s" % (name, e))
        sys.exit(1)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%s: as expected" % name)


if __name__ == "__main__":
    main()
