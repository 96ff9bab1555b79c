#!/usr/bin/env bash
# The unattended ways where nobody would close a window or answer a box,
# watched from outside, in fresh copies of the test prefix:
#   arguments  -SILENT /norestart ends with 87 and its reason in the log, and
#              no window of the program ever appears
#   share      -STATUS=FOLDER where the folder is not there (a share not up at
#              boot) ends with 1 and writes nothing anywhere
#   lookalike  --STATUS=FOLDER and an en dash before STATUS are read as
#              -STATUS=FOLDER: the report is written there
#   noinstaller  InterBase running as its services, no Firebird, no installer
#              anywhere and the download's proxy refusing: -SILENT ends with 1
#              and InterBase's services and folder are as they were
#   lock       a second -SILENT while the first switches (InterBase's service
#              slow to stop) ends at once with 1618; the first ends with 0
#   unattended_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-unattended
source "$here/state_prefix_lib.sh" "$3"
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"

# --- an unknown argument beside -SILENT -----------------------------------------
fresh_prefix arguments
start_watcher exewindows Ustawnik.exe 60
start_ustawnik arguments -SILENT /norestart
wait_exit "$program_pid" 30
[ "$exit_status" -eq 87 ] || fail "arguments: exit code $exit_status, expected 87"
sleep 0.5
stop_watcher arguments
logged 'ARGUMENTY Błędne argumenty wiersza poleceń: nieznany argument "/norestart"' ||
    fail "arguments: the log does not name the argument: $(log_file)"
logged 'Koniec, kod wyjścia 87' || fail "arguments: the log lacks the exit code"
echo "arguments: -SILENT /norestart ended with 87, no window"

# --- a report folder that is not there --------------------------------------------
drive_c="$WINEPREFIX/drive_c"
before=$(cd "$drive_c" && find . -maxdepth 1 | sort)
start_ustawnik share '-STATUS=C:\raporty'
wait_exit "$program_pid" 60
[ "$exit_status" -eq 1 ] || fail "share: exit code $exit_status, expected 1"
after=$(cd "$drive_c" && find . -maxdepth 1 | sort)
[ "$before" = "$after" ] || fail "share: something was written in C:\\: $(diff <(echo "$before") <(echo "$after"))"
[ ! -s "$work/share.out" ] || fail "share: the report went to the standard output"
logged 'Nie można zapisać raportu: folder "C:\raporty" nie istnieje albo jest niedostępny' ||
    fail "share: the log does not say why: $(log_file)"
echo "share: -STATUS=C:\\raporty (missing) ended with 1, nothing written"

# --- switches with another dash -----------------------------------------------------
mkdir -p "$drive_c/raporty"
for argument in '--STATUS=C:\raporty\' $'\xe2\x80\x93STATUS=C:\\raporty\\'; do
    rm -f "$drive_c/raporty/"*
    start_ustawnik lookalike "$argument"
    wait_exit "$program_pid" 60
    [ -n "$(find "$drive_c/raporty" -name '*.json' -size +0)" ] ||
        fail "lookalike: $argument wrote no report (exit $exit_status): $(log_file | tail -n 3)"
done
echo "lookalike: --STATUS= and an en dash wrote the report"

# --- no installer to be had ------------------------------------------------------------
fresh_prefix noinstaller
firewall 0xffff 6:3050
ib="$WINEPREFIX/drive_c/IB"
mkdir -p "$ib/bin"
cp "$fixtures/IBServer.EXE" "$fixtures/IBGuard.EXE" "$ib/bin/"
quiet reg add 'HKLM\Software\Borland\InterBase\CurrentVersion' /v RootDirectory /d 'C:\IB\' /f
quiet reg add 'HKLM\Software\Borland\InterBase\CurrentVersion' /v ServerDirectory /d 'C:\IB\bin\' /f
quiet sc create InterBaseGuardian binPath= "\"C:\\IB\\bin\\IBGuard.EXE\" -s -t 300" start= auto
quiet sc create InterBaseServer binPath= "\"C:\\IB\\bin\\IBServer.EXE\" -s -g -t 300" start= demand
quiet sc start InterBaseGuardian
wait_running noinstaller InterBaseServer
# The user's proxy names a loopback port where nothing listens: the download
# fails at once, and nothing leaves the machine.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
internet='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
quiet reg add "$internet" /v ProxyServer /d "127.0.0.1:$closed_port" /f
quiet reg add "$internet" /v ProxyEnable /t REG_DWORD /d 1 /f
mkdir -p "$work/empty"
(cd "$work/empty" && exec "$wine" "$ustawnik_exe" -SILENT >"$work/noinstaller.out" 2>"$work/noinstaller.err" </dev/null) &
program_pid=$!
started_pids+=("$program_pid")
wait_exit "$program_pid" 120
[ "$exit_status" -eq 1 ] || fail "noinstaller: exit code $exit_status, expected 1: $(log_file)"
# Nothing of InterBase was asked to stop or go: both services are still
# there, the guardian it was started by still runs.
logged 'Zatrzymanie usługi' && fail "noinstaller: a service was stopped: $(log_file)"
logged 'Usunięcie usługi' && fail "noinstaller: a service was deleted: $(log_file)"
for service in InterBaseGuardian InterBaseServer; do
    "$wine" sc query "$service" 2>/dev/null </dev/null | grep -q SERVICE_NAME ||
        fail "noinstaller: $service is gone: $("$wine" sc query "$service" 2>&1 </dev/null | tr -d '\r')"
done
"$wine" sc query InterBaseGuardian 2>/dev/null </dev/null | grep -q RUNNING ||
    fail "noinstaller: InterBase's guardian does not run any more"
[ -f "$ib/bin/IBServer.EXE" ] || fail "noinstaller: InterBase's folder was moved: $(ls "$WINEPREFIX/drive_c")"
[ -z "$(find "$WINEPREFIX/drive_c" -maxdepth 1 -iname 'IB?*')" ] || fail "noinstaller: a folder was set aside: $(ls "$WINEPREFIX/drive_c")"
logged 'Błąd przerwał pracę: Pobieranie instalatora serwera Firebird nie powiodło się.' ||
    fail "noinstaller: the log does not say why: $(log_file)"
logged 'Koniec, kod wyjścia 1' || fail "noinstaller: the log lacks the exit code"
quiet sc stop InterBaseGuardian || true
echo "noinstaller: -SILENT ended with 1; InterBase's services were neither stopped nor deleted, its folder is in place"

# --- two copies that would change the workstation ----------------------------------
interbase_workstation lock "-d 6"
start_watcher exewindows Ustawnik.exe 120
start_ustawnik first -SILENT
first_pid=$program_pid
# Once the first stops InterBase's guardian, it holds the workstation.
for _ in $(seq 1 300); do
    logged 'Zatrzymanie usługi' && break
    "$wine" sc query InterBaseGuardian 2>/dev/null </dev/null | grep -q STOP_PENDING && break
    sleep 0.1
done
kill -0 "$first_pid" 2>/dev/null || fail "lock: the first copy ended before the second could start"
start=$(now)
start_ustawnik second -SILENT
wait_exit "$program_pid" 30
second_time=$(seconds_since "$start")
# A Unix parent sees only the low byte of the exit code: 1618 & 255 = 82;
# the full code is in the log.
[ "$exit_status" -eq $((1618 & 255)) ] || fail "lock: the second copy ended with $exit_status, expected 1618 (82)"
kill -0 "$first_pid" 2>/dev/null || fail "lock: the first copy ended before the second did: the test proves nothing"
wait_exit "$first_pid" 120
[ "$exit_status" -eq 0 ] || fail "lock: the first copy ended with $exit_status: $(log_file)"
stop_watcher lock
logged 'SILENT Inna kopia programu zmienia teraz to stanowisko: nic nie zostało zmienione' ||
    fail "lock: the second copy's refusal is not in the log: $(log_file)"
logged 'Koniec, kod wyjścia 1618' || fail "lock: the log lacks 1618"
echo "lock: the second -SILENT ended with 1618 in ${second_time} s while the first switched; the first ended with 0"
echo "unattended: all checks passed"
