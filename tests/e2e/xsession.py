# SPDX-License-Identifier: Apache-2.0

"""What the end-to-end suites share: a virtual X server with a window manager, and real input
events through XTEST (xdotool), a modifier pressed as a key of its own.

A suite hands its environment to use() before anything else; start_display() then sets
DISPLAY in it, and every program started through this module gets it.
"""

import os
import subprocess
import time

ENV = dict(os.environ)


class Failure(Exception):
    pass


def use(env):
    """The environment the X server, xdotool and the clipboard run in (changed in place)."""
    global ENV
    ENV = env


def check(condition, what):
    if not condition:
        raise Failure(what)


def start_display(size=(1280, 800)):
    """Xvfb of size (1280 x 800 unless told) on a free display, and openbox on it; returns both
    processes."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % size, "-nolisten", "tcp"],
        pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read)
    ENV["DISPLAY"] = ":" + number.decode().strip()
    wm = subprocess.Popen(["openbox"], env=ENV, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return xvfb, wm


def x(*args, check_status=True):
    result = subprocess.run(["xdotool", *map(str, args)], env=ENV, capture_output=True,
                            text=True, timeout=30)
    if check_status and result.returncode != 0:
        raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout.strip()


def key(*names, pause=0.2):
    """Each name is one key pressed and released; "shift+a" presses Shift first, then a, and
    releases them in the other order, as a keyboard does."""
    for name in names:
        parts = name.split("+")
        for part in parts:
            x("keydown", part)
        for part in reversed(parts):
            x("keyup", part)
        time.sleep(pause)


def windows_named(pattern):
    return x("search", "--onlyvisible", "--name", pattern, check_status=False).split()


def active_window():
    return x("getactivewindow", check_status=False)


def wait_for(predicate, what, seconds=30.0):
    end = time.time() + seconds
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def clipboard_set(text):
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=ENV,
                   check=True, timeout=10)


def clipboard_get():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=ENV,
                            capture_output=True, timeout=10)
    return result.stdout.decode("utf-8", "replace")


def screenshot(path, window="root"):
    """A screenshot of the whole screen (or of one window) into path; returns path."""
    subprocess.run(["import", "-window", window, path], env=ENV, check=False, timeout=30,
                   stderr=subprocess.DEVNULL)
    return path


def wait_exit(process, seconds):
    """The process's exit status, or None when it is still running after seconds."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        return None


def activate(window, settle):
    x("windowactivate", "--sync", window, check_status=False)
    time.sleep(settle)


# --- the main window, as designed --------------------------------------------------------

# 取得 in the main window's client area.
ACQUIRE_BUTTON = (37, 19)


def cell_point(col, row):
    """Where to click data cell (col, row) of the main window: the grid starts at (8, 41), rows
    21 pixels apart; the example's columns start at 47, 108, 242 and 303 (measured from the
    screenshot the Linux suite keeps)."""
    return {1: 75, 2: 170, 3: 270, 4: 320}[col], 41 + 21 * row + 10


def copy_current_cell(settle):
    """The text of the current cell, as Ctrl+C (the in-place editor closed first) puts it on the
    real clipboard."""
    key("Escape")
    key("ctrl+c")
    time.sleep(settle)
    return clipboard_get().rstrip("\r\n")
