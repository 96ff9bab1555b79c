#!/usr/bin/env bash
# The fleet's page end to end: the real program's -STATUS writes a report on
# each prepared workstation state (each a fresh copy of the test prefix, its
# computer named for the state) into one folder; a hostile report and a broken
# file join them; -SUMMARY makes the page and the sheets in an output folder of
# its own, with a list of expected computers. A second run after a copy dated a
# year ahead and a name with a bidirectional override join the folder shows
# what changed and the trend of the two runs. Debian's chromium, headless and
# with no network, then opens the page: the rendered document has every
# workstation's row, its new sections, and no element that came from a
# report's text; a screenshot of it is left in the work folder.
#   summary_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-summary
source "$here/state_prefix_lib.sh" "$3"
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
command -v chromium >/dev/null || fail "chromium is missing: run scripts/setup.sh"

reports="$work/raporty"
out="$work/podsumowanie"
mkdir -p "$reports" "$out"
reports_dos=$(dos_path "$reports")
out_dos=$(dos_path "$out")
printf 'STAN-OK\r\nSTAN-PUSTE\r\nSTAN-OBA\r\nSTAN-NIGDY\r\n' >"$out/oczekiwane.txt"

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
summarise() {  # summarise NAME: -SUMMARY into the output folder
    start=$(now)
    start_ustawnik "$1" "-SUMMARY=$reports_dos" "-OUT=$out_dos" -STALE=30 "-EXPECTED=$out_dos\\oczekiwane.txt"
    wait_exit "$program_pid" 60
    summary_time=$(seconds_since "$start")
    [ "$exit_status" -eq 2 ] || fail "$1: -SUMMARY ended with $exit_status, expected 2: $(log_file)"
    for f in index.html stanowiska.csv pominiete.csv historia.csv podsumowanie.stan; do
        [ -s "$out/$f" ] || fail "$1: no $f: $(ls "$out")"
    done
    ls "$out" | grep -q '\.tmp$' && fail "$1: a temporary file was left: $(ls "$out")"
    ls "$reports" | grep -qv '\.json$' && fail "$1: something was written beside the reports: $(ls "$reports")"
    echo "$1: page $(stat -c %s "$out/index.html") bytes, sheet $(stat -c %s "$out/stanowiska.csv") bytes, start to exit ${summary_time} s"
}
summarise summary
# The hostile report says it was written on 1 January, its file says today: a wrong clock.
expect_logged summary "stanowisk 5: OK 1, z problemem 2, diagnoza nieudana 0, zegar błędny 1, nieaktualne 0, nigdy niezgłoszone 1, pliki nieodczytane 1)" \
    "SUMMARY Koniec, kod wyjścia 2"
head -c 3 "$out/stanowiska.csv" | od -An -tx1 | grep -q 'ef bb bf' || fail "the sheet has no byte order mark"
[ "$(grep -c $'\r$' "$out/stanowiska.csv")" -eq 6 ] || fail "the sheet has not 6 rows: $(cat "$out/stanowiska.csv")"
grep -q '^uciety.json;plik jest urwany' "$out/pominiete.csv" || fail "the broken file is not in pominiete.csv: $(cat "$out/pominiete.csv")"

# A copy of a report with a problem, dated a year ahead and saying OK, and a
# name that would turn every later name around: neither wins anything.
python3 - "$reports/STAN-PUSTE.json" "$reports/kopia-puste.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
r.update(verdict="OK", findings=[], findingCodes=[], timeUtc="2027-12-16T09:30:05Z")
json.dump(r, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
python3 - "$reports/STAN-OK.json" "$reports/bidi.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
r["computer"] = "AB\u202egnp.exe"
json.dump(r, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
summarise summary-2
expect_logged summary-2 "stanowisk 6: OK 2, z problemem 2, diagnoza nieudana 0, zegar błędny 1, nieaktualne 0, nigdy niezgłoszone 1, pliki nieodczytane 1)"
grep -q "STAN-PUSTE;z problemem;" "$out/stanowiska.csv" || fail "the copy dated a year ahead won: $(cat "$out/stanowiska.csv")"
grep -q $'^kopia-puste.json;zastąpiony nowszym raportem' "$out/pominiete.csv" || fail "the copy is not listed as superseded: $(cat "$out/pominiete.csv")"
[ "$(grep -c '^20' "$out/historia.csv")" -eq 2 ] || fail "the history has not 2 runs: $(cat "$out/historia.csv")"

# --- the page in a real browser ------------------------------------------------
# No network at all when this machine lets us make a namespace of our own;
# the browser's own calls home are switched off either way.
browser=(chromium --headless=new --no-sandbox --disable-gpu --no-first-run --disable-sync
    --disable-background-networking --disable-component-update --disable-default-apps
    --disable-extensions --user-data-dir="$work/chromium-profile" --hide-scrollbars)
isolated=()
unshare -n true 2>/dev/null && isolated=(unshare -n)
page_url="file://$out/index.html"
"${isolated[@]}" "${browser[@]}" --dump-dom "$page_url" >"$work/dom.html" 2>"$work/chromium.err" ||
    fail "chromium could not open the page: $(tail -n 5 "$work/chromium.err")"
bidi_name=$(python3 -c 'print("AB\u27e8U+202E\u27e9gnp.exe")')
python3 "$here/summary_dom_check.py" "$work/dom.html" --section zmiany --section trend --section problemy \
    --section stanowiska --section pliki --changed "$bidi_name" \
    STAN-OK STAN-PUSTE STAN-OBA STAN-NIGDY "$bidi_name" \
    "<img src=x onerror=\"document.title='zle'\">WROGI" || fail "the rendered page is not as expected"
python3 -c 'import sys; sys.exit("\u202e" in open(sys.argv[1], encoding="utf-8").read())' "$work/dom.html" ||
    fail "a bidirectional override reached the page as it is"
"${isolated[@]}" "${browser[@]}" --window-size=1280,1500 --screenshot="$work/screenshot-summary.png" "$page_url" \
    >/dev/null 2>>"$work/chromium.err" || fail "chromium could not take the screenshot"
[ -s "$work/screenshot-summary.png" ] || fail "no screenshot"
echo "browser: every row rendered, nothing from a report became an element; screenshot $work/screenshot-summary.png"
echo "summary: all checks passed"
