#!/usr/bin/env bash
# A short run of one fuzz target on its corpus; on a failure, the end of its
# log and where the input that failed was kept.
#   fuzz_smoke.sh <target> <corpus folder> <seconds>
set -uo pipefail
target=$1 corpus=$2 seconds=$3
out=$(dirname "$target")/$(basename "$target").smoke
mkdir -p "$out" "$corpus"
if ! "$target" "$corpus" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
     -artifact_prefix="$out/" >"$out/log" 2>&1; then
  tail -n 60 "$out/log"
  echo "$(basename "$target") failed; the input is in $out/"
  exit 1
fi
grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$out/log" || true
