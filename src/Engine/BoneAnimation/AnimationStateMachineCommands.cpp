// The console object "AnimationStateMachine": "init" makes the machine anew
// and is always there; the commands on the machine need it to exist, the
// commands on the active state need it to hold a state.
#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/BoneAnimationConsoleMethods.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

const char* const c_animationStateMachineCommandsSource = "Engine\\BoneAnimation\\AnimationStateMachine";

// The commands get this function rather than a pointer, because they are registered before any
// machine exists and "init" replaces the machine later.
AnimationStateMachine* machine() { return getAnimationStateMachine(); }

// Asking with no state at all logs "No AnimationState active".
AnimationState* activeState()
{
    // Without a machine the result is null and nothing is logged here; the warning comes from
    // getActiveState, which needs a machine to run on.
    AnimationStateMachine* m = getAnimationStateMachine();
    return m != nullptr ? m->getActiveState() : nullptr;
}

// Every command below is registered through this one list.
ConsoleMethodList& methods() { return boneAnimationConsoleMethods(); }

using Machine = AnimationStateMachine;
using State = AnimationState;
using Text = const std::string&;

// Objects at namespace scope in one file are constructed in the order they are declared, so the
// scope exists before the first command is registered. Keep it above them.
ConsoleObjectScope s_scope("AnimationStateMachine", c_fullAccess);

// On the machine.
auto s_init = consoleCommand(methods(), "init", [] { AnimationStateMachine::recreate(); });
// Like the other lambdas here it captures nothing and works only on the object passed in, so no
// command holds on to a machine that "init" has destroyed.
auto s_saveAnimationCache =
    consoleInstanceCommand(methods(), "saveAnimationCache", &machine, [](Machine& m) { m.saveAnimationCache(); });
// The symbol goes to the newest state, not the active one. With three states and the first made
// active again, "a" still maps to index 2, so the line belongs right after the createState it is
// meant for.
auto s_addSpeakConnectionSymbol = consoleInstanceCommand(methods(), "addSpeakConnectionSymbol", &machine,
                                                         [](Machine& m, Text s) { m.addSpeakConnectionSymbol(s); });
// The files it writes consist of set1pAnimationSpeed and set3pAnimationSpeed lines for this same
// console object, so renaming either command here means changing the writer too.
auto s_writeAnimationSpeedChanges = consoleInstanceCommand(methods(), "writeAnimationSpeedChanges", &machine,
                                                           [](Machine& m) { m.writeAnimationSpeedChanges(); });
// Moves the target of all the active state commands further down: the lines that follow in a
// script fill the new state.
auto s_createState =
    consoleInstanceCommand(methods(), "createState", &machine, [](Machine& m, Text name) { m.createState(name); });
// The new text comes before the old one, and the third-person pair before the first-person pair.
// The source is active again afterwards, so a script can make several copies in a row from one
// state.
auto s_copyState = consoleInstanceCommand(
    methods(), "copyState", &machine,
    [](Machine& m, Text newPart, Text oldPart, Text part3p, float speed3p, Text part1p, float speed1p) {
        m.copyState(newPart, oldPart, part3p, speed3p, part1p, speed1p);
    });
// Takes no clip texts or speeds: newPart serves for the state name and for both clip file names.
auto s_copyState2 = consoleInstanceCommand(methods(), "copyState2", &machine,
                                           [](Machine& m, Text newPart, Text oldPart) { m.copyState2(newPart, oldPart); });
// The name must match in case. After a miss the former state is still active, and the following
// commands in the script change that one.
auto s_setActiveState = consoleInstanceCommand(methods(), "setActiveState", &machine,
                                               [](Machine& m, Text name) { m.setActiveState(name); });
// The name comes from a console line: it must stay below the working folder.
auto s_saveAll = consoleInstanceCommand(methods(), "saveAll", &machine, [](Machine& m, Text fileName) {
    // The check comes before the call because saveAll opens its file for creation, which would
    // already empty an existing one. A refused name is reported and never opened.
    if (isConsoleSafePath(fileName))
        m.saveAll(fileName);
    else
        refuseConsolePath("AnimationStateMachine.saveAll", fileName, c_animationStateMachineCommandsSource, __LINE__);
});
// Turns on the extra messages of copyState and of lookups that ask for them. The setting lives in
// the machine, so it is off again after "init".
auto s_debugMode =
    consoleInstanceCommand(methods(), "debugMode", &machine, [](Machine& m, bool on) { m.setDebugMode(on); });
auto s_list = consoleInstanceCommand(methods(), "list", &machine, [](Machine& m) { m.list(); });
// Finds the state by name in any case and leaves the active state as it is. A speed of 4711
// changes nothing, as that value means keep.
auto s_set1pAnimationSpeed = consoleInstanceCommand(
    methods(), "set1pAnimationSpeed", &machine, [](Machine& m, Text name, float speed) { m.set1pAnimationSpeed(name, speed); });
auto s_set3pAnimationSpeed = consoleInstanceCommand(
    methods(), "set3pAnimationSpeed", &machine, [](Machine& m, Text name, float speed) { m.set3pAnimationSpeed(name, speed); });

// On the active state.
auto s_resetSkeleton =
    consoleInstanceCommand(methods(), "resetSkeleton", &activeState, [](State& s) { s.setResetSkeleton(); });
// From here on the state is looked up through activeState, so the effect of a line depends on the
// last createState or setActiveState before it.
auto s_setAnimationGroup = consoleInstanceCommand(methods(), "setAnimationGroup", &activeState,
                                                  [](State& s, Text name) { s.setAnimationGroup(name); });
// The order of these lines matters: the speed commands and tweaking scripts treat the first clip
// as third-person and the second as first-person. The result of addAnimation is dropped here,
// while copyState uses it to report a missing clip.
auto s_addAnimation =
    consoleInstanceCommand(methods(), "addAnimation", &activeState,
                           [](State& s, Text file, float speed, bool looping) { s.addAnimation(file, speed, looping); });
auto s_removeXYZonAnimations = consoleInstanceCommand(methods(), "removeXYZonAnimations", &activeState,
                                                      [](State& s, bool x, bool y, bool z) { s.setRemoveFlags(x, y, z); });
auto s_addTransitionOne =
    consoleInstanceCommand(methods(), "addTransitionOne", &activeState,
                           [](State& s, int key, float min, float max, Text target) {
                               s.addTransitionOne(key, min, max, target);
                           });
// Carries a key and a range but no target, unlike addTransitionOne, so it depends on a transition
// added before it.
auto s_addToLatestTransition =
    consoleInstanceCommand(methods(), "addToLatestTransition", &activeState,
                           [](State& s, int key, float min, float max) { s.addToLatestTransition(key, min, max); });
auto s_addTransitionWhenDone = consoleInstanceCommand(methods(), "addTransitionWhenDone", &activeState,
                                                      [](State& s, Text target) { s.addTransitionWhenDone(target); });
auto s_setOtherState = consoleInstanceCommand(methods(), "setOtherState", &activeState,
                                              [](State& s, int slot, Text name) { s.setOtherState(slot, name); });
auto s_returnToState = consoleInstanceCommand(methods(), "returnToState", &activeState,
                                              [](State& s, Text name) { s.setReturnToState(name); });
auto s_addIdle = consoleInstanceCommand(methods(), "addIdle", &activeState, [](State& s, Text name) { s.addIdle(name); });
auto s_clearAllIdles =
    consoleInstanceCommand(methods(), "clearAllIdles", &activeState, [](State& s) { s.clearAllIdles(); });
auto s_setSpeed = consoleInstanceCommand(methods(), "setSpeed", &activeState,
                                         [](State& s, float a, float b, float c) { s.setSpeed(a, b, c); });
auto s_addRandomTransition = consoleInstanceCommand(methods(), "addRandomTransition", &activeState,
                                                    [](State& s, Text name) { s.addRandomTransition(name); });
auto s_setMorphFactor = consoleInstanceCommand(methods(), "setMorphFactor", &activeState,
                                               [](State& s, float factor) { s.setMorphFactor(factor); });
// Takes the same speed and looping values as addAnimation, but with a group number in place of a
// file name.
auto s_setAnimationInfo =
    consoleInstanceCommand(methods(), "setAnimationInfo", &activeState,
                           [](State& s, int group, float speed, bool looping) { s.setAnimationInfo(group, speed, looping); });
// The console name says set, but the call goes to addFlags; look there for what happens to bits
// that are already present.
auto s_setFlag = consoleInstanceCommand(methods(), "setFlag", &activeState, [](State& s, int bits) { s.addFlags(bits); });
auto s_addTransitionItem =
    consoleInstanceCommand(methods(), "addTransitionItem", &activeState, [](State& s) { s.setItemTransition(); });
auto s_setUseRandomStartTime = consoleInstanceCommand(methods(), "setUseRandomStartTime", &activeState,
                                                      [](State& s, bool on) { s.setUseRandomStartTime(on); });
auto s_setSoundTrigger = consoleInstanceCommand(methods(), "setSoundTrigger", &activeState,
                                                [](State& s, int trigger) { s.setSoundTrigger(trigger); });

// Makes one plain function per axis, all with the same parameters, so that each can be registered
// by its address. The axis is fixed at compile time and does not appear among the console
// arguments.
template <CameraShakeAxis Axis>
void setShakeAxis(State& s, int slot, float amplitude, float frequency)
{
    s.setCameraShakeAxis(slot, Axis, amplitude, frequency);
}

// The arguments are slot, amplitude and frequency: "AnimationStateMachine.setCameraShakePitch 0
// 1.5 2" ends in setCameraShakeAxis(0, CSAPitch, 1.5, 2).
auto s_setCameraShakePitch =
    consoleInstanceCommand(methods(), "setCameraShakePitch", &activeState, &setShakeAxis<CSAPitch>);
auto s_setCameraShakeYaw = consoleInstanceCommand(methods(), "setCameraShakeYaw", &activeState, &setShakeAxis<CSAYaw>);
auto s_setCameraShakeRoll =
    consoleInstanceCommand(methods(), "setCameraShakeRoll", &activeState, &setShakeAxis<CSARoll>);
auto s_setCameraShakeLeftRight =
    consoleInstanceCommand(methods(), "setCameraShakeLeftRight", &activeState, &setShakeAxis<CSALeftRight>);
auto s_setCameraShakeUpDown =
    consoleInstanceCommand(methods(), "setCameraShakeUpDown", &activeState, &setShakeAxis<CSAUpDown>);
// A further axis needs only its CameraShakeAxis value and one more registration of this kind.
auto s_setCameraShakeInOut =
    consoleInstanceCommand(methods(), "setCameraShakeInOut", &activeState, &setShakeAxis<CSAInOut>);
// This and the remaining shake commands name a slot but no axis, so their value is given once per
// slot, whichever axes the slot uses.
auto s_setCameraShakeFadeIn = consoleInstanceCommand(methods(), "setCameraShakeFadeIn", &activeState,
                                                     [](State& s, int slot, float rate) { s.setCameraShakeFadeIn(slot, rate); });
auto s_setCameraShakeFadeOut =
    consoleInstanceCommand(methods(), "setCameraShakeFadeOut", &activeState,
                           [](State& s, int slot, float rate) { s.setCameraShakeFadeOut(slot, rate); });
auto s_setCameraShakeMinFactor =
    consoleInstanceCommand(methods(), "setCameraShakeMinFactor", &activeState,
                           [](State& s, int slot, float factor) { s.setCameraShakeMinFactor(slot, factor); });
auto s_setCameraShakeTimeToShake =
    consoleInstanceCommand(methods(), "setCameraShakeTimeToShake", &activeState,
                           [](State& s, int slot, float seconds) { s.setCameraShakeTimeToShake(slot, seconds); });

} // namespace
