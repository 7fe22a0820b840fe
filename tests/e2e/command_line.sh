#!/usr/bin/env bash
# The program's arguments before anything starts: help on standard output
# with exit code 0, an unknown option or a missing value named on standard
# error with exit code 2, a folder that is no game folder left as it was
# (exit code 1); then a headless join that nobody answers, which ends the
# run with exit code 1 and says why in words.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

# run_in <folder> <arguments...>: Halvo there without input; its exit code,
# standard output and error in $rc, $out and $err.
run_in() {
    local folder=$1
    shift
    out=$(cd "$folder" && XDG_DATA_HOME=$folder/.data timeout 60 "$halvo" "$@" </dev/null 2>"$e2e_temp/err")
    rc=$?
    err=$(cat "$e2e_temp/err")
}

# Each case in a folder that is no game folder: whatever the outcome,
# nothing may be written there (no Halvo.pid, no mods/, no logs).
# name | arguments | exit code | a line standard output holds | standard error
cases=(
    "help|--help|0|  +dedicated 1 |"
    "short help|-h|0|  +joinServer <host>[:<port>] |"
    "help after an option|+dedicated 1 --help|0|  -h, --help |"
    "unknown option|+bogus 1|2||Halvo: unknown option '+bogus'"
    "GNU-style option|--bogus|2||Halvo: unexpected argument '--bogus': options are +name value pairs"
    "value missing at the end|+dedicated 1 +playerName|2||Halvo: option '+playerName' needs a value"
    "value missing before an option|+dedicated +game Halvo|2||Halvo: option '+dedicated' needs a value"
    "no game folder|+dedicated 1|1||Couldn't find: mods/Halvo/init.con - Please check your working directory!"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name arguments code stdout_line stderr_line <<<"$entry"
    folder=$(mktemp -d "$e2e_temp/wrong.XXXXXX")
    read -ra words <<<"$arguments"
    run_in "$folder" "${words[@]}"
    check "$name: exit code" "$code" "$rc"
    [ -z "$stdout_line" ] || grep -qF -- "$stdout_line" <<<"$out" || check "$name: standard output" "$stdout_line" "$out"
    if [ "$code" = 2 ]; then
        check "$name: standard error" "$stderr_line
Try 'Halvo --help' for the options." "$err"
        check "$name: standard output" "" "$out"
    elif [ -n "$stderr_line" ]; then
        grep -qF -- "$stderr_line" <<<"$err" || check "$name: standard error" "$stderr_line" "$err"
    fi
    check "$name: nothing written" "" "$(ls -A "$folder")"
done

# The help names every option the design has, one a line.
run_in "$e2e_temp" --help
for option in restart dedicated joinServer playerName password game config reconnectPassword makeArchive; do
    grep -qE "^  \+$option " <<<"$out" || check "help lists +$option" yes no
done

# A join nobody answers (a free port on this machine): after the
# transport's time-out (10 s) the client says why and ends with 1.
root=$(new_mod_root)
port=$(free_ports)
SECONDS=0
run_in "$root" +joinServer "127.0.0.1:$port" +playerName Bob
check "unanswered join: exit code" 1 "$rc"
check "unanswered join: the reason" 1 "$(grep -cF "Failed to connect to server 127.0.0.1:$port playerName Bob. Reason: 0 (no answer from 127.0.0.1:$port)" <<<"$err")"
check "unanswered join: the end" 1 "$(grep -cF "Join of 127.0.0.1:$port failed: no answer from 127.0.0.1:$port; ending with exit code 1" <<<"$err")"
[ "$SECONDS" -le 40 ] || check "unanswered join: ends after the time-out" "at most 40 s" "$SECONDS s"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
