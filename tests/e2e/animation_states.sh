#!/usr/bin/env bash
# The animation state machine on the demo server: the states the level load
# made from Animations/AnimationStates.con, the speed tweaking scripts and
# the animation cache written below the working folder, a machine built
# from typed lines (a duplicate name, speeds, a copy), a refused file name,
# and a folder whose scripts never make the machine.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data

asm() { printf 'AnimationStateMachine.%s\n' "$@"; }

root=$(new_demo_root) || exit 1
(cd "$root" && {
    asm list writeAnimationSpeedChanges saveAnimationCache init 'createState A' 'createState B' 'createState A' \
        'setActiveState A' 'setSpeed 2 2 2' list 'createState Lb_StandIdle' 'copyState2 Crouch Stand' \
        'setSpeed 3 3 3' list 'saveAll ../x.con'
} | halvo_console >"$root.out" 2>"$root.err")
check "exit code" 0 "$?"
log=$root.log
debug_log "$root" >"$log"

# The soldier's clip-less death, hit, camera-shake, weapon-raising and
# hand-sign states follow the demo's first six; the soldier's own tests look
# at them.
soldier_states='^((Lb|Ub)_(Die|Hit|ParachuteDie)[A-Za-z]*|Ub_(Stand|Crouch|Lie)RaiseWeapon[A-Za-z]*|HandSign_[A-Za-z0-9]+|BigExplosion|FireMachineGunShake|HitShake|DieShake) speed:1/1/1$'
check "listed states" "Lb_Stand speed:1/1/1
Lb_Run speed:1/1/1
Ub_StandAim speed:1/1/1
Ub_Crouch speed:1/1/1
Ub_Lie speed:1/1/1
FaceLook speed:1/1/1
A speed:2/2/2
B speed:1/1/1
A speed:1/1/1
A speed:2/2/2
B speed:1/1/1
A speed:1/1/1
Lb_StandIdle speed:3/3/3
Lb_CrouchIdle speed:1/1/1" "$(grep -a 'Warning: BoneAnimation: .* speed:' "$log" | sed 's/.*Warning: BoneAnimation: //' |
    grep -vE "$soldier_states")"

check "first-person tweaks: no state has two clips" "" "$(cat "$root/Animations/1pAnimationsTweaking.con")"
check "third-person tweaks" "AnimationStateMachine.set3pAnimationSpeed Lb_Stand 1.00
AnimationStateMachine.set3pAnimationSpeed Lb_Run 1.00" "$(cat "$root/Animations/3pAnimationsTweaking.con")"
check "other tweaks" "" "$(cat "$root/Animations/MiscAnimationsTweaking.con")"
# Two names: a count, then a length and the name each.
check "animation cache" 60 "$(wc -c <"$root/cache/animationCache.dat")"

has_lines "refused name" "$log" 'AnimationStateMachine.saveAll: refused path "../x.con"'
check "nothing written outside" "" "$(find "$e2e_temp" -maxdepth 1 -name x.con)"

known='Error  (0): ObjectTemplate.showInFirstPerson 1$'
check "the one error" "Error: BoneAnimation: createState. State already exists:A" \
    "$(faults "$log" "$root.out" "$root.err" | grep -v -- "$known" | sed 's/.*AnimationStateMachine([0-9]*): //' | sort -u)"

# Without "init" in the scripts there is no machine to command.
bare=$(new_mod_root)
out=$(cd "$bare" && asm 'createState A' init 'createState A' list | halvo_console 2>"$bare.err")
check "no machine: exit code" 0 "$?"
check "no machine: unavailable until init" "> AnimationStateMachine.createState A
Error  (0): AnimationStateMachine.createState A
Error : Unknown object or method!
> AnimationStateMachine.init
> AnimationStateMachine.createState A
> AnimationStateMachine.list
Warning[BoneAnimation] : A speed:1/1/1" "$(grep -av '^Warning\[Io\]' <<<"$out")"

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
