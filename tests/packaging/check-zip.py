#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks the portable Windows zip as a user meets it: unzipped into a fresh folder, the files
it must hold are there (the note on getting started named in Japanese, UTF-8 with a byte order
mark and CR LF line ends, for Notepad); both programs are stripped and carry the icon and a
version resource with the version; under Wine, verinox-cli.exe --version prints the version and
verinox.exe shows its main window, with the icon, on a virtual X server (Xvfb with openbox),
and, closed, ends with status 0 and leaves its settings file beside itself.

Usage: check-zip.py verinox-VERSION-windows-x64.zip WINEPREFIX SCREENSHOT_DIR
The prefix is made when missing (as the Wine end-to-end test makes its own, which it may be).
Exits 1 with the reason when a check fails.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402
from xsession import Failure, check, key, start_display, use, wait_exit, wait_for, windows_named  # noqa: E402

ZIP, PREFIX, SHOTS = map(os.path.abspath, sys.argv[1:4])
WINE_SECONDS = 300
FILES = ["verinox.exe", "verinox-cli.exe", "LICENSE.txt", "THIRD-PARTY.txt",
         "はじめにお読みください.txt", "licenses/LGPL-3.0.txt", "licenses/GPL-3.0.txt",
         "licenses/qt6-base-copyright.txt", "licenses/qt6-translations-copyright.txt",
         "licenses/mingw-w64-copyright.txt", "licenses/gcc-runtime-copyright.txt"]
FONTS = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
         "/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"]


# --- the executables, read as Windows reads them ---------------------------------------------


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        check(self.data[pe:pe + 4] == b"PE\0\0", "%s is not a PE file" % path)
        _, sections, _, symbol_table, self.symbols, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", self.data, pe + 4)
        # Section names longer than eight bytes are "/N": offset N in the string table, which
        # follows the symbols.
        strings = symbol_table + 18 * self.symbols
        optional = pe + 24
        check(struct.unpack_from("<H", self.data, optional)[0] == 0x20B, "%s is not PE32+" % path)
        # Data directory 2: the resources.
        self.resource_rva = struct.unpack_from("<I", self.data, optional + 112 + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name = self.data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
            if name.startswith("/") and symbol_table:
                start = strings + int(name[1:])
                name = self.data[start:self.data.index(b"\0", start)].decode("ascii", "replace")
            size, rva, raw_size, raw = struct.unpack_from("<IIII", self.data, at + 8)
            self.sections.append((name, rva, max(size, raw_size), raw))

    def offset(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise Failure("RVA %#x lies in no section" % rva)

    def resources(self, type_id):
        """The data of every resource of the given type (all names, all languages)."""
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield name, target

        found = []
        for name, target in entries(0):
            if name != type_id or not target & 0x80000000:
                continue
            for _, language_table in entries(target & 0x7FFFFFFF):
                for _, leaf in entries(language_table & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(rva)
                    found.append(self.data[at:at + size])
        return found


def version_info(block):
    """The fixed file information and the strings of a VS_VERSIONINFO resource."""
    strings = {}

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end_key = block.index(b"\0\0", at + 6)
        while (end_key - at - 6) % 2:
            end_key = block.index(b"\0\0", end_key + 1)
        name = block[at + 6:end_key].decode("utf-16-le")
        value_at = (end_key + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_bytes]
        child = (value_at + value_bytes + 3) & ~3
        children = []
        while child < at + length:
            children.append(node(child))
            child = (child + struct.unpack_from("<H", block, child)[0] + 3) & ~3
        return name, kind, value, children

    name, _, fixed, children = node(0)
    check(name == "VS_VERSION_INFO", "the version resource starts with %r" % name)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    check(signature == 0xFEEF04BD, "the version resource has no fixed file information")

    def words(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    for child_name, _, _, tables in children:
        if child_name == "StringFileInfo":
            for _, _, _, entries in tables:
                for key_name, _, value, _ in entries:
                    strings[key_name] = value.decode("utf-16-le").rstrip("\0")
    return words(file_ms, file_ls), words(product_ms, product_ls), strings


def check_program(path, version):
    name = os.path.basename(path)
    pe = PeFile(path)
    # Stripped: no symbols (binutils leaves the table's pointer at an empty string table).
    check(pe.symbols == 0, "%s is not stripped" % name)
    debug = [s[0] for s in pe.sections if s[0].startswith(".debug")]
    check(not debug, "%s keeps debug sections %s" % (name, debug))
    check(pe.resources(14), "%s carries no icon" % name)  # RT_GROUP_ICON
    blocks = pe.resources(16)  # RT_VERSION
    check(len(blocks) == 1, "%s carries %d version resources" % (name, len(blocks)))
    file_version, product_version, strings = version_info(blocks[0])
    numbers = tuple(int(n) for n in version.split(".")) + (0,)
    check(file_version == numbers and product_version == numbers,
          "%s: version resource says %s / %s, not %s" % (name, file_version, product_version,
                                                         numbers))
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Verinox",
                "OriginalFilename": name}
    for key_name, value in expected.items():
        check(strings.get(key_name) == value,
              "%s: %s is %r, not %r" % (name, key_name, strings.get(key_name), value))
    check("Copyright" in strings.get("LegalCopyright", "") and strings.get("FileDescription"),
          "%s: no copyright or description: %r" % (name, strings))
    print("%s: version %s, %s, %s" % (name, strings["FileVersion"], strings["FileDescription"],
                                     strings["LegalCopyright"]))


# --- Wine ------------------------------------------------------------------------------------


def prepare_prefix(env):
    ready = os.path.join(PREFIX, ".verinox-desktop-ready")
    if not os.path.exists(ready):
        shutil.rmtree(PREFIX, ignore_errors=True)
        subprocess.run(["timeout", str(WINE_SECONDS), "wineboot", "-i"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        subprocess.run(["timeout", str(WINE_SECONDS), "wineserver", "-w"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fonts = os.path.join(PREFIX, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for font in FONTS:
            if os.path.exists(font):
                shutil.copy2(font, fonts)
        open(ready, "w").close()
    subprocess.run(["wineserver", "-p10"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def main():
    name = os.path.basename(ZIP)
    match = re.fullmatch(r"verinox-(\d+\.\d+\.\d+)-windows-x64\.zip", name)
    check(match, "%s is not named verinox-VERSION-windows-x64.zip" % name)
    version = match.group(1)
    top = name[:-len(".zip")]

    work = tempfile.mkdtemp(prefix="verinox-zip-check-")
    try:
        with zipfile.ZipFile(ZIP) as archive:
            names = archive.namelist()
            check(all(n.startswith(top + "/") for n in names),
                  "the zip holds files outside its folder %s/" % top)
            for wanted in FILES:
                check(top + "/" + wanted in names, "the zip has no %s" % wanted)
            archive.extractall(work)
        folder = os.path.join(work, top)
        with open(os.path.join(folder, "はじめにお読みください.txt"), "rb") as f:
            note = f.read()
        check(note.startswith(b"\xef\xbb\xbf"), "the note on getting started has no byte order mark")
        check(note.count(b"\n") == note.count(b"\r\n") > 0,
              "the note on getting started does not end its lines in CR LF")
        check(version.encode() in note, "the note on getting started does not name the version")
        for program in ("verinox.exe", "verinox-cli.exe"):
            check_program(os.path.join(folder, program), version)

        env = dict(os.environ)
        for var in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEQT_QPA_PLATFORM"):
            env.pop(var, None)
        env.update({"WINEPREFIX": PREFIX, "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d", "LC_ALL": "C.UTF-8",
                    "HOME": work})
        use(env)
        xvfb, wm = start_display()
        tool = None
        try:
            prepare_prefix(env)
            result = subprocess.run(["timeout", str(WINE_SECONDS), "wine",
                                     os.path.join(folder, "verinox-cli.exe"), "--version"],
                                    env=env, cwd=folder, capture_output=True, timeout=WINE_SECONDS)
            got = result.stdout.decode("utf-8", "replace").strip()
            check(result.returncode == 0 and got == "verinox-cli " + version,
                  "verinox-cli.exe --version: status %d, %r" % (result.returncode, got))
            print("verinox-cli.exe --version:", got)

            log = open(os.path.join(work, "verinox.log"), "w")
            tool = subprocess.Popen(["timeout", str(WINE_SECONDS), "wine",
                                     os.path.join(folder, "verinox.exe")],
                                    env=env, cwd=folder, stdout=log, stderr=subprocess.STDOUT)
            main_window = wait_for(lambda: tool.poll() is None and windows_named("^Verinox"),
                                   "verinox.exe's main window", seconds=120)[0]
            time.sleep(1.5)
            os.makedirs(SHOTS, exist_ok=True)
            shot = xsession.screenshot(os.path.join(SHOTS, "zip-main-window.png"), main_window)
            print("verinox.exe shows its main window; screenshot:", shot)
            # The window's icon is the program's (Qt's windows platform takes IDI_ICON1).
            icon = subprocess.run(["xprop", "-id", main_window, "_NET_WM_ICON"], env=env,
                                  capture_output=True, text=True, timeout=30).stdout
            check("Icon (" in icon, "verinox.exe's main window has no icon: %r" % icon[:200])
            xsession.activate(main_window, 0.5)
            key("alt+F4")
            status = wait_exit(tool, 60)
            check(status == 0, "verinox.exe ended with status %s after closing its main window"
                  % status)
            check(os.path.exists(os.path.join(folder, "verinox.ini")),
                  "verinox.exe left no settings file beside itself")
        finally:
            if tool is not None and tool.poll() is None:
                tool.kill()
                tool.wait()
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            wm.kill()
            xvfb.kill()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("check-zip: %s passed" % name)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("check-zip:", failure, file=sys.stderr)
        sys.exit(1)
