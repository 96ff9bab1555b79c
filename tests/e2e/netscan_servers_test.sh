#!/usr/bin/env bash
# The scan dialog's "Serwer" column against real servers, inside a subnet of
# network namespaces made here (198.51.100.0/24, no route out): Debian's
# database server with WireCrypt = Enabled on .60 and with WireCrypt =
# Required on .61 (each its own instance and configuration), a web server on
# .62's TCP 3050 and, in the probe's last batch, a host on .250 that accepts
# and never answers. Checks each host's text and that the whole scan ends
# within the sweep's time plus 0.8 s; given the program as it was before the
# column (BEFORE_EXE), times both in the same subnet, alternating.
#   netscan_servers_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR [BEFORE_EXE [ROUNDS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh" "$1" "$2" e2e-netscan-servers
fixtures=$3
before_exe=${4:-}
rounds=${5:-1}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
source "$here/netns_lib.sh"
source "$here/firebird_lib.sh"

scanner=37
base_prefix=$WINEPREFIX
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
dialog="Skanowanie"
export WINEPREFIX="$work/prefix"
fb_dir=$(mktemp -d /tmp/fbscan.XXXXXX)
finish() {
    cleanup
    "$wineserver" -k 2>/dev/null || true
    netns_down
    rm -rf "$WINEPREFIX" "$fb_dir"
}
trap finish EXIT

# --- the subnet -----------------------------------------------------------------
netns_up "usv$$" "$scanner" 60 61 62 250
firebird_root "$fb_dir/enabled" Enabled
firebird_root "$fb_dir/required" Required
firebird_start "$fb_dir/enabled" in_host 60
firebird_start "$fb_dir/required" in_host 61
in_host 62 /usr/bin/python3 "$here/tcp_standin.py" "$subnet.62" http >/dev/null 2>&1 &
in_host 250 /usr/bin/python3 "$here/tcp_standin.py" "$subnet.250" silent >/dev/null 2>&1 &
for n in 60 61 62 250; do firebird_wait "$subnet.$n" in_host "$n"; done
echo "subnet ready: Firebird (WireCrypt = Enabled) on .60, (Required) on .61, a web server on .62, a silent acceptor on .250"

# --- a prefix of our own whose wineserver starts inside the namespace -----------
cp -a "$base_prefix" "$WINEPREFIX"
rm -f "$WINEPREFIX"/.update-timestamp 2>/dev/null || true
wine_in() { in_host "$scanner" "$wine" "$@"; }
quiet() { wine_in "$@" >/dev/null 2>&1 </dev/null; }
firewall_standin "$fixtures"
firewall 0xffff 6:3050
wintool() { wine_in "$wintool_exe" "$@" >"$work/wintool.out" 2>"$work/wintool.err" </dev/null; }

# scan EXE NAME: opens the dialog of EXE's main window and leaves it open; the
# milliseconds from the press to Start enabled again go to $work/NAME.time.
scan() {
    local exe=$1 name=$2
    wine_in "$exe" >"$work/$name.out" 2>"$work/$name.err" </dev/null &
    program_pid=$!
    started_pids+=("$program_pid")
    wait_for_main_window 60
    wine_in "$wintool_exe" enabled "$dialog" Start 60 >"$work/$name.time" 2>&1 </dev/null &
    local timer=$!
    wintool press "$title" "Znajdź serwer" || fail "$name: cannot press Znajdź serwer"
    wait "$timer" || fail "$name: the scan did not end within 60 s"
}
took() { tr -d '\r' <"$work/$1.time"; }
end_program() {
    wintool close "$dialog"
    wintool gone "$dialog" 10 || fail "the dialog did not close"
    wintool close "$title"
    wait_exit "$program_pid" 30
}

after_ms=()
before_ms=()
for ((round = 1; round <= rounds; round++)); do
    scan "$ustawnik_exe" "after$round"
    after_ms+=("$(took "after$round")")
    if [ "$round" -eq 1 ]; then
        wintool listview "$dialog" || fail "cannot read the dialog's list"
        got=$(tr -d '\r' <"$work/wintool.out" | sed 's/\\t/\t/g')
        expected=$(cat <<LIST
IP	Nazwa	Instancja	Serwer
$subnet.250		OK	nie odpowiada
$subnet.60		OK	Firebird 3.0: odrzuca logowanie klientów 2.5 (brak Legacy_Auth)
$subnet.61		OK	Firebird 3.0 lub nowszy: odrzuca klientów 2.5 (wymaga szyfrowania)
$subnet.62		OK	inna usługa
LIST
)
        [ "$got" = "$expected" ] || { echo "$got" >&2; fail "the list above is not the expected one"; }
        echo "the list:"
        echo "$got"
    fi
    end_program
    if [ -n "$before_exe" ]; then
        scan "$before_exe" "before$round"
        before_ms+=("$(took "before$round")")
        end_program
    fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
after=$(median "${after_ms[@]}")
echo "with the column: scan ${after_ms[*]} ms (median $after)"
if [ -n "$before_exe" ]; then
    before=$(median "${before_ms[@]}")
    echo "before the column: scan ${before_ms[*]} ms (median $before)"
    echo "RESULT netscan_servers_after_ms=$after before_ms=$before added_ms=$((after - before))"
    # The sweep and probe took the time before; the exchanges may add 0.8 s at most.
    [ $((after - before)) -le 800 ] || fail "the scan took $((after - before)) ms longer than before"
fi
echo "netscan servers: every host's answer as expected"
