#!/usr/bin/env bash
# Runs a command under Wine in a copy of the build's test prefix made into a
# healthy workstation: Firebird installed and running (its stand-in's window
# and a socket on TCP 3050), the client library of its version, the stand-in
# firewall switched on with 3050 open. The copy is removed afterwards.
# Not a test: for timing by hand, e.g.
#   tests/bench/healthy_prefix.sh build/win64 tests/bench/refresh_status_bench.exe 300
# (the command's path is relative to the build folder; `--` before a shell
# command to run instead: it finds $wine and $WINEPREFIX in its environment).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
fixtures=$build/fixtures
wine=${USTAWNIK_WINE:-/usr/lib/wine/wine64}
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=-all WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/healthy-prefix.XXXXXX)
pids=()
finish() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap finish EXIT
quiet() { "$wine" "$@" >/dev/null 2>&1 </dev/null; }
dos_path() { printf 'Z:%s' "${1//\//\\}"; }

cp -a "$build/wineprefix/." "$WINEPREFIX"
quiet "$fixtures/FBServer.EXE" -a -t 0
dll=$(dos_path "$fixtures/firewall_standin.dll")
for clsid in '{304CE942-6E39-40D8-943A-B913C40C9CD4}' '{0CA545C6-37AD-4A6C-BF92-9F7610067EF5}'; do
    quiet reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$dll" /f
done
quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Enabled /t REG_DWORD /d 0xffff /f
quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Ports /t REG_MULTI_SZ /d '17:137|6:3050' /s '|' /f

root=$WINEPREFIX/drive_c/FB
mkdir -p "$root/bin" "$root/udf"
cp "$fixtures/FBServer.EXE" "$root/bin/FBServer.EXE"
cp "$fixtures/fixture_client.dll" "$root/bin/fbclient.dll"
# Every UDF library in place: a timing program carries no payloads, and a pass
# that has one to write ends at the write.
for library in ib_udf ilva_udf welna_udf zbior; do : >"$root/udf/$library.dll"; done
quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d 'C:\FB' /f
cp "$fixtures/fixture_client.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"

"$wine" "$fixtures/FBServer.EXE" -a -t 3600 >/dev/null 2>&1 </dev/null &
pids+=("$!")
"$wine" "$fixtures/port_holder.exe" 3050 3600 >/dev/null 2>&1 </dev/null &
pids+=("$!")
sleep 3

if [ "${1:-}" = "--" ]; then
    shift
    export wine
    "$@"
else
    command=$1
    shift
    "$wine" "$build/$command" "$@"
fi
