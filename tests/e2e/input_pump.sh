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

# Outside bytes, a line over the limit, a flood and a last line without line
# feed: each line runs once, in the order typed, and the server stays up.
root=$(new_mod_root)
out=$(cd "$root" && {
    printf 'echo a\n\x01\xff\xfe\x80 junk\necho '
    head -c 3000 /dev/zero | tr '\0' x
    printf '\n'
    for i in $(seq 1 600); do printf 'echo n%d\n' "$i"; done
    printf 'echo last'
} | e2e_signal=INT halvo_until 'Echo: last' 2>/dev/null)
check "exit code after bad input" 0 "$?"
check "bad lines refused" 1 "$(grep -ac '^Error : Line too long' <<<"$out")"
check "lines in order" "a $(seq -f 'n%g' -s ' ' 1 600) last" \
    "$(grep -a '^Echo: ' <<<"$out" | sed 's/^Echo: //' | tr '\n' ' ' | sed 's/ $//')"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
