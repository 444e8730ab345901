#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""The desktop tool as a person uses it: the real verinox binary on a real X server (Xvfb with
the openbox window manager), driven by real input events through XTEST (xdotool), a modifier
pressed as a key of its own before the letter. Results are checked as a person finds them: the
process still running, the cells as copied to the real clipboard, the saved drawing read back
by verinox-cli and by ezdxf, the .bak beside it, the exit status after closing.

Usage: desktop_e2e.py VERINOX VERINOX_CLI EXAMPLE_DXF SCREENSHOT_DIR [SCENARIO...] [-SCENARIO...]
Runs the scenarios named (all without a name), less those named after a minus.
Prints "N passed, N failed" at the end and exits 1 when a scenario failed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import (active_window, check, clipboard_set, key,  # noqa: E402
                      start_display, use, wait_for, windows_named, x)

VERINOX, CLI, EXAMPLE, SHOTS = sys.argv[1:5]
os.makedirs(SHOTS, exist_ok=True)
WORK = tempfile.mkdtemp(prefix="verinox-e2e-")
ENV = dict(os.environ)
for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
    ENV.pop(name, None)
ENV["HOME"] = WORK
ENV["XDG_CONFIG_HOME"] = os.path.join(WORK, "config")
ENV["XDG_RUNTIME_DIR"] = os.path.join(WORK, "runtime")
os.makedirs(ENV["XDG_RUNTIME_DIR"], mode=0o700)
ENV.setdefault("ASAN_OPTIONS", "detect_leaks=0")
ENV["ASAN_OPTIONS"] = ENV["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")

# The settings file lives beside the executable: each run uses a copy of the binary in its own
# folder, so that the build's folder stays as it was.
BIN_DIR = os.path.join(WORK, "bin")
os.makedirs(BIN_DIR)
TOOL = os.path.join(BIN_DIR, "verinox")
shutil.copy2(VERINOX, TOOL)
use(ENV)


def type_text(text):
    for c in text:
        if c.isupper():
            key("shift+" + c.lower(), pause=0.05)
        elif c == "-":
            key("minus", pause=0.05)
        else:
            key(c, pause=0.05)


def outer_geometry(window):
    """The window's frame on screen, as the window manager drew it: left, top, width, height."""
    info = subprocess.run(["xwininfo", "-id", window], env=ENV, capture_output=True, text=True,
                          timeout=10).stdout
    values = {}
    for line in info.splitlines():
        if ":" in line:
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
    extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=ENV,
                             capture_output=True, text=True, timeout=10).stdout
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return (int(values["Absolute upper-left X"]) - left, int(values["Absolute upper-left Y"]) - top,
            int(values["Width"]) + left + right, int(values["Height"]) + top + bottom)


def screenshot(name):
    xsession.screenshot(os.path.join(SHOTS, name + ".png"))


def viewable(window):
    """Whether the window is shown (not minimised, not withdrawn)."""
    info = subprocess.run(["xwininfo", "-id", window], env=ENV, capture_output=True, text=True,
                          timeout=10).stdout
    return "IsViewable" in info


def in_front_of(window, other):
    """Whether the window manager stacks window above other."""
    listed = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=ENV,
                            capture_output=True, text=True, timeout=10).stdout
    order = [int(v, 16) for v in listed.partition("#")[2].split(",") if v.strip()]
    return (int(window) in order and int(other) in order
            and order.index(int(window)) > order.index(int(other)))


def covered(rect, screen):
    """The area of rect (left, top, width, height) that lies on screen (width, height)."""
    left, top, width, height = rect
    return (max(0, min(left + width, screen[0]) - max(left, 0))
            * max(0, min(top + height, screen[1]) - max(top, 0)))


# --- the tool ------------------------------------------------------------------------------


class Tool:
    """One run of verinox on a copy of a drawing."""

    def __init__(self, drawing_name, args=None, drawing_source=EXAMPLE):
        self.drawing = os.path.join(WORK, drawing_name)
        if drawing_source is not None:
            shutil.copyfile(drawing_source, self.drawing)
        self.log = open(os.path.join(WORK, drawing_name + ".log"), "w")
        self.process = subprocess.Popen([TOOL, *(args if args is not None else [self.drawing])],
                                        env=ENV, stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=WORK)
        self.main = wait_for(lambda: windows_named("^Verinox  2023"), "the main window")[0]
        self.drawing_window = wait_for(lambda: windows_named("Verinox 図面$"),
                                       "the drawing window")[0]
        time.sleep(0.5)

    def alive(self):
        return self.process.poll() is None

    def check_alive(self, after):
        check(self.alive(), "the tool ended (status %s) after %s" % (self.process.poll(), after))

    def activate(self, window):
        xsession.activate(window, 0.3)

    def click_main(self, px, py, button=1, repeat=1):
        self.activate(self.main)
        x("mousemove", "--window", self.main, px, py)
        x("click", "--repeat", repeat, "--delay", 80, button)
        time.sleep(0.3)

    def cell(self, col, row):
        self.click_main(*xsession.cell_point(col, row))

    def acquire(self):
        """取得, then a window drag around the whole view and a crossing drag inside it."""
        self.click_main(*xsession.ACQUIRE_BUTTON)
        time.sleep(1.0)
        self.activate(self.drawing_window)
        geometry = x("getwindowgeometry", "--shell", self.drawing_window)
        g = dict(line.split("=") for line in geometry.splitlines())
        w, h = int(g["WIDTH"]), int(g["HEIGHT"])
        # Left to right: a window from the view's top left, just below the menu bar, to past
        # the window's bottom right (the view keeps the pointer while the button is held).
        x("mousemove", "--window", self.drawing_window, 3, 24)
        x("mousedown", 1)
        x("mousemove", "--window", self.drawing_window, w // 2, h // 2)
        x("mousemove", 1277, 797)
        x("mouseup", 1)
        time.sleep(0.3)
        # Right to left: a crossing over the middle adds nothing new.
        x("mousemove", "--window", self.drawing_window, w // 2 + 40, h // 2 + 10)
        x("mousedown", 1)
        x("mousemove", "--window", self.drawing_window, w // 2, h // 2)
        x("mousemove", "--window", self.drawing_window, w // 2 - 40, h // 2 - 10)
        x("mouseup", 1)
        time.sleep(0.3)
        key("Return")
        time.sleep(1.0)
        self.check_alive("the pick")

    def copy_cells(self, col, row):
        """The text of one cell, as Ctrl+C puts it on the real clipboard."""
        self.cell(col, row)
        return xsession.copy_current_cell(0.3)

    def box(self, known):
        """Waits for a window that is neither of the tool's two, active: a message box."""
        return wait_for(lambda: (lambda a: a if a and a not in known else None)(active_window()),
                        "a message box")

    def close_main(self):
        self.activate(self.main)
        key("alt+F4")

    def wait_exit(self, seconds=10.0):
        return xsession.wait_exit(self.process, seconds)

    def end(self):
        if self.alive():
            self.process.kill()
            self.process.wait()
        self.log.close()


def extract(path):
    result = subprocess.run([CLI, "extract", path], capture_output=True, timeout=60)
    check(result.returncode == 0, "verinox-cli extract failed: %s" % result.stderr.decode())
    return [line.split("\t") for line in result.stdout.decode().splitlines()]


def big_drawing(path, count):
    """The example drawing with count more circles and lines far to its right, each with a handle
    of its own above the example's; $HANDSEED moves past them."""
    with open(EXAMPLE, encoding="utf-8") as f:
        text = f.read()
    first = 0x100000
    parts = []
    for i in range(count):
        handle = "%X" % (first + i)
        x0, y0 = 1000 + (i * 37) % 20000, (i * 53) % 15000
        if i % 2:
            parts.append("  0\nCIRCLE\n  5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
                         "100\nAcDbCircle\n 10\n%d.0\n 20\n%d.0\n 30\n0.0\n 40\n%d.0\n"
                         % (handle, x0, y0, 5 + i % 40))
        else:
            parts.append("  0\nLINE\n  5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
                         "100\nAcDbLine\n 10\n%d.0\n 20\n%d.0\n 30\n0.0\n 11\n%d.0\n"
                         " 21\n%d.0\n 31\n0.0\n" % (handle, x0, y0, x0 + 30, y0 + 20))
    end = text.index("  0\nENDSEC\n", text.index("\nENTITIES\n"))
    text = text[:end] + "".join(parts) + text[end:]
    seed = text.index("$HANDSEED\n  5\n") + len("$HANDSEED\n  5\n")
    text = text[:seed] + "%X" % (first + count) + text[text.index("\n", seed):]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def has_color(shot, rgb):
    """True when the screenshot holds a pixel of exactly this colour."""
    histogram = subprocess.run(["convert", shot, "-format", "%c", "histogram:info:-"],
                               capture_output=True, text=True, timeout=60).stdout
    return ("(%d,%d,%d)" % rgb) in histogram.replace(" ", "")


def texts_in(path):
    doc = ezdxf.readfile(path)
    return sorted(e.dxf.text for e in doc.modelspace().query("TEXT"))


# --- the scenarios -------------------------------------------------------------------------


def full_story():
    """Pick, capitals, Japanese pasted through the clipboard, Delete, Ctrl+Z, 更新 with
    Ctrl+Enter, Ctrl+S, close: exit 0 and the file holds exactly the edits."""
    tool = Tool("story.dxf")
    try:
        # Without a settings file the window opens centred by its outer size, frame included.
        left, top, width, height = outer_geometry(tool.main)
        check(abs(left - (1280 - width) // 2) <= 1 and abs(top - (800 - height) // 2) <= 1,
              "the main window centred by its frame: %r" % ((left, top, width, height),))
        before = extract(tool.drawing)
        tool.acquire()
        screenshot("e2e-after-pick")
        tool.cell(1, 2)
        type_text("XY-9")
        key("Return")
        clipboard_set("六角ボルト")
        tool.cell(2, 3)  # ナット M8
        key("ctrl+v")
        tool.cell(3, 4)  # SUS304: Delete, then Ctrl+Z brings it back
        key("Delete")
        key("ctrl+z")
        tool.cell(4, 6)  # 1: emptied, so its text is erased
        key("Delete")
        tool.check_alive("the edits")
        key("ctrl+Return")
        time.sleep(1.0)
        screenshot("e2e-after-update")
        tool.activate(tool.drawing_window)
        key("ctrl+s")
        time.sleep(1.0)
        tool.check_alive("the save")
        tool.close_main()
        status = tool.wait_exit()
        check(status == 0, "exit status after closing: %s" % status)

        expected = [row[:] for row in before]
        expected[1][0] = "XY-9"
        expected[2][1] = "六角ボルト"
        expected[5][3] = ""
        after = extract(tool.drawing)
        check(after == expected, "the saved table: %r, expected %r" % (after, expected))
        texts = texts_in(tool.drawing)
        check("XY-9" in texts and "六角ボルト" in texts and "A-101" not in texts,
              "ezdxf reads the edits: %r" % texts)
        check(extract(tool.drawing[:-4] + ".bak") == before, "the .bak holds the old drawing")
        ini = open(os.path.join(BIN_DIR, "verinox.ini"), encoding="utf-8").read()
        for name in ("Left", "Top", "chk2", "chk3", "chk4", "edt1"):
            check(name + "=" in ini, "the settings file holds " + name)
    finally:
        tool.end()


def every_key_class():
    """With the editor open: modifiers alone, F-keys, Insert, Menu, Caps Lock, Esc, Tab, arrows."""
    tool = Tool("keys.dxf")
    try:
        tool.acquire()
        for name in ["shift", "ctrl", "alt", "super", "F1", "F5", "F12", "Insert", "Menu",
                     "Escape", "Caps_Lock", "Caps_Lock", "Tab", "shift+Tab", "Left", "Right",
                     "Up", "Down", "ctrl+shift", "shift+Return"]:
            tool.cell(2, 2)
            type_text("q")
            key(name)
            key("Escape")  # closes a menu the key opened; in the editor it takes back typing
            tool.check_alive("the key " + name)
        tool.cell(1, 2)
        type_text("Ab")
        key("shift")
        key("Return")
        screenshot("e2e-keys")
        check(tool.copy_cells(1, 2) == "Ab", "a capital typed into the editor stays")
        tool.close_main()
        check(tool.wait_exit() == 0, "exit status after the keys")
    finally:
        tool.end()


def popups():
    """The candidate list (Ctrl+Space), the replace dialog and a width conversion through their popups."""
    tool = Tool("popups.dxf")
    try:
        tool.acquire()
        # The candidate list of column 3 on an emptied cell: the first value listed goes in.
        tool.cell(3, 6)
        key("Delete")
        key("ctrl+space")
        time.sleep(0.8)
        screenshot("e2e-candidates")
        key("Down", "Return")
        time.sleep(0.3)
        check(tool.copy_cells(3, 6) != "", "the candidate list wrote a value")

        # 置換: the popup menu's item, the dialog's fields, its 実行 button.
        tool.cell(3, 2)  # SS400
        tool.click_main(*xsession.cell_point(3, 2), button=3)
        time.sleep(0.5)
        key("Down", "Down", "Down", "Down", "Down", "Return")
        dialog = wait_for(lambda: windows_named("^文字列置換$"), "the replace dialog")[0]
        time.sleep(0.5)
        key("Tab")
        type_text("SS41")
        screenshot("e2e-replace")
        x("mousemove", "--window", dialog, 60, 107)
        x("click", 1)
        time.sleep(0.5)
        check(tool.copy_cells(3, 2) == "SS41", "the replace dialog replaced")

        # 半角->全角 on one cell.
        tool.cell(1, 3)
        tool.click_main(*xsession.cell_point(1, 3), button=3)
        time.sleep(0.5)
        key("Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return")
        time.sleep(0.5)
        check(tool.copy_cells(1, 3) == "Ａ－１０２", "the width conversion: %r"
              % tool.copy_cells(1, 3))
        tool.check_alive("the popups")
        tool.close_main()
        check(tool.wait_exit() == 0, "exit status after the popups")
    finally:
        tool.end()


def bad_files_and_the_save_prompt():
    """A bad drawing on the command line and from the menu; closing with unsaved changes and
    each answer of the prompt."""
    bad = os.path.join(WORK, "not-a-drawing.dxf")
    with open(bad, "w") as f:
        f.write("this is not a drawing\n")
    tool = Tool("bad.dxf", args=[bad], drawing_source=None)
    try:
        known = {tool.main, tool.drawing_window}
        tool.box(known)
        screenshot("e2e-bad-file")
        key("Return")
        tool.check_alive("the box about a bad file")
        # The same file from the drawing window's menu: the file dialog, then the box.
        tool.activate(tool.drawing_window)
        key("ctrl+o")
        time.sleep(1.0)
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", bad], env=ENV, check=True)
        key("Return")
        time.sleep(1.0)
        screenshot("e2e-bad-file-menu")
        key("Return")
        tool.check_alive("the box about a bad file from the menu")
        tool.close_main()
        check(tool.wait_exit() == 0, "exit status without a drawing")
    finally:
        tool.end()

    for answer, kept in (("cancel", None), ("discard", False), ("save", True)):
        tool = Tool("prompt-%s.dxf" % answer)
        try:
            before = extract(tool.drawing)
            tool.acquire()
            tool.cell(1, 2)
            type_text("Z1")
            key("Return")
            key("ctrl+Return")
            time.sleep(1.0)
            known = {tool.main, tool.drawing_window}
            tool.close_main()
            tool.box(known)
            screenshot("e2e-save-prompt")
            if answer == "cancel":
                key("Escape")
                time.sleep(1.0)
                tool.check_alive("Cancel in the save prompt")
                check(extract(tool.drawing) == before, "Cancel wrote nothing")
                continue
            # Save is the default button; Discard is the next one.
            if answer == "save":
                key("Return")
            else:
                key("Tab", "space")
            status = tool.wait_exit()
            check(status == 0, "exit status after %s: %s" % (answer, status))
            after = extract(tool.drawing)
            check((after[1][0] == "Z1") == kept, "%s: the file holds %r" % (answer, after[1][0]))
        finally:
            tool.end()


def arrangement():
    """The two windows as a CAD user works, on a 1280 x 800 and a 1920 x 1080 screen: at the
    first start the drawing window covers the screen and the main window stands in front of it,
    wholly on screen; the pick minimises the main window, so that the whole drawing can be
    reached, and brings it back in front; 表示 in the drawing window brings the main window
    back, the main window's context menu the drawing window."""
    shown_display, shown_config = ENV["DISPLAY"], ENV["XDG_CONFIG_HOME"]
    settings = os.path.join(BIN_DIR, "verinox.ini")
    kept = open(settings, "rb").read() if os.path.exists(settings) else None
    try:
        for size in ((1280, 800), (1920, 1080)):
            xvfb, wm = xsession.start_display(size)
            # A first start: no place of either window stored yet.
            ENV["XDG_CONFIG_HOME"] = os.path.join(WORK, "config-%dx%d" % size)
            if os.path.exists(settings):
                os.remove(settings)
            try:
                arrangement_on(size)
            finally:
                wm.terminate()
                xvfb.terminate()
    finally:
        ENV["DISPLAY"], ENV["XDG_CONFIG_HOME"] = shown_display, shown_config
        if kept is not None:
            with open(settings, "wb") as f:
                f.write(kept)


def arrangement_on(size):
    name = "%dx%d" % size
    tool = Tool("arrangement-%s.dxf" % name)
    try:
        main, drawing = tool.main, tool.drawing_window
        time.sleep(1.0)
        screen_area = size[0] * size[1]
        shown = covered(outer_geometry(drawing), size)
        check(shown >= 0.75 * screen_area,
              "the drawing window covers %.0f %% of the screen" % (100.0 * shown / screen_area))
        placed = outer_geometry(main)
        check(covered(placed, size) == placed[2] * placed[3],
              "the main window wholly on screen: %r" % (placed,))
        check(abs(placed[0] - (size[0] - placed[2]) // 2) <= 1
              and abs(placed[1] - (size[1] - placed[3]) // 2) <= 1,
              "the main window centred on the screen: %r" % (placed,))
        wait_for(lambda: in_front_of(main, drawing), "the main window in front after the start")
        screenshot("e2e-arrangement-%s-start" % name)

        # 取得: the main window makes way for the pick and comes back in front after it.
        tool.click_main(*xsession.ACQUIRE_BUTTON)
        wait_for(lambda: not viewable(main), "the main window minimised for the pick")
        screenshot("e2e-arrangement-%s-pick" % name)
        x("mousemove", "--window", drawing, 3, 24)
        x("mousedown", 1)
        x("mousemove", size[0] // 2, size[1] // 2)
        x("mousemove", size[0] - 3, size[1] - 3)
        x("mouseup", 1)
        time.sleep(0.3)
        key("Return")
        wait_for(lambda: viewable(main) and in_front_of(main, drawing)
                 and active_window() == main, "the main window back in front after the pick")
        check(outer_geometry(main) == placed,
              "the main window back in its place: %r, not %r" % (outer_geometry(main), placed))
        screenshot("e2e-arrangement-%s-after-pick" % name)
        check(tool.copy_cells(1, 1) == "品番", "the pick filled the grid")

        # The drawing window in front; its 表示 menu brings the main window back.
        tool.activate(drawing)
        wait_for(lambda: in_front_of(drawing, main), "the drawing window in front")
        key("alt+v", "m")
        wait_for(lambda: in_front_of(main, drawing) and active_window() == main,
                 "the main window brought back by 表示")
        # The main window's context menu (on the progress bar) brings the drawing window back.
        tool.click_main(300, 325, button=3)
        time.sleep(0.5)
        key("d")
        wait_for(lambda: in_front_of(drawing, main) and active_window() == drawing,
                 "the drawing window brought back by the main window's context menu")
        tool.close_main()
        check(tool.wait_exit() == 0, "exit status after the arrangement")
    finally:
        tool.end()


def closing_while_building():
    """A large drawing is drawn while the window goes on: the drawing window shows how far the
    build has come (the GUI thread paints meanwhile), and closing the tool before the picture is
    done ends it cleanly."""
    big_drawing(os.path.join(WORK, "big.dxf"), 400000)
    tool = Tool("big.dxf", drawing_source=None)
    try:
        shot = os.path.join(SHOTS, "e2e-building.png")

        def progress_shown():
            screenshot("e2e-building")
            return has_color(shot, (120, 200, 255))  # the bar of the progress box
        wait_for(progress_shown, "the drawing window showing the build's progress", seconds=20)
        tool.check_alive("the build began")
        tool.close_main()
        status = tool.wait_exit(20)
        check(status == 0, "closing while the drawing was built: exit status %s" % status)
        with open(tool.log.name, encoding="utf-8", errors="replace") as log:
            output = log.read()
        check("Sanitizer" not in output, "the log reports: %s" % output[-2000:])
    finally:
        tool.end()


def title_block_drawing(path):
    """A title block as a block with two labels and two attributes, inserted once in model
    space with its attributes filled in."""
    doc = ezdxf.new("R2010")
    block = doc.blocks.new("TITLE")
    for y in (0, 10, 20):
        block.add_line((0, y), (80, y))
    for x0 in (0, 30, 80):
        block.add_line((x0, 0), (x0, 20))
    block.add_text("図番", dxfattribs={"height": 4, "insert": (2, 13)})
    block.add_text("日付", dxfattribs={"height": 4, "insert": (2, 3)})
    block.add_attdef("NO", (32, 13), dxfattribs={"height": 4})
    block.add_attdef("DATE", (32, 3), dxfattribs={"height": 4})
    msp = doc.modelspace()
    ref = msp.add_blockref("TITLE", (100, 50))
    ref.add_auto_attribs({"NO": "A-001", "DATE": "2026-12-17"})
    doc.saveas(path)


def title_block_attribute():
    """ブロック内も読む from the drawing window's menu, then 取得 of a title block inserted with
    attributes: the attribute's cell edited, 更新, saved: the attribute holds the new value."""
    title_block_drawing(os.path.join(WORK, "title.dxf"))
    tool = Tool("title.dxf", drawing_source=None)
    try:
        tool.activate(tool.drawing_window)
        key("alt+o")
        time.sleep(0.5)
        screenshot("e2e-title-block-options")
        key("b")
        time.sleep(0.5)
        tool.acquire()
        screenshot("e2e-title-block-after-pick")
        check(tool.copy_cells(2, 1) == "A-001",
              "the attribute's cell after 取得: %r" % tool.copy_cells(2, 1))
        check(tool.copy_cells(1, 2) == "日付", "the label's cell after 取得")
        tool.cell(2, 1)
        type_text("B-002")
        key("Return")
        key("ctrl+Return")
        time.sleep(1.0)
        tool.activate(tool.drawing_window)
        key("ctrl+s")
        time.sleep(1.0)
        tool.check_alive("the save")
        # The option goes off again, as the user found it.
        key("alt+o")
        time.sleep(0.5)
        key("b")
        time.sleep(0.3)
        tool.close_main()
        status = tool.wait_exit()
        check(status == 0, "exit status after closing: %s" % status)
        doc = ezdxf.readfile(tool.drawing)
        refs = doc.modelspace().query("INSERT")
        check(len(refs) == 1, "one reference")
        values = {a.dxf.tag: a.dxf.text for a in refs[0].attribs}
        check(values == {"NO": "B-002", "DATE": "2026-12-17"},
              "the saved attributes: %r" % values)
        labels = sorted(t.dxf.text for t in doc.blocks.get("TITLE").query("TEXT"))
        check(labels == ["日付", "図番"] or labels == ["図番", "日付"], "the labels: %r" % labels)
    finally:
        tool.end()


def main():
    xvfb, wm = start_display()
    passed = failed = 0
    try:
        chosen = [name for name in sys.argv[5:] if not name.startswith("-")]
        left_out = [name[1:] for name in sys.argv[5:] if name.startswith("-")]
        for scenario in (full_story, every_key_class, popups, bad_files_and_the_save_prompt,
                         arrangement, closing_while_building, title_block_attribute):
            if (chosen and scenario.__name__ not in chosen) or scenario.__name__ in left_out:
                continue
            try:
                scenario()
                passed += 1
                print("PASS  %s" % scenario.__name__, flush=True)
            except Exception:
                failed += 1
                screenshot("e2e-failed-" + scenario.__name__)
                print("FAIL  %s" % scenario.__name__, flush=True)
                traceback.print_exc()
    finally:
        wm.terminate()
        xvfb.terminate()
        shutil.rmtree(WORK, ignore_errors=True)
    print("screenshots: %s" % SHOTS)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
