#!/usr/bin/env bash
# Console scripts through the program: a .con file run from standard input
# with arguments, an .inc it includes from a relative folder, control flow,
# the loop limit, and malformed lines that leave the console usable.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
work=$(new_mod_root)
mkdir -p "$work/Scripts/lib"
cat >"$work/Scripts/main.con" <<'CON'
rem counts to the first argument and reports through v_result
var v_i = 0
var v_sum = 0
while v_i < v_arg1
Utils.mathExprI v_i + 1 -> v_i
Utils.mathExprI v_sum + v_i -> v_sum
endWhile
if v_sum = 10
echo sum ten
elseIf v_sum > 10
echo sum big
else
echo sum small
endIf
include lib/helper v_arg2
beginRem
echo never
endRem
echo helper said v_helped
v_result = v_sum
return
echo after return
CON
cat >"$work/Scripts/lib/helper.inc" <<'INC'
var v_helped = v_arg1
INC
cat >"$work/Scripts/bad.con" <<'CON'
endIf
var v_n = 0
while 1
Utils.mathExprI v_n + 1 -> v_n
endWhile
echo passes v_n
bogus line here
if
CON
out=$(cd "$work" && printf '%s\n' \
    'Console.useRelativePaths 1' \
    'run Scripts/main 4 hello -> v_total' \
    'v_total' \
    'run Scripts/bad' \
    'run Scripts/nothing' \
    'if 1' \
    'echo still here' \
    | halvo_console 2>/dev/null)
# echo joins its tokens without blanks.
holds "while and if" grep -qx 'Echo: sumten' <<<"$out"
holds "include with argument" grep -qx 'Echo: helpersaidhello' <<<"$out"
check "rem block or return" "" "$(grep 'never\|after return' <<<"$out")"
holds "script result" grep -qx '10' <<<"$out"
holds "unbalanced endIf" grep -qx 'Error Scripts/bad.con: Can not have an "endIf" without an "if"!' <<<"$out"
holds "loop limit" grep -qx 'Error Scripts/bad.con: Number of loops in while loop exceeded 1000, breaking!!' <<<"$out"
holds "passes" grep -qx 'Echo: passes1000' <<<"$out"
holds "unknown keyword" grep -qx 'Error Scripts/bad.con: Wrong syntax!' <<<"$out"
holds "if without expression" grep -qx 'Error Scripts/bad.con: "if" requires a expression!' <<<"$out"
holds "missing file" grep -qx 'Error : Could not open file: Scripts/nothing.con!' <<<"$out"
holds "top-level if" grep -qx 'Error : "if" not allowed on the highest level!' <<<"$out"
holds "console usable afterwards" grep -qx 'Echo: stillhere' <<<"$out"
transcript_on_failure "$out"
# Script names on console lines keep to the working folder; scripts are read
# from regular files only (a FIFO would block the console).
mkdir -p "$work/outside" "$work/game"
make_mod_root "$work/game"
printf 'echo outside ran\n' >"$work/outside/x.con"
printf 'echo outside ran\n' >"$work/outside/x.inc"
ln -s "$work/outside" "$work/game/link"
mkfifo "$work/game/pipe.con"
out=$(cd "$work/game" && printf '%s\n' \
    "run $work/outside/x" \
    "include $work/outside/x" \
    'run ../outside/x' \
    'run link/x' \
    "Console.run $work/outside/x.con" \
    "Console.bindKeyToConsoleScript 1 $work/outside/x" \
    'run pipe' \
    'echo done' \
    | halvo_console 2>/dev/null)
check "a script outside the working folder ran" "" "$(grep 'outside ran' <<<"$out")"
check "script refusals" 6 "$(grep -v '^Warning\[' <<<"$out" | grep -c 'refused path')"
holds "FIFO script" grep -qx 'Error : Could not open file: pipe.con!' <<<"$out"
holds "console usable after refusals" grep -qx 'Echo: done' <<<"$out"
transcript_on_failure "$out"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
