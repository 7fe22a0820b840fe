#!/usr/bin/env bash
# The fileManager console commands reach files relative to the working
# folder in any letter case, and refuse paths outside it.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
work=$(new_mod_root)
mkdir -p "$work/objects/tanks" "$work/Out"
printf 'tank\n' >"$work/objects/tanks/M1.con"
printf 'keep\n' >"$work/outside.txt"
mkdir -p "$work/inner"
make_mod_root "$work/inner"
out=$(cd "$work/inner" && printf '%s\n' \
    'fileManager.fileExists ../objects/tanks/M1.con' \
    'fileManager.deleteFile ../outside.txt' \
    "fileManager.copyFile x.con $work/x.con" \
    'fileManager.moveFile a C:\b' \
    'fileManager.addPathOverload ../Levels Levels' \
    'fileManager.addPathOverload Levels /etc' \
    'fileManager.addPathOverload Levels Other' \
    | halvo_console 2>/dev/null)
out2=$(cd "$work" && printf '%s\n' \
    'fileManager.fileExists Objects\TANKS\m1.CON' \
    'fileManager.fileExists objects/tanks/m2.con' \
    'fileManager.copyFile OBJECTS/Tanks/m1.con out/Copy.con' \
    'fileManager.moveFile out/COPY.con Out/Moved.con' \
    'fileManager.deleteFile objects/TANKS/m1.con' \
    | halvo_console 2>/dev/null)
fail() { echo "$1"; echo "$out"; echo "---"; echo "$out2"; echo "---"; echo "${out3:-}"; exit 1; }
expected=$'> fileManager.fileExists Objects\\TANKS\\m1.CON\n1\n> fileManager.fileExists objects/tanks/m2.con\n0'
[[ "$out2" == "$expected"* ]] || fail "case-insensitive lookup"
[ -f "$work/Out/Moved.con" ] || fail "copy and move"
[ ! -e "$work/objects/tanks/M1.con" ] || fail "delete"
[ -f "$work/outside.txt" ] || fail "deleted outside the working folder"
[ ! -e "$work/x.con" ] || fail "absolute copy target"
[ "$(grep -v '^Warning\[' <<<"$out" | grep -c 'refused path')" -eq 6 ] || fail "refusals"
grep -qx 1 <<<"$(sed -n '/^> fileManager.addPathOverload Levels Other$/{n;p}' <<<"$out")" || fail "a path overload within the folder"
grep -qx 1 <<<"$(sed -n '/^> fileManager.fileExists \.\.\/objects/{n;p}' <<<"$out")" && fail "fileExists with .."
# Symbolic links inside the working folder do not lead out, and a folder
# that links to itself is not walked forever.
mkdir -p "$work/victim" "$work/links/Levels"
make_mod_root "$work/links"
printf 'keep\n' >"$work/victim/v.txt"
ln -s "$work/victim" "$work/links/out"
ln -s . "$work/links/Levels/self"
ln -s .. "$work/links/Levels/up"
out3=$(cd "$work/links" && printf '%s\n' \
    'fileManager.deleteFile out/v.txt' \
    'fileManager.copyFile OUT/v.txt copy.txt' \
    'fileManager.addMergeDirectory . Levels/' \
    'echo merged' \
    | halvo_console 2>/dev/null)
[ -f "$work/victim/v.txt" ] || fail "deleted through a link"
[ ! -e "$work/links/copy.txt" ] || fail "copied through a link"
[ "$(grep -v '^Warning\[' <<<"$out3" | grep -c 'refused path')" -eq 2 ] || fail "link refusals"
grep -qx 'Echo: merged' <<<"$out3" || fail "merging a folder with self-links"
# With load statistics output on, each file the manager tries is logged.
log=$(cd "$work" && printf '%s\n' 'Debug.outputLoadStats 1' 'fileManager.fileExists data.rfa' | halvo_console 2>&1)
grep -q 'Open:data.rfa' <<<"$log" || fail "load statistics output"
echo "ok"
