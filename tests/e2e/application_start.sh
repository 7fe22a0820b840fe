#!/usr/bin/env bash
# The program as a whole: its command line, start-up and exit codes, the
# archive and checksum tools, the text logs and process-id file, and the
# secrets that never reach an output.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

# A dedicated server starts, runs its typed lines and quits with 0. Standard
# output begins with the command line.
root=$(new_mod_root)
out=$(cd "$root" && printf 'Vars.set B 1\nVars.set A 2\nVars.get X\nVars.list\nquit\n' |
      timeout 100 "$halvo" +dedicated 1 2>/dev/null)
rc=$?
check "exit code after quit" 0 "$rc"
check "first line" "cmd:+dedicated 1" "$(head -n 1 <<<"$out")"
check "named variables" '> Vars.list
A 2
B 1
X 
> quit' "$(grep -A4 '^> Vars.list$' <<<"$out")"
pid=$(head -n 1 "$root/Halvo.pid")
[[ "$pid" =~ ^[0-9]+$ && "$(wc -l <"$root/Halvo.pid")" -eq 1 && "$(tail -n 1 "$root/Halvo.pid")" =~ ^[0-9]+$ ]] ||
    { echo "FAIL: process-id file"; cat "$root/Halvo.pid"; fail=1; }
[ ! -e "$root/Halvo.pid.tmp" ] || { echo "FAIL: temporary process-id file left"; fail=1; }
logs=$(cd "$root/mods/Halvo/Logs" && ls)
# The hosted game renames both logs after the machine and its start time.
grep -qxE 'Debug_[A-Za-z0-9_-]+_[0-9]{8}_[0-9]{4}_Server\.log' <<<"$logs" &&
    grep -qxE 'Log_[A-Za-z0-9_-]+_[0-9]{8}_[0-9]{4}_Server\.log' <<<"$logs" ||
    { echo "FAIL: text logs"; echo "$logs"; fail=1; }
grep -q '^Log created [0-9]\{4\}/[0-9][0-9]/[0-9][0-9]:[0-9][0-9]\.[0-9][0-9]$' "$root"/mods/Halvo/Logs/Log_*_Server.log ||
    { echo "FAIL: game log header"; fail=1; }

# The end of input leaves the server running; SIGTERM ends it with 0.
out=$(cd "$root" && printf 'echo still here' | halvo_until 'Echo: stillhere' 2>/dev/null)
check "exit code after SIGTERM" 0 "$?"

# Without the mod's init.con the program ends at start-up.
empty=$(mktemp -d "$e2e_temp/empty.XXXXXX")
err=$(cd "$empty" && timeout 100 "$halvo" +dedicated 1 </dev/null 2>&1 >/dev/null)
check "exit code without init.con" 1 "$?"
grep -qF 'Couldn'"'"'t find: mods/Halvo/init.con - Please check your working directory!' <<<"$err" ||
    { echo "FAIL: missing init.con message"; echo "$err"; fail=1; }

# Options: an unknown game play mode, a refused mod name, a patch check
# without a version service set, the light-map tool.
out=$(cd "$root" && printf '' | halvo_console +gamePlayMode rush +game ../x 2>&1)
check "exit code with bad options" 0 "$?"
grep -q "Error: TWMainNewRend: Game type 'rush' undefined\." <<<"$out" || { echo "FAIL: game type"; fail=1; }
grep -q "Command-line option 'game' ignored" <<<"$out" || { echo "FAIL: refused mod"; fail=1; }
err=$(cd "$root" && XDG_DATA_HOME=$e2e_temp/no_services timeout 100 "$halvo" +checkForPatch 1 +dedicated 1 </dev/null 2>&1 >/dev/null)
check "exit code of the patch check" 0 "$?"
grep -q 'QXV: Error while checking for new patch!' <<<"$err" || { echo "FAIL: patch check"; fail=1; }
(cd "$root" && timeout 100 "$halvo" +traceTerrainShadows Ridgeway </dev/null >/dev/null 2>&1)
check "exit code of the light-map tool" 1 "$?"

# writeExeCrc writes the file's CRC-32 in decimal.
printf '123456789' >"$root/f"
(cd "$root" && timeout 100 "$halvo" +writeExeCrc f </dev/null >/dev/null 2>&1)
check "exit code of writeExeCrc" 0 "$?"
check "checksum.txt" 4236843288 "$(cat "$root/checksum.txt")"

# A folder packed into an archive comes back byte for byte; the mod option
# before the tool decides where its logs go.
mkdir -p "$root/Objects/Tanks/Parts"
head -c 100000 /dev/urandom >"$root/Objects/Tanks/m1.bin"
printf 'ObjectTemplate.create SimpleObject crate\n' >"$root/Objects/crate.con"
printf 'part\n' >"$root/Objects/Tanks/Parts/Wheel.con"
make_mod_root "$root" redaz1
(cd "$root" && timeout 100 "$halvo" +game redaz1 +makeArchive Objects </dev/null >/dev/null 2>&1)
check "exit code of makeArchive" 0 "$?"
[ -f "$root/Objects.rfa" ] || { echo "FAIL: no archive"; fail=1; }
ls "$root"/mods/redaz1/Logs/Debug_*.log >/dev/null 2>&1 || { echo "FAIL: logs of the chosen mod"; fail=1; }
mv "$root/Objects" "$root/Objects.orig"
(cd "$root" && timeout 100 "$halvo" +restoreFolder Objects.rfa </dev/null >/dev/null 2>&1)
check "exit code of restoreFolder" 0 "$?"
diff -r "$root/Objects.orig" "$root/Objects" || { echo "FAIL: restored folder differs"; fail=1; }
(cd "$root" && timeout 100 "$halvo" +makeArchive Nothing </dev/null >/dev/null 2>&1)
check "exit code of makeArchive without files" 1 "$?"

# Passwords given on the command line appear in no output and no log.
secrets=$(new_mod_root)
out=$(cd "$secrets" && printf 'echo x\n' |
      halvo_console +password s3cretJoin +reconnectPassword "r3con nect" 2>&1)
grep -q 's3cretJoin\|r3con' <<<"$out" && { echo "FAIL: a password in the output"; fail=1; }
grep -rq 's3cretJoin\|r3con' "$secrets" && { echo "FAIL: a password in a file"; fail=1; }
grep -q 'SPKPassword: \*\*\*\*$' <<<"$out" || { echo "FAIL: masked password line"; fail=1; }
grep -q 'got reconnectpasswd \*\*\*\*$' <<<"$out" || { echo "FAIL: masked reconnect password line"; fail=1; }
first=$(cd "$secrets" && printf 'quit\n' |
        timeout 100 "$halvo" +dedicated 1 +reconnectPassword "r3con nect" +password s3cretJoin 2>/dev/null | head -n 1)
check "masked command line" 'cmd:+dedicated 1 +reconnectPassword **** +password ****' "$first"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
