#!/usr/bin/env bash
# Two headless clients join the demo server while floods run beside them for
# 15 s: sixteen slot holders on one address, 127.0.2.1 (flood_holders.py:
# handshakes, then only pings, asking again a second after each close), a
# churn of 300 complete handshakes a second from 64 addresses, 127.0.1.N
# (flood_churn.py), a second churn of 300 a second from 64 addresses in 64
# address blocks (/24), 127.1.B.1, and a joined player, Flo, from
# 127.0.3.1, who changes his kit 255 times a datagram, 200 datagrams a
# second (wire_client.py kit-flood). A full server rations the room it
# makes per block (two at once, then one every two seconds) and in all: the
# floods spend their own blocks' room, never that of Alice's and Bob's
# block. The holders get their handshakes, yet hold no more
# than idle connections may: the server closes or replaces them, neither
# churn can push a joiner out or keep him out, and Alice and Bob both get
# their players. The server's resident memory
# stays under 100 MB during and after the floods (in a build without the
# address sanitizer). "quit" ends all three with 0, and no log
# holds an error or an assertion.
set -u

halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
trap '' PIPE

demo_server_and_client || exit 1
second=$(mktemp -d "$e2e_temp/bob.XXXXXX")
cp -a "$client/." "$second" || exit 1
start_server

flood_seconds=15
rss_limit_kb=$((100 * 1024))

# start_floods: every background flood, for $flood_seconds; each one's pid
# goes into flood_pids, its output into $server/<name>.out and .err. The
# holders come first and fill the server, which the churns then keep full.
declare -A flood_pids
start_floods() {
    python3 "$(dirname "$0")/flood_holders.py" "$port" 16 "$flood_seconds" 127.0.2.1 \
        >"$server/flood.out" 2>"$server/flood.err" &
    flood_pids[flood]=$!
    wait_count 16 "New connection detected" "$server/server.err" "$server_pid" 10 >/dev/null ||
        check "the holders filled the server" yes no
    python3 "$(dirname "$0")/flood_churn.py" "$port" 300 "$flood_seconds" 64 \
        >"$server/churn.out" 2>"$server/churn.err" &
    flood_pids[churn]=$!
    python3 "$(dirname "$0")/flood_churn.py" "$port" 300 "$flood_seconds" 64 64 \
        >"$server/blocks.out" 2>"$server/blocks.err" &
    flood_pids[blocks]=$!
    # A joined player who asks to spawn, then sends 255 kit changes a datagram,
    # 200 datagrams a second: 51,000 a second where the server takes one.
    python3 "$(dirname "$0")/wire_client.py" --from 127.0.3.1 "$port" Flo kit-flood "$((flood_seconds - 5))" 255 200 \
        >"$server/kits.out" 2>"$server/kits.err" &
    flood_pids[kits]=$!
}

flood_start=$SECONDS
start_floods
# The server's resident memory in kB, twice a second until killed.
( while kill -0 "$server_pid" 2>/dev/null; do
      awk '/^VmRSS:/ {print $2}' "/proc/$server_pid/status" 2>/dev/null
      sleep 0.5
  done >"$server/rss.samples" ) &
sampler_pid=$!
sleep 1

start "$client" alice "$halvo" +joinServer "127.0.0.1:$port" +playerName Alice
alice_pid=$started
exec {alice_feed}>"$client/alice.in"
start "$second" bob "$halvo" +joinServer "127.0.0.1:$port" +playerName Bob
bob_pid=$started
exec {bob_feed}>"$second/bob.in"

wait_count 3 "player is connected" "$server/server.err" "$server_pid" || check "three players connected" yes no
# The server counts a player connected when his client has the database; the
# client makes its local player from the events after that, which a loaded
# machine may deliver seconds later: wait for each client's own line.
for who in "Alice $client/alice.err $alice_pid" "Bob $second/bob.err $bob_pid"; do
    read -r name log pid <<<"$who"
    wait_count 1 "Local Player named $name with id" "$log" "$pid" >/dev/null
    check "$name's player" 1 "$(grep -c "Local Player named $name with id [0-9]* created ok\$" "$log")"
done

for name in "${!flood_pids[@]}"; do
    wait "${flood_pids[$name]}"
    check "$name exit code" 0 "$?"
    check "$name errors" "" "$(cat "$server/$name.err")"
done
echo "floods took $((SECONDS - flood_start)) s; churn: $(cat "$server/churn.out");" \
    "from 64 blocks: $(cat "$server/blocks.out"); $(tail -1 "$server/kits.out")"
[ "$(grep -Eo 'kit changes sent [0-9]+' "$server/kits.out" | awk '{print $4}')" -ge 100000 ] 2>/dev/null ||
    check "the kit flood ran" "kit changes sent >= 100000" "$(tail -1 "$server/kits.out")"
# Each churn really ran: half of its 4500 requests at least were answered.
for name in churn blocks; do
    read -r _ churned _ churn_refused _ <"$server/$name.out"
    answered=$((${churned:-0} + ${churn_refused:-0}))
    [ "$answered" -ge 2250 ] || check "the $name churn's answered requests" ">= 2250" "$answered"
done
read -r _ handshakes _ closed _ refused <"$server/flood.out"
# Every holder got in at least once, and the server took the slots back.
[ "${handshakes:-0}" -ge 16 ] || check "the holders' handshakes" ">= 16" "${handshakes:-none}"
[ "${closed:-0}" -ge 12 ] || check "holders closed by the server" ">= 12" "${closed:-none}"
check "both players still there" 0 "$(grep -c "disconnected from server" "$client/alice.err" "$second/bob.err" | grep -vc ':0$')"

sleep 1 # some samples after the floods
kill "$sampler_pid" 2>/dev/null
wait "$sampler_pid" 2>/dev/null
rss_peak=0
while read -r kb; do
    [ -n "$kb" ] && [ "$kb" -gt "$rss_peak" ] && rss_peak=$kb
done <"$server/rss.samples"
echo "server RSS peak $((rss_peak / 1024)) MB over $(wc -l <"$server/rss.samples") samples"
# Under the address sanitizer the shadow memory and the freed blocks it holds
# back are most of the figure: the limit is for a plain build.
if ! grep -qa __asan_init "$halvo"; then
    [ "$rss_peak" -gt 0 ] && [ "$rss_peak" -lt "$rss_limit_kb" ] ||
        check "server RSS under 100 MB" "< $rss_limit_kb kB" "$rss_peak kB"
fi

quit_fed "Alice's" "$alice_feed" "$alice_pid"
quit_fed "Bob's" "$bob_feed" "$bob_pid"
quit_fed "server" "$server_feed" "$server_pid"

for log in "$server/server.err" "$client/alice.err" "$second/bob.err"; do
    check "no error or assertion in $(basename "$log")" "" "$(grep -E ': (Error|Assert): ' "$log" | head -5)"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
