#!/usr/bin/env bash
# The console properties of fileChangeManager and resourceManager on the
# engine's singletons: the file change manager starts off with a 0.1 s delay,
# the resource manager singleton (the null class) keeps its memory limit.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
cd "$(new_mod_root)" || exit 1
out=$(printf '%s\n' \
    'fileChangeManager.enable' \
    'fileChangeManager.enable 1' \
    'fileChangeManager.enable' \
    'fileChangeManager.delayTime' \
    'fileChangeManager.delayTime 0.25' \
    'fileChangeManager.delayTime' \
    'resourceManager.memoryLimit' \
    'resourceManager.memoryLimit 3' \
    'resourceManager.memoryLimit' \
    'resourceManager.tempPrintPriorityList' | halvo_console 2>/dev/null)
expected='> fileChangeManager.enable
0
> fileChangeManager.enable 1
> fileChangeManager.enable
1
> fileChangeManager.delayTime
0.1
> fileChangeManager.delayTime 0.25
> fileChangeManager.delayTime
0.25
> resourceManager.memoryLimit
50000
> resourceManager.memoryLimit 3
> resourceManager.memoryLimit
3
> resourceManager.tempPrintPriorityList'
check "transcript" "$expected" "$out"
[ "$fail" -eq 0 ] && echo ok
exit "$fail"
