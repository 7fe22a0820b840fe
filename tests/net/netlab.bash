# Two test hosts, "srv" and "cli", in network namespaces of their own on a
# bridge, each link through a hub and a delay line that delays both
# directions, and packet loss and partitions from nftables in each host.
#
#   source tests/net/netlab.bash
#   lab_up <folder>             # the hosts; everything the lab makes is named by $lab_id
#   lab_profile <ms> <jitter> <loss-per-mille>   # one way, for each direction
#   lab_partition on|off        # no datagram crosses while on
#   lab_rtt <count>             # round trips of a UDP echo, "median p90 lost/sent"
#   lab_srv <command...>        # runs a command on a host (lab_cli too)
#   lab_down                    # removes all of it; safe to call twice
#
# The kernel has no queueing discipline that delays packets, so the delay
# comes from a user-space delay line on each link: the host's veth ends on a
# bridge of its own with tap A, a hub joins A to the delay line, which
# writes to tap B on the shared bridge. Bridges, taps, hubs and delay lines
# live in a third namespace: nothing of the lab touches the namespace the
# test runs in. Addresses are the lab's own, 10.201.0.1 (srv) and
# 10.201.0.2 (cli), known inside these namespaces only.

lab_srv_address=10.201.0.1
lab_cli_address=10.201.0.2

# Why this machine cannot make the lab, or nothing.
lab_unavailable() {
    [ "$(id -u)" -eq 0 ] || { echo "the lab needs root (network namespaces)"; return; }
    local tool
    for tool in ip nft vde_switch wirefilter python3; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (scripts/setup.sh installs it)"; return; }
    done
    [ -c /dev/net/tun ] || { echo "no /dev/net/tun for tap devices"; return; }
    local probe=nbp$$
    ip netns add "$probe" 2>/dev/null || { echo "ip netns add is refused here"; return; }
    if ! ip netns exec "$probe" ip tuntap add nbtap mode tap 2>/dev/null; then
        ip netns del "$probe"
        echo "tap devices cannot be made here"
        return
    fi
    ip netns del "$probe"
}

# Delay in the kernel would be simpler: say whether it is really missing.
lab_kernel_delay() {
    local probe=nbq$$ said
    ip netns add "$probe" 2>/dev/null || return 1
    ip netns exec "$probe" ip link set lo up
    said=$(ip netns exec "$probe" tc qdisc add dev lo root netem delay 10ms 2>&1) && said="netem works"
    ip netns del "$probe"
    printf '%s\n' "$said"
}

lab_up() {
    lab_dir=$1
    lab_id=${lab_id:-$$}
    lab_hub=nbh$lab_id lab_srv_ns=nbs$lab_id lab_cli_ns=nbc$lab_id
    mkdir -p "$lab_dir" || return 1
    local ns h="ip netns exec nbh$lab_id"
    for ns in "$lab_hub" "$lab_srv_ns" "$lab_cli_ns"; do
        ip netns add "$ns" || return 1
        lab_made+=("$ns")
        ip netns exec "$ns" ip link set lo up || return 1
    done
    ip link add eth0 netns "$lab_srv_ns" type veth peer name vs netns "$lab_hub" || return 1
    ip link add eth0 netns "$lab_cli_ns" type veth peer name vc netns "$lab_hub" || return 1
    $h ip link add b0 type bridge && $h ip link add bs type bridge && $h ip link add bc type bridge || return 1
    local tap side link
    for tap in tas tbs tac tbc; do $h ip tuntap add "$tap" mode tap || return 1; done
    $h ip link set vs master bs && $h ip link set tas master bs && $h ip link set tbs master b0 &&
        $h ip link set vc master bc && $h ip link set tac master bc && $h ip link set tbc master b0 || return 1
    for link in b0 bs bc vs vc tas tbs tac tbc; do $h ip link set "$link" up || return 1; done
    lab_srv ip addr add "$lab_srv_address/24" dev eth0 && lab_srv ip link set eth0 up &&
        lab_cli ip addr add "$lab_cli_address/24" dev eth0 && lab_cli ip link set eth0 up || return 1
    # Static neighbours: no address resolution to lose or delay.
    local srv_mac cli_mac
    srv_mac=$(lab_srv cat /sys/class/net/eth0/address) && cli_mac=$(lab_cli cat /sys/class/net/eth0/address) || return 1
    lab_srv ip neigh add "$lab_cli_address" lladdr "$cli_mac" dev eth0 nud permanent &&
        lab_cli ip neigh add "$lab_srv_address" lladdr "$srv_mac" dev eth0 nud permanent || return 1
    for side in s c; do
        $h vde_switch --daemon --hub --tap "ta$side" --sock "$lab_dir/hub$side" --pidfile "$lab_dir/hub$side.pid" \
            </dev/null >"$lab_dir/hub$side.log" 2>&1 || return 1
        $h wirefilter --daemon --pidfile "$lab_dir/line$side.pid" -v "$lab_dir/hub$side:tap://tb$side" -d 0 \
            -M "$lab_dir/line$side.mgmt" </dev/null >"$lab_dir/line$side.log" 2>&1 || return 1
    done
    for ns in "$lab_srv_ns" "$lab_cli_ns"; do
        ip netns exec "$ns" nft -f - <<'NFT' || return 1
table inet lab {
    chain in {
        type filter hook input priority 0; policy accept;
    }
}
NFT
    done
    lab_wait_lines || return 1
}

lab_srv() { ip netns exec "$lab_srv_ns" "$@"; }
lab_cli() { ip netns exec "$lab_cli_ns" "$@"; }

# The delay lines' management sockets appear once they run.
lab_wait_lines() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ -S "$lab_dir/lines.mgmt" ] && [ -S "$lab_dir/linec.mgmt" ] && return 0
        sleep 0.05
    done
    echo "the delay lines did not start: $(cat "$lab_dir"/line?.log)" >&2
    return 1
}

# lab_line <s|c> <command>: one command to a delay line's management socket;
# true when it answered "1000 Success".
lab_line() {
    python3 - "$lab_dir/line$1.mgmt" "$2" <<'EOF'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(2)
s.connect(sys.argv[1])
def answer():
    got = b""
    while not got.endswith(b"$ "):
        part = s.recv(4096)
        if not part:
            break
        got += part
    return got.decode(errors="replace")
answer()
s.sendall(sys.argv[2].encode() + b"\n")
sys.exit(0 if "1000 Success" in answer() else 1)
EOF
}

# The loss rule of both hosts: each drops that share of the UDP datagrams
# that reach it. On arrival, not on sending: a datagram dropped on its way
# out fails the sender's send call, which a lost datagram never does.
lab_loss_rules() { # per-mille
    local ns rule="meta l4proto udp numgen random mod 1000 < $1 drop"
    [ "$1" -ge 1000 ] && rule="meta l4proto udp drop"
    for ns in "$lab_srv_ns" "$lab_cli_ns"; do
        ip netns exec "$ns" nft flush chain inet lab in || return 1
        [ "$1" -le 0 ] || ip netns exec "$ns" nft add rule inet lab in $rule || return 1
    done
}

lab_loss=0
# lab_profile <ms> <jitter> <loss per mille>: the delay of each direction
# (half on each link, so that jitter stays within ± jitter) and its loss.
lab_profile() {
    local half jitter side
    half=$(awk -v d="$1" 'BEGIN { printf "%g", d / 2 }')
    jitter=$(awk -v j="$2" 'BEGIN { printf "%g", j / 2 }')
    for side in s c; do
        lab_line "$side" "delay $half+$jitter" || { echo "delay line $side refused the delay" >&2; return 1; }
    done
    lab_loss=$3
    lab_loss_rules "$3"
}

lab_partition() { # on|off
    if [ "$1" = on ]; then lab_loss_rules 1000; else lab_loss_rules "$lab_loss"; fi
}

# lab_rtt <count>: a UDP echo on srv answered <count> requests from cli, 20
# a second, under whatever the lab and the programs in it do: prints the
# median and 90th percentile round trip in ms and "lost/sent".
lab_rtt() {
    local count=$1 port=9 echo_pid
    lab_srv timeout $((count / 20 + 5)) python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], int(sys.argv[2])))
s.settimeout(2)
try:
    while True:
        data, peer = s.recvfrom(64)
        s.sendto(data, peer)
except OSError:
    pass' "$lab_srv_address" "$port" &
    echo_pid=$!
    lab_cli python3 -c '
import socket, struct, sys, time
count, host, port = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setblocking(False)
time.sleep(0.3)
sent, trips, start = {}, [], time.monotonic()
for i in range(count):
    sent[i] = time.monotonic()
    s.sendto(struct.pack("!I", i), (host, port))
    until = start + (i + 1) * 0.05
    while time.monotonic() < until:
        try:
            data = s.recv(64)
        except BlockingIOError:
            time.sleep(0.002)
            continue
        (n,) = struct.unpack("!I", data[:4])
        if n in sent:
            trips.append((time.monotonic() - sent.pop(n)) * 1000)
end = time.monotonic() + 1.0
while sent and time.monotonic() < end:
    try:
        data = s.recv(64)
        (n,) = struct.unpack("!I", data[:4])
        if n in sent:
            trips.append((time.monotonic() - sent.pop(n)) * 1000)
    except BlockingIOError:
        time.sleep(0.002)
trips.sort()
pick = lambda q: trips[min(len(trips) - 1, int(q * len(trips)))] if trips else -1
print("%.0f %.0f %d/%d" % (pick(0.5), pick(0.9), count - len(trips), count))' "$count" "$lab_srv_address" "$port"
    wait "$echo_pid" 2>/dev/null
}

# Ends what the lab started, by the ids it wrote, and removes its namespaces
# (which takes their links, bridges and taps along).
lab_down() {
    local file pid ns
    for file in "$lab_dir"/line?.pid "$lab_dir"/hub?.pid; do
        [ -f "$file" ] || continue
        pid=$(cat "$file" 2>/dev/null)
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
        rm -f "$file"
    done
    for ns in "${lab_made[@]}"; do
        ip netns del "$ns" 2>/dev/null
    done
    lab_made=()
}
lab_made=()
