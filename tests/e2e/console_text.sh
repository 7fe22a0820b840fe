#!/usr/bin/env bash
# Halvo runs the lines of standard input in its main console as typed lines
# and prints what the console prints; "quit" ends it, as does the end of input.
set -u
halvo="$1"
source "$(dirname "$0")/check.bash"

out=$(printf '%s\n' \
    'var v_x = 7' \
    'Utils.modI v_x 4' \
    'Utils.mathExprV3 1/2/3 + 1/1/1 -> v_v' \
    'echo "v = " v_v' \
    'alias sq "Utils.mathExprI"' \
    'sq 6 * 7' \
    'Nobody.thing' \
    '  ' \
    'quit' \
    'echo not reached' | "$halvo" 2>/dev/null)
rc=$?
check "exit code after quit" 0 "$rc"
check "transcript" '> var v_x = 7
> Utils.modI v_x 4
3
> Utils.mathExprV3 1/2/3 + 1/1/1 -> v_v
2/3/4
> echo "v = " v_v
Echo: v = 2/3/4
> alias sq "Utils.mathExprI"
> sq 6 * 7
Utils.mathExprI 6 * 7
42
> Nobody.thing
Error  (0): Nobody.thing
Error : Unknown object or method!
> 
> quit
*** Game will exit! ***' "$out"

# End of input without quit, a line without a final newline, and wrapping at 77.
long=$(printf 'x%.0s' $(seq 1 100))
out=$(printf 'echo %s\necho "last line"' "$long" | "$halvo" 2>/dev/null)
rc=$?
check "exit code at end of input" 0 "$rc"
check "wrapped output" "> echo ${long:0:71}
 ${long:71}
Echo: ${long:0:72}
 ${long:72}
> echo \"last line\"
Echo: last line" "$out"

# A line longer than the console takes is refused whole, however long.
huge=$(printf 'y%.0s' $(seq 1 5000))
out=$(printf 'echo %s\necho after\n' "$huge" | "$halvo" 2>/dev/null | grep -v '^[> ]')
check "over-long line" "Error  (0): echo ${huge:0:61}
Error : Line too long, the max no of characters is 1022!
Echo: after" "$out"

# Diagnostics go to standard error, not into the transcript.
err=$(printf 'Nobody.thing\n' | "$halvo" 2>&1 >/dev/null)
case "$err" in
*"Warning"*"Error : Unknown object or method!"*) ;;
*) echo "FAIL: warning on standard error"; echo "$err"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
