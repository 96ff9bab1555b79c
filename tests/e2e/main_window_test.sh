#!/usr/bin/env bash
# The real program's main window under Wine, with Wine's own firewall objects:
# it shows with no box at all and stays so, the firewall group says what is
# wrong, every control of the window with its text and kind, the bands, the
# first focus, the anchors on resize, a screenshot, and a clean exit when the
# window is closed.
#   main_window_test.sh WINTOOL.EXE USTAWNIK.EXE
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-main-window
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"

controls="$work/controls.txt"
# Wine's firewall objects list no open ports; that is shown in the window, and
# any box at all is a failure.
known_wine_errors=()

# has_control CLASS VISIBLE TEXT [FILE]: a child window with exactly these.
has_control() {
    awk -F'\t' -v c="$1" -v v="$2" -v t="$3" \
        '$1 == c && $2 == v && $4 == t { found = 1 } END { exit !found }' "${4:-$controls}"
}

# rect_of CLASS TEXT [FILE]: "left top right bottom" of that control.
rect_of() {
    awk -F'\t' -v c="$1" -v t="$2" '$1 == c && $4 == t { gsub(",", " ", $3); print $3; exit }' "${3:-$controls}"
}

# --- start: the window appears -------------------------------------------
start=$(now)
start_ustawnik main
wait_for_main_window 30
echo "window shown after $(seconds_since "$start") s (including the helper's own start)"

wintool list "$title" || fail "cannot list the controls"
cp "$work/wintool.out" "$controls"
cat "$controls"

# --- Wine's firewall: a state in the firewall group, not an error box; the
# rest of the diagnosis and the address list are all there ---------------------
has_control Static 1 "niedostępna" || fail "the firewall is not shown as unavailable"
has_control Static 1 "Not implemented" || fail "no text of Wine's failure under the firewall state"
has_control Static 1 "Problem z konfiguracją" || fail "no verdict"
has_control Static 1 "brak pliku !!!" || fail "no client library line"
awk -F'\t' '$1 == "ComboBox" && $2 == "1" && $4 ~ /^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$/ { found = 1 }
    END { exit !found }' "$controls" || fail "the address box holds no address of this machine"
for placeholder in lKom lZapora lZaporaInfo mKomunikaty lIB lFB lgds32; do
    awk -F'\t' -v p="$placeholder" '$2 == "1" && $4 == p { found = 1 } END { exit found }' "$controls" ||
        fail "the placeholder \"$placeholder\" is on screen"
done

# --- every control of the window, with its kind and text -------------------
while IFS='|' read -r class visible text; do
    has_control "$class" "$visible" "$text" || fail "no $class (visible=$visible) \"$text\""
done <<'TABLE'
Static|0|Wskaż serwer na którym chcesz pracować
Button|1|Automatyczna konfiguracja serwera Firebird
Static|1|Ścieżka do katalogu serwera Firebird
Static|1|Twój adres IP
Button|1|Informacje o serwerach
Static|1|InterBase
Static|1|FireBird
Button|1|Znajdź serwer
Button|1|Komunikat
Static|1|Opis
Button|1|Zapora systemu windows
Button|1|Dodaj port
Button|1|Wersja pliku gds32.dll
Static|1|Uruchom instalator serwera Firebird
Button|1|Zamknij
TABLE
# "Kopiuj" shows or hides with the diagnosis; it exists either way.
awk -F'\t' '$1 == "Button" && $4 == "Kopiuj" { found = 1 } END { exit !found }' "$controls" ||
    fail "no button \"Kopiuj\""
[ "$(awk -F'\t' '$1 == "ComboBox" && $2 == "0"' "$controls" | wc -l)" -eq 1 ] ||
    fail "expected one hidden combo box (the server selector)"
[ "$(awk -F'\t' '$1 == "ComboBox" && $2 == "1"' "$controls" | wc -l)" -eq 1 ] ||
    fail "expected one visible combo box (the addresses)"
[ "$(awk -F'\t' '$1 == "Edit" && $2 == "1"' "$controls" | wc -l)" -eq 2 ] ||
    fail "expected two edits (the server folder and the findings)"

# --- the window: size, place, focus ----------------------------------------
wintool rect "$title"
read -r left top width height <"$work/wintool.out"
[ "$width" -eq 569 ] && [ "$height" -eq 577 ] || fail "window is ${width}x$height, not 569x577"
read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
[ $((left - (screen_width - width) / 2)) -le 1 ] && [ $(((screen_width - width) / 2 - left)) -le 1 ] &&
    [ $((top - (screen_height - height) / 2)) -le 1 ] && [ $(((screen_height - height) / 2 - top)) -le 1 ] ||
    fail "window at $left,$top is not centred on ${screen_width}x$screen_height"

wintool focus "$title" || fail "no control has the focus"
[ "$(cat "$work/wintool.out")" = "$(printf 'Button\tAutomatyczna konfiguracja serwera Firebird')" ] ||
    fail "focus is on $(cat "$work/wintool.out"), not on the configuration button"

# --- the bands keep their heights ------------------------------------------
for band in "Informacje o serwerach:68" "Zapora systemu windows:68" "Wersja pliku gds32.dll:48"; do
    read -r _ band_top _ band_bottom < <(rect_of Button "${band%:*}")
    [ $((band_bottom - band_top)) -eq "${band#*:}" ] ||
        fail "band \"${band%:*}\" is $((band_bottom - band_top)) px high, not ${band#*:}"
done

# --- screenshot --------------------------------------------------------------
screenshot="$USTAWNIK_BINARY_DIR/screenshot-main.png"
/usr/bin/import -window root -crop "${width}x${height}+${left}+${top}" +repage "$screenshot"
colours=$(/usr/bin/identify -format '%k' "$screenshot")
[ "$colours" -gt 8 ] || fail "the screenshot has only $colours colours: nothing drawn?"
echo "screenshot: $screenshot"

# --- resize: anchored controls follow the right and bottom edges -------------
read -r _ _ zamknij_right zamknij_bottom < <(rect_of Button Zamknij)
read -r find_left _ _ _ < <(rect_of Button "Znajdź serwer")
read -r zatwierdz_left _ zatwierdz_right _ < <(rect_of Button "Automatyczna konfiguracja serwera Firebird")
wintool resize "$title" 700 650 || fail "cannot resize the window"
wintool list "$title" || fail "cannot list the controls after resizing"
cp "$work/wintool.out" "$work/controls-resized.txt"
read -r _ _ zamknij_right2 zamknij_bottom2 < <(rect_of Button Zamknij "$work/controls-resized.txt")
read -r find_left2 _ _ _ < <(rect_of Button "Znajdź serwer" "$work/controls-resized.txt")
read -r zatwierdz_left2 _ zatwierdz_right2 _ < \
    <(rect_of Button "Automatyczna konfiguracja serwera Firebird" "$work/controls-resized.txt")
[ $((zamknij_right2 - zamknij_right)) -eq 131 ] && [ $((zamknij_bottom2 - zamknij_bottom)) -eq 73 ] ||
    fail "\"Zamknij\" did not keep to the bottom right corner"
[ $((find_left2 - find_left)) -eq 131 ] || fail "\"Znajdź serwer\" did not keep to the right edge"
[ "$zatwierdz_left2" -eq "$zatwierdz_left" ] && [ $((zatwierdz_right2 - zatwierdz_right)) -eq 131 ] ||
    fail "the configuration button did not stretch with the window"
read -r _ band_top _ band_bottom < <(rect_of Button "Informacje o serwerach" "$work/controls-resized.txt")
[ $((band_bottom - band_top)) -eq 68 ] || fail "GroupBox1 changed its height on resize"

# --- no box for 35 s: three timer ticks with the firewall still unavailable ----
"$wine" "$wintool_exe" watch Ustawnik 35 >"$work/watch-error.out" 2>&1 </dev/null &
watch_error=$!
"$wine" "$wintool_exe" watch "Błąd" 35 >"$work/watch-path.out" 2>&1 </dev/null ||
    fail "a box \"Błąd\" came up while the window was left alone"
wait "$watch_error" || fail "an error box came up while the window was left alone"
wintool list "$title" || fail "cannot list the controls after 35 s"
has_control Static 1 "niedostępna" "$work/wintool.out" || fail "the firewall state did not stay"

# --- closing ends the program with status 0 --------------------------------
wintool close "$title" || fail "cannot post WM_CLOSE"
wait_exit "$program_pid" 10
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after closing, not 0"
wintool gone "$title" 5 || fail "the window is still there"
echo "main window: all checks passed"
