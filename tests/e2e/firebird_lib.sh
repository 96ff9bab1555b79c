# Debian's database server, run by hand inside a test's network namespace
# (sourced). Each instance has a root folder of its own named by FIREBIRD:
# links to the installed server's parts and a firebird.conf written here,
# listening on every address of its namespace (Debian's own configuration
# binds 127.0.0.1 only), with the wire encryption setting given; its lock and
# temporary folders are its own too. It stays in the foreground (-d: without
# it the server leaves its parent and outlives a kill of the pid started), in
# a session of its own: its shutdown signals its whole process group.
# The host's service is never started.
#   firebird_root FOLDER WIRECRYPT        makes FOLDER/root, FOLDER/lock, FOLDER/tmp
#   firebird_start FOLDER COMMAND...      runs the server through COMMAND (e.g. in_host 20);
#                                         its process id in firebird_pid
#   firebird_wait ADDRESS COMMAND...      until ADDRESS:3050 listens (bounded)
#   firebird_shipped_conf FOLDER LINE...  firebird.conf as the package ships it, listening on
#                                         every address, with each LINE (e.g. "WireCrypt =
#                                         Enabled") in place of its key's line in force, else
#                                         after its commented default, else at the end
#   firebird_stop FOLDER                  ends the server started for FOLDER (bounded)
#   firebird_bridge FOLDER ADDRESS SECONDS COMMAND...
#                                         in the background for at most SECONDS: a service
#                                         stand-in run with -m FOLDER/marker starts and stops
#                                         the real server of FOLDER (which reads firebird.conf
#                                         afresh at each start); its process id in bridge_pid
firebird_installed=/usr/lib/x86_64-linux-gnu/firebird/3.0
firebird_server=/usr/sbin/firebird
[ -x "$firebird_server" ] && [ -d "$firebird_installed" ] ||
    { echo "FAIL: no firebird3.0-server (scripts/setup.sh installs it)" >&2; exit 1; }

firebird_root() {
    local folder=$1 wirecrypt=$2 part
    mkdir -p "$folder/root" "$folder/lock" "$folder/tmp"
    for part in firebird.msg intl plugins UDF lib; do ln -sfn "$firebird_installed/$part" "$folder/root/$part"; done
    for part in databases.conf plugins.conf fbtrace.conf; do ln -sfn "/etc/firebird/3.0/$part" "$folder/root/$part"; done
    cat >"$folder/root/firebird.conf" <<CONF
RemoteBindAddress =
RemoteServicePort = 3050
WireCrypt = $wirecrypt
UdfAccess = None
CONF
}

firebird_start() {
    local folder=$1
    shift
    FIREBIRD="$folder/root" FIREBIRD_LOCK="$folder/lock" FIREBIRD_TMP="$folder/tmp" \
        "$@" setsid "$firebird_server" -d >>"$folder/server.log" 2>&1 &
    firebird_pid=$!
    echo "$firebird_pid" >"$folder/server.pid"
}

firebird_shipped_conf() {
    local folder=$1 line key
    shift
    # Debian binds the loopback address only; the tests' peers are elsewhere.
    sed 's/^RemoteBindAddress = localhost$/RemoteBindAddress =/' /etc/firebird/3.0/firebird.conf \
        >"$folder/root/firebird.conf.new"
    for line in "$@"; do
        key=${line%% *}
        # Through the environment: awk -v would read backslashes as escapes.
        k="$key" l="$line" awk '
            FNR == NR { if (index($0, ENVIRON["k"] " ") == 1) active = 1; next }
            !done && active && index($0, ENVIRON["k"] " ") == 1 { print ENVIRON["l"]; done = 1; next }
            { print }
            !done && !active && index($0, "#" ENVIRON["k"] " ") == 1 { print ENVIRON["l"]; done = 1 }
            END { if (!done) print ENVIRON["l"] }' "$folder/root/firebird.conf.new" "$folder/root/firebird.conf.new" \
            >"$folder/root/firebird.conf.tmp"
        mv "$folder/root/firebird.conf.tmp" "$folder/root/firebird.conf.new"
    done
    rm -f "$folder/root/firebird.conf"  # firebird_root may have left a link
    mv "$folder/root/firebird.conf.new" "$folder/root/firebird.conf"
}

# The process started and what it started: the server runs a level or two
# below the pid that firebird_start knows (the environment's subshell, setsid).
firebird_tree() {
    local child
    echo "$1"
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do firebird_tree "$child"; done
}

firebird_stop() {
    local folder=$1 pids pid i
    pid=$(cat "$folder/server.pid" 2>/dev/null) || return 0
    pids=$(firebird_tree "$pid")
    kill $pids 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
        for pid in $pids; do kill -0 "$pid" 2>/dev/null && break; pid=""; done
        [ -n "$pid" ] || break
        sleep 0.1
    done
    kill -9 $pids 2>/dev/null || true
    wait "$(cat "$folder/server.pid")" 2>/dev/null || true
    rm -f "$folder/server.pid"
}

firebird_bridge() {
    local folder=$1 address=$2 seconds=$3
    shift 3
    (
        deadline=$((SECONDS + seconds))
        while ((SECONDS < deadline)); do
            case $(cat "$folder/marker" 2>/dev/null) in
                start)
                    firebird_start "$folder" "$@"
                    (firebird_wait "$address" "$@") || true
                    echo "$(date +%T.%N) started the server (pid $firebird_pid)" >>"$folder/bridge.log"
                    rm -f "$folder/marker" ;;
                stop)
                    firebird_stop "$folder"
                    echo "$(date +%T.%N) stopped the server" >>"$folder/bridge.log"
                    rm -f "$folder/marker" ;;
            esac
            sleep 0.1
        done
        firebird_stop "$folder"
    ) &
    bridge_pid=$!
}

firebird_wait() {
    local address=$1 deadline=$((SECONDS + 20))
    shift
    until "$@" ss -Hltn "src $address:3050" 2>/dev/null | grep -q LISTEN ||
          "$@" ss -Hltn "sport = :3050" 2>/dev/null | grep -q LISTEN; do
        ((SECONDS < deadline)) || { echo "FAIL: the server did not listen within 20 s" >&2; exit 1; }
        sleep 0.2
    done
}
