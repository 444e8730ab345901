#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""The Windows desktop tool as a person uses it beside the running CAD: the real verinox.exe
under Wine on a virtual X server (Xvfb with openbox; Wine's windows are X11 windows), the fake
CAD automation server holding a small table beside it, driven by real input events through XTEST
(xdotool), a modifier pressed as a key of its own. Checked as a person finds it: the log and the
cells as copied to the real clipboard, the text the fake CAD holds when it ends, the exit status
and the settings file beside the .exe.

Usage: desktop_wine_e2e.py VERINOX_EXE FAKECAD_EXE DRAWING.dxf SCREENSHOT_DIR WINEPREFIX
The prefix is made on the first run (its graphics driver is X11, unlike the tests' prefix).
Exits 1 with the reason when a check fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402
from xsession import (Failure, check, clipboard_get, key, start_display, use,  # noqa: E402
                      wait_exit, wait_for, windows_named, x)

VERINOX, FAKECAD, DRAWING, SHOTS, PREFIX = map(os.path.abspath, sys.argv[1:6])
os.makedirs(SHOTS, exist_ok=True)
WORK = tempfile.mkdtemp(prefix="verinox-wine-e2e-")
ENV = dict(os.environ)
for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEQT_QPA_PLATFORM"):
    ENV.pop(name, None)
ENV.update({
    "WINEPREFIX": os.path.abspath(PREFIX),
    "WINEDEBUG": "-all",
    # No .NET or HTML installers; no debugger waiting on an invisible dialog after a crash.
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d",
    "LC_ALL": "C.UTF-8",
    "HOME": WORK,
})
# The display's scaling: 150 %. The tool is not DPI-aware, so its windows keep the sizes they
# were designed with in pixels (the system would scale their picture on Windows).
DPI = 144
# Every wait is bounded: a fatal Qt error under Wine opens a message box and waits.
WINE_SECONDS = 300
FONTS = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
         "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
         "/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"]
use(ENV)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# --- Wine ------------------------------------------------------------------------------------


def prepare_prefix():
    """A prefix of our own, made once: Wine's X11 driver, the fonts the tool asks for."""
    prefix = ENV["WINEPREFIX"]
    ready = os.path.join(prefix, ".verinox-desktop-ready")
    if not os.path.exists(ready):
        shutil.rmtree(prefix, ignore_errors=True)
        subprocess.run(["timeout", str(WINE_SECONDS), "wineboot", "-i"], env=ENV,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        # Everything wineboot started ends before the first program: COM's services of a new
        # prefix are not there yet while they start.
        subprocess.run(["timeout", str(WINE_SECONDS), "wineserver", "-w"], env=ENV,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for font in FONTS:
            if os.path.exists(font):
                shutil.copy2(font, fonts)
        open(ready, "w").close()
    # One server for the run, ended at the end.
    subprocess.run(["wineserver", "-p10"], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    # The display scaled to 150 % (144 dots per inch), as many office machines are.
    subprocess.run(["timeout", str(WINE_SECONDS), "wine", "reg", "add",
                    "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(DPI), "/f"], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)


def screenshot(window, name):
    return xsession.screenshot(os.path.join(SHOTS, name + ".png"), window)


# --- the scenario --------------------------------------------------------------------------

# 更新 in the main window's client area (as designed); 取得 and the cells: xsession.
BUTTON2 = (120, 19)


class Desktop:
    def __init__(self):
        self.state = os.path.join(WORK, "fakecad-state.txt")
        self.cad_log = open(os.path.join(WORK, "fakecad.log"), "w")
        # In a prefix just made, the first registration in the running object table may find
        # COM's service still starting (RPC_S_SERVER_UNAVAILABLE): the server then ends, and
        # is started again.
        for attempt in range(3):
            self.cad = subprocess.Popen(
                ["timeout", str(WINE_SECONDS), "wine", FAKECAD, "--drawing",
                 windows_path(DRAWING), "--state", windows_path(self.state), "--show"],
                env=ENV, stdout=self.cad_log, stderr=subprocess.STDOUT, cwd=WORK)
            found = wait_for(lambda: self.cad.poll() is not None or windows_named("^AutoCAD 2024"),
                             "the fake CAD's window", seconds=60)
            # Its window comes before the registration: alive a moment later, it is registered.
            time.sleep(1.5)
            if self.cad.poll() is None:
                break
            time.sleep(2.0)
        check(self.cad.poll() is None, "the fake CAD ended with status %s" % self.cad.poll())
        self.cad_window = found[0]
        # The settings file lives beside the executable: a copy in a folder of its own.
        self.bin = os.path.join(WORK, "bin")
        os.makedirs(self.bin)
        self.exe = os.path.join(self.bin, "verinox.exe")
        shutil.copy2(VERINOX, self.exe)
        self.log = open(os.path.join(WORK, "verinox.log"), "w")
        self.tool = subprocess.Popen(["timeout", str(WINE_SECONDS), "wine", self.exe], env=ENV,
                                     stdout=self.log, stderr=subprocess.STDOUT, cwd=WORK)
        self.main = wait_for(lambda: windows_named("^Verinox"), "the main window", seconds=60)[0]
        time.sleep(1.5)

    def activate(self, window):
        xsession.activate(window, 0.4)

    def click(self, px, py):
        self.activate(self.main)
        x("mousemove", "--window", self.main, px, py)
        x("click", 1)
        time.sleep(0.4)

    def cell(self, col, row):
        self.click(*xsession.cell_point(col, row))

    def copy_cell(self, col, row):
        self.cell(col, row)
        return xsession.copy_current_cell(0.5)

    def copy_log(self):
        height = int(dict(line.split("=") for line in
                          x("getwindowgeometry", "--shell", self.main).splitlines())["HEIGHT"])
        # The log is anchored to the bottom, above the progress bar and the status bar.
        self.click(60, height - (349 - 259) + 20)
        key("ctrl+a", "ctrl+c")
        time.sleep(0.5)
        return clipboard_get()

    def alive(self):
        return self.tool.poll() is None

    def end(self):
        for process in (self.tool, self.cad):
            if process.poll() is None:
                process.kill()
                process.wait()
        self.log.close()
        self.cad_log.close()


def read_settings(folder):
    keys = {}
    path = os.path.join(folder, "verinox.ini")
    check(os.path.exists(path), "no settings file beside the .exe: %s" % os.listdir(folder))
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if "=" in line:
                name, value = line.split("=", 1)
                keys[name.strip()] = value.strip()
    return keys


def client_size(window):
    info = x("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in info.splitlines())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def scenario(desktop):
    # At 150 % the main window keeps its designed client area of 635 x 349 pixels, and every
    # click below lands on the control designed at that point.
    size = client_size(desktop.main)
    check(size == (635, 349), "the main window's client area at %d dpi: %r" % (DPI, size))
    # 取得: the fake CAD's pick returns every entity of its drawing.
    desktop.click(*xsession.ACQUIRE_BUTTON)
    wait_for(lambda: desktop.alive() and windows_named("^table\\.dxf$"),
             "the main window titled with the CAD's drawing", seconds=60)
    time.sleep(1.5)

    # The caption changes before the pick; the harvest may still be under way (its status
    # panel counts the members): the log is complete once it has the grid's line.
    log = wait_for(lambda: (lambda text: text if "Yoko = " in text else None)(desktop.copy_log()),
                   "the log of 取得 with its last line", seconds=60)
    for line in ("Select = ", "Line = ", "Text = ", "Yoko = "):
        check(line in log, "the log has no %r line: %r" % (line, log))
    desktop.activate(desktop.main)
    print("screenshot:", screenshot(desktop.main, "main-window"))
    screenshot("root", "desktop")
    cells = {(1, 1): "品番", (2, 2): "ボルト M8×20", (4, 6): "1"}
    for (col, row), expected in cells.items():
        got = desktop.copy_cell(col, row)
        check(got == expected, "cell (%d,%d) copied as %r, not %r" % (col, row, got, expected))

    # The last quantity typed over: a capital (Shift a key of its own), a digit, Enter.
    desktop.cell(4, 6)
    key("shift+b", "2", "Return")
    got = desktop.copy_cell(4, 6)
    check(got == "B2", "the edited cell copied as %r" % got)

    # 更新 writes it into the CAD's drawing.
    desktop.click(*BUTTON2)
    time.sleep(2.0)
    check(desktop.alive(), "the tool ended after 更新 (status %s)" % desktop.tool.poll())

    # Closing the main window ends the program with status 0.
    desktop.activate(desktop.main)
    key("alt+F4")
    status = wait_exit(desktop.tool, 60)
    check(status == 0, "the tool ended with status %s after its window closed" % status)
    settings = read_settings(desktop.bin)
    for name in ("Left", "Top", "chk2", "chk3", "chk4", "edt1"):
        check(name in settings, "the settings file lacks %s: %s" % (name, settings))

    # The fake CAD writes what its drawing holds when its window closes.
    desktop.activate(desktop.cad_window)
    key("alt+F4")
    status = wait_exit(desktop.cad, 60)
    check(status == 0, "the fake CAD ended with status %s" % status)
    with open(desktop.state, encoding="utf-8") as f:
        records = [line.rstrip("\n").split("\t") for line in f]
    texts = [r[2] for r in records if r[0] == "text"]
    check("B2" in texts and "1" not in texts,
          "the CAD's drawing holds no text B2 in place of 1: %s" % texts)
    calls = {r[1]: int(r[2]) for r in records if r[0] == "calls"}
    check(calls.get("CadText.TextValue.put") == 1,
          "the CAD was asked to change %s texts, not 1" % calls.get("CadText.TextValue.put"))
    check(calls.get("CadText.Commit", 0) >= 1, "the CAD was not asked to commit: %s" % calls)


def main():
    xvfb, wm = start_display()
    desktop = None
    try:
        prepare_prefix()
        desktop = Desktop()
        scenario(desktop)
        print("the Windows desktop tool beside the fake CAD: passed")
        return 0
    except Failure as failure:
        if desktop is not None:
            screenshot("root", "failure")
        print("FAILED:", failure)
        for name in ("verinox.log", "fakecad.log"):
            path = os.path.join(WORK, name)
            if os.path.exists(path):
                print("--- %s ---" % name)
                print(open(path, errors="replace").read()[-3000:])
        return 1
    finally:
        if desktop is not None:
            desktop.end()
        subprocess.run(["wineserver", "-k"], env=ENV, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        wm.kill()
        xvfb.kill()
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
