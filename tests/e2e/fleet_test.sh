#!/usr/bin/env bash
# Many workstations end to end, in fresh copies of the test prefix, each run
# watched from outside for any visible window of Ustawnik.exe:
#   silent    InterBase installed and running as stand-in services, Firebird
#             installed beside it: -SILENT switches with no window at any
#             time, exit 0, the default action log naming each step
#   bare      nothing installed, the installer stand-in in the current folder:
#             -SILENT starts its checked copy from the administrators' folder
#             with the silent switches, waits for it, logs its exit code (3)
#             and ends with 1
#   status    -STATUS=FOLDER\ on both states: the file parses as JSON and its
#             verdict is the one the window shows, as is that of -STATUS to a
#             redirected standard output; -STATUS is timed against the window's
#             start-up in the same run
#   fleet_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR INSTALLER_STANDIN.EXE
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-fleet
source "$here/state_prefix_lib.sh" "$3"
standin=${4:?the installer stand-in}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
services_key='HKLM\System\CurrentControlSet\Services'
known_wine_errors=()

# workstation_interbase NAME: Firebird installed (stopped, no services),
# InterBase installed and running as services, its server as gds32.dll.
workstation_interbase() {
    interbase_workstation "$1"
    cp "$fixtures/IBServer.EXE" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"
}

# Watches for any visible window of the program for as long as it runs.
watch_for_windows() { start_watcher exewindows Ustawnik.exe 300; }

service_value() {
    "$wine" reg query "$services_key\\$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' |
        awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

verdict() {
    wintool list "$title" || return 1
    awk -F'\t' '$1 == "Static" && ($4 == "OK" || $4 == "Problem z konfiguracją") { print $4 }' "$work/wintool.out" | head -n 1
}

# status_against_window NAME EXPECTED_CODE: the report in a folder and the
# window's verdict on the same state; the report's time against the window's.
status_against_window() {
    local reports="$WINEPREFIX/drive_c/raporty" start status_time window_time shown
    mkdir -p "$reports"
    start=$(now)
    start_ustawnik "status-$1" '-STATUS=C:\raporty\' '-LOG=C:\raporty\status.log'
    wait_exit "$program_pid" 60
    status_time=$(seconds_since "$start")
    [ "$exit_status" -eq "$2" ] || fail "status $1: exit code $exit_status, expected $2"
    local files=("$reports"/*.json)
    [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || fail "status $1: no single report in the folder"
    local reported
    reported=$(python3 -c 'import json, sys; r = json.load(open(sys.argv[1], encoding="utf-8")); print(r["verdict"])' "${files[0]}") ||
        fail "status $1: the report does not parse as JSON"
    ls "$reports" | grep -q '\.tmp$' && fail "status $1: a temporary file was left"
    # Without a path the report goes to the standard output it was given.
    start_ustawnik "stdout-$1" -STATUS
    wait_exit "$program_pid" 60
    [ "$exit_status" -eq "$2" ] || fail "status $1 to standard output: exit code $exit_status"
    [ "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["verdict"])' "$work/stdout-$1.out")" = "$reported" ] ||
        fail "status $1: the report on standard output differs: $(head -c 300 "$work/stdout-$1.out")"
    start=$(now)
    start_ustawnik "window-$1"
    wait_for_main_window 60
    window_time=$(seconds_since "$start")
    shown=$(verdict)
    [ "$shown" = "$reported" ] || fail "status $1: the report says \"$reported\", the window \"$shown\""
    wintool close "$title" || fail "status $1: cannot close the window"
    wait_exit "$program_pid" 10
    echo "status $1: \"$reported\" as the window shows; -STATUS start to exit ${status_time} s, window start to visible ${window_time} s"
}

# --- -SILENT where InterBase runs ---------------------------------------------
workstation_interbase silent
watch_for_windows
start=$(now)
start_ustawnik silent -SILENT
wait_exit "$program_pid" 120
[ "$exit_status" -eq 0 ] || fail "silent: exit code $exit_status: $(log_file)"
stop_watcher silent
for name in InterBaseGuardian InterBaseServer; do
    "$wine" reg query "$services_key\\$name" >/dev/null 2>&1 </dev/null && fail "silent: service $name still exists"
done
[ "$(service_value FirebirdGuardianDefaultInstance ImagePath)" = '"C:\FB\Bin\FBGuard.EXE" -s' ] ||
    fail "silent: Firebird's guardian service is not in place"
"$wine" sc query FirebirdServerDefaultInstance 2>/dev/null </dev/null | grep -q RUNNING ||
    fail "silent: Firebird's server service does not run"
expect_logged silent "SILENT Start: wersja" "SILENT Pierwsza diagnoza: Problem z konfiguracją" \
    "Komunikat \"Pytanie\": \"Na komputerze wykryto działający serwer Interbase." \
    "Czy kontynuować zamknięcie serwera Interbase?\", odpowiedź: Tak" "Zatrzymanie usługi InterBaseGuardian: powiodło się" \
    "Usunięcie usługi InterBaseServer: powiodło się" \
    "Utworzenie usługi FirebirdGuardianDefaultInstance" "Utworzenie usługi FirebirdServerDefaultInstance" \
    "Uruchomienie usługi FirebirdGuardianDefaultInstance: powiodło się" \
    "Przeniesienie folderu C:\\IB do C:\\IB_: powiodło się" "gds32.dll" \
    "Ostatnia diagnoza: OK" "Koniec, kod wyjścia 0"
echo "silent: switched with no window in $(seconds_since "$start") s, exit 0"
status_against_window configured 0

# --- -SILENT on a bare workstation, the installer in the current folder --------
fresh_prefix bare
firewall 0xffff 6:3050
mkdir -p "$work/current"
cp "$standin" "$work/current/firebird-2.5.1.exe"
record=$work/record.txt
rm -f "$record"
export USTAWNIK_INSTALLER_RECORD USTAWNIK_INSTALLER_RUN_MS=1500 USTAWNIK_INSTALLER_EXIT_CODE=3
USTAWNIK_INSTALLER_RECORD=$(dos_path "$record")
watch_for_windows
start=$(now)
(cd "$work/current" && exec "$wine" "$ustawnik_exe" -SILENT >"$work/bare.out" 2>"$work/bare.err" </dev/null) &
program_pid=$!
started_pids+=("$program_pid")
wait_exit "$program_pid" 120
run_time=$(seconds_since "$start")
unset USTAWNIK_INSTALLER_RUN_MS USTAWNIK_INSTALLER_EXIT_CODE
[ "$exit_status" -eq 1 ] || fail "bare: exit code $exit_status, expected 1 (the stand-in ends with 3): $(log_file)"
stop_watcher bare
[ -f "$record" ] && tr -d '\r' <"$record" |
    grep -qF $'C:\\ProgramData\\Ustawnik\\instalator\\firebird-2.5.1.exe\t/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /COPYFBCLIENT /LOG=C:\\ProgramData\\Ustawnik\\instalator.log' ||
    fail "bare: the installer was not started with its switches: $(cat "$record" 2>/dev/null)"
awk -v t="$run_time" 'BEGIN { exit !(t >= 1.5) }' || fail "bare: ended after $run_time s, before the installer did"
expect_logged bare "Komunikat \"Pytanie\": \"Program zainstaluje serwer Firebird." \
    "Uruchomienie instalatora C:\\ProgramData\\Ustawnik\\instalator\\firebird-2.5.1.exe z przełącznikami \"/VERYSILENT" \
    "Instalator C:\\ProgramData\\Ustawnik\\instalator\\firebird-2.5.1.exe zakończył pracę z kodem 3" \
    "Koniec, kod wyjścia 1"
echo "bare: the installer was started and waited for (${run_time} s), exit 1"
status_against_window bare 2
echo "fleet: all checks passed"
