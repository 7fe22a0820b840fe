#!/usr/bin/env bash
# A spawned player floods the dedicated demo server with kit changes, 255 a
# datagram for 5 s (wire_client.py kit-flood), then leaves. Each change the
# server takes makes a kit and its rifle that live on for half a minute once
# dropped: it takes about one a second and reports the drops once a second,
# so its memory stays near where it was, its console answers within two
# seconds throughout, "quit" ends it with 0, and nothing logs an error.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data
trap '' PIPE

demo=$(new_demo_root) || exit 1
port=$(free_ports)
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "$port" >>"$demo/mods/Halvo/Settings/ServerSettings.con"

rss_mib() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status"; }
probes=0
# The console's answer to an echo within two seconds, else a failed check.
probe() {
    probes=$((probes + 1))
    printf 'echo probe_%s\n' "$probes" >&"$feed"
    wait_for "Echo: probe_$probes" "$demo.out" "$pid" 2 || check "console answer $probes within 2 s" yes no
}

seconds=5
start_fed "$demo"
if wait_until "Server is up and running" "$demo.err" "$pid"; then
    probe
    before=$(rss_mib)
    timeout 60 python3 "$(dirname "$0")/wire_client.py" "$port" Flo kit-flood "$seconds" >"$demo.client.out" \
        2>"$demo.client.err" &
    client_pid=$!
    while kill -0 "$client_pid" 2>/dev/null; do
        probe
        e2e_sleep 1
    done
    wait "$client_pid"
    check "client exit code" 0 "$?"
    after=$(rss_mib)
    probe
    check "client errors" "" "$(cat "$demo.client.err")"
    sent=$(sed -n 's/^kit changes sent \([0-9]*\) .*/\1/p' "$demo.client.out")
    [ "${sent:-0}" -ge 10000 ] || check "kit changes sent" ">= 10000" "${sent:-none}"
    # Unlimited, the server grew by about 45 MiB a thousand changes.
    [ $((after - before)) -le 32 ] || check "memory growth under the flood (MiB)" "<= 32" "$((after - before)) ($before to $after)"
    wait_until "conn:0 Disconnected." "$demo.err" "$pid" || check "leave seen" yes no
else
    check "server start" "Server is up and running" "(missing)"
fi
printf 'quit\n' 1>&"$feed"
exec {feed}>&-
wait "$pid"
check "exit code" 0 "$?"
# The kit of the spawn, then about one change a second of the flood.
kits=$(grep -ac "Kit Picked Up" "$demo.err")
[ "$kits" -ge 2 ] && [ "$kits" -le $((seconds + 4)) ] || check "kits made" "2 to $((seconds + 4))" "$kits"
drops=$(grep -ac "Kit change of conn:0 dropped: too many messages" "$demo.err")
[ "$drops" -ge $((seconds - 1)) ] && [ "$drops" -le $((seconds + 2)) ] ||
    check "drop reports, one a second" "$((seconds - 1)) to $((seconds + 2))" "$drops"
debug_log "$demo" >"$demo.log"
known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "no error or assertion" "" "$(faults "$demo.log" "$demo.out" "$demo.err" | grep -v -- "$known" | head -5)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
