#!/usr/bin/env bash
# The automatic configuration end to end: InterBase installed and running as
# stand-in services of Wine's service manager, Firebird installed beside it.
#   window   the button pressed in the real window, every question answered
#            Yes; the progress window is photographed while InterBase stops
#   auto     the same workstation through -AUTO, its boxes answered from
#            outside; a client library of another version is replaced
# Afterwards: no InterBase service, Firebird's two services with their command
# lines, Firebird running, InterBase's folder moved aside.
#   switch_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR [SCREENSHOT.png]
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-switch
source "$here/state_prefix_lib.sh" "$3"
screenshot=${4:-$work/screenshot-waiting.png}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
services_key='HKLM\System\CurrentControlSet\Services'
known_wine_errors=()

# workstation NAME: a fresh copy of the test prefix with Firebird installed
# (stopped, no services) and InterBase installed and running as services.
workstation() {
    fresh_prefix "$1"
    firewall 0xffff 6:3050

    local fb="$WINEPREFIX/drive_c/FB" ib="$WINEPREFIX/drive_c/IB"
    mkdir -p "$fb/bin" "$fb/udf" "$ib/bin"
    cp "$fixtures/FBServer.EXE" "$fixtures/FBGuard.EXE" "$fb/bin/"
    cp "$fixtures/fixture_client.dll" "$fb/bin/fbclient.dll"
    : >"$fb/udf/ib_udf.dll"
    cp "$fixtures/IBServer.EXE" "$fixtures/IBGuard.EXE" "$ib/bin/"
    quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d 'C:\FB' /f
    quiet reg add 'HKLM\Software\Borland\InterBase\CurrentVersion' /v RootDirectory /d 'C:\IB\' /f
    quiet reg add 'HKLM\Software\Borland\InterBase\CurrentVersion' /v ServerDirectory /d 'C:\IB\bin\' /f
    # InterBase as its installer leaves it; stopping takes its guardian a moment.
    quiet sc create InterBaseGuardian binPath= "\"C:\\IB\\bin\\IBGuard.EXE\" -s -d ${2:-0} -t 300" start= auto
    quiet sc create InterBaseServer binPath= "\"C:\\IB\\bin\\IBServer.EXE\" -s -g -t 300" start= demand
    quiet sc start InterBaseGuardian
    # The servers' socket on TCP 3050: Wine's listener table names no process
    # for it (its server holds every listening socket), so the diagnosis
    # cannot tell it from the server's own and says nothing of it.
    "$wine" "$fixtures/port_holder.exe" 3050 300 >/dev/null 2>&1 </dev/null &
    started_pids+=("$!")
    local i
    for i in $(seq 1 100); do
        "$wine" sc query InterBaseServer 2>/dev/null </dev/null | grep -q RUNNING && return 0
        sleep 0.1
    done
    fail "$1: the InterBase stand-in services did not start"
}

service_value() {  # service_value NAME VALUE: the data of a value of the service's key
    "$wine" reg query "$services_key\\$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' |
        awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

service_exists() { "$wine" reg query "$services_key\\$1" >/dev/null 2>&1 </dev/null; }

answer() {  # answer TITLE BUTTON EXPECTED_TEXT_START SECONDS
    wintool answer "$1" "$2" "$4" || fail "no box \"$1\" within $4 s"
    head -n 1 "$work/wintool.out" | grep -qF -- "$3" || fail "box \"$1\" says: $(head -n 1 "$work/wintool.out")"
}

# The state a finished switch leaves, whichever way it was started.
expect_switched() {
    local name
    for name in InterBaseGuardian InterBaseServer; do
        service_exists "$name" && fail "$1: service $name still exists"
    done
    expect "$1" "guardian command line" "$(service_value FirebirdGuardianDefaultInstance ImagePath)" '"C:\FB\Bin\FBGuard.EXE" -s'
    expect "$1" "server command line" "$(service_value FirebirdServerDefaultInstance ImagePath)" '"C:\FB\Bin\FBServer.EXE" -s -g'
    expect "$1" "guardian start type" "$(service_value FirebirdGuardianDefaultInstance Start)" 0x2
    expect "$1" "server start type" "$(service_value FirebirdServerDefaultInstance Start)" 0x3
    expect "$1" "service type" "$(service_value FirebirdServerDefaultInstance Type)" 0x110
    expect "$1" "display name" "$(service_value FirebirdGuardianDefaultInstance DisplayName)" FirebirdGuardianDefaultInstance
    "$wine" sc query FirebirdServerDefaultInstance 2>/dev/null </dev/null | grep -q RUNNING ||
        fail "$1: Firebird's server service does not run"
    [ -d "$WINEPREFIX/drive_c/IB_" ] && [ ! -e "$WINEPREFIX/drive_c/IB" ] || fail "$1: InterBase's folder not moved aside"
}

expect() {  # expect STATE WHAT ACTUAL EXPECTED
    [ "$3" = "$4" ] || fail "$1: $2 is \"$3\", expected \"$4\""
}

close_window() {
    wintool close "$title" || fail "cannot close the window"
    wait_exit "$program_pid" 10
    [ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
}

verdict() {
    wintool list "$title" || return 1
    awk -F'\t' '$1 == "Static" && ($4 == "OK" || $4 == "Problem z konfiguracją") { print $4 }' "$work/wintool.out" | head -n 1
}

# --- the button in the window -------------------------------------------------
workstation window 2
cp "$WINEPREFIX/drive_c/FB/bin/fbclient.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"
start_ustawnik window
wait_for_main_window 30
[ "$(verdict)" = "Problem z konfiguracją" ] || fail "window: InterBase runs, yet the verdict is \"$(verdict)\""
start=$(now)
wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "window: cannot press the button"
answer Pytanie 6 "Na komputerze wykryto działający serwer Interbase." 20
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Interbase." 20
switch_start=$(now)
wintool wait "Trwa przełączanie serwera..." 10 || fail "window: no progress window"
sleep 0.5
wintool rect "Trwa przełączanie serwera..." || fail "window: the progress window went too soon"
read -r x y w h <"$work/wintool.out"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$screenshot" 2>/dev/null || fail "no screenshot"
answer Informacja 1 "Aktywny serwer został zmieniony" 60
switch_time=$(seconds_since "$switch_start")
for _ in $(seq 1 100); do
    [ "$(verdict)" = OK ] && break
    sleep 0.1
done
click_to_ok=$(seconds_since "$start")
[ "$(verdict)" = OK ] || fail "window: the verdict after the switch is \"$(verdict)\""
wintool gone "Trwa przełączanie serwera..." 0 || fail "window: the progress window outlived the switch"
expect_switched window
close_window
echo "window: switched in ${switch_time} s after the last answer (InterBase's guardian takes 2 s to stop); click to verdict OK ${click_to_ok} s; progress window in $screenshot"

# --- the automatic way ----------------------------------------------------------
workstation auto 0
cp "$fixtures/IBServer.EXE" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"  # not a library of Firebird's version
start=$(now)
start_ustawnik auto -AUTO
answer Pytanie 6 "Na komputerze wykryto działający serwer Interbase." 30
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Interbase." 20
switch_start=$(now)
answer Informacja 1 "Aktywny serwer został zmieniony" 60
switch_time=$(seconds_since "$switch_start")
wait_exit "$program_pid" 30
[ "$exit_status" -eq 0 ] || fail "auto: exit status $exit_status"
expect_switched auto
cmp -s "$WINEPREFIX/drive_c/FB/bin/fbclient.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll" ||
    fail "auto: gds32.dll is not Firebird's client library"
echo "auto: switched in ${switch_time} s after the last answer; whole run $(seconds_since "$start") s"
echo "switch: all checks passed"
