#!/usr/bin/env bash
# The fileManager console commands reach files relative to the working
# folder in any letter case, and refuse paths outside it.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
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
expected=$'> fileManager.fileExists Objects\\TANKS\\m1.CON\n1\n> fileManager.fileExists objects/tanks/m2.con\n0'
check "case-insensitive lookup" "$expected" "${out2:0:${#expected}}"
holds "copy and move" test -f "$work/Out/Moved.con"
holds "delete" test ! -e "$work/objects/tanks/M1.con"
holds "deleted outside the working folder" test -f "$work/outside.txt"
holds "absolute copy target" test ! -e "$work/x.con"
check "refusals" 6 "$(grep -v '^Warning\[' <<<"$out" | grep -c 'refused path')"
holds "a path overload within the folder" grep -qx 1 <<<"$(sed -n '/^> fileManager.addPathOverload Levels Other$/{n;p}' <<<"$out")"
check "fileExists with .." "" "$(grep -x 1 <<<"$(sed -n '/^> fileManager.fileExists \.\.\/objects/{n;p}' <<<"$out")")"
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
holds "deleted through a link" test -f "$work/victim/v.txt"
holds "copied through a link" test ! -e "$work/links/copy.txt"
check "link refusals" 2 "$(grep -v '^Warning\[' <<<"$out3" | grep -c 'refused path')"
holds "merging a folder with self-links" grep -qx 'Echo: merged' <<<"$out3"
# With load statistics output on, each file the manager tries is logged.
log=$(cd "$work" && printf '%s\n' 'Debug.outputLoadStats 1' 'fileManager.fileExists data.rfa' | halvo_console 2>&1)
holds "load statistics output" grep -q 'Open:data.rfa' <<<"$log"
transcript_on_failure "$out" "$out2" "$out3"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
