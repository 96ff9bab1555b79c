# Shared by the end-to-end scripts (sourced): the Wine loader, the helper tool,
# and waits that always end.
#   usage in a script: source e2e_lib.sh WINTOOL.EXE USTAWNIK.EXE WORKDIR_NAME
: "${WINEPREFIX:?the Wine prefix of the build}" "${USTAWNIK_BINARY_DIR:?the build folder}"

wine=${USTAWNIK_WINE:-/usr/lib/wine/wine64}
wintool_exe=${1:?wintool.exe}
ustawnik_exe=${2:?Ustawnik.exe}
work="$USTAWNIK_BINARY_DIR/${3:?work folder name}"
title="Ustawnik - Firebird (1.0002)"
rm -rf "$work"
mkdir -p "$work"

started_pids=()
cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# wintool ARGS...: output in $work/wintool.out. Wine's output goes to files,
# never to a pipe (its helper processes can hold a pipe open).
wintool() {
    "$wine" "$wintool_exe" "$@" >"$work/wintool.out" 2>"$work/wintool.err" </dev/null
}

# start_ustawnik NAME ARGS...: the program in the background, output in
# $work/NAME.out and .err; its pid in $program_pid.
start_ustawnik() {
    local name=$1
    shift
    "$wine" "$ustawnik_exe" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null &
    program_pid=$!
    started_pids+=("$program_pid")
}

# wait_exit PID SECONDS: the process's exit status in $exit_status; fails
# when it is still running after SECONDS.
wait_exit() {
    local pid=$1 deadline
    deadline=$(awk -v s="$2" 'BEGIN { print int(s * 10) }')
    for ((i = 0; i < deadline; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "process $pid still running after $2 s"
    exit_status=0
    wait "$pid" || exit_status=$?
}

# firewall_standin FIXTURES: the project's stand-in firewall objects in place
# of Wine's (which cannot add a port), through the script's own `quiet`, so
# that a script whose Wine runs in a network namespace registers them there.
firewall_standin() {
    local dll="Z:${1//\//\\}\\firewall_standin.dll" clsid
    for clsid in '{304CE942-6E39-40D8-943A-B913C40C9CD4}' '{0CA545C6-37AD-4A6C-BF92-9F7610067EF5}'; do
        quiet reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$dll" /f
    done
}

# firewall ENABLED PORTS...: the stand-in's state; a port is PROTOCOL:PORT.
firewall() {
    local enabled=$1
    shift
    quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Enabled /t REG_DWORD /d "$enabled" /f
    quiet reg add 'HKCU\Software\UstawnikTest\Firewall' /v Ports /t REG_MULTI_SZ /d "$(IFS='|'; echo "$*")" /s '|' /f
}

# Error boxes that this Wine raises in the program and Windows does not, by
# their texts: none now. (Wine's firewall objects list no open ports, E_NOTIMPL;
# the window shows that in its firewall group instead of a box.)
known_wine_errors=()
known_errors_seen=0

# dismiss_error_box: presses OK on the application's error box if one is up:
# 0 when it did, 1 when there was none; fails on a text not listed above.
dismiss_error_box() {
    wintool dismiss Ustawnik 0 || return 1
    local text known
    # The system's message texts end with a line break (written as \r\n).
    text=$(sed -e 's/\(\\r\|\\n\)*$//' "$work/wintool.out")
    for known in "${known_wine_errors[@]}"; do
        if [ "$text" = "$known" ]; then
            echo "note: pressed OK on the error box \"$text\" (known to happen under Wine)"
            known_errors_seen=$((known_errors_seen + 1))
            return 0
        fi
    done
    fail "error box: $text"
}

# wait_for_main_window SECONDS: until the main window shows, answering error
# boxes on the way; fails on time-out.
wait_for_main_window() {
    local deadline=$((SECONDS + $1))
    while ((SECONDS < deadline)); do
        wintool wait "$title" 0.3 && return 0
        dismiss_error_box || true
    done
    fail "no window \"$title\" within $1 s"
}

# The main window as the state scripts read it: read_window STATE keeps its
# controls in $work/STATE.controls; show_window STATE starts the program first
# (the diagnoses of FormShow come before the window); findings STATE is the
# tallest edit control's text; close_window closes it, expecting exit 0.
read_window() {
    wintool list "$title" || fail "$1: cannot list the controls"
    cp "$work/wintool.out" "$work/$1.controls"
}

show_window() {
    start_ustawnik "$1"
    wait_for_main_window 30
    read_window "$1"
}

findings() {
    awk -F'\t' '$1 == "Edit" { split($3, r, ","); if (r[4] - r[2] > tallest) { tallest = r[4] - r[2]; text = $4 } }
                 END { print text }' "$work/$1.controls"
}

close_window() {
    wintool close "$title" || fail "cannot close the window"
    wait_exit "$program_pid" 10
    [ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
}

# own_prefix NAME FIXTURES_DIR: from here on the script runs in a copy of the
# booted test prefix, whose state it may change; the copy's desktop is started
# with no output attached, and the copy is stopped and removed at exit.
own_prefix() {
    local wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
    own_prefix_base=$WINEPREFIX
    export WINEPREFIX="$work/prefix-$1"
    rm -rf "$WINEPREFIX"
    cp -a "$own_prefix_base" "$WINEPREFIX"
    trap 'cleanup; drop_own_prefix' EXIT
    own_prefix_desktop="$2/FBServer.EXE"
    "$wine" "$own_prefix_desktop" -a -t 0 >/dev/null 2>&1 </dev/null || true
}

drop_own_prefix() {
    local wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
    [ -n "${own_prefix_base:-}" ] || return 0
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX" || true
    export WINEPREFIX=$own_prefix_base
}

# restart_own_prefix: a new session of the copy, which reads settings that a
# session reads once (the screen's DPI).
restart_own_prefix() {
    local wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    "$wine" "$own_prefix_desktop" -a -t 0 >/dev/null 2>&1 </dev/null || true
}

# start_watcher ARGS...: wintool ARGS in the background (a watch that prints
# "watching" once it watches), its pid in $watcher_pid; returns once it watches.
start_watcher() {
    "$wine" "$wintool_exe" "$@" >"$work/watch.out" 2>"$work/watch.err" </dev/null &
    watcher_pid=$!
    started_pids+=("$watcher_pid")
    for _ in $(seq 1 100); do
        grep -q watching "$work/watch.out" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the window watcher did not start"
}
