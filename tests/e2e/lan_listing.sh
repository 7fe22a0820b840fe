#!/usr/bin/env bash
# A dedicated LAN server on the demo mod announces itself on the local
# network: it starts the "lan" listing service on the LAN query port of its
# settings, bound to its own address (127.0.0.1), and a query written with
# Python's socket module gets the server's status in one datagram. The
# console's Chat.showPorts names the game port and both query ports.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
read -r port query < <(free_ports 2)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\ngame.gameSpyLANPort %s\n' "$port" "$query" \
    >>"$demo/mods/Halvo/Settings/ServerSettings.con"

# One status query, once the service holds its port (it starts with the game).
status() {
    python3 - "$query" <<'EOF'
import socket, sys, time

port = int(sys.argv[1])
bound = "0100007F:%04X" % port
deadline = time.time() + 20
while time.time() < deadline:
    with open("/proc/net/udp") as table:
        if any(line.split()[1] == bound for line in table.readlines()[1:]):
            break
    time.sleep(0.05)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(10)
s.sendto(b"\\status\\", ("127.0.0.1", port))
replies = []
try:
    replies.append(s.recvfrom(2048)[0])
    # Every datagram of the answer: a second one would follow at once.
    s.settimeout(0.5)
    while True:
        replies.append(s.recvfrom(2048)[0])
except socket.timeout:
    pass
print(len(replies))
for reply in replies:
    print(reply.decode("latin-1"))
EOF
}

start_fed "$demo"
reply=$(status)
check "one datagram" 1 "$(head -n 1 <<<"$reply")"
answer=$(sed -n 2p <<<"$reply")
for part in '\gamename\tidehalvo' '\hostname\Halvo M1\' '\numplayers\0\' '\final\'; do
    case "$answer" in
    *"$part"*) ;;
    *) check "reply holds $part" "$part" "$answer" ;;
    esac
done
check "reply ends with its id" '\queryid\2.1' "${answer: -12}"

printf 'Chat.showPorts\necho ports-shown\n' 1>&"$feed"
wait_until "ports-shown" "$demo.out" "$pid" || check "ports shown" "ports-shown" "(missing)"
has_lines "ports" "$demo.out" "Halvo port: $port" "Internet query port: $query" "Second listing query port: $((port + 123))"
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
debug_log "$demo" >"$demo.log"
has_lines "services" "$demo.log" "Adding backend service: internet" "Adding backend service: lan" \
    "Adding backend service: second"
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$demo.log" "$demo.out" "$demo.err" | grep -v -- "$known" | head -5)"
exit $fail
