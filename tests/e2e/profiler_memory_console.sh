#!/usr/bin/env bash
# The profiler, ConsoleProfiler and Memory console objects exist in the
# program: reports come back as text and profile files land in the working
# folder, numbered from 01.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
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
expected=$'> profiler.reset\n> profiler.report\nNo profiling data available\n> profiler.reportFile\n1\n> profiler.listTimers\n0   GlobalTimer                    enable(true), VTune(false)'
check "profiler commands" "$expected" "${out:0:${#expected}}"
check "an existing profile was overwritten" taken "$(cat "$work/Profile01.txt")"
holds "numbered profile file" grep -q '^No profiling data available$' "$work/Profile02.txt"
ids=$(grep -A1 '^> ConsoleProfiler.startTimer' <<<"$out" | grep -E '^[0-9]+$')
check "ConsoleProfiler.startTimer ids: two, the same" "2 1" "$(wc -l <<<"$ids") $(sort -u <<<"$ids" | wc -l)"
holds "Memory.listAllocations" grep -qx 'No allocations.' <<<"$out"
holds "Memory.info" grep -q '^Num tovi_new allocation calls: 0$' <<<"$out"
holds "Memory.systemMemoryReport" grep -q '^Total memory:       ' <<<"$out"
check "Memory.newEnableBounderyChecking" 1 "$(tail -n 1 <<<"$out")"
transcript_on_failure "$out"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
