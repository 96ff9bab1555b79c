#!/usr/bin/env bash
# The automatic configuration end to end: InterBase installed and running as
# stand-in services of Wine's service manager, Firebird installed beside it.
#   window   the button pressed in the real window, every question answered
#            Yes; InterBase's services take 10 s to stop, reporting no wait
#            hint and a still check point; the progress window is
#            photographed 5 s into that wait, and the success box must be
#            its own; the time from the click to the success box is printed
#   auto     the same workstation through -AUTO, its boxes answered from
#            outside, with Firebird's services running too and as slow to
#            stop; a client library of another version is replaced
#   held     Firebird's server service held open by another program (as an
#            open Services console holds it): the error box explains, nothing
#            is reported done; with the program closed, a second run switches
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

# workstation NAME IB_STOP [FB_STOP]: a fresh copy of the test prefix with
# InterBase installed and running as services that stop with the stand-in
# options IB_STOP, and Firebird installed: stopped and without services, or,
# given FB_STOP, running as its services that stop with those options.
workstation() {
    interbase_workstation "$1" "$2"
    [ -n "${3:-}" ] || return 0
    quiet sc create FirebirdGuardianDefaultInstance binPath= "\"C:\\FB\\bin\\FBGuard.EXE\" -s $3 -t 300" start= auto
    quiet sc create FirebirdServerDefaultInstance binPath= "\"C:\\FB\\bin\\FBServer.EXE\" -s -g $3 -t 300" start= demand
    quiet sc start FirebirdGuardianDefaultInstance
    wait_running "$1" FirebirdServerDefaultInstance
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

verdict() {
    wintool list "$title" || return 1
    awk -F'\t' '$1 == "Static" && ($4 == "OK" || $4 == "Problem z konfiguracją") { print $4 }' "$work/wintool.out" | head -n 1
}

# --- the button in the window -------------------------------------------------
workstation window "-d 10 -n"
cp "$WINEPREFIX/drive_c/FB/bin/fbclient.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"
start_ustawnik window
wait_for_main_window 30
[ "$(verdict)" = "Problem z konfiguracją" ] || fail "window: InterBase runs, yet the verdict is \"$(verdict)\""
start=$(now)
wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "window: cannot press the button"
answer Pytanie 6 "Na komputerze wykryto działający serwer Interbase." 20
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Interbase." 20
switch_start=$(now)
progress="Trwa przełączanie serwera..."
wintool wait "$progress" 10 || fail "window: no progress window"
# InterBase takes 10 s to stop: 5 s into that wait the window must still be
# drawn, its heading on it.
sleep 5
wintool rect "$progress" || fail "window: the progress window went too soon"
read -r x y w h <"$work/wintool.out"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$screenshot" 2>/dev/null || fail "no screenshot"
darkest=$(convert "$screenshot" -crop "$((w - 8))x$((h / 5))+4+4" -colorspace Gray -format '%[fx:minima]' info:)
awk -v d="$darkest" 'BEGIN { exit !(d < 0.3) }' || fail "window: no heading text on the progress window 5 s into the wait (darkest $darkest)"
# ...and answer the system: its text comes back through its own window procedure.
wintool owned "$title" || fail "window: cannot list the main window's windows"
grep -qF "$(printf 'TFoWaiting\t%s' "$progress")" "$work/wintool.out" ||
    fail "window: the progress window does not answer 5 s into the wait: $(tr '\n' ' ' <"$work/wintool.out")"
wintool watch Informacja 60 >/dev/null && fail "window: no success box within 60 s"
box_time=$(seconds_since "$start")
# The box is the progress window's own: a click on that window leaves it in front.
wintool owner Informacja || fail "window: the success box went at once"
owner=$(cut -f1 "$work/wintool.out")
[ "$owner" = "$progress" ] || fail "window: the success box is owned by \"$owner\", not the progress window"
wintool rect "$progress" && read -r x y w h <"$work/wintool.out" &&
    wintool click "$progress" $((x + w / 2)) $((y + h - 10)) || fail "window: cannot click the progress window"
answer Informacja 1 "Aktywny serwer został zmieniony" 10
switch_time=$(seconds_since "$switch_start")
for _ in $(seq 1 100); do
    [ "$(verdict)" = OK ] && break
    sleep 0.1
done
click_to_ok=$(seconds_since "$start")
[ "$(verdict)" = OK ] || fail "window: the verdict after the switch is \"$(verdict)\""
wintool gone "$progress" 0 || fail "window: the progress window outlived the switch"
expect_switched window
close_window
echo "window: click to the success box ${box_time} s (InterBase takes 10 s to stop, hint 0); last answer to the box answered ${switch_time} s; click to verdict OK ${click_to_ok} s; progress window 5 s into the wait in $screenshot"

# --- the automatic way ----------------------------------------------------------
workstation auto "-d 0" "-d 10 -n"
cp "$fixtures/IBServer.EXE" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"  # not a library of Firebird's version
start=$(now)
start_ustawnik auto -AUTO
answer Pytanie 6 "Na komputerze wykryto działający serwer Interbase." 30
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Interbase." 20
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Firebird." 20
switch_start=$(now)
answer Informacja 1 "Aktywny serwer został zmieniony" 90
switch_time=$(seconds_since "$switch_start")
wait_exit "$program_pid" 30
[ "$exit_status" -eq 0 ] || fail "auto: exit status $exit_status"
expect_switched auto
cmp -s "$WINEPREFIX/drive_c/FB/bin/fbclient.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll" ||
    fail "auto: gds32.dll is not Firebird's client library"
echo "auto: switched in ${switch_time} s after the last answer (Firebird's services take 10 s to stop, hint 0); whole run $(seconds_since "$start") s"

# --- a service held open by another program -------------------------------------
workstation held "-d 0" "-d 0"
gds32="$WINEPREFIX/drive_c/windows/system32/gds32.dll"
cp "$fixtures/IBServer.EXE" "$gds32"
# As an open Services console: FBGuard.EXE's window class is no server's, so
# the switch does not close it.
WINEDEBUG=-all "$wine" "C:\\FB\\bin\\FBGuard.EXE" -a -o FirebirdServerDefaultInstance -t 200 >/dev/null 2>&1 </dev/null &
holder_pid=$!
started_pids+=("$holder_pid")
wintool watch "Firebird Guardian" 20 && fail "held: the program holding the service did not start"
start_ustawnik held
wait_for_main_window 30
wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "held: cannot press the button"
answer Pytanie 6 "Na komputerze wykryto działający serwer Interbase." 20
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Interbase." 20
answer Uwaga 6 "Upewnij się, że żaden program nie korzysta z serwera Firebird." 20
wintool answer Ustawnik 1 60 || fail "held: no error box within 60 s"
grep -qF "Nie można utworzyć usługi FirebirdServerDefaultInstance." "$work/wintool.out" ||
    fail "held: the error box says: $(tr '\n' ' ' <"$work/wintool.out")"
grep -qF "(zwykle konsola Usługi)" "$work/wintool.out" || fail "held: the error box gives no advice: $(tr '\n' ' ' <"$work/wintool.out")"
wintool gone "Trwa przełączanie serwera..." 5 || fail "held: the progress window outlived the failed switch"
wintool watch Informacja 1 >/dev/null || fail "held: a success box after the failed switch"
cmp -s "$fixtures/IBServer.EXE" "$gds32" || fail "held: gds32.dll changed by a switch that failed"
service_exists FirebirdGuardianDefaultInstance && fail "held: a guardian left without its server"
# The program holding the service closed, the configuration runs again.
wintool close "Firebird Guardian" || fail "held: cannot close the holder"
wait_exit "$holder_pid" 15
wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "held: cannot press the button again"
answer Pytanie 6 "Należy uruchomić serwer Firebird." 20
answer Informacja 1 "Aktywny serwer został zmieniony" 60
expect_switched held
close_window
echo "held: the error box explained; after the holder closed, the second run switched"
echo "switch: all checks passed"
