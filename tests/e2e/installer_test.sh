#!/usr/bin/env bash
# The Firebird installer end to end, on a workstation with nothing installed,
# in fresh copies of the test prefix. The stand-in opens its own file for
# reading, sharing only reading, as the real installer's loader does, and
# records its switches only once that open succeeded:
#   current   the maker's installer in the program's current folder: the
#             link; its checked copy in the administrators' folder runs
#   cd        two drive letters mapped as CD-ROM drives, each holding the
#             installer stand-in in a nested folder: the link, Yes to the CD
#             question; the first drive's copy, checked in the
#             administrators' folder, starts from there with the switches
#   download  the prefix user's proxy settings point at a loopback proxy that
#             serves the stand-in slowly: the automatic configuration answered
#             Yes, No to the CD, Yes to the download; the progress window is
#             photographed with its bar; the stand-in runs with the switches
#             from C:\ProgramData\Ustawnik\instalator
#   cancel    the link with the proxy serving the stand-in over 20 s: the
#             progress window's "Anuluj" button, then Esc in a second run;
#             the window goes at once, no error box, nothing started or left
#   refused   the link again with the proxy cutting the body half-way, then
#             serving a file that is not the installer: an error box each
#             time, nothing started, nothing left under the installer's name
#   installer_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR STANDIN.EXE PROXY.PY [SCREENSHOT.png]
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-installer
source "$here/state_prefix_lib.sh" "$3"
standin=${4:?the installer stand-in whose digest the program carries}
proxy_py=${5:?http_proxy.py}
screenshot=${6:-$work/screenshot-download.png}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
internet='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
known_wine_errors=()
proxy_dir=$work/proxy
record=$work/record.txt

export USTAWNIK_INSTALLER_RECORD
USTAWNIK_INSTALLER_RECORD=$(dos_path "$record")

trap 'cleanup; python3 "$proxy_py" stop "$proxy_dir"; stop_state_prefix' EXIT

start_desktop() { quiet "$fixtures/FBServer.EXE" -a -t 0; }

# workstation NAME: a fresh copy of the test prefix, nothing installed, the
# stand-in firewall switched on with 3050 open.
workstation() {
    fresh_prefix "$1"
    firewall 0xffff 6:3050
    rm -f "$record"
}

answer() {  # answer TITLE BUTTON EXPECTED_TEXT_START SECONDS
    wintool answer "$1" "$2" "$4" || fail "no box \"$1\" within $4 s"
    head -n 1 "$work/wintool.out" | grep -qF -- "$3" || fail "box \"$1\" says: $(head -n 1 "$work/wintool.out")"
}

records() { [ -f "$record" ] && tr -d '\r' <"$record" || true; }

wait_records() {  # wait_records COUNT SECONDS
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ "$(records | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "the installer stand-in was started $(records | wc -l) times, expected $1: $(records)"
}

admin='C:\ProgramData\Ustawnik\instalator'
# What the download left: the administrators' folder, and nothing in the
# user's temporary folder.
temp_installer() {
    find "$WINEPREFIX/drive_c/users" -ipath '*/temp/firebird-2.5.1.exe*' 2>/dev/null
    find "$WINEPREFIX/drive_c/ProgramData/Ustawnik/instalator" -iname 'firebird-2.5.1.exe*' 2>/dev/null
}

cd_question="Serwer Firebird może być uruchomiony z płyty CD lub z internetu."
download_question="Czy chcesz pobrać serwer Firebird z internetu?"

# --- the installer in the current folder -----------------------------------------
workstation current
mkdir -p "$work/current"
cp "$standin" "$work/current/firebird-2.5.1.exe"
(cd "$work/current" && exec "$wine" "$ustawnik_exe" >"$work/current.out" 2>"$work/current.err" </dev/null) &
program_pid=$!
started_pids+=("$program_pid")
wait_for_main_window 30
wintool link "$title" "Uruchom instalator serwera Firebird" || fail "current: cannot click the link"
wait_records 1 20
[ "$(records)" = "$admin\\firebird-2.5.1.exe	/SILENT /COPYFBCLIENT" ] || fail "current: started $(records)"
cmp -s "$standin" "$work/current/firebird-2.5.1.exe" || fail "current: the file in the current folder changed"
close_window
echo "current: the installer's checked copy ran and could open its own file"

# --- two CD-ROM drives --------------------------------------------------------
workstation cd
mkdir -p "$work/cd1/Instalki/Firebird 2.5" "$work/cd1/Dokumenty" "$work/cd2/a/b/c"
cp "$standin" "$work/cd1/Instalki/Firebird 2.5/firebird-2.5.1.exe"
cp "$standin" "$work/cd2/a/b/c/firebird-2.5.1.exe"
ln -sfn "$work/cd1" "$WINEPREFIX/dosdevices/p:"
ln -sfn "$work/cd2" "$WINEPREFIX/dosdevices/r:"
quiet reg add 'HKLM\Software\Wine\Drives' /v 'p:' /d cdrom /f
quiet reg add 'HKLM\Software\Wine\Drives' /v 'r:' /d cdrom /f
# The drive types are read when the session starts.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
start_desktop
start_ustawnik cd
wait_for_main_window 30
wintool link "$title" "Uruchom instalator serwera Firebird" || fail "cd: cannot click the link"
answer Pytanie 6 "$cd_question" 20
wait_records 1 20
sleep 1  # one installer per click: no second one follows
[ "$(records)" = "$admin\\firebird-2.5.1.exe	/SILENT /COPYFBCLIENT" ] || fail "cd: started $(records)"
cmp -s "$standin" "$WINEPREFIX/drive_c/ProgramData/Ustawnik/instalator/firebird-2.5.1.exe" ||
    fail "cd: the started copy differs"
wintool gone "Proszę czekać..." 5 || fail "cd: the progress window stayed"
close_window
echo "cd: the installer on P: started from its checked copy in $admin"

# --- the download through the proxy ----------------------------------------------
workstation download
python3 "$proxy_py" start "$proxy_dir" "$standin"
port=$(cat "$proxy_dir/port")
echo slow >"$proxy_dir/mode"
echo 4 >"$proxy_dir/slow"
quiet reg add "$internet" /v ProxyServer /d "127.0.0.1:$port" /f
quiet reg add "$internet" /v ProxyEnable /t REG_DWORD /d 1 /f
start_ustawnik download
wait_for_main_window 30
wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "download: cannot press the button"
answer Pytanie 6 "Program zainstaluje serwer Firebird." 20
answer Pytanie 7 "$cd_question" 20
answer Pytanie 6 "$download_question" 20
wintool wait "Proszę czekać..." 10 || fail "download: no progress window"
sleep 2
wintool rect "Proszę czekać..." || fail "download: the progress window went too soon"
read -r x y w h <"$work/wintool.out"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$screenshot" 2>/dev/null || fail "no screenshot"
wait_records 1 30
line=$(records)
[ "$line" = "$admin\\firebird-2.5.1.exe	/SILENT /COPYFBCLIENT" ] || fail "download: started $line"
wintool gone "Proszę czekać..." 5 || fail "download: the progress window stayed"
grep -q "^GET http://download.invalid:80/_fb_files/firebird-2.5.1.exe HTTP/1.1" "$proxy_dir/requests.log" ||
    fail "download: the proxy saw $(head -n 1 "$proxy_dir/requests.log")"
[ -z "$(temp_installer | grep -i '\.part$' || true)" ] || fail "download: a partial file stayed"
cmp -s "$standin" "$(temp_installer)" || fail "download: the saved installer differs: $(temp_installer)"
close_window
echo "download: the stand-in ran with /SILENT /COPYFBCLIENT; progress window in $screenshot"

# --- cancelled downloads ----------------------------------------------------------------
cancelled() {  # cancelled HOW: button or esc
    rm -f "$record"
    echo slow >"$proxy_dir/mode"
    echo 20 >"$proxy_dir/slow"
    start_ustawnik "cancel-$1"
    wait_for_main_window 30
    wintool link "$title" "Uruchom instalator serwera Firebird" || fail "cancel: cannot click the link"
    answer Pytanie 7 "$cd_question" 20
    answer Pytanie 6 "$download_question" 20
    wintool wait "Proszę czekać..." 10 || fail "cancel: no progress window"
    sleep 1
    local asked
    asked=$(now)
    case "$1" in
    button) wintool press "Proszę czekać..." Anuluj || fail "cancel: no button Anuluj" ;;
    esc) xdotool key Escape ;;
    esac
    wintool gone "Proszę czekać..." 3 || fail "cancel ($1): the progress window stayed"
    echo "cancel ($1): the progress window went $(seconds_since "$asked") s after the request"
    if wintool dismiss Ustawnik 2; then fail "cancel ($1): a box: $(head -n 1 "$work/wintool.out")"; fi
    [ -z "$(records)" ] || fail "cancel ($1): something was started: $(records)"
    [ -z "$(temp_installer)" ] || fail "cancel ($1): left behind: $(temp_installer)"
    close_window
    echo "cancel ($1): nothing started, nothing left"
}
workstation cancel
python3 "$proxy_py" stop "$proxy_dir"
python3 "$proxy_py" start "$proxy_dir" "$standin"
quiet reg add "$internet" /v ProxyServer /d "127.0.0.1:$(cat "$proxy_dir/port")" /f
quiet reg add "$internet" /v ProxyEnable /t REG_DWORD /d 1 /f
cancelled button
cancelled esc

# --- refused downloads ---------------------------------------------------------------
refused() {  # refused MODE BODY EXPECTED_ERROR_START
    rm -f "$record" "$proxy_dir/body"
    echo "$1" >"$proxy_dir/mode"
    python3 "$proxy_py" stop "$proxy_dir"
    python3 "$proxy_py" start "$proxy_dir" "$2"
    quiet reg add "$internet" /v ProxyServer /d "127.0.0.1:$(cat "$proxy_dir/port")" /f
    start_ustawnik "refused-$1"
    wait_for_main_window 30
    wintool link "$title" "Uruchom instalator serwera Firebird" || fail "$1: cannot click the link"
    answer Pytanie 7 "$cd_question" 20
    answer Pytanie 6 "$download_question" 20
    answer Ustawnik 1 "$3" 30
    sleep 0.5
    [ -z "$(records)" ] || fail "$1: something was started: $(records)"
    [ -z "$(temp_installer)" ] || fail "$1: left behind: $(temp_installer)"
    wintool gone "Proszę czekać..." 2 || fail "$1: the progress window stayed"
    close_window
    echo "refused ($1): error box, nothing started, nothing left"
}
workstation refused
quiet reg add "$internet" /v ProxyEnable /t REG_DWORD /d 1 /f
refused cut "$standin" "Pobieranie instalatora serwera Firebird nie powiodło się."
refused normal "$fixtures/FBServer.EXE" "Pobrany plik nie jest instalatorem serwera Firebird"
echo "installer: all checks passed"
