#!/usr/bin/env bash
# A dedicated server loads its map list's level at start: the common scripts,
# the level's scripts and every object script run in their fixed order (an AI
# folder only on an AI level), the mode script hears "host", and the console
# is cleared (to 30 one-blank lines that scroll its own display, which the
# terminal does without). A missing level is reported and the server still
# runs; the map list is listed through the console.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"

# The content beside mods/, as the loose form of a mod lies.
write_level() { # root
    local root=$1 name
    mkdir -p "$root/Common" "$root/Animations" "$root/Levels/Demo" "$root/objects/B" "$root/objects/a" "$root/objects/ai"
    for name in GlobalSpawnGroups MaterialManagerSettings ScoreManagerSettings ScoreManagerSettingsTDM; do
        printf 'echo %s\n' "$name" >"$root/Common/$name.con"
    done
    printf 'echo AnimationStates\n' >"$root/Animations/AnimationStates.con"
    printf 'echo Init\n' >"$root/Levels/Demo/Init.con"
    printf 'echo conquest v_arg1\n' >"$root/Levels/Demo/conquest.con"
    printf 'echo StaticObjects\n' >"$root/Levels/Demo/StaticObjects.con"
    printf 'echo objects/b/x\n' >"$root/objects/B/x.con"
    printf 'echo objects/a/y\n' >"$root/objects/a/Y.CON"
    printf 'echo objects/ai/bot\n' >"$root/objects/ai/bot.con"
}

# What the server printed up to the first typed line.
start_output() { # root
    (cd "$1" && printf 'quit\n' | timeout 100 "$halvo" +dedicated 1 2>/dev/null)
}

work=$(new_mod_root)
write_level "$work"
out=$(start_output "$work")
check "scripts in their order" "Echo: GlobalSpawnGroups
Echo: Init
Echo: AnimationStates
Echo: objects/a/y
Echo: objects/b/x
Echo: conquesthost
Echo: StaticObjects
Echo: MaterialManagerSettings
Echo: ScoreManagerSettings" "$(grep '^Echo: ' <<<"$out")"
# The console's clearing after the last script leaves the terminal's lines.
after=$(sed -n '/^Echo: ScoreManagerSettings$/,$p' <<<"$out" | sed -n '2,32p')
check "no blank lines on the terminal" "" "$(grep -x ' ' <<<"$after")"
check "load profile written" "yes" "$([ -f "$work/LoadingProfile.txt" ] && echo yes)"

# On an AI level the AI folder runs too, in its place in the order.
printf 'game.isAiLevel 1\n' >>"$work/Common/GlobalSpawnGroups.con"
out=$(start_output "$work")
check "AI level" "Echo: objects/a/y
Echo: objects/ai/bot
Echo: objects/b/x" "$(grep '^Echo: objects' <<<"$out")"

# The map list through the console.
out=$(cd "$work" && printf 'game.listMaps\n' | halvo_console 2>/dev/null)
check "listMaps" "> game.listMaps
Map:0 'Demo' Mod:Halvo GPM:GPM_CQ" "$out"

# A level that is not there: reported, and the server runs on.
work=$(new_mod_root)
printf 'game.addLevel Nowhere GPM_CQ Halvo\ngame.setCurrentLevel Nowhere GPM_CQ Halvo\n' >"$work/mods/Halvo/Settings/maplist.con"
log=$(cd "$work" && printf 'echo alive\nquit\n' | timeout 100 "$halvo" +dedicated 1 2>&1 >/dev/null)
check "missing level reported" "yes" \
    "$(grep -q 'Level init.con file not found: Levels/Nowhere/Init.con' <<<"$log" && echo yes)"
out=$(cd "$work" && printf 'game.getGameLevelPath\n' | halvo_console 2>/dev/null)
check "server runs without its level" "> game.getGameLevelPath
Levels/Nowhere/" "$out"

exit $fail
