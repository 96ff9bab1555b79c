#!/usr/bin/env bash
# "Znajdź serwer" of the real program under Wine, inside a subnet of network
# namespaces made here (198.51.100.0/24, no route out): Samba's nmbd, crafted
# responders (a good reply, a cut one, two bytes, too long), TCP 3050 on some
# hosts, a server with nothing on 137, a host with neither, the rest empty.
# Reads the dialog's list from outside, times the sweep and probe, and runs
# nbtscan and nmap over the same subnet.
#   netscan_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh" "$1" "$2" e2e-netscan
fixtures=$3
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
source "$here/netns_lib.sh"

scanner=37
base_prefix=$WINEPREFIX
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
dialog="Skanowanie"
export WINEPREFIX="$work/prefix"

# nmbd keeps Unix sockets under its lock directory, and a socket path is
# limited to 108 bytes: its folders live in a short scratch folder of their
# own, never under the build folder, whose depth depends on the clone.
nmbd_dir=$(mktemp -d /tmp/nmbd.XXXXXX)
finish() {
    cleanup
    # The prefix's processes live in the scanner's namespace: end them first.
    "$wineserver" -k 2>/dev/null || true
    netns_down
    rm -rf "$WINEPREFIX" "$nmbd_dir"
}
trap finish EXIT

# --- the subnet ------------------------------------------------------------
netns_up "ust$$" "$scanner" 10 20 21 22 23 30 40 50
cat >"$nmbd_dir/smb.conf" <<CONF
[global]
  netbios name = NMBDHOST
  workgroup = TESTGRP
  interfaces = $subnet.10/24
  bind interfaces only = yes
  lock directory = $nmbd_dir
  state directory = $nmbd_dir
  cache directory = $nmbd_dir
  pid directory = $nmbd_dir
  private dir = $nmbd_dir
  ncalrpc dir = $nmbd_dir
  log file = $nmbd_dir/log.%m
  local master = no
  domain master = no
  preferred master = no
CONF
responder="/usr/bin/python3 $here/nbns_responder.py"
in_host 10 nmbd -F --debug-stdout --no-process-group -d 0 -s "$nmbd_dir/smb.conf" >"$work/nmbd.out" 2>&1 &
in_host 10 $responder "$subnet.10" silent --tcp &    # nmbd answers 137; this listens on 3050
in_host 20 $responder "$subnet.20" good --tcp &
in_host 21 $responder "$subnet.21" count255 &
in_host 22 $responder "$subnet.22" twobytes --tcp &
in_host 23 $responder "$subnet.23" toolong --tcp &
in_host 30 $responder "$subnet.30" silent --tcp &    # nothing on 137: port unreachable
in_host 40 $responder "$subnet.40" good &            # answers, no 3050
# .50 runs nothing: port unreachable on 137, 3050 refused. Never listed.
deadline=$((SECONDS + 30))
until in_host "$scanner" nmblookup -A "$subnet.10" 2>/dev/null | grep -q NMBDHOST; do
    ((SECONDS < deadline)) || { tail -n 5 "$work/nmbd.out" >&2; fail "nmbd did not answer within 30 s"; }
    sleep 0.5
done
echo "subnet ready: nmbd on .10, crafted responders on .20 .21 .22 .23 .40, TCP 3050 on .10 .20 .22 .23 .30, nothing on .50"

# --- a prefix of our own whose wineserver starts inside the namespace -------
cp -a "$base_prefix" "$WINEPREFIX"
rm -f "$WINEPREFIX"/.update-timestamp 2>/dev/null || true
wine_in() { in_host "$scanner" "$wine" "$@"; }
quiet() { wine_in "$@" >/dev/null 2>&1 </dev/null; }
firewall_standin "$fixtures"
firewall 0xffff 6:3050
# Every Wine process of this test runs in the scanner's namespace.
wintool() { wine_in "$wintool_exe" "$@" >"$work/wintool.out" 2>"$work/wintool.err" </dev/null; }
known_wine_errors=()

wine_in "$ustawnik_exe" >"$work/main.out" 2>"$work/main.err" </dev/null &
program_pid=$!
started_pids+=("$program_pid")
wait_for_main_window 60
wintool list "$title"
grep -q "$(printf '\t')$subnet.$scanner\$" "$work/wintool.out" || fail "the main window lists no $subnet.$scanner"

# --- open the dialog and time the sweep and probe -----------------------------
wine_in "$wintool_exe" enabled "$dialog" Start 60 >"$work/scantime.out" 2>&1 </dev/null &
timer=$!
wintool press "$title" "Znajdź serwer" || fail "cannot press Znajdź serwer"
wait "$timer" || fail "the scan did not end within 60 s"
scan_ms=$(tr -d '\r' <"$work/scantime.out")
echo "Ustawnik: sweep + probe of $subnet.1-255 took $scan_ms ms"

listview() {  # the dialog's list, header first
    wintool listview "$dialog" || fail "cannot read the dialog's list"
    tr -d '\r' <"$work/wintool.out" | sed 's/\\t/\t/g'
}
expect_list() {  # expect_list NAME: the list equals the lines on standard input
    local got
    got=$(listview)
    [ "$got" = "$(cat)" ] || { echo "$got" >&2; fail "$1: the list above is not the expected one"; }
}

# Servers whose replies are unusable (.22, .23) or missing (.30) are found by
# the probe alone: listed by address, with no name. Their 3050 closes every
# connection at once without a byte, which has a text of its own.
expect_list "servers only" <<LIST
IP	Nazwa	Instancja	Serwer
$subnet.10	NMBDHOST	OK	zamyka połączenie bez odpowiedzi
$subnet.20	CRAFTED	OK	zamyka połączenie bez odpowiedzi
$subnet.22		OK	zamyka połączenie bez odpowiedzi
$subnet.23		OK	zamyka połączenie bez odpowiedzi
$subnet.30		OK	zamyka połączenie bez odpowiedzi
LIST

wintool press "$dialog" "pokaż wszystkie komputery w sieci"
sleep 0.5
expect_list "every computer" <<LIST
IP	Nazwa	Instancja	Serwer
$subnet.10	NMBDHOST	OK	zamyka połączenie bez odpowiedzi
$subnet.20	CRAFTED	OK	zamyka połączenie bez odpowiedzi
$subnet.21	OBCIETY		
$subnet.22		OK	zamyka połączenie bez odpowiedzi
$subnet.23		OK	zamyka połączenie bez odpowiedzi
$subnet.30		OK	zamyka połączenie bez odpowiedzi
$subnet.40	CRAFTED		
LIST

wintool press "$dialog" "pokaż szczegoły"
sleep 0.5
expect_list "details" <<LIST
IP	Nazwa	Opis	Grupa	MAC	Instancja	Serwer
$subnet.10	NMBDHOST	NMBDHOST	TESTGRP	00.00.00.00.00.00	OK	zamyka połączenie bez odpowiedzi
$subnet.20	CRAFTED	ŁÓDŹ	PRACOWNIA	02.51.00.00.00.20	OK	zamyka połączenie bez odpowiedzi
$subnet.21	OBCIETY					
$subnet.22					OK	zamyka połączenie bez odpowiedzi
$subnet.23					OK	zamyka połączenie bez odpowiedzi
$subnet.30					OK	zamyka połączenie bez odpowiedzi
$subnet.40	CRAFTED	ŁÓDŹ	PRACOWNIA	02.51.00.00.00.20		
LIST
# The dialog alone, as the README shows it.
if command -v import >/dev/null && wintool rect "$dialog"; then
    read -r left top width height < <(tr -d '\r' <"$work/wintool.out")
    import -window root -crop "${width}x$height+$left+$top" +repage "$work/screenshot-netscan.png" 2>/dev/null &&
        echo "screenshot of the dialog: $work/screenshot-netscan.png"
fi

wintool press "$dialog" "pokaż szczegoły"
sleep 0.5
[ "$(listview | head -n 1)" = "$(printf 'IP\tNazwa\tInstancja\tSerwer')" ] || fail "details still shown"

wintool close "$dialog"
wintool gone "$dialog" 10 || fail "the dialog did not close"

# --- a close in the middle of a sweep, then messages from another program -------
wintool press "$title" "Znajdź serwer" || fail "cannot press Znajdź serwer again"
wintool wait "$dialog" 10 || fail "the dialog did not open again"
opened=$(now)
sleep 0.5
wintool enabled "$dialog" Start 0.01 && fail "the sweep was over before the close"
closing=$(now)
wintool close "$dialog"
wintool gone "$dialog" 1 || fail "the dialog closed in the middle of a sweep was still there after 1 s"
close_s=$(seconds_since "$closing")
echo "closed $(awk -v a="$opened" -v b="$closing" 'BEGIN { printf "%.2f", b - a }') s into the sweep: gone after $close_s s (with the helper's own start)"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the dialog closed mid-sweep"
wintool list "$title" || fail "the main window does not answer after the dialog closed mid-sweep"

wine_in "$wintool_exe" enabled "$dialog" Start 60 >"$work/scantime2.out" 2>&1 </dev/null &
timer=$!
wintool press "$title" "Znajdź serwer" || fail "cannot press Znajdź serwer after the close"
wintool wait "$dialog" 10 || fail "the dialog did not open after the close"
# The worker's private message and the socket's, with parameters of our own
# (a pointer-like LPARAM among them), while the sweep runs: none may do
# anything, and the scan ends as usual.
for forged in "0x8002 1 0x41414141" "0x8002 2 0" "0x8002 0 0x10" "0x8002 0xffffffff 0x7ffe0000" "0x401 0x1234 1"; do
    # shellcheck disable=SC2086
    wintool send "$dialog" $forged || fail "the dialog did not answer the message $forged"
done
wait "$timer" || fail "the scan with messages from outside did not end within 60 s"
expect_list "after messages from outside" <<LIST
IP	Nazwa	Instancja	Serwer
$subnet.10	NMBDHOST	OK	zamyka połączenie bez odpowiedzi
$subnet.20	CRAFTED	OK	zamyka połączenie bez odpowiedzi
$subnet.22		OK	zamyka połączenie bez odpowiedzi
$subnet.23		OK	zamyka połączenie bez odpowiedzi
$subnet.30		OK	zamyka połączenie bez odpowiedzi
LIST
wintool close "$dialog"
wintool gone "$dialog" 10 || fail "the dialog did not close"

wintool close "$title"
wait_exit "$program_pid" 30
[ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status"

# --- at 144 DPI the dialog keeps its design, scaled by one and a half -----------
quiet reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
"$wineserver" -k 2>/dev/null || true   # a new session reads the setting
"$wineserver" -w 2>/dev/null || true
wine_in "$ustawnik_exe" >"$work/main144.out" 2>"$work/main144.err" </dev/null &
program_pid=$!
started_pids+=("$program_pid")
wait_for_main_window 60
wine_in "$wintool_exe" enabled "$dialog" Start 60 >"$work/scantime.out" 2>&1 </dev/null &
timer=$!
wintool press "$title" "Znajdź serwer" || fail "cannot press Znajdź serwer at 144 DPI"
wait "$timer" || fail "the scan at 144 DPI did not end within 60 s"
wintool rect "$dialog"
read -r _ _ width height < <(tr -d '\r' <"$work/wintool.out")
[ "$width" -eq 945 ] && [ "$height" -eq 512 ] || fail "at 144 DPI the dialog is ${width}x$height, not 945x512"
wintool list "$dialog"
start_rect=$(tr -d '\r' <"$work/wintool.out" | awk -F'\t' '$1 == "Button" && $4 == "Start" { print $3 }')
IFS=, read -r l t r b <<<"$start_rect"
[ $((r - l)) -eq 131 ] && [ $((b - t)) -eq 45 ] || fail "at 144 DPI Start is $((r - l))x$((b - t)), not 131x45"
[ "$(listview | sed -n 2p | cut -f1)" = "$subnet.10" ] || fail "at 144 DPI the list lost its rows"
echo "144 DPI: dialog 945x512, Start 131x45, rows listed"
wintool close "$dialog"
wintool gone "$dialog" 10 || fail "the dialog did not close at 144 DPI"
wintool close "$title"
wait_exit "$program_pid" 30

# --- nbtscan over the same subnet, for comparison ------------------------------
# It crashes on the two-byte reply of .22: its target list leaves that host out.
seq 1 255 | grep -vx 22 | sed "s/^/$subnet./" >"$work/targets.txt"
start=$(now)
in_host "$scanner" nbtscan -f "$work/targets.txt" >"$work/nbtscan.out" 2>&1 || true
nbt_s=$(seconds_since "$start")
# Its rows are "ADDRESS  NAME ..."; a refused send reads "ADDRESS<TAB>Sendto failed".
found=$(grep -oE "^$subnet\.[0-9]+ +" "$work/nbtscan.out" | tr -d ' ' | sort -t. -k4 -n | tr '\n' ' ')
echo "nbtscan: $subnet.1-255 without .22 took $nbt_s s, found: $found"
# --- nmap's connect scan of TCP 3050 over the same subnet, for comparison --------
# -n: no name look-ups; from the scanner's namespace nothing leaves the subnet.
start=$(now)
in_host "$scanner" nmap -sT -p 3050 -n "$subnet.1-255" >"$work/nmap.out" 2>&1 || true
nmap_s=$(seconds_since "$start")
open=$(awk '/^Nmap scan report for/ { host = $NF } /^3050\/tcp +open/ { print host }' "$work/nmap.out" |
    sort -t. -k4 -n | tr '\n' ' ')
echo "nmap -sT -p 3050: $subnet.1-255 took $nmap_s s, open: $open"
echo "RESULT netscan_ms=$scan_ms nbtscan_s=$nbt_s nmap_s=$nmap_s close_mid_sweep_s=$close_s"
echo "netscan: rows, columns and timing as expected"
