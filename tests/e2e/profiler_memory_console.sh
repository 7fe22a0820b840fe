#!/usr/bin/env bash
# The profiler, ConsoleProfiler and Memory console objects exist in the
# program: reports come back as text and profile files land in the working
# folder, numbered from 01.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/fixture.bash"
work=$(new_mod_root)
printf 'taken\n' >"$work/Profile01.txt"
# The level load at start-up leaves its loading profile: start from none.
out=$(cd "$work" && printf '%s\n' \
    'profiler.reset' \
    'profiler.report' \
    'profiler.reportFile' \
    'profiler.listTimers' \
    'ConsoleProfiler.startTimer scriptSection' \
    'ConsoleProfiler.startTimer scriptSection' \
    'Memory.listAllocations' \
    'Memory.resetDiffAllocations' \
    'Memory.info' \
    'Memory.systemMemoryReport' \
    'Memory.newEnableBounderyChecking 1' \
    'Memory.newEnableBounderyChecking' \
    | halvo_console 2>/dev/null)
fail() { echo "$1"; echo "$out"; exit 1; }
expected=$'> profiler.reset\n> profiler.report\nNo profiling data available\n> profiler.reportFile\n1\n> profiler.listTimers\n0   GlobalTimer                    enable(true), VTune(false)'
[[ "$out" == "$expected"* ]] || fail "profiler commands"
[ "$(cat "$work/Profile01.txt")" = "taken" ] || fail "an existing profile was overwritten"
grep -q '^No profiling data available$' "$work/Profile02.txt" || fail "numbered profile file"
ids=$(grep -A1 '^> ConsoleProfiler.startTimer' <<<"$out" | grep -E '^[0-9]+$')
[ "$(wc -l <<<"$ids")" -eq 2 ] && [ "$(sort -u <<<"$ids" | wc -l)" -eq 1 ] || fail "ConsoleProfiler.startTimer ids"
grep -qx 'No allocations.' <<<"$out" || fail "Memory.listAllocations"
grep -q '^Num tovi_new allocation calls: 0$' <<<"$out" || fail "Memory.info"
grep -q '^Total memory:       ' <<<"$out" || fail "Memory.systemMemoryReport"
[ "$(tail -n 1 <<<"$out")" = "1" ] || fail "Memory.newEnableBounderyChecking"
echo "ok"
