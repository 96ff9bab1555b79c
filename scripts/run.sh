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
cmake --build "$build" -j "$(nproc)" --target Ustawnik wintool fixture_firewall

# A prefix of its own, apart from the tests'. Wine lists no open ports of its
# firewall, so the stand-in firewall objects answer instead: switched on, with
# TCP 3050 open.
export WINEPREFIX=$build/wineprefix-run WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
scripts/wine-prefix.sh init
wine=/usr/lib/wine/wine64
quiet() { "$wine" "$@" >/dev/null 2>&1 </dev/null; }
standin="Z:${build//\//\\}\\fixtures\\firewall_standin.dll"
for clsid in '{304CE942-6E39-40D8-943A-B913C40C9CD4}' '{0CA545C6-37AD-4A6C-BF92-9F7610067EF5}'; do
    quiet reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$standin" /f
done
quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Enabled /t REG_DWORD /d 0xffff /f
quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Ports /t REG_MULTI_SZ /d 6:3050 /f
# The session ends here: started without a display, it could make no windows.
/usr/lib/wine/wineserver -w

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$wine" "$build/Ustawnik.exe" "$@"
fi

screenshot=${USTAWNIK_SCREENSHOT:-$build/screenshot-main.png}
xvfb-run -a -s "-screen 0 1024x768x24" scripts/screenshot-main.sh "$build" "$screenshot"
echo "screenshot of the main window: $screenshot"
