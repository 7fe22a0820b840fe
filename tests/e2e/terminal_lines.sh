#!/usr/bin/env bash
# A short round of the demo as it ships, served by a dedicated server that no
# one reads the debugger output of: the terminal shows each log line of level
# Info and above once, as the console's line on standard output, and standard
# error stays empty while nothing fails. The traces (level Debug) go to the
# debug log only: the start prints a screenful before the server is up.
set -u
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
unset HALVO_DEBUGGER_OUTPUT

demo=$(new_demo_root --bots) || exit 1
start "$demo" server "$halvo" +dedicated 1
pid=$started
exec {feed}>"$demo/server.in"
# The round runs once the bots are in it.
wait_until "Creating player #244 on all connected clients" "$demo/server.out" "$pid" 30 || check "bots join" yes no
sleep 2
printf 'AI.getBotCount\nquit\n' >&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "exit code" 0 "$?"

log=$(debug_log "$demo")
out=$demo/server.out
check "nothing on standard error" "" "$(head -5 "$demo/server.err")"
check "the console's answer" "12" "$(grep -A1 -x '> AI.getBotCount' "$out" | tail -1)"

# Lines are compared by their first 60 characters: the console wraps its
# lines at 78.
head60() { cut -c1-60 | LC_ALL=C sort; }
# Each Warning of the log shows on the terminal, as often as the log has it.
check "the log's warnings on the terminal" "" \
    "$(LC_ALL=C comm -23 <(sed -n 's/^[^ ]*([0-9]*): Warning: \([^:]*\): /Warning[\1] : /p' <<<"$log" | head60) \
        <(grep -a '^Warning\[' "$out" | head60) | head -5)"

# The traces: in the log, none on the terminal; those a round makes by the
# hundred among them.
check "traces in the log" yes "$(grep -qa '): Debug: AIPathFinding: StrategicSearch ' <<<"$log" &&
    grep -qa '): Debug: IoNetwork: removing descriptor ' <<<"$log" && echo yes)"
check "traces on the terminal" "" "$(LC_ALL=C comm -12 \
    <(sed -n 's/^[^ ]*([0-9]*): Debug: [^:]*: //p' <<<"$log" | head60 | uniq) <(head60 <"$out" | uniq) | head -5)"
before=$(grep -anx -m1 'Warning\[[A-Za-z]*\] : Server is up and running' "$out" | cut -d: -f1)
before=$((${before:-0} - 1))
echo "the terminal's lines before the server is up: $before"
[ "$before" -ge 0 ] && [ "$before" -le 100 ] || check "a start that fits a screen or four" "at most 100 lines" "$before"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
