#!/usr/bin/env bash
# A dedicated server's input: set-up passes without any input device, the
# frame's console update runs the typed lines in order, and SIGINT quits
# cleanly.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_mod_root)
out=$(cd "$root" && printf 'echo a\necho b\n' | e2e_signal=INT halvo_until 'Echo: b' 2>/dev/null)
check "exit code after SIGINT" 0 "$?"
check "typed lines in order" "Echo: a
Echo: b" "$(grep '^Echo: ' <<<"$out")"
check "input set-up in the debug log" "tryInitInput
InitInpu okt
KeyboardDevice is initialized" "$(cat "$root"/mods/Halvo/Logs/Debug_*.log |
    grep -o 'tryInitInput$\|InitInpu okt$\|[A-Za-z0-9_]*Device is initialized$')"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
