#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# Runs one Windows program under Wine for CTest (the cross build's CROSSCOMPILING_EMULATOR):
#   wine-run.sh PROGRAM.exe [ARGS...]
# The exit status is the program's. Ways Wine differs or bites, and what this script does:
# - The prefix is made once per build (VERINOX_WINEPREFIX, default: a "wineprefix" folder next
#   to the build's CMakeCache.txt above the program) under a lock; WINEPREFIX is always set, so
#   Wine never falls back to ~/.wine, which may belong to someone else.
# - Without a display, top-level windows need Wine's null graphics driver
#   (HKCU\Software\Wine\Drivers Graphics=null); the wineserver is restarted to take it.
# - WINEDEBUG=-all silences the log noise; winedbg.exe is disabled, or a crashing program hangs
#   on an invisible dialog (or passes at random).
# - Wine takes the Windows locale from LC_ALL: pinned to C.UTF-8 unless the caller sets
#   VERINOX_WINE_LC_ALL on purpose. A locale the system has not generated (Debian generates
#   none by default) is generated once with localedef into a folder beside the prefix, which
#   LOCPATH then names.
# - Wine's background processes (wineserver, services, rpcss) inherit the first program's output
#   descriptors, and CTest waits for every holder of its pipe: the program's output goes to a
#   file that is printed afterwards, and the server runs detached with its output closed.
#   One persistent wineserver (it ends VERINOX_WINESERVER_PERSIST seconds after the last
#   program) serves the whole test run. The prefix's lock descriptor is closed for every Wine
#   child, or a background process would hold the lock for good.
# - Wine refuses a prefix owned by another user: checked here, with a clear message.
# Written into the tests rather than here:
# - Wine 8 reads ProgIDs from HKEY_CLASSES_ROOT, not from HKCU\Software\Classes: the fake CAD
#   registers there.
# - "Retry later" from a busy server (the message filter) is not honoured by Wine: busy
#   handling is tested through HRESULTs the fake CAD returns.
# - The fake CAD ends carefully: it leaves the running object table, waits for its clients to
#   release what they hold, then leaves COM, so that no client call lands in a torn-down
#   apartment.
set -u

if [ $# -lt 1 ]; then
    echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

program=$1
shift

if [ -z "${VERINOX_WINEPREFIX:-}" ]; then
    dir=$(cd "$(dirname "$program")" && pwd)
    while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do
        dir=$(dirname "$dir")
    done
    [ "$dir" = "/" ] && dir=$(cd "$(dirname "$program")" && pwd)
    VERINOX_WINEPREFIX=$dir/wineprefix
fi

export WINEPREFIX=$VERINOX_WINEPREFIX
if [ -e "$WINEPREFIX" ] && [ ! -O "$WINEPREFIX" ]; then
    echo "wine-run.sh: $WINEPREFIX belongs to another user; Wine would refuse it" >&2
    exit 1
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=${VERINOX_WINE_LC_ALL:-C.UTF-8}
unset DISPLAY WAYLAND_DISPLAY

WINE=${VERINOX_WINE:-wine}
WINESERVER=${VERINOX_WINESERVER:-wineserver}
persist=${VERINOX_WINESERVER_PERSIST:-30}

start_server() {
    # Detached from every descriptor of ours, so that nothing waits for it.
    "$WINESERVER" -p"$persist" </dev/null >/dev/null 2>&1 9>&-
}

make_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/.verinox-ready" ]; then
        rm -rf "$WINEPREFIX"
        start_server
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i </dev/null >/dev/null 2>&1 9>&-
        "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
            </dev/null >/dev/null 2>&1 9>&-
        # The graphics driver is read when the server's desktop starts: restart it.
        "$WINESERVER" -k </dev/null >/dev/null 2>&1 9>&-
        "$WINESERVER" -w </dev/null >/dev/null 2>&1 9>&-
        touch "$WINEPREFIX/.verinox-ready"
    fi
    exec 9>&-
}

# LC_ALL as the system has it, or generated beside the prefix (ja_JP.UTF-8 from the locales
# package's sources).
ensure_locale() {
    if [ -z "$(LC_ALL=$LC_ALL locale 2>&1 >/dev/null)" ]; then
        return 0
    fi
    local dir="$WINEPREFIX-locales"
    mkdir -p "$dir"
    exec 8>"$dir.lock"
    flock 8
    if [ ! -d "$dir/$LC_ALL" ]; then
        local name=${LC_ALL%%.*} charset=${LC_ALL#*.}
        [ "$charset" = "$LC_ALL" ] && charset=UTF-8
        [ "$charset" = "utf8" ] && charset=UTF-8
        localedef -i "$name" -f "$charset" "$dir/$LC_ALL" </dev/null >/dev/null 2>&1 8>&- ||
            echo "wine-run.sh: cannot generate the locale $LC_ALL" >&2
    fi
    exec 8>&-
    export LOCPATH=$dir
}

if [ ! -f "$WINEPREFIX/.verinox-ready" ]; then
    make_prefix
fi
ensure_locale
start_server

# Kept beside the program: when CTest kills a hung test, what it printed is still there.
output="${program%.exe}.wine-output.txt"
"$WINE" "$program" "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
exit $status
