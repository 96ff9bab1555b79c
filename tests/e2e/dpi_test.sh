#!/usr/bin/env bash
# The main window on a screen of 144 DPI (150 %) against the same window at
# 96 DPI, both read from outside the program: the window and every control
# 1.5 times as large, the texts fitting on their lines, and a screenshot of each.
# Wine 8 gives every window the screen's DPI from LogPixels (a new session
# reads it), though it refuses the per-monitor-v2 awareness the manifest names
# first; the manifest's fallbacks cover that.
#   dpi_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-dpi
fixtures=${3:?fixtures folder}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
known_wine_errors=()
# The bold texts of the window in this prefix (the state labels).
bold_texts=(InterBase FireBird "wyłączony" "niedostępna" "Not implemented" "brak pliku !!!")

own_prefix dpi "$fixtures"

# window_at DPI: starts the program, reads its window, photographs it, closes it.
window_at() {
    local dpi=$1
    start_ustawnik "dpi$dpi"
    wait_for_main_window 30
    wintool dpi "$title" || fail "cannot read the window's DPI"
    [ "$(cat "$work/wintool.out")" = "$dpi" ] || fail "the window is shown at $(cat "$work/wintool.out") DPI, not $dpi"
    wintool rect "$title"
    cp "$work/wintool.out" "$work/rect-$dpi.txt"
    wintool list "$title" || fail "cannot list the controls"
    cp "$work/wintool.out" "$work/controls-$dpi.txt"
    wintool fits "$title" "${bold_texts[@]}" || fail "cannot measure the texts"
    cp "$work/wintool.out" "$work/fits-$dpi.txt"
    local left top width height
    read -r left top width height <"$work/rect-$dpi.txt"
    sleep 0.5  # the first paint
    /usr/bin/import -window root -crop "${width}x${height}+${left}+${top}" +repage \
        "$USTAWNIK_BINARY_DIR/screenshot-main-${dpi}dpi.png"
    wintool close "$title" || fail "cannot close the window"
    wait_exit "$program_pid" 10
}

window_at 96
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
restart_own_prefix
window_at 144

# The window: its outer size from the 96-DPI design, scaled.
read -r _ _ width96 height96 <"$work/rect-96.txt"
read -r _ _ width144 height144 <"$work/rect-144.txt"
echo "window: ${width96}x$height96 at 96 DPI, ${width144}x$height144 at 144 DPI"
[ "$width96" -eq 569 ] && [ "$height96" -eq 577 ] || fail "the window is ${width96}x$height96 at 96 DPI"
[ "$width144" -eq 854 ] && [ "$height144" -eq 866 ] || fail "the window is ${width144}x$height144 at 144 DPI, not 854x866"

# Every control: 1.5 times its size at 96 DPI, give or take the rounding of
# the sizes it is made of (and, for those that stretch, of the frame).
paste "$work/controls-96.txt" "$work/controls-144.txt" | awk -F'\t' '
    function size(rect, which,   r) { split(rect, r, ","); return which == "w" ? r[3] - r[1] : r[4] - r[2] }
    {
        if ($4 != $8) { print "the controls differ: " $4 " / " $8; bad = 1; next }
        for (d = 0; d < 2; d++) {
            which = d ? "h" : "w"
            small = size($3, which); large = size($7, which)
            if (large < 1.5 * small - 3 || large > 1.5 * small + 3) {
                printf "%s \"%s\": %s %d at 96 DPI, %d at 144 DPI\n", $1, $4, which == "w" ? "width" : "height", small, large
                bad = 1
            }
        }
    }
    END { exit bad }' || fail "controls are not 1.5 times their size at 96 DPI"

# The texts fit their controls at both DPIs.
for dpi in 96 144; do
    awk -F'\t' '$2 != 1 { print "does not fit: " $0; bad = 1 } END { exit bad }' "$work/fits-$dpi.txt" ||
        fail "texts do not fit at $dpi DPI"
done
echo "screenshots: $USTAWNIK_BINARY_DIR/screenshot-main-96dpi.png $USTAWNIK_BINARY_DIR/screenshot-main-144dpi.png"
echo "dpi: all checks passed"
