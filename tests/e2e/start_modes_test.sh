#!/usr/bin/env bash
# The command line of the real program under Wine: one unknown argument ends
# it at once, the automatic argument runs without a window; neither shows the
# main window, even for a moment, and both end with status 0.
#   start_modes_test.sh WINTOOL.EXE USTAWNIK.EXE
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-start-modes

# Watches for the window, shown or hidden, for as long as the program runs.
start_watcher() {
    "$wine" "$wintool_exe" watch "$title" 60 >"$work/watch.out" 2>"$work/watch.err" </dev/null &
    watcher_pid=$!
    started_pids+=("$watcher_pid")
    for _ in $(seq 1 100); do
        grep -q watching "$work/watch.out" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the window watcher did not start"
}

run=0
while read -r argument bound; do
    run=$((run + 1))
    start_watcher
    start=$(now)
    start_ustawnik "run$run" "$argument"
    wait_exit "$program_pid" "$bound"
    echo "Ustawnik.exe $argument: exit status $exit_status after $(seconds_since "$start") s"
    [ "$exit_status" -eq 0 ] || fail "Ustawnik.exe $argument ended with $exit_status, not 0"
    kill -0 "$watcher_pid" 2>/dev/null || fail "Ustawnik.exe $argument made a window \"$title\""
    kill "$watcher_pid"
    wait "$watcher_pid" 2>/dev/null || true
done <<'CASES'
-x 10
-AUTOX 10
/auto 20
-Auto 20
CASES
echo "start modes: all checks passed"
