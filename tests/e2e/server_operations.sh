#!/usr/bin/env bash
# How a dedicated server meets its operator's tools: SIGHUP ends it cleanly,
# a closed standard output does not end it, and a second server in the same
# folder stops before it touches the first one's logs and process-id file.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

shutdown_line='geom::geometryTemplateManager->deleteAll() temporarly removed'

# SIGHUP (a closed terminal) is a quit request like SIGTERM.
hup=$(new_mod_root)
(cd "$hup" && printf 'echo x' | e2e_signal=HUP halvo_until 'Echo: x' >/dev/null 2>&1)
check "exit code after SIGHUP" 0 "$?"
check "shutdown after SIGHUP" 1 "$(grep -c "$shutdown_line" "$hup"/mods/Halvo/Logs/Debug_*.log)"

# A reader of standard output that went away: the writes fail, the server
# goes on and logs to its files.
piped=$(new_mod_root)
(cd "$piped" && printf 'echo x\nquit\n' | "$halvo" +dedicated 1 2>/dev/null | true; exit "${PIPESTATUS[1]}")
check "exit code with standard output closed" 0 "$?"
check "shutdown with standard output closed" 1 "$(grep -c "$shutdown_line" "$piped"/mods/Halvo/Logs/Debug_*.log)"

# Two servers in one folder: the second finds the first one's lock.
shared=$(new_mod_root)
fifo=$e2e_temp/first.fifo
mkfifo "$fifo"
(cd "$shared" && exec "$halvo" +dedicated 1 <"$fifo" >"$e2e_temp/first.out" 2>/dev/null) &
first=$!
exec 3>"$fifo"
printf 'echo first\n' >&3
wait_for 'Echo: first' "$e2e_temp/first.out" "$first"
# Counts of messages repeated within a second reach the log once that second
# is over: let the start-up's pass before the logs are compared.
sleep 1.2
printf 'echo settled\n' >&3
wait_for 'Echo: settled' "$e2e_temp/first.out" "$first"
logs_before=$(ls -l --time-style=full-iso "$shared"/mods/Halvo/Logs)
second=$(cd "$shared" && printf 'quit\n' | timeout 100 "$halvo" +dedicated 1 2>"$e2e_temp/second.err")
check "exit code of the second server" 1 "$?"
check "second server's output" "" "$second"
check "second server's error" 1 "$(grep -c 'Error: TWMainNewRend: Another Halvo runs in this folder (it holds Halvo.pid): give each server a folder of its own$' "$e2e_temp/second.err")"
check "first server's process-id file" "$first" "$(head -n 1 "$shared/Halvo.pid")"
check "first server's logs untouched" "$logs_before" "$(ls -l --time-style=full-iso "$shared"/mods/Halvo/Logs)"
printf 'quit\n' >&3
exec 3>&-
wait "$first"
check "exit code of the first server" 0 "$?"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
