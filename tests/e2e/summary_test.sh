#!/usr/bin/env bash
# The fleet's page end to end: the real program's -STATUS writes a report on
# each prepared workstation state (each a fresh copy of the test prefix, its
# computer named for the state) into one folder; a hostile report and a broken
# file join them; -SUMMARY makes index.html and stanowiska.csv from the folder.
# Debian's chromium, headless and with no network, then opens the page: the
# rendered document has every workstation's row and no element that came from
# a report's text; a screenshot of it is left in the work folder.
#   summary_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-summary
source "$here/state_prefix_lib.sh" "$3"
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
command -v chromium >/dev/null || fail "chromium is missing: run scripts/setup.sh"

reports="$work/raporty"
mkdir -p "$reports"
reports_dos=$(dos_path "$reports")

install_firebird() {
    local root="$WINEPREFIX/drive_c/FB"
    mkdir -p "$root/bin" "$root/udf"
    cp "$fixtures/FBServer.EXE" "$root/bin/FBServer.EXE"
    cp "$fixtures/fixture_client.dll" "$root/bin/fbclient.dll"
    : >"$root/udf/ib_udf.dll"
    quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d 'C:\FB' /f
}

client_library() { cp "$fixtures/fixture_client.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"; }

run_server() {  # run_server EXE WINDOW: its window stands for a running server
    "$wine" "$fixtures/$1" -a -t 120 >/dev/null 2>&1 </dev/null &
    started_pids+=("$!")
    local deadline=$((SECONDS + 30))
    while wintool gone "$2" 0; do
        ((SECONDS < deadline)) || fail "no window \"$2\" of $1 within 30 s"
        sleep 0.2
    done
}

# Each copy of the prefix is the same machine to Wine: the state gets a name
# of its own, as each workstation of a fleet has (a NetBIOS name, at most 15
# characters: Wine's GetComputerNameW fails on a longer one).
computer_name() {
    local key='HKLM\System\CurrentControlSet\Control\ComputerName'
    quiet reg add "$key\\ComputerName" /v ComputerName /d "$1" /f
    quiet reg add "$key\\ActiveComputerName" /v ComputerName /d "$1" /f
}

# report STATE NAME EXPECTED_CODE: -STATUS of the current state into the folder.
report() {
    computer_name "$2"
    start_ustawnik "status-$1" "-STATUS=$reports_dos\\"
    wait_exit "$program_pid" 60
    [ "$exit_status" -eq "$3" ] || fail "$1: -STATUS ended with $exit_status, expected $3"
    [ -f "$reports/$2.json" ] || fail "$1: no $2.json in the folder: $(ls "$reports")"
    echo "$1: $2.json written, exit $exit_status"
}

# --- the workstations ----------------------------------------------------------
fresh_prefix running
install_firebird
client_library
firewall 0xffff 6:3050
run_server FBServer.EXE "FireBird Server"
hold_port_3050 120
report running STAN-OK 0

fresh_prefix bare
firewall 0xffff 17:3050
report bare STAN-PUSTE 2

fresh_prefix both
install_firebird
client_library
firewall 0 6:3050
run_server FBServer.EXE "FireBird Server"
run_server IBServer.EXE "InterBase Server"
report both STAN-OBA 2

# A report whose every text is markup, and a file that is no report.
cat >"$reports/wrogi.json" <<'JSON'
{"schema": 2, "computer": "<img src=x onerror=\"document.title='zle'\">WROGI", "timeUtc": "2026-01-01T00:00:00Z",
 "verdict": "<b>OK</b>", "findings": ["<script>document.title='zle'</script>", "<a href=\"http://198.51.100.1/\">klik</a>"],
 "findingCodes": ["<i>KOD</i>", null], "firebird": {"version": "<svg onload=alert(1)>"}}
JSON
printf '{"computer": "UCIETY", "verdict": "O' >"$reports/uciety.json"

# --- the page ------------------------------------------------------------------
start=$(now)
start_ustawnik summary "-SUMMARY=$reports_dos" -STALE=30
wait_exit "$program_pid" 60
summary_time=$(seconds_since "$start")
[ "$exit_status" -eq 2 ] || fail "-SUMMARY ended with $exit_status, expected 2: $(log_file)"
[ -s "$reports/index.html" ] && [ -s "$reports/stanowiska.csv" ] || fail "no page or no sheet: $(ls "$reports")"
ls "$reports" | grep -q '\.tmp$' && fail "a temporary file was left: $(ls "$reports")"
expect_logged summary "stanowisk 4: OK 1, z problemem 2, diagnoza nieudana 0, nieaktualne 1, pliki nieodczytane 1)" \
    "SUMMARY Koniec, kod wyjścia 2"
head -c 3 "$reports/stanowiska.csv" | od -An -tx1 | grep -q 'ef bb bf' || fail "the sheet has no byte order mark"
[ "$(grep -c $'\r$' "$reports/stanowiska.csv")" -eq 5 ] || fail "the sheet has not 5 rows: $(cat "$reports/stanowiska.csv")"
echo "summary: page $(stat -c %s "$reports/index.html") bytes, sheet $(stat -c %s "$reports/stanowiska.csv") bytes, start to exit ${summary_time} s"

# --- the page in a real browser ------------------------------------------------
# No network at all when this machine lets us make a namespace of our own;
# the browser's own calls home are switched off either way.
browser=(chromium --headless=new --no-sandbox --disable-gpu --no-first-run --disable-sync
    --disable-background-networking --disable-component-update --disable-default-apps
    --disable-extensions --user-data-dir="$work/chromium-profile" --hide-scrollbars)
isolated=()
unshare -n true 2>/dev/null && isolated=(unshare -n)
page_url="file://$reports/index.html"
"${isolated[@]}" "${browser[@]}" --dump-dom "$page_url" >"$work/dom.html" 2>"$work/chromium.err" ||
    fail "chromium could not open the page: $(tail -n 5 "$work/chromium.err")"
python3 "$here/summary_dom_check.py" "$work/dom.html" STAN-OK STAN-PUSTE STAN-OBA \
    "<img src=x onerror=\"document.title='zle'\">WROGI" || fail "the rendered page is not as expected"
"${isolated[@]}" "${browser[@]}" --window-size=1280,1000 --screenshot="$work/screenshot-summary.png" "$page_url" \
    >/dev/null 2>>"$work/chromium.err" || fail "chromium could not take the screenshot"
[ -s "$work/screenshot-summary.png" ] || fail "no screenshot"
echo "browser: every row rendered, nothing from a report became an element; screenshot $work/screenshot-summary.png"
echo "summary: all checks passed"
