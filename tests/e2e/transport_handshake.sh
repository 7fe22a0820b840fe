#!/usr/bin/env bash
# The transport of a dedicated server on the demo mod, bound to 127.0.0.1 and
# a free port: a peer written with Python's socket and struct modules gets a
# 13-byte accept naming id 0 for game version 1600 and a 16-byte denial with
# reason 24 (newer version) for 1601. "quit" shuts the transport down with
# exit code 0. A port that another program holds ends the start with 1.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$demo/mods/Halvo/Settings/ServerSettings.con"

# The peer: one socket per request, each answer printed as "<kind> <size> <field>".
peer() {
    python3 - "$port" <<'EOF'
import socket, struct, sys

port = int(sys.argv[1])

def ask(version):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(10)
    s.bind(("127.0.0.1", 0))
    request = struct.pack("<BH5xII64s4s", 1, 1 << 12, 4098, version, b"", b"")
    assert len(request) == 84
    s.sendto(request, ("127.0.0.1", port))
    try:
        reply, _ = s.recvfrom(2048)
    except socket.timeout:
        print("silence")
        return
    kind = struct.unpack_from("<H", reply, 1)[0] >> 12
    if kind == 2 and len(reply) == 13:
        connection = reply[8]
        print("accept", len(reply), connection)
        proof = struct.unpack_from("<I", reply, 3)[0]
        s.sendto(struct.pack("<BHIx", connection, 4 << 12, proof), ("127.0.0.1", port))
    elif kind == 3 and len(reply) == 16:
        print("denied", len(reply), struct.unpack_from("<I", reply, 8)[0])
    else:
        print("other", len(reply), kind)

ask(1600)
ask(1601)
EOF
}

start_fed "$demo"
if wait_until "Server is up and running" "$demo.err" "$pid"; then
    check "answers" "accept 13 0
denied 16 24" "$(peer)"
else
    check "server start" "Server is up and running" "(missing)"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
debug_log "$demo" >"$demo.log"
has_lines "shutdown" "$demo.log" "Netserver shutdown" "vuq: receive thread successfully shut down"
check "no old transport line" "" "$(grep -a "No network transport runs" "$demo.log" "$demo.err")"
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$demo.log" "$demo.out" "$demo.err" | grep -v -- "$known" | head -5)"

# Another program holds the port (without sharing it): the start fails.
ready=$e2e_temp/holder.ready
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))
open(sys.argv[2], "w").close()
time.sleep(100)' "$port" "$ready" &
holder=$!
e2e_poll 10 "the port holder's start" "$ready" "$holder" test -e "$ready"
(cd "$demo" && printf 'echo ready\n' | halvo_console >/dev/null 2>"$demo.err2")
check "port taken: exit code" 1 "$?"
has_lines "port taken: message" "$demo.err2" "Failed to bind socket"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
