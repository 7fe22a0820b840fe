#!/usr/bin/env bash
# Halvo runs the lines of standard input in its main console as typed lines
# and prints what the console prints, each line once; "quit" ends it. The
# end of input does not: the server goes on until it is asked to quit. On a
# terminal, which shows a line as it is typed, the console's echo of it
# stays off standard output.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
cd "$(new_mod_root)" || exit 1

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
    'echo not reached' | halvo_console 2>/dev/null)
rc=$?
# Ending the game and shutdown print their own lines after the exit's.
out=$(sed '/^\*\*\* Game will exit! \*\*\*$/q' <<<"$out")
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

# End of input without quit, a line without a final newline, and wrapping at
# 77: the server runs on after its input ended, until SIGTERM ends it cleanly.
long=$(printf 'x%.0s' $(seq 1 100))
out=$(printf 'echo %s\necho "last line"' "$long" | halvo_until 'Echo: last line' 2>/dev/null)
rc=$?
out=$(sed '/^Echo: last line$/q' <<<"$out")
check "exit code after SIGTERM" 0 "$rc"
check "wrapped output" "> echo ${long:0:71}
 ${long:71}
Echo: ${long:0:72}
 ${long:72}
> echo \"last line\"
Echo: last line" "$out"

# A line longer than the console takes is refused whole, however long.
huge=$(printf 'y%.0s' $(seq 1 5000))
out=$(printf 'echo %s\necho after\n' "$huge" | halvo_console 2>/dev/null | grep -v '^[> ]' | grep -v '^Warning\[')
check "over-long line" "Error  (0): echo ${huge:0:61}
Error : Line too long, the max no of characters is 1022!
Echo: after" "$out"

# A flood of lines waits for the console and none is lost; binary bytes
# make an unknown command, nothing worse.
out=$({ printf 'x\001\377\000y z\n'; seq -f 'echo n%g' 1 3000; } | halvo_console 2>/dev/null)
check "exit code after a flood" 0 "$?"
check "flooded lines" 3000 "$(grep -c '^Echo: n[0-9]*$' <<<"$out")"
check "last flooded line" "Echo: n3000" "$(grep '^Echo: n' <<<"$out" | tail -n 1)"

# On a terminal each typed line shows once: the terminal shows it as it is
# typed, the console prints its answer.
typed=$(python3 - "$halvo" <<'PY'
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    os.execv(sys.argv[1], [sys.argv[1], "+dedicated", "1"])
seen = b""
def until(text, seconds=60):
    # The text printed after what was seen when asked.
    global seen
    start, end = len(seen), time.time() + seconds
    while text not in seen[start:] and time.time() < end:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                return
os.write(fd, b"echo ready\n")
until(b"Echo: ready")
ready = len(seen)
for line, answer in ((b"echo once", b"Echo: once"), (b"Nobody.thing", b"method!"), (b"quit", b"Game will exit")):
    os.write(fd, line + b"\n")
    until(answer)
os.waitpid(pid, 0)
sys.stdout.write(seen[ready:].decode("ascii", "replace").replace("\r", ""))
PY
)
check "typed on a terminal" "echo once
Echo: once
Nobody.thing
Error  (0): Nobody.thing
Error : Unknown object or method!
quit" "$(grep -E 'once|Nobody|Unknown|^quit$' <<<"$typed")"

# Diagnostics also reach standard error, in the log line form (a failed
# line's two, shown once on the console, as Warnings).
err=$(printf 'Nobody.thing\n' | halvo_console 2>&1 >/dev/null)
case "$err" in
*"Warning"*"Error : Unknown object or method!"*) ;;
*) echo "FAIL: warning on standard error"; echo "$err"; fail=1 ;;
esac

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
