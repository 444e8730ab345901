# SPDX-License-Identifier: Apache-2.0

# Debian packages the project needs, and a function that installs the missing ones.
# Sourced by scripts/test and scripts/run.

# Building the core, the command line and the tests.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libicu-dev libgtest-dev libgmock-dev
                libbenchmark-dev)
# The desktop tool: Qt 6 Widgets, a font with Japanese glyphs for the grid, the offscreen and
# X11 platforms, and rsvg-convert, which draws the icon's images from its SVG.
GUI_PACKAGES=(qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins qt6-translations-l10n
              fonts-ipafont-gothic librsvg2-bin)
# Running the tests: an outside DXF reader, clang for the fuzzer, a virtual display, man to
# render the manual pages.
TEST_PACKAGES=(python3 python3-ezdxf clang clang-format git xvfb xauth xdotool xclip x11-utils openbox imagemagick
               man-db groff-base)
# The Windows cross build and its tests under Wine (scripts/test-windows): mingw-w64 with the
# posix thread model, GoogleTest's sources to build with it, 64-bit Wine, and the locale
# sources from which the tests generate the Japanese locale they run one test under.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 locales)
# The Windows desktop tool: Qt for mingw (scripts/qt-mingw) needs the host's Qt tools (moc, rcc,
# uic) and Japanese texts of the same version and xz for its archive; its end-to-end test under Wine a virtual
# display driven through XTEST, the clipboard, screenshots, and the fonts the prefix gets
# (IPA Gothic for Japanese, Wine's Tahoma for Latin text); rsvg-convert for the programs' icon.
WINDOWS_GUI_PACKAGES=(qt6-base-dev qt6-base-dev-tools qt6-translations-l10n xz-utils python3 xvfb xauth xdotool xclip
                      openbox imagemagick fonts-ipafont-gothic fonts-wine librsvg2-bin)
# Making the packages (scripts/package) and checking them: CPack's Debian generator works out
# the dependencies with dpkg-shlibdeps (dpkg-dev, file); lintian, desktop-file-validate and
# appstreamcli check the package and its files.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream man-db groff-base)
# Building that Qt from Debian's qt6-base source package, when no ready-made one is there.
QT_SOURCE_PACKAGES=(dpkg-dev cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev
                    qt6-base-dev-tools)

# ensure_packages PKG...: installs those of PKG that are not installed (as root, or via sudo).
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# The number of parallel build jobs.
build_jobs() {
    nproc 2>/dev/null || echo 2
}
