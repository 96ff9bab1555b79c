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
        "$@" setsid "$firebird_server" -d >"$folder/server.log" 2>&1 &
    firebird_pid=$!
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
