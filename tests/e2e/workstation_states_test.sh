#!/usr/bin/env bash
# The real program's diagnosis of prepared workstations, each in a fresh copy
# of the test prefix, with the stand-in firewall objects in place of Wine's:
#   running   Firebird installed and running (its server window), client library of its version
#   bare      nothing installed, no client library
#   both      Firebird and InterBase both running
# The labels, findings and verdict are read from the real window.
#   workstation_states_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR UDF_PAYLOAD_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-workstation-states
source "$here/state_prefix_lib.sh" "$3"
payloads=${4:?UDF payload folder}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
known_wine_errors=()  # the stand-in firewall answers everything

install_firebird() {
    local root="$WINEPREFIX/drive_c/FB"
    mkdir -p "$root/bin" "$root/udf"
    cp "$fixtures/FBServer.EXE" "$root/bin/FBServer.EXE"
    cp "$fixtures/fixture_client.dll" "$root/bin/fbclient.dll"
    : >"$root/udf/ib_udf.dll"
    quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d 'C:\FB' /f
}

client_library() { cp "$fixtures/fixture_client.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"; }

run_server() {  # run_server EXE: its window stands for a running server
    "$wine" "$fixtures/$1" -a -t 120 >/dev/null 2>&1 </dev/null &
    started_pids+=("$!")
    # The program's first diagnosis must find it: on a busy machine the
    # stand-in's window can come up well after the program's.
    local window="InterBase Server"
    [[ $1 == FB* ]] && window="FireBird Server"
    local deadline=$((SECONDS + 30))
    while wintool gone "$window" 0; do
        ((SECONDS < deadline)) || fail "no window \"$window\" of $1 within 30 s"
        sleep 0.2
    done
}

# The running server's socket on TCP 3050. Wine's listener table names no
# process (its server holds every listening socket), so the diagnosis cannot
# tell it from the server's own and says nothing of it.
hold_firebird_port() { hold_port_3050 120; }

# text_beside STATE HEADING: the text of the label in the row of a static
# HEADING, right of it (the state labels of InterBase and FireBird).
text_beside() {
    awk -F'\t' -v h="$2" '
        { split($3, r, ","); cls[NR] = $1; l[NR] = r[1]; t[NR] = r[2]; txt[NR] = $4 }
        $1 == "Static" && $4 == h { hl = r[1]; ht = r[2] }
        END { for (i = 1; i <= NR; i++)
                  if (cls[i] == "Static" && t[i] - ht < 4 && ht - t[i] < 4 && l[i] > hl && txt[i] != "") {
                      print txt[i]; exit } }' "$work/$1.controls" | head -n 1
}

# texts_inside STATE GROUP: the statics inside a group box, in order.
texts_inside() {
    awk -F'\t' -v g="$2" '
        { split($3, r, ","); cls[NR] = $1; x[NR] = r[1]; y[NR] = r[2]; txt[NR] = $4 }
        $1 == "Button" && $4 == g { gl = r[1]; gt = r[2]; gr = r[3]; gb = r[4] }
        END { for (i = 1; i <= NR; i++)
                  if (cls[i] == "Static" && x[i] >= gl && x[i] < gr && y[i] >= gt && y[i] < gb) print txt[i] }' \
        "$work/$1.controls"
}

# The findings: the tallest edit (the memo), lines joined with \r\n as wintool writes them.
expect() {  # expect STATE WHAT ACTUAL EXPECTED
    [ "$3" = "$4" ] || fail "$1: $2 is \"$3\", expected \"$4\""
}

expect_row() {  # expect_row STATE lIB lFB
    expect "$1" lIB "$(text_beside "$1" InterBase)" "$2"
    expect "$1" lFB "$(text_beside "$1" FireBird)" "$3"
}

expect_has() {  # expect_has STATE GROUP TEXT
    texts_inside "$1" "$2" | grep -qxF -- "$3" || fail "$1: no \"$3\" in \"$2\" (has: $(texts_inside "$1" "$2" | tr '\n' '|'))"
}

advice=' Programy mogą działać nieprawidłowo! Należy uaktualnić plik gds32.dll w katalogu C:\\Windows\\SYSTEM32\\'
multiprocessor=""
[ "$(nproc)" -gt 1 ] && multiprocessor='Na komputerze wieloprocesorowym/HT należy pracować na serwerze Firebird\r\n'

# --- Firebird runs, installed, client library of its version ---------------
fresh_prefix running
install_firebird
client_library
firewall 0xffff 17:137 6:3050
run_server FBServer.EXE
hold_firebird_port
show_window running
expect_row running "wyłączony" "włączony"
expect_has running "Informacje o serwerach" "Wersja: 2.5.1.26351"
expect running lgds32 "$(texts_inside running "Wersja pliku gds32.dll")" "2.5.1.26351"
expect running findings "$(findings running)" "Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."
expect_has running Komunikat "OK"
expect_has running "Zapora systemu windows" "Aktywna"
expect_has running "Zapora systemu windows" "Port 3050 jest otwarty."
for udf in ilva_udf welna_udf zbior; do
    cmp -s "$payloads/$udf.dll" "$WINEPREFIX/drive_c/FB/udf/$udf.dll" || fail "running: $udf.dll not written byte for byte"
done
[ ! -s "$WINEPREFIX/drive_c/FB/udf/ib_udf.dll" ] || fail "running: ib_udf.dll was touched"
close_window
echo "running: labels, findings, verdict, firewall and UDF libraries as expected"

# --- Firebird runs, and what listens on its port takes connections and never answers
fresh_prefix hung
install_firebird
client_library
firewall 0xffff 17:137 6:3050
run_server FBServer.EXE
hold_port_3050 120 silent
show_window hung
expect_row hung "wyłączony" "włączony"
expect hung findings "$(findings hung)" "Serwer na porcie 3050 przyjmuje połączenia, ale nie odpowiada."
expect_has hung Komunikat "Problem z konfiguracją"
close_window
echo "hung: the silent server's finding and verdict as expected"

# --- nothing installed, no client library -----------------------------------
fresh_prefix bare
firewall 0xffff 17:3050
show_window bare
expect_row bare "wyłączony" "wyłączony"
expect bare lgds32 "$(texts_inside bare "Wersja pliku gds32.dll")" "brak pliku !!!"
expect bare findings "$(findings bare)" 'Nie można wczytać biblioteki gds32.dll\r\nNależy zainstalować serwer Firebird\r\nAktualnie serwer Firebird nie jest zainstalowany.\r\nNależy zainstalować wersję "Pełną" lub "Klient".\r\nJeśli pracujesz na jednym komputerze zainstaluj serwer z domyślnymi ustawieniami.'
expect_has bare Komunikat "Problem z konfiguracją"
expect_has bare "Zapora systemu windows" "Port 3050 jest blokowany."
close_window
echo "bare: labels, findings, verdict and firewall as expected"

# --- Firebird and InterBase both run ----------------------------------------
fresh_prefix both
install_firebird
client_library
firewall 0 6:3050
run_server FBServer.EXE
run_server IBServer.EXE
hold_firebird_port
show_window both
expect_row both "włączony" "włączony"
expect both findings "$(findings both)" "${multiprocessor}"'Aktualnie działają jednocześnie InterBase i Firebird. Może to być przyczyną złego działania programów.\r\nNaciśnij przycisk zatwierdź aby wyłączyć serwer Interbase.'
expect_has both Komunikat "Problem z konfiguracją"
expect_has both "Zapora systemu windows" "Wyłączona"
close_window
echo "both: labels, findings and verdict as expected"
echo "workstation states: all checks passed"
