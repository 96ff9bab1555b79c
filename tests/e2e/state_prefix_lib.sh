# Workstation states in fresh copies of the test prefix, for end-to-end scripts
# that change the prefix (sourced after e2e_lib.sh):
#   source state_prefix_lib.sh FIXTURES_DIR
# Each state lives in its own copy, removed when the next one starts and on exit.
fixtures=${1:?fixtures folder}
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
base_prefix=$WINEPREFIX
fw_mgr='{304CE942-6E39-40D8-943A-B913C40C9CD4}'
fw_open_port='{0CA545C6-37AD-4A6C-BF92-9F7610067EF5}'

dos_path() { printf 'Z:%s' "${1//\//\\}"; }
quiet() { "$wine" "$@" >/dev/null 2>&1 </dev/null; }

# Stops the current state's prefix and removes it: a booted prefix is large.
stop_state_prefix() {
    [ "$WINEPREFIX" = "$base_prefix" ] && return 0
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX" || true
    export WINEPREFIX=$base_prefix
}
trap 'cleanup; stop_state_prefix' EXIT

# fresh_prefix NAME: a copy of the booted test prefix, its desktop started
# with no output attached, the stand-in firewall objects in place of Wine's.
fresh_prefix() {
    stop_state_prefix
    export WINEPREFIX="$work/prefix-$1"
    rm -rf "$WINEPREFIX"
    cp -a "$base_prefix" "$WINEPREFIX"
    quiet "$fixtures/FBServer.EXE" -a -t 0
    local dll
    dll=$(dos_path "$fixtures/firewall_standin.dll")
    quiet reg add "HKLM\\Software\\Classes\\CLSID\\$fw_mgr\\InprocServer32" /ve /d "$dll" /f
    quiet reg add "HKLM\\Software\\Classes\\CLSID\\$fw_open_port\\InprocServer32" /ve /d "$dll" /f
}

# firewall ENABLED PORTS...: the stand-in's state; a port is PROTOCOL:PORT.
firewall() {
    local enabled=$1
    shift
    quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Enabled /t REG_DWORD /d "$enabled" /f
    quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Ports /t REG_MULTI_SZ /d "$(IFS='|'; echo "$*")" /s '|' /f
}
