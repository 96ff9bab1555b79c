#!/usr/bin/env bash
# Boxes of the real program under Wine, driven with mouse clicks:
#   - "..." beside the server folder opens the folder chooser with no box
#     before it, though the folder typed would give a path message; the
#     diagnosis comes when the focus leaves the field afterwards;
#   - a box raised by a timer tick while another program is in front is owned
#     by the main window, which takes no input while the box is open.
#   boxes_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-boxes
fixtures=${3:?fixtures folder}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"

# A client library that loads: without one the server folder is disabled.
own_prefix boxes "$fixtures"
cp "$fixtures/fixture_client.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"
mkdir -p "$WINEPREFIX/drive_c/FB/udf"

controls="$work/controls.txt"
# A server folder with its udf folder but no bin\FBServer.EXE: every
# diagnosis with it ends in the path message "Brak pliku:".
folder='C:\FB'
path_message='Brak pliku:\rC:\\FB\\bin\\FBServer.EXE'

list_controls() { wintool list "$title" || fail "cannot list the controls"; cp "$work/wintool.out" "$controls"; }

# click CLASS TEXT: a real left click in the middle of that control (TEXT as
# the list writes it, a backslash doubled).
click() {
    local left="" top="" right="" bottom=""
    read -r left top right bottom < <(CLASS=$1 TEXT=$2 awk -F'\t' \
        '$1 == ENVIRON["CLASS"] && $4 == ENVIRON["TEXT"] { gsub(",", " ", $3); print $3; exit }' "$controls") || true
    [ -n "$bottom" ] || fail "no $1 \"$2\" to click"
    wintool click "$title" $(((left + right) / 2)) $(((top + bottom) / 2)) || fail "cannot click $1 \"$2\""
    sleep 0.2  # the click travels through the program's input queue
}

no_box_now() {
    "$wine" "$wintool_exe" watch "Błąd" 0 >/dev/null 2>&1 </dev/null || fail "a box \"Błąd\" is open: $1"
}

start_ustawnik main
wait_for_main_window 30
shown=$(now)

# --- "..." belongs to the path field ------------------------------------------
# All before the first timer tick (10 s after the window was made), which would
# run a diagnosis of its own.
wintool settext "$title" Edit 0 "$folder" || fail "cannot type into the server folder"
list_controls
click Edit 'C:\\FB'
wintool focus "$title"
[ "$(cat "$work/wintool.out")" = "$(printf 'Edit\tC:\\\\FB')" ] || fail "the click did not focus the field"
click Button "..."
chooser=""
for _ in $(seq 1 50); do
    wintool owned "$title"
    chooser=$(awk -F'\t' '$1 == "#32770" && $2 != "Błąd" && $2 != "Ustawnik" { print $2; exit }' "$work/wintool.out")
    [ -n "$chooser" ] && break
    sleep 0.1
done
[ -n "$chooser" ] || fail "no folder chooser owned by the main window after clicking \"...\""
no_box_now "the focus moving to \"...\" counted as leaving the field"
echo "folder chooser \"$chooser\" open after $(seconds_since "$shown") s, with no box"
wintool cancel "$chooser" || fail "cannot cancel the folder chooser"
wintool gone "$chooser" 5 || fail "the folder chooser did not close"
no_box_now "closing the chooser ran a diagnosis"
wintool focus "$title"
[ "$(cut -f1 "$work/wintool.out")" = Edit ] || fail "the focus did not come back to the field"
# Leaving the field now runs the diagnosis with the folder typed.
click Button "Znajdź serwer"
wintool dismiss "Błąd" 5 || fail "no path message after leaving the field"
[ "$(cat "$work/wintool.out")" = "$path_message" ] || fail "path message: $(cat "$work/wintool.out")"
elapsed=$(seconds_since "$shown")
echo "path message after leaving the field, $elapsed s after the window showed"
awk -v e="$elapsed" 'BEGIN { exit !(e < 9.5) }' ||
    echo "note: the steps took longer than a timer period; a tick may have run the diagnosis"

# --- a box raised while another program is in front -------------------------
"$wine" "$wintool_exe" front "Inny program" 25 >"$work/front.out" 2>"$work/front.err" </dev/null &
front_pid=$!
started_pids+=("$front_pid")
for _ in $(seq 1 50); do
    grep -q front "$work/front.out" 2>/dev/null && break
    sleep 0.1
done
grep -q front "$work/front.out" || fail "the other program did not come to the front"
# The next timer tick diagnoses the same folder and raises the path message.
"$wine" "$wintool_exe" wait "Błąd" 12 >/dev/null 2>&1 </dev/null || true
wintool owner "Błąd" || fail "no box from the timer tick within 12 s"
owner=$(cat "$work/wintool.out")
echo "box raised in the background: owner and its input state: $owner"
[ "$owner" = "$(printf '%s\t0' "$title")" ] ||
    fail "the box is not owned by the main window, or the main window still takes input: $owner"
wintool dismiss "Błąd" 1 || fail "cannot answer the box"
kill "$front_pid" 2>/dev/null || true

# --- the timer's diagnosis waits for the folder chooser -----------------------
# A tick comes while the chooser is open; its path message must not open over
# the chooser, and the diagnosis it held back runs once the chooser closes.
list_controls
click Button "..."
chooser=""
for _ in $(seq 1 50); do
    wintool owned "$title"
    chooser=$(awk -F'\t' '$1 == "#32770" && $2 != "Błąd" && $2 != "Ustawnik" { print $2; exit }' "$work/wintool.out")
    [ -n "$chooser" ] && break
    sleep 0.1
done
[ -n "$chooser" ] || fail "no folder chooser after clicking \"...\" again"
"$wine" "$wintool_exe" watch "Błąd" 10.5 >/dev/null 2>&1 </dev/null || fail "a path message opened over the folder chooser"
wintool cancel "$chooser" || fail "cannot cancel the folder chooser"
wintool dismiss "Błąd" 5 || fail "no diagnosis when the chooser closed after a tick"
[ "$(cat "$work/wintool.out")" = "$path_message" ] || fail "path message after the chooser: $(cat "$work/wintool.out")"
"$wine" "$wintool_exe" watch "Błąd" 1 >/dev/null 2>&1 </dev/null || fail "more than one diagnosis when the chooser closed"
echo "folder chooser open for 10.5 s with no box over it; one path message once it closed"

wintool close "$title" || fail "cannot post WM_CLOSE"
wait_exit "$program_pid" 10
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after closing, not 0"
echo "boxes: all checks passed"
