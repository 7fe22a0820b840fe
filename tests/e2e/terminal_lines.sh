#!/usr/bin/env bash
# A short round of the demo as it ships, served by a dedicated server that no
# one reads the debugger output of: the terminal shows each log line once, as
# the console's line on standard output, and standard error stays empty
# while nothing fails.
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

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
