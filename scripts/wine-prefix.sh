#!/usr/bin/env bash
# The build folder's own Wine prefix, never the user's.
#   wine-prefix.sh init               create and configure the prefix once
#   wine-prefix.sh start KEEPWARM.EXE  init, then keep its wineserver warm
#   wine-prefix.sh stop               stop this prefix's wineserver
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the build folder}"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=${USTAWNIK_WINE:-/usr/lib/wine/wine64}
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}

init() {
    [ -f "$WINEPREFIX/.ustawnik-ready" ] && return 0
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Wine's helper processes keep the first call's output open: never a pipe here.
    "$wine" wineboot -i >/dev/null 2>&1 </dev/null
    # A crash exits instead of waiting in a dialog; without a window manager,
    # unmanaged windows close at once and carry Wine's own title bar.
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
    "$wineserver" -w
    touch "$WINEPREFIX/.ustawnik-ready"
}

case "${1:-}" in
init) init ;;
start)
    init
    # A process that only sleeps keeps the wineserver and its services alive
    # between test programs, detached from ctest's pipes.
    setsid "$wine" "$2" >/dev/null 2>&1 </dev/null &
    # One call that waits: when it returns, the session and its services run,
    # started here with no output attached, not by the first test.
    "$wine" reg query 'HKCU\Software\Wine' >/dev/null 2>&1 </dev/null || true
    ;;
stop) "$wineserver" -k 2>/dev/null || true ;;
*) echo "usage: $0 init|start KEEPWARM.EXE|stop" >&2; exit 2 ;;
esac
