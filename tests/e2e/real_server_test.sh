#!/usr/bin/env bash
# The program against Debian's real database server, both in one network
# namespace made here (198.51.100.37, no route out). The server's root folder
# is the program's Firebird folder (DefaultInstance): a stand-in firebird.exe
# with a 3.0 version resource lies beside the firebird.conf the real server
# reads, and the server service's stand-in, run with -m, has the test start
# and stop the real server whenever the service starts and stops
# (firebird_bridge), so each start reads the file afresh.
# Three configurations of the real server, each shown in the window (its
# lines and verdict) and in the scan dialog's column "Serwer" for this host:
#   defaults   the file as shipped: WireCrypt Required, AuthServer Srp
#   enabled    WireCrypt = Enabled alone
#   open       WireCrypt = Enabled, AuthServer = Srp, Legacy_Auth,
#              UserManager = Srp, Legacy_UserManager
# Prints them side by side. Then the main button, answered Yes, and -SILENT
# -LEGACYCLIENTS each take the server from defaults to letting 2.5 clients in:
# a copy of the file beside it, exactly three lines set, the real server
# restarted through the service and the window and scan saying so.
# Then measures, the server letting 2.5 clients in: the first exchange's
# requests through the program's own platform layer (BENCH_EXE, medians of
# 100), and the scan's whole time with the server answering (all three
# requests asked) and with it stopped (the sweep and probe alone, nothing to
# ask), taking turns for ROUNDS rounds (USTAWNIK_MEASURE_ROUNDS, else 1); with 3 or more
# the difference must stay within 0.8 s.
#   real_server_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR BENCH_EXE KEEPWARM.EXE [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh" "$1" "$2" e2e-real-server
fixtures=$3
bench_exe=${4:?server_answer_bench.exe}
keepwarm_exe=${5:?keepwarm.exe}
rounds=${6:-${USTAWNIK_MEASURE_ROUNDS:-1}}
: "${DISPLAY:?windows need an X server: run ctest under xvfb-run}"
source "$here/netns_lib.sh"
source "$here/firebird_lib.sh"

host=37
address="$subnet.$host"
base_prefix=$WINEPREFIX
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
dialog="Skanowanie"
service=FirebirdServerDefaultInstance
export WINEPREFIX="$work/prefix"
fb_dir=$(mktemp -d /tmp/fbreal.XXXXXX)
bridge_pid=""
finish() {
    cleanup
    "$wineserver" -k 2>/dev/null || true
    [ -z "$bridge_pid" ] || kill "$bridge_pid" 2>/dev/null || true
    firebird_stop "$fb_dir"
    netns_down
    rm -rf "$WINEPREFIX" "$fb_dir"
}
trap finish EXIT

dos() { printf 'Z:%s' "${1//\//\\}"; }
root_dos=$(dos "$fb_dir/root")

# --- the namespace and the real server's root folder, laid out as 3.0's kit -------
netns_up "urs$$" "$host"
firebird_root "$fb_dir" Required
firebird_shipped_conf "$fb_dir"
cp "$fixtures/firebird30.exe" "$fb_dir/root/firebird.exe"
cp "$fixtures/fixture_client30.dll" "$fb_dir/root/fbclient.dll"
# UDF libraries are let in from a folder of this root's own (not the package's).
rm "$fb_dir/root/UDF"
mkdir "$fb_dir/root/UDF"
: >"$fb_dir/root/UDF/ib_udf.dll"  # as the kit ships it

# --- a prefix of our own whose wineserver starts inside the namespace -------------
cp -a "$base_prefix" "$WINEPREFIX"
wine_in() { in_host "$host" "$wine" "$@"; }
# The session ends a moment after its last ordinary program, and the service
# stand-in with it (a new session would start it again, and the bridge would
# start a second server): a program that only sleeps keeps it.
in_host "$host" setsid "$wine" "$keepwarm_exe" >/dev/null 2>&1 </dev/null &
quiet() { wine_in "$@" >/dev/null 2>&1 </dev/null; }
wintool() { wine_in "$wintool_exe" "$@" >"$work/wintool.out" 2>"$work/wintool.err" </dev/null; }
firewall_standin "$fixtures"
firewall 0xffff 6:3050
quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d "$root_dos" /f
# The server's client library as the maker's applications load it, so that
# nothing but the server's welcome of them is in question here.
cp "$fixtures/fixture_client30.dll" "$WINEPREFIX/drive_c/windows/system32/gds32.dll"
# As 3.0's instsvc makes it, and the bridge to the real server.
quiet sc create "$service" binPath= "\"$root_dos\\firebird.exe\" -s DefaultInstance -t 900 -m $(dos "$fb_dir/marker")" start= auto
firebird_bridge "$fb_dir" "$address" 900 in_host "$host"

service_state() {  # service_state STATE SECONDS: until the service is in STATE
    local deadline=$((SECONDS + $2))
    until wine_in sc query "$service" 2>/dev/null </dev/null | grep -q "$1"; do
        ((SECONDS < deadline)) || fail "the service is not $1 within $2 s: $(cat "$fb_dir/bridge.log" 2>/dev/null)"
        sleep 0.2
    done
}

start_program() {
    wine_in "$ustawnik_exe" "$@" >"$work/program.out" 2>"$work/program.err" </dev/null &
    program_pid=$!
    started_pids+=("$program_pid")
}

verdict() { awk -F'\t' '$1 == "Static" && ($4 == "OK" || $4 == "Problem z konfiguracją") { print $4; exit }' "$work/$1.controls"; }

# scan NAME: opens the scan dialog of the program's window and reads it; the
# milliseconds from the press to Start enabled again go to $work/NAME.time.
scan() {
    local name=$1
    wine_in "$wintool_exe" enabled "$dialog" Start 60 >"$work/$name.time" 2>&1 </dev/null &
    local timer=$!
    wintool press "$title" "Znajdź serwer" || fail "$name: cannot press Znajdź serwer"
    wait "$timer" || fail "$name: the scan did not end within 60 s"
    wintool listview "$dialog" || fail "$name: cannot read the dialog's list"
    tr -d '\r' <"$work/wintool.out" | sed 's/\\t/\t/g' >"$work/$name.list"
    wintool close "$dialog"
    wintool gone "$dialog" 10 || fail "$name: the dialog did not close"
}

close_program() {
    wintool close "$title"
    wait_exit "$program_pid" 30
    [ "$exit_status" -eq 0 ] || fail "$1: exit status $exit_status"
}

# show CONFIG: the window's lines and verdict, and the scan's column for this host.
show() {
    local config=$1
    start_program
    wait_for_main_window 60
    wintool list "$title" || fail "$config: cannot list the controls"
    cp "$work/wintool.out" "$work/$config.controls"
    scan "$config"
    close_program "$config"
    verdict_of[$config]=$(verdict "$config")
    findings_of[$config]=$(findings "$config")
    column_of[$config]=$(awk -F'\t' -v a="$address" '$1 == a { print $4 }' "$work/$config.list")
}

declare -A verdict_of findings_of column_of
configure() {  # configure CONFIG: the server stopped through its service, its file written, started
    local udf="UdfAccess = Restrict UDF"
    case $1 in
        defaults) firebird_shipped_conf "$fb_dir" "$udf" ;;
        enabled) firebird_shipped_conf "$fb_dir" "$udf" "WireCrypt = Enabled" ;;
        open) firebird_shipped_conf "$fb_dir" "$udf" "WireCrypt = Enabled" "AuthServer = Srp, Legacy_Auth" \
                  "UserManager = Srp, Legacy_UserManager" ;;
    esac
}

for config in defaults enabled open; do
    if wine_in sc query "$service" 2>/dev/null </dev/null | grep -q RUNNING; then
        quiet sc stop "$service"
        service_state STOPPED 30
        [ ! -e "$fb_dir/server.pid" ] || fail "$config: the bridge left the real server running"
    fi
    configure "$config"
    quiet sc start "$service"
    service_state RUNNING 30
    show "$config"
done

conf_dos="$root_dos\\firebird.conf"
advice() {  # advice GENERATION WHY LINES: the finding, its path as wintool prints it (backslashes doubled)
    local path=${conf_dos//\\/\\\\}
    printf 'Aplikacje dla Firebird 2.5 nie połączą się z serwerem %s: serwer %s. W pliku %s ustaw: %s. Następnie uruchom serwer ponownie.' "$1" "$2" "$path" "$3"
}
printf '%s\n' "${findings_of[@]}" >"$work/findings.txt"
echo "side by side (configuration | verdict | column \"Serwer\" | the window's findings):"
for config in defaults enabled open; do
    printf '%s\t%s\t%s\t%s\n' "$config" "${verdict_of[$config]}" "${column_of[$config]}" "${findings_of[$config]}"
done

expect_finding() {  # expect_finding CONFIG TEXT: TEXT is one of the window's lines
    grep -qF -- "$2" <<<"${findings_of[$1]}" || fail "$1: the window lacks \"$2\": ${findings_of[$1]}"
}
# Refused at the first exchange (wire encryption required), the server names
# no version: the window names it by its executable's version, the scan (which
# has only the answer) by the least the request for 13 and up proves.
expect_finding defaults "$(advice "Firebird 3.0" \
    "wymaga szyfrowania połączeń, którego klient 2.5 nie obsługuje i nie przyjmuje ich logowania (brak Legacy_Auth w AuthServer)" \
    "WireCrypt = Enabled; AuthServer = Srp, Legacy_Auth; UserManager = Srp, Legacy_UserManager")"
expect_finding enabled "$(advice "Firebird 3.0" "nie przyjmuje ich logowania (brak Legacy_Auth w AuthServer)" \
    "AuthServer = Srp, Legacy_Auth; UserManager = Srp, Legacy_UserManager")"
grep -qF "Aplikacje dla Firebird 2.5" <<<"${findings_of[open]}" && fail "open: the finding stands: ${findings_of[open]}"
expect() { [ "$3" = "$4" ] || fail "$1: $2 is \"$3\", expected \"$4\""; }
expect defaults verdict "${verdict_of[defaults]}" "Problem z konfiguracją"
expect enabled verdict "${verdict_of[enabled]}" "Problem z konfiguracją"
expect open verdict "${verdict_of[open]}" "OK"
expect defaults column "${column_of[defaults]}" "Firebird 3.0 lub nowszy: odrzuca klientów 2.5 (wymaga szyfrowania)"
expect enabled column "${column_of[enabled]}" "Firebird 3.0: odrzuca logowanie klientów 2.5 (brak Legacy_Auth)"
expect open column "${column_of[open]}" "Firebird 3.0: wpuszcza klientów 2.5"
echo "real server: the window and the scan as expected for each configuration"

# --- the action: from defaults to letting 2.5 clients in -----------------------------
# restart_on CONFIG: the service stopped, the file written as CONFIG, the service started.
restart_on() {
    quiet sc stop "$service"
    service_state STOPPED 30
    configure "$1"
    quiet sc start "$service"
    service_state RUNNING 30
}
# opened NAME: the file now holds exactly the three lines set and a copy of the
# file as it was beside it; the real server, restarted on it, lets 2.5 clients in.
opened() {
    local name=$1 copies copy
    copies=$(find "$fb_dir/root" -maxdepth 1 -name 'firebird.conf?*' -newer "$fb_dir/defaults.conf" | wc -l)
    [ "$copies" -eq 1 ] || fail "$name: $copies copies of firebird.conf beside it"
    copy=$(find "$fb_dir/root" -maxdepth 1 -name 'firebird.conf?*' -newer "$fb_dir/defaults.conf")
    cmp -s "$copy" "$fb_dir/defaults.conf" || fail "$name: the copy $copy is not the file as it was"
    diff "$fb_dir/defaults.conf" "$fb_dir/root/firebird.conf" | grep '^[<>]' >"$work/$name.diff" || true
    printf '> %s\n' "WireCrypt = Enabled" "AuthServer = Srp, Legacy_Auth" "UserManager = Srp, Legacy_UserManager" |
        sort >"$work/$name.expected"
    sort "$work/$name.diff" | cmp -s - "$work/$name.expected" ||
        fail "$name: the file's changes are not the three lines: $(cat "$work/$name.diff")"
    rm -f "$copy"
}
remember_defaults() {
    cp "$fb_dir/root/firebird.conf" "$fb_dir/defaults.conf"
    touch -d '-2 seconds' "$fb_dir/defaults.conf"
}

restart_on defaults
remember_defaults
start_program
wait_for_main_window 60
wintool press "$title" "Automatyczna konfiguracja serwera Firebird" || fail "action: cannot press the main button"
# The question and the box after it, as the README shows them.
photograph() {  # photograph TITLE FILE: the box TITLE alone, when the display can be read
    command -v import >/dev/null && wintool wait "$1" 90 && wintool rect "$1" || return 0
    local left top width height
    read -r left top width height < <(tr -d '\r' <"$work/wintool.out")
    import -window root -crop "${width}x$height+$left+$top" +repage "$work/$2" 2>/dev/null &&
        echo "screenshot: $work/$2"
}
photograph Uwaga screenshot-legacy-question.png
wintool answer Uwaga 6 30 || fail "action: no question about opening the server"
question=$(tr -d '\r' <"$work/wintool.out" | head -n 1)
grep -qF "To osłabia bezpieczeństwo serwera" <<<"$question" || fail "action: asked $question"
photograph Informacja screenshot-legacy-done.png
wintool answer Informacja 1 90 || fail "action: no box saying it was done: $(dismiss_error_box; cat "$work/wintool.out")"
done_text=$(tr -d '\r' <"$work/wintool.out" | head -n 1)
grep -qF "Serwer Firebird przyjmuje teraz aplikacje dla Firebird 2.5." <<<"$done_text" || fail "action: said $done_text"
sleep 1
wintool list "$title" || fail "action: cannot list the controls"
cp "$work/wintool.out" "$work/action.controls"
scan action
close_program action
opened action
verdict_of[action]=$(verdict action)
findings_of[action]=$(findings action)
column_of[action]=$(awk -F'\t' -v a="$address" '$1 == a { print $4 }' "$work/action.list")
expect action verdict "${verdict_of[action]}" "OK"
expect action column "${column_of[action]}" "Firebird 3.0: wpuszcza klientów 2.5"
printf 'after the window'"'"'s action\t%s\t%s\t%s\n' "${verdict_of[action]}" "${column_of[action]}" "${findings_of[action]}"
echo "the box: $done_text"

restart_on defaults
remember_defaults
log="$WINEPREFIX/drive_c/ProgramData/Ustawnik/Ustawnik.log"
log_lines=$(wc -l <"$log" 2>/dev/null || echo 0)
start_program -SILENT -LEGACYCLIENTS
wait_exit "$program_pid" 120
tail -n +"$((log_lines + 1))" "$log" | tr -d '\r' >"$work/silent.log"
[ "$exit_status" -eq 0 ] || fail "-SILENT -LEGACYCLIENTS ended with $exit_status: $(cat "$work/silent.log")"
for line in "WireCrypt = Enabled" "AuthServer = Srp, Legacy_Auth" "UserManager = Srp, Legacy_UserManager"; do
    grep -qF -- "$line" "$work/silent.log" || fail "-SILENT -LEGACYCLIENTS: the log lacks $line: $(cat "$work/silent.log")"
done
opened silent
show silent
expect silent verdict "${verdict_of[silent]}" "OK"
expect silent column "${column_of[silent]}" "Firebird 3.0: wpuszcza klientów 2.5"
echo "-SILENT -LEGACYCLIENTS: exit 0, the server lets 2.5 clients in; its log:"
grep -aF "firebird.conf" "$work/silent.log" || true

# -AUTO asks the same question; No (its default) leaves the file and the server alone.
restart_on defaults
remember_defaults
start_program -AUTO
wintool answer Uwaga 7 60 || fail "-AUTO: no question about opening the server"
grep -qF "To osłabia bezpieczeństwo serwera" "$work/wintool.out" || fail "-AUTO: asked $(cat "$work/wintool.out")"
wait_exit "$program_pid" 60
cmp -s "$fb_dir/defaults.conf" "$fb_dir/root/firebird.conf" || fail "-AUTO: firebird.conf changed after No"
[ -z "$(find "$fb_dir/root" -maxdepth 1 -name 'firebird.conf?*')" ] || fail "-AUTO: a copy of firebird.conf after No"
grep -q "stopped" <(tail -n 1 "$fb_dir/bridge.log") && fail "-AUTO: the server was stopped after No"
echo "-AUTO: asked, answered No: exit $exit_status, firebird.conf and the server untouched"
# -SILENT alone never opens it: the problem stands (exit 2) and nothing changes.
start_program -SILENT
wait_exit "$program_pid" 120
[ "$exit_status" -eq 2 ] || fail "-SILENT: exit $exit_status with the server refusing 2.5 clients"
cmp -s "$fb_dir/defaults.conf" "$fb_dir/root/firebird.conf" || fail "-SILENT: firebird.conf changed without -LEGACYCLIENTS"
[ -z "$(find "$fb_dir/root" -maxdepth 1 -name 'firebird.conf?*')" ] || fail "-SILENT: a copy of firebird.conf"
echo "-SILENT without -LEGACYCLIENTS: exit 2, firebird.conf untouched"
restart_on open

# --- measures -----------------------------------------------------------------------
wine_in "$bench_exe" "$address" 100 >"$work/bench.out" 2>&1 </dev/null || fail "the bench failed: $(cat "$work/bench.out")"
echo "the first exchange against the real server (WireCrypt = Enabled, Legacy_Auth), through the platform layer:"
tr -d '\r' <"$work/bench.out"
took() { tr -d '\r' <"$work/$1.time"; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
with_ms=()
alone_ms=()
# Each scan in a program of its own: the dialog keeps the hosts of an earlier scan.
scan_once() {
    start_program
    wait_for_main_window 60
    scan "$1"
    close_program "$1"
}
for ((round = 1; round <= rounds; round++)); do
    scan_once "with$round"
    with_ms+=("$(took "with$round")")
    firebird_stop "$fb_dir"
    ! in_host "$host" ss -Hltn "sport = :3050" | grep -q . ||
        fail "round $round: still listening: $(in_host "$host" ss -Hltnp "sport = :3050"; cat "$fb_dir/bridge.log")"
    scan_once "alone$round"
    alone_ms+=("$(took "alone$round")")
    [ -z "$(awk -F'\t' -v a="$address" '$1 == a' "$work/alone$round.list")" ] ||
        fail "round $round: the host is listed with its server stopped: $(cat "$fb_dir/bridge.log")"
    firebird_start "$fb_dir" in_host "$host"
    firebird_wait "$address" in_host "$host"
done
with=$(median "${with_ms[@]}")
alone=$(median "${alone_ms[@]}")
echo "scan with the server answering: ${with_ms[*]} ms (median $with); sweep and probe alone: ${alone_ms[*]} ms (median $alone)"
echo "RESULT real_server_scan_with_ms=$with alone_ms=$alone added_ms=$((with - alone))"
if [ "$rounds" -ge 3 ]; then
    [ $((with - alone)) -le 800 ] || fail "the server's questions added $((with - alone)) ms to the scan"
fi
