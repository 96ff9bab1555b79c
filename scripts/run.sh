#!/usr/bin/env bash
# Sets up, builds and starts the program under Wine. With a display the window
# opens for use; with none it runs on a virtual display, saves a screenshot of
# the main window and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh
build=$root/build/win64
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target Ustawnik wintool

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
scripts/wine-prefix.sh init
wine=/usr/lib/wine/wine64

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$wine" "$build/Ustawnik.exe" "$@"
fi

screenshot=${USTAWNIK_SCREENSHOT:-$build/screenshot-main.png}
xvfb-run -a -s "-screen 0 1024x768x24" scripts/screenshot-main.sh "$build" "$screenshot"
echo "screenshot of the main window: $screenshot"
