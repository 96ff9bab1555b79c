# Workstation states in fresh copies of the test prefix, for end-to-end scripts
# that change the prefix (sourced after e2e_lib.sh):
#   source state_prefix_lib.sh FIXTURES_DIR
# Each state lives in its own copy, removed when the next one starts and on exit.
fixtures=${1:?fixtures folder}
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
base_prefix=$WINEPREFIX

dos_path() { printf 'Z:%s' "${1//\//\\}"; }
quiet() { "$wine" "$@" >/dev/null 2>&1 </dev/null; }

# Stops the current state's prefix and removes it: a booted prefix is large.
stop_state_prefix() {
    [ "$WINEPREFIX" = "$base_prefix" ] && return 0
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX" || true
    export WINEPREFIX=$base_prefix
}
trap 'cleanup; stop_state_prefix' EXIT

# fresh_prefix NAME: a copy of the booted test prefix, its desktop started
# with no output attached, the stand-in firewall objects in place of Wine's.
fresh_prefix() {
    stop_state_prefix
    export WINEPREFIX="$work/prefix-$1"
    rm -rf "$WINEPREFIX"
    cp -a "$base_prefix" "$WINEPREFIX"
    quiet "$fixtures/FBServer.EXE" -a -t 0
    firewall_standin "$fixtures"
}

wait_running() {  # wait_running STATE SERVICE
    local i
    for i in $(seq 1 100); do
        "$wine" sc query "$2" 2>/dev/null </dev/null | grep -q RUNNING && return 0
        sleep 0.1
    done
    fail "$1: the stand-in service $2 did not start"
}

# hold_port_3050 SECONDS [silent]: a socket on TCP 3050, as the running
# server's, listening before this returns, so that no diagnosis runs before it
# is there; it answers a connect request as the server does, or with "silent"
# takes the connection and says nothing.
hold_port_3050() {
    "$wine" "$fixtures/port_holder.exe" 3050 "$1" - ${2:-} >/dev/null 2>&1 </dev/null &
    started_pids+=("$!")
    local i
    for i in $(seq 1 100); do
        [ -n "$(ss -Hltn 'sport = :3050')" ] && return 0
        sleep 0.1
    done
    fail "nothing listens on TCP 3050"
}

# interbase_workstation NAME [IB_STOP]: a fresh state with Firebird installed
# (stopped, no services) and InterBase installed and running as the services
# its installer leaves, their stand-ins stopping with the options IB_STOP.
interbase_workstation() {
    fresh_prefix "$1"
    firewall 0xffff 6:3050
    local fb="$WINEPREFIX/drive_c/FB" ib="$WINEPREFIX/drive_c/IB"
    mkdir -p "$fb/bin" "$fb/udf" "$ib/bin"
    cp "$fixtures/FBServer.EXE" "$fixtures/FBGuard.EXE" "$fb/bin/"
    cp "$fixtures/fixture_client.dll" "$fb/bin/fbclient.dll"
    : >"$fb/udf/ib_udf.dll"
    cp "$fixtures/IBServer.EXE" "$fixtures/IBGuard.EXE" "$ib/bin/"
    quiet reg add 'HKLM\Software\Firebird Project\Firebird Server\Instances' /v DefaultInstance /d 'C:\FB' /f
    quiet reg add 'HKLM\Software\Borland\InterBase\CurrentVersion' /v RootDirectory /d 'C:\IB\' /f
    quiet reg add 'HKLM\Software\Borland\InterBase\CurrentVersion' /v ServerDirectory /d 'C:\IB\bin\' /f
    quiet sc create InterBaseGuardian binPath= "\"C:\\IB\\bin\\IBGuard.EXE\" -s ${2:-} -t 300" start= auto
    quiet sc create InterBaseServer binPath= "\"C:\\IB\\bin\\IBServer.EXE\" -s -g ${2:-} -t 300" start= demand
    quiet sc start InterBaseGuardian
    # The servers' socket on TCP 3050: Wine's listener table names no process
    # for it (its server holds every listening socket), so the diagnosis
    # cannot tell it from the server's own and says nothing of it.
    hold_port_3050 300
    wait_running "$1" InterBaseServer
}

# The action log of the current state, without its carriage returns.
log_file() { tr -d '\r' <"$WINEPREFIX/drive_c/ProgramData/Ustawnik/Ustawnik.log"; }
logged() { log_file | grep -qF -- "$1"; }

expect_logged() {  # expect_logged NAME EVENT...: each event in order
    local name=$1 rest
    shift
    rest=$(log_file)
    for event in "$@"; do
        grep -qF -- "$event" <<<"$rest" || fail "$name: the log lacks \"$event\" (in order): $(log_file)"
        # Through the environment: awk -v would read the backslashes of a path as escapes.
        rest=$(e="$event" awk 'found { print } !found && index($0, ENVIRON["e"]) { found = 1 }' <<<"$rest")
    done
}

stop_watcher() {  # stop_watcher NAME: fails when the program showed a window
    kill -0 "$watcher_pid" 2>/dev/null || fail "$1: a window of Ustawnik.exe appeared: $(tr -d '\r' <"$work/watch.out" | tail -n 1)"
    kill "$watcher_pid"
    wait "$watcher_pid" 2>/dev/null || true
}
