#!/usr/bin/env bash
# Console scripts through the program: a .con file run from standard input
# with arguments, an .inc it includes from a relative folder, control flow,
# the loop limit, and malformed lines that leave the console usable.
set -u
halvo=$(realpath "$1")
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
fail() { echo "$1"; echo "$out"; exit 1; }
# echo joins its tokens without blanks.
grep -qx 'Echo: sumten' <<<"$out" || fail "while and if"
grep -qx 'Echo: helpersaidhello' <<<"$out" || fail "include with argument"
grep -q 'never\|after return' <<<"$out" && fail "rem block or return"
grep -qx '10' <<<"$out" || fail "script result"
grep -qx 'Error Scripts/bad.con: Can not have an "endIf" without an "if"!' <<<"$out" || fail "unbalanced endIf"
grep -qx 'Error Scripts/bad.con: Number of loops in while loop exceeded 1000, breaking!!' <<<"$out" || fail "loop limit"
grep -qx 'Echo: passes1000' <<<"$out" || fail "passes"
grep -qx 'Error Scripts/bad.con: Wrong syntax!' <<<"$out" || fail "unknown keyword"
grep -qx 'Error Scripts/bad.con: "if" requires a expression!' <<<"$out" || fail "if without expression"
grep -qx 'Error : Could not open file: Scripts/nothing.con!' <<<"$out" || fail "missing file"
grep -qx 'Error : "if" not allowed on the highest level!' <<<"$out" || fail "top-level if"
grep -qx 'Echo: stillhere' <<<"$out" || fail "console usable afterwards"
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
grep -q 'outside ran' <<<"$out" && fail "a script outside the working folder ran"
[ "$(grep -v '^Warning\[' <<<"$out" | grep -c 'refused path')" -eq 6 ] || fail "script refusals"
grep -qx 'Error : Could not open file: pipe.con!' <<<"$out" || fail "FIFO script"
grep -qx 'Echo: done' <<<"$out" || fail "console usable after refusals"
echo "ok"
