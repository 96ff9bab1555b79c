# A documentation subnet (198.51.100.0/24) of network namespaces for the scan
# tests (sourced): one namespace per host, joined by a bridge in a namespace
# of its own, no link to the machine's own network and no route out. Every
# namespace is removed on every way out (netns_down, called by the trap).
#   netns_up PREFIX HOST...   HOST is the last number of an address
#   in_host N COMMAND...      runs COMMAND in host N's namespace
[ "$(id -u)" -eq 0 ] || { echo "FAIL: the scan tests create network namespaces and need root" >&2; exit 1; }
command -v ip >/dev/null || { echo "FAIL: no ip command (iproute2)" >&2; exit 1; }

netns_prefix=""
netns_hosts=()
subnet=198.51.100

netns_down() {
    local n
    for n in "${netns_hosts[@]}"; do
        ip netns pids "$netns_prefix-$n" 2>/dev/null | xargs -r kill 2>/dev/null || true
    done
    sleep 0.2
    for n in "${netns_hosts[@]}" br; do
        ip netns pids "$netns_prefix-$n" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
        ip netns del "$netns_prefix-$n" 2>/dev/null || true
    done
}

in_host() {
    local n=$1
    shift
    ip netns exec "$netns_prefix-$n" "$@"
}

netns_up() {
    netns_prefix=$1
    shift
    local br="$netns_prefix-br" n
    ip netns add "$br"
    netns_hosts=(br)
    ip -n "$br" link add sw type bridge
    ip -n "$br" link set sw up
    ip -n "$br" link set lo up
    for n in "$@"; do
        netns_hosts+=("$n")
        ip netns add "$netns_prefix-$n"
        # Both ends are made inside the bridge's namespace, then one moves:
        # nothing of the subnet ever appears in the machine's own namespace.
        ip -n "$br" link add "p$n" type veth peer name eth0
        ip -n "$br" link set eth0 netns "$netns_prefix-$n"
        ip -n "$br" link set "p$n" master sw up
        ip -n "$netns_prefix-$n" link set lo up
        ip -n "$netns_prefix-$n" addr add "$subnet.$n/24" dev eth0
        ip -n "$netns_prefix-$n" link set eth0 up
        # Only the on-link route of the subnet: no default route.
        if ip -n "$netns_prefix-$n" route show | grep -q default; then
            echo "FAIL: a default route in $netns_prefix-$n" >&2
            exit 1
        fi
    done
}
