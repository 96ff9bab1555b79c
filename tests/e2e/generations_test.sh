#!/usr/bin/env bash
# Firebird 3.0, 4.0 and 5.0 laid out as their kits lay them out (firebird.exe,
# fbguard.exe, fbclient.dll, instsvc.exe and firebird.conf in the root folder,
# UDF\ beside them; the stand-in firebird.exe carries each version's version
# resource and the window class and title of the real server), each state in
# a fresh copy of the test prefix:
#   GEN-service      the server service as that version's instsvc makes it, running
#   GEN-application  firebird.exe -a
#   GEN-stopped      the service there but stopped: the main button starts it
#   switch           InterBase running as its services, the registry naming a
#                    3.0 folder: -SILENT makes the 3.0 server's own service
#   refused          the installer link over 4.0: an error box says why, and
#                    nothing is started
# The window's lines and verdict are printed for each state.
#   generations_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-generations
source "$here/state_prefix_lib.sh" "$3"
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
services_key='HKLM\System\CurrentControlSet\Services'
known_wine_errors=()

version_of() { case $1 in 30) echo 3.0.10.33601 ;; 40) echo 4.0.5.3140 ;; 50) echo 5.0.1.1469 ;; esac; }
folder_of() { echo "C:\\Program Files\\Firebird\\Firebird_${1:0:1}_${1:1:1}"; }

# install_generation GEN: the kit's layout, registered as the default instance.
install_generation() {
    local root="$WINEPREFIX/drive_c/Program Files/Firebird/Firebird_${1:0:1}_${1:1:1}"
    mkdir -p "$root/UDF"
    cp "$fixtures/firebird$1.exe" "$root/firebird.exe"
    cp "$fixtures/FBGuard.EXE" "$root/fbguard.exe"
    cp "$fixtures/fixture_client.dll" "$root/fbclient.dll"
    : >"$root/instsvc.exe"
    : >"$root/UDF/ib_udf.dll"
    # As shipped, except that 4.0 and 5.0 are let load UDF libraries from UDF\,
    # and every kit lets the maker's 2.5 applications in: this test looks at
    # the layouts, not at the server's welcome of older clients.
    local open='WireCrypt = Enabled\r\nAuthServer = Srp256, Legacy_Auth\r\nUserManager = Srp, Legacy_UserManager\r\nDataTypeCompatibility = 2.5\r\n'
    if [ "$1" = 30 ]; then
        printf "#UdfAccess = Restrict UDF\r\n#WireCrypt = Required\r\n$open" >"$root/firebird.conf"
    else
        printf "#UdfAccess = None\r\nUdfAccess = Restrict UDF\r\n$open" >"$root/firebird.conf"
    fi
    quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d "$(folder_of "$1")" /f
    cp "$fixtures/fixture_client.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"
}

server_service() {  # server_service GEN: as instsvc install -auto -n DefaultInstance makes it
    quiet sc create FirebirdServerDefaultInstance binPath= "\"$(folder_of "$1")\\firebird.exe\" -s DefaultInstance -t 300" start= auto
}

service_value() {
    "$wine" reg query "$services_key\\$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' |
        awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
service_exists() { "$wine" reg query "$services_key\\$1" >/dev/null 2>&1 </dev/null; }

expect() { [ "$3" = "$4" ] || fail "$1: $2 is \"$3\", expected \"$4\""; }

has_static() { awk -F'\t' -v t="$2" '$1 == "Static" && $4 == t { found = 1 } END { exit !found }' "$work/$1.controls"; }
verdict() { awk -F'\t' '$1 == "Static" && ($4 == "OK" || $4 == "Problem z konfiguracją") { print $4; exit }' "$work/$1.controls"; }
fb_state() {  # the label right of the static "FireBird"
    awk -F'\t' '{ split($3, r, ","); cls[NR] = $1; l[NR] = r[1]; t[NR] = r[2]; txt[NR] = $4 }
        $1 == "Static" && $4 == "FireBird" { hl = r[1]; ht = r[2] }
        END { for (i = 1; i <= NR; i++)
                  if (cls[i] == "Static" && t[i] - ht < 4 && ht - t[i] < 4 && l[i] > hl && txt[i] != "") { print txt[i]; exit } }' \
        "$work/$1.controls"
}

report() {  # report STATE: one line of what the window says
    printf '%s\tlFB %s\t%s\t%s\t%s\n' "$1" "$(fb_state "$1")" \
        "$(awk -F'\t' '$1 == "Static" && $4 ~ /^Wersja: / { print $4; exit }' "$work/$1.controls")" \
        "$(verdict "$1")" "$(findings "$1")" | tee -a "$work/window-lines.txt"
}

mismatch() {
    printf 'Wykryto niezgodność wersji serwera (%s) i biblioteki gds32.dll (2.5.1.26351) Programy mogą działać nieprawidłowo! Należy uaktualnić plik gds32.dll w katalogu C:\\\\Windows\\\\SYSTEM32\\\\' "$1"
}

: >"$work/window-lines.txt"
for gen in 30 40 50; do
    version=$(version_of $gen)
    # --- as a service -------------------------------------------------------------
    fresh_prefix "$gen-service"
    firewall 0xffff 6:3050
    install_generation $gen
    server_service $gen
    quiet sc start FirebirdServerDefaultInstance
    wait_running "$gen-service" FirebirdServerDefaultInstance
    hold_port_3050 120
    show_window "$gen-service"
    report "$gen-service"
    expect "$gen-service" lFB "$(fb_state "$gen-service")" "włączony"
    has_static "$gen-service" "Wersja: $version" || fail "$gen-service: no \"Wersja: $version\""
    expect "$gen-service" findings "$(findings "$gen-service")" "$(mismatch "$version")"
    for udf in ilva_udf welna_udf zbior; do
        [ -s "$WINEPREFIX/drive_c/Program Files/Firebird/Firebird_${gen:0:1}_${gen:1:1}/UDF/$udf.dll" ] ||
            fail "$gen-service: $udf.dll not written into UDF\\"
    done
    close_window

    # --- as an application ------------------------------------------------------
    fresh_prefix "$gen-application"
    firewall 0xffff 6:3050
    install_generation $gen
    "$wine" "$WINEPREFIX/drive_c/Program Files/Firebird/Firebird_${gen:0:1}_${gen:1:1}/firebird.exe" -a -t 120 \
        >/dev/null 2>&1 </dev/null &
    started_pids+=("$!")
    deadline=$((SECONDS + 30))
    while wintool gone "Firebird Server" 0; do
        ((SECONDS < deadline)) || fail "$gen-application: no server window within 30 s"
        sleep 0.2
    done
    hold_port_3050 120
    show_window "$gen-application"
    report "$gen-application"
    expect "$gen-application" lFB "$(fb_state "$gen-application")" "włączony"
    expect "$gen-application" findings "$(findings "$gen-application")" "$(mismatch "$version")"
    close_window

    # --- stopped: the main button starts it ---------------------------------------
    fresh_prefix "$gen-stopped"
    firewall 0xffff 6:3050
    install_generation $gen
    server_service $gen
    show_window "$gen-stopped"
    report "$gen-stopped"
    expect "$gen-stopped" lFB "$(fb_state "$gen-stopped")" "wyłączony"
    expect "$gen-stopped" findings "$(findings "$gen-stopped")" "Serwer Firebird jest zainstalowany ale nie jest uruchomiony."
    expect "$gen-stopped" verdict "$(verdict "$gen-stopped")" "Problem z konfiguracją"
    wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "$gen-stopped: cannot press the button"
    wintool answer Pytanie 6 20 || fail "$gen-stopped: no question"
    head -n 1 "$work/wintool.out" | grep -qF "Należy uruchomić serwer Firebird." ||
        fail "$gen-stopped: asked $(head -n 1 "$work/wintool.out")"
    wintool answer Informacja 1 60 || fail "$gen-stopped: no success box"
    head -n 1 "$work/wintool.out" | grep -qF "Aktywny serwer został zmieniony" ||
        fail "$gen-stopped: said $(head -n 1 "$work/wintool.out")"
    expect "$gen-stopped" "server command line" "$(service_value FirebirdServerDefaultInstance ImagePath)" \
        "\"$(folder_of $gen)\\firebird.exe\" -s DefaultInstance"
    expect "$gen-stopped" "start type" "$(service_value FirebirdServerDefaultInstance Start)" 0x2
    expect "$gen-stopped" "service type" "$(service_value FirebirdServerDefaultInstance Type)" 0x10
    expect "$gen-stopped" "display name" "$(service_value FirebirdServerDefaultInstance DisplayName)" \
        "Firebird Server - DefaultInstance"
    service_exists FirebirdGuardianDefaultInstance && fail "$gen-stopped: a guardian service was made"
    "$wine" sc query FirebirdServerDefaultInstance 2>/dev/null </dev/null | grep -q RUNNING ||
        fail "$gen-stopped: the server service does not run"
    sleep 1
    read_window "$gen-started"
    report "$gen-started"
    expect "$gen-started" lFB "$(fb_state "$gen-started")" "włączony"
    close_window
    echo "$gen: service, application and stopped as expected; the main button made and started its own service"
done

# --- from InterBase to a 3.0 folder, unattended ---------------------------------------
interbase_workstation switch "-d 0"
install_generation 30
start_ustawnik switch -SILENT
wait_exit "$program_pid" 120
[ "$exit_status" -eq 0 ] || [ "$exit_status" -eq 2 ] || fail "switch: -SILENT ended with $exit_status: $(log_file)"
for name in InterBaseGuardian InterBaseServer FirebirdGuardianDefaultInstance; do
    service_exists "$name" && fail "switch: service $name exists"
done
expect switch "server command line" "$(service_value FirebirdServerDefaultInstance ImagePath)" \
    "\"$(folder_of 30)\\firebird.exe\" -s DefaultInstance"
expect switch "start type" "$(service_value FirebirdServerDefaultInstance Start)" 0x2
expect switch "service type" "$(service_value FirebirdServerDefaultInstance Type)" 0x10
"$wine" sc query FirebirdServerDefaultInstance 2>/dev/null </dev/null | grep -q RUNNING ||
    fail "switch: the 3.0 server service does not run"
echo "switch: InterBase's services removed, the 3.0 server's own service made and running (-SILENT ended with $exit_status)"

# --- the installer link over 4.0 --------------------------------------------------------
fresh_prefix refused
firewall 0xffff 6:3050
install_generation 40
server_service 40
show_window refused
wintool link "$title" "Uruchom instalator serwera Firebird" || fail "refused: cannot click the link"
wintool dismiss Ustawnik 10 || fail "refused: no error box"
refusal=$(tr -d '\r' <"$work/wintool.out" | head -n 1)
grep -qF "Nie uruchomiono instalatora serwera Firebird 2.5.1: na komputerze jest zainstalowany nowszy serwer Firebird 4.0 (wersja 4.0.5.3140)" <<<"$refusal" ||
    fail "refused: the box says $refusal"
close_window
echo "refused: $refusal"
echo "generations: all checks passed"
