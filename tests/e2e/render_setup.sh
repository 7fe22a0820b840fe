#!/usr/bin/env bash
# A dedicated server's render and sound set-up: the null renderer and the
# headless window get it through without an Error or Assert, the shadow
# manager exists with its start values, fog follows the view distance and
# sound runs silent without a driver.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

root=$(new_mod_root)
out=$(cd "$root" && printf '%s\n' shadow.numberOfActiveShadows shadow.cullEpsilon shadow.showBoundingVolumes \
      shadow.shadowColor renderer.fullScreen 'game.viewDistance 400' renderer.fogStart renderer.fogEnd \
      'renderer.numberOfActiveShadows -2' renderer.numberOfActiveShadows | halvo_console 2>/dev/null)
check "exit code" 0 "$?"
check "values read back" "10
0
1
0/0/0/0
0
50
350
10" "$(grep -v '^>\|^Warning' <<<"$out")"
check "negative shadow count refused" 1 "$(grep -c '^Warning\[TWMainNewRend\] : Cannot set negative number of shadows$' <<<"$out")"
check "no Error or Assert in the debug log" 0 "$(cat "$root"/mods/Halvo/Logs/Debug_*.log | grep -c ': Error: \|: Assert: ')"
check "no sound driver" 1 "$(cat "$root"/mods/Halvo/Logs/Debug_*.log | grep -c 'Warning: TWMainNewRend: Failed to create sound driver\.$')"
check "memory line in the game log" 1 "$(cat "$root"/mods/Halvo/Logs/Log_*.log | grep -c '^Memory: [0-9]* MB$')"

# A profile naming a video mode: the start-up log names it; a broken one falls back quietly.
root=$(new_mod_root)
mkdir -p "$root/mods/Halvo/Settings/Profiles/Player"
printf 'game.setProfile "Player"\n' >"$root/mods/Halvo/Settings/Profile.con"
printf 'game.setDisplayMode 1024 768 16\n' >"$root/mods/Halvo/Settings/Profiles/Player/Video.con"
(cd "$root" && printf 'echo x\n' | halvo_console >/dev/null 2>&1)
check "video mode found" 1 "$(cat "$root"/mods/Halvo/Logs/Debug_*.log | grep -c 'Found video mode: 1024x768 16$')"
printf 'game.setDisplayMode 99999 -1 16\n' >"$root/mods/Halvo/Settings/Profiles/Player/Video.con"
(cd "$root" && printf 'echo x\n' | halvo_console >/dev/null 2>&1)
check "bad video mode still starts" 0 "$?"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
