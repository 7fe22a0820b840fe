#!/usr/bin/env bash
# Links planted in the game folder send none of the files the server names
# itself outside it: logs and event log, the loading profile, the level's
# PreCache.con, the settings probe file, the profiles and a restored folder.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data

root=$(new_demo_root) || exit 1
outside=$e2e_temp/outside
mkdir -p "$outside/logs" "$outside/profiles" "$outside/objects"
printf 'keep\n' >"$outside/victim"
chmod 644 "$outside/victim"
settings=$root/mods/Halvo/Settings
printf 'game.serverEventLogging 1\n' >>"$settings/ServerSettings.con"
rm -rf "$root/mods/Halvo/Logs" "$settings/Profiles"
ln -s "$outside/logs" "$root/mods/Halvo/Logs"
ln -s "$outside/profiles" "$settings/Profiles"
ln -s "$outside/made" "$settings/TempFileName"
ln -s "$outside/victim" "$root/LoadingProfile.txt"
ln -s "$outside/victim" "$root/Levels/Demo/PreCache.con"

out=$(cd "$root" && printf 'game.writePrecache\n' | halvo_console 2>"$e2e_temp/err")
check "exit code" 0 "$?"
check "precache written in place of the link" 1 "$(sed -n '/^> game.writePrecache$/{n;p}' <<<"$out")"
check "log refused" 1 "$(grep -c "Couldn't open the log mods/Halvo/Logs/Debug_" "$e2e_temp/err")"
check "profiles refused" 1 "$(grep -c 'Profiles not set up: mods/Halvo/Settings/Profiles/ cannot be made' "$e2e_temp/err")"

# A folder restored from an archive into a linked folder.
mkdir -p "$root/Objects/Sub"
printf 'crate\n' >"$root/Objects/Sub/crate.con"
(cd "$root" && timeout 100 "$halvo" +makeArchive Objects </dev/null >/dev/null 2>&1)
check "exit code of makeArchive" 0 "$?"
rm -rf "$root/Objects"
ln -s "$outside/objects" "$root/Objects"
(cd "$root" && timeout 100 "$halvo" +restoreFolder Objects.rfa </dev/null >/dev/null 2>&1)
check "exit code of restoreFolder into a linked folder" 1 "$?"

check "nothing written outside" "$outside/logs
$outside/objects
$outside/profiles
$outside/victim" "$(find "$outside" -mindepth 1 | sort)"
check "victim unchanged" "keep 644" "$(cat "$outside/victim") $(stat -c %a "$outside/victim")"
check "links at the names replaced" "regular file
regular file" "$(stat -c %F "$root/LoadingProfile.txt" "$root/Levels/Demo/PreCache.con")"
check "no probe file left" "" "$(find "$settings" -maxdepth 1 -name TempFileName)"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
