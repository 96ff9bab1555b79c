#!/usr/bin/env bash
# The installer when nobody is at the machine, and a file that is not the
# known installer, on a bare workstation in a fresh copy of the test prefix.
# The prefix's user has no proxy setting of its own (as SYSTEM has none); the
# machine's WinHTTP proxy points at a loopback proxy that serves the stand-in.
#   foreign   -SILENT in a folder holding a foreign firebird-2.5.1.exe: it is
#             never started, the log says why; the download (through the
#             machine's proxy) is started from C:\ProgramData\Ustawnik\
#             instalator, in that folder, with the silent switches and the
#             setup log's place; the stand-in ends with 0, installs nothing:
#             exit 2
#   restart   -SILENT again, the stand-in ending with 8: exit 3010, the kept
#             checked copy started without a download
#   window    the window in the same folder: the link brings the question
#             ending "Uruchomić mimo to?"; Yes starts the foreign copy from
#             the administrators' folder with the window's switches
#   silent_installer_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR STANDIN.EXE PROXY.PY
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-silent-installer
source "$here/state_prefix_lib.sh" "$3"
standin=${4:?the installer stand-in whose digest the program carries}
proxy_py=${5:?http_proxy.py}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
internet='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
proxy_dir=$work/proxy
record=$work/record.txt
current=$work/current
admin='C:\ProgramData\Ustawnik\instalator'
silent_switches='/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /COPYFBCLIENT /LOG=C:\ProgramData\Ustawnik\instalator.log'

export USTAWNIK_INSTALLER_RECORD USTAWNIK_INSTALLER_RECORD_FOLDER=1
USTAWNIK_INSTALLER_RECORD=$(dos_path "$record")

trap 'cleanup; python3 "$proxy_py" stop "$proxy_dir"; stop_state_prefix' EXIT

records() { [ -f "$record" ] && tr -d '\r' <"$record" || true; }

run_silent() {  # run_silent NAME: -SILENT from the current folder; its status in $exit_status
    rm -f "$record"
    (cd "$current" && exec "$wine" "$ustawnik_exe" -SILENT >"$work/$1.out" 2>"$work/$1.err" </dev/null) &
    program_pid=$!
    started_pids+=("$program_pid")
    wait_exit "$program_pid" 120
}

fresh_prefix silent
firewall 0xffff 6:3050
quiet reg delete "$internet" /v ProxyServer /f || true
quiet reg delete "$internet" /v ProxyEnable /f || true
python3 "$proxy_py" start "$proxy_dir" "$standin"
port=$(cat "$proxy_dir/port")
wintool winhttpproxy "127.0.0.1:$port" || fail "cannot set the machine's proxy"
mkdir -p "$current"
# The stand-in with bytes of its own at the end: it runs, but it is not the
# file whose digest the program knows.
cp "$standin" "$current/firebird-2.5.1.exe"
printf 'not the maker\047s file' >>"$current/firebird-2.5.1.exe"
cp "$current/firebird-2.5.1.exe" "$work/foreign.exe"

# --- -SILENT: the foreign file is never started, the download is ------------
run_silent foreign
[ "$exit_status" -eq 2 ] || fail "foreign: exit code $exit_status, expected 2: $(log_file)"
expected="$admin\\firebird-2.5.1.exe	$silent_switches	$admin"
[ "$(records)" = "$expected" ] || fail "foreign: started $(records), expected $expected"
cmp -s "$standin" "$WINEPREFIX/drive_c/ProgramData/Ustawnik/instalator/firebird-2.5.1.exe" ||
    fail "foreign: the file in the administrators' folder is not the downloaded installer"
cmp -s "$work/foreign.exe" "$current/firebird-2.5.1.exe" || fail "foreign: the current folder's file was changed"
grep -q "^GET http://download.invalid:80/_fb_files/firebird-2.5.1.exe HTTP/1.1" "$proxy_dir/requests.log" ||
    fail "foreign: the machine's proxy saw no download: $(cat "$proxy_dir/requests.log" 2>/dev/null)"
expect_logged foreign "Komunikat \"Pytanie\": \"Plik \"Z:${current//\//\\}\\firebird-2.5.1.exe\" nie jest instalatorem serwera Firebird znanym programowi: jego suma kontrolna SHA-256 jest inna niż oczekiwana.\\rUruchomić mimo to?\", odpowiedź: Nie" \
    "Komunikat \"Pytanie\": \"Czy chcesz pobrać serwer Firebird z internetu?\", odpowiedź: Tak" \
    "Pobieranie http://download.invalid/_fb_files/firebird-2.5.1.exe: serwer proxy komputera (WinHTTP) 127.0.0.1:$port" \
    "Uruchomienie instalatora $admin\\firebird-2.5.1.exe z przełącznikami \"$silent_switches\"" \
    "Instalator $admin\\firebird-2.5.1.exe zakończył pracę z kodem 0" \
    "Ostatnia diagnoza: Problem z konfiguracją" "Koniec, kod wyjścia 2"
echo "foreign: not started; the download ran from $admin with the silent switches, exit 2"

# --- -SILENT with an installer that asks for a restart first ----------------
requests_before=$(wc -l <"$proxy_dir/requests.log")
export USTAWNIK_INSTALLER_EXIT_CODE=8
run_silent restart
unset USTAWNIK_INSTALLER_EXIT_CODE
# The Unix side sees the low byte of the exit code only (3010 % 256 = 194);
# the log has it whole.
[ "$exit_status" -eq $((3010 % 256)) ] || fail "restart: exit status $exit_status, expected 3010's low byte: $(log_file)"
[ "$(records)" = "$expected" ] || fail "restart: started $(records)"
[ "$(wc -l <"$proxy_dir/requests.log")" -eq "$requests_before" ] || fail "restart: downloaded again"
expect_logged restart "zakończył pracę z kodem 8 (instalacji nie można wykonać przed ponownym uruchomieniem komputera)" \
    "Koniec, kod wyjścia 3010"
echo "restart: the kept copy started, exit 3010"

# --- the window: the question, Yes starts the copy --------------------------
rm -f "$record"
unset USTAWNIK_INSTALLER_RECORD_FOLDER
(cd "$current" && exec "$wine" "$ustawnik_exe" >"$work/window.out" 2>"$work/window.err" </dev/null) &
program_pid=$!
started_pids+=("$program_pid")
wait_for_main_window 30
wintool link "$title" "Uruchom instalator serwera Firebird" || fail "window: cannot click the link"
wintool answer Pytanie 6 20 || fail "window: no question"
grep -qF "Uruchomić mimo to?" "$work/wintool.out" || fail "window: the question says $(cat "$work/wintool.out")"
grep -qF "firebird-2.5.1.exe" "$work/wintool.out" || fail "window: the question does not name the file"
for ((i = 0; i < 200; i++)); do
    [ -n "$(records)" ] && break
    sleep 0.1
done
[ "$(records)" = "$admin\\firebird-2.5.1.exe	/SILENT /COPYFBCLIENT" ] || fail "window: started $(records)"
cmp -s "$work/foreign.exe" "$WINEPREFIX/drive_c/ProgramData/Ustawnik/instalator/firebird-2.5.1.exe" ||
    fail "window: what started is not the copy of the file answered for"
wintool close "$title" || fail "window: cannot close the window"
wait_exit "$program_pid" 10
echo "window: the question named the file; Yes started its copy from $admin"
echo "silent installer: all checks passed"
