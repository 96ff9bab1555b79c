#!/usr/bin/env bash
# The command line of the real program under Wine: one unknown argument ends
# it at once, the automatic argument runs without a window; neither shows the
# main window, even for a moment. Both end with status 0, except the automatic
# way after an error box, which ends with 1.
#   start_modes_test.sh WINTOOL.EXE USTAWNIK.EXE
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-start-modes

# exit_when_ended PID SECONDS: like wait_exit, answering error boxes; their
# number in $boxes.
exit_when_ended() {
    local deadline=$((SECONDS + $2))
    boxes=0
    while kill -0 "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "process $1 still running after $2 s"
        if dismiss_error_box; then
            boxes=$((boxes + 1))
        elif ! wintool answer Pytanie 7 0; then
            sleep 0.1  # the configuration's question (nothing is installed here) is answered No
        fi
    done
    wait_exit "$1" 1
}

# One unknown argument: no window, no box, status 0. The automatic way: no
# window; status 0, or 1 after the one error box of an error that escaped.
run=0
while read -r argument way bound; do
    run=$((run + 1))
    # The window, shown or hidden, for as long as the program runs.
    start_watcher watch "$title" 60
    start=$(now)
    start_ustawnik "run$run" "$argument"
    if [ "$way" = exit ]; then
        wait_exit "$program_pid" "$bound"
        boxes=0
    else
        exit_when_ended "$program_pid" "$bound"
    fi
    echo "Ustawnik.exe $argument: exit status $exit_status after $(seconds_since "$start") s, $boxes error box(es)"
    [ "$boxes" -le 1 ] || fail "Ustawnik.exe $argument showed $boxes error boxes"
    [ "$exit_status" -eq "$boxes" ] || fail "Ustawnik.exe $argument ended with $exit_status after $boxes error box(es)"
    kill -0 "$watcher_pid" 2>/dev/null || fail "Ustawnik.exe $argument made a window \"$title\""
    kill "$watcher_pid"
    wait "$watcher_pid" 2>/dev/null || true
done <<'CASES'
-x exit 10
-AUTOX exit 10
/auto automatic 30
-Auto automatic 30
CASES
echo "start modes: all checks passed"
