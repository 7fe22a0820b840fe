/*
 * Gathers a soldier template's values from script commands and hands them to the soldiers made
 * from it. The bone commands need a skeleton, so createSkeleton has to run before them, and the
 * commands about parts act on the child template added last, so they belong right after its
 * addTemplate line. resolveIds later looks up fixed names of bones, templates and animation states
 * and stores their ids, with -1 for a name that isn't found. Name tables and id arrays are matched
 * by position.
 */
#include "WorldObjTemplTW/TWSoldierTemplate.h"

#include <algorithm>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_twSoldierTemplateSource = "WorldObjTemplTW\\TWSoldierTemplate";

// Bone names are written with "_" for each blank.
std::string soldierBoneNameFromScript(const std::string& name)
{
    // Works on a copy, so callers can still print the name as the script wrote it: "Bip01_R_Hand"
    // is looked up as "Bip01 R Hand". A name that already has blanks comes through unchanged,
    // which lets resolveBones share this path.
    std::string bone = name;
    std::replace(bone.begin(), bone.end(), '_', ' ');
    return bone;
}

int32_t findStateId(geom::AnimationStateMachine* machine, const char* name)
{
    return machine != nullptr ? machine->findState(name, false) : -1;
}

int32_t templateIdOf(const char* name)
{
    IObjectTemplate* found = objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(name) : nullptr;
    // Keeps the low byte of the id: 0x1A3 becomes 0xA3. A found template therefore gives 0 to 255
    // and can't be mistaken for the -1 of a missing one.
    return found != nullptr ? found->getId() & 0xFF : -1;
}

} // namespace

// resolveStates stores the id of entry i in deaths[i], and its error message prints i, so "nr:16"
// means Lb_DieHead. Reordering the list changes which state an index stands for. The header fixes
// the size: a name too many doesn't compile, while a name too few leaves a null pointer at the
// end.
const char* const c_deathStateNames[SoldierStateIds::c_deathStates] = {
    "Lb_DieLie",        "Ub_DieLie",        "Lb_DieChestCrouch", "Lb_DieBackCrouch", "Ub_DieChestCrouch",
    "Ub_DieBackCrouch", "Lb_DieChestStand", "Lb_DieBackStand",   "Ub_DieChestStand", "Ub_DieBackStand",
    "Lb_ParachuteDie",  "Ub_ParachuteDie",  "Lb_DieSwim",        "Ub_DieSwim",       "Lb_DieSlow",
    "Ub_DieSlow",       "Lb_DieHead",       "Ub_DieHead",        "Lb_DieByVehicle",  "Ub_DieByVehicle",
};

// A hit while lying has an upper-body state and no lower-body one, hence nine names. For the rest,
// the upper-body state sits two places after its lower-body partner: 1 and 3, 2 and 4, 5 and 7, 6
// and 8.
const char* const c_hitStateNames[SoldierStateIds::c_hitStates] = {
    "Ub_HitLie",       "Lb_HitChestCrouch", "Lb_HitBackCrouch", "Ub_HitChestCrouch", "Ub_HitBackCrouch",
    "Lb_HitChestStand", "Lb_HitBackStand",  "Ub_HitChestStand", "Ub_HitBackStand",
};

const char* const c_overrideStateNames[SoldierStateIds::c_overrides] = {"BigExplosion", "FireMachineGunShake",
                                                                         "HitShake", "DieShake"};

TWSoldierTemplate::TWSoldierTemplate() = default;

TWSoldierTemplate::~TWSoldierTemplate() = default;

IObjectTemplate* TWSoldierTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* TWSoldierTemplate::createObject()
{
    TWSoldier* soldier = new TWSoldier(this);
    return soldier;
}

void TWSoldierTemplate::createSkeleton(const std::string& fileName)
{
    bool ok = false;
    m_skeletonStorage.load(fileName, ok);
    // The pointer doubles as the loaded flag that the bone methods test. A failed load clears it
    // even when an earlier skeleton was in place. Load before binding, since bindings store bone
    // numbers looked up in the skeleton of that moment.
    m_skeleton = ok ? &m_skeletonStorage : nullptr;
    if (!ok)
        DebugMessage(DTWarning, c_twSoldierTemplateSource, __LINE__) << "Skeleton " << fileName << " not found\n";
}

int32_t TWSoldierTemplate::findSkeletonBone(const std::string& boneName) const
{
    if (m_skeleton == nullptr)
        return -1;
    // Two lookups: the text gives an index in the shared bone-name list, and that index gives the
    // bone in this skeleton. The list's own "no name" value has to be turned into -1 here, because
    // an unsigned 16-bit index can't be negative.
    uint16_t nameIndex = geom::getBoneManager().getBoneNameIndex(soldierBoneNameFromScript(boneName));
    return nameIndex == geom::c_noBoneName ? -1 : m_skeleton->findBone(nameIndex);
}

void TWSoldierTemplate::bindToSkeletonPart(const std::string& boneName, int32_t count)
{
    if (m_skeleton == nullptr) {
        DebugMessage(DTWarning, c_twSoldierTemplateSource, __LINE__) << "Skeleton not loaded";
        return;
    }
    int32_t bone = findSkeletonBone(boneName);
    if (bone < 0) {
        DebugMessage(DTWarning, c_twSoldierTemplateSource, __LINE__) << "Skeleton part \"" << boneName << "\" not found";
        return;
    }
    // The newest child is at count minus 1: with three children the binding is for child 2. A
    // second binding for the same child is appended, but findBoneBinding keeps returning the
    // first.
    m_boneBindings.push_back(BoneBinding{getTemplateCount() - 1, bone, count});
}

const TWSoldierTemplate::BoneBinding* TWSoldierTemplate::findBoneBinding(int32_t childIndex) const
{
    for (const BoneBinding& binding : m_boneBindings)
        if (binding.childIndex == childIndex)
            return &binding;
    return nullptr;
}

void TWSoldierTemplate::setPoseCameraPos(int32_t stance, const Vec3& position)
{
    if (isValidStance(stance, "setPoseCameraPos"))
        m_poseCameraPos[stance] = position;
}

const Vec3& TWSoldierTemplate::getPoseCameraPos(int32_t stance) const
{
    return stance >= 0 && stance < c_stanceCount ? m_poseCameraPos[stance] : Vec3::zero();
}

void TWSoldierTemplate::setSkeletonCollisionBone(const std::string& boneName, float radius, float extension,
                                                 int32_t material)
{
    if (m_skeleton == nullptr) {
        DebugMessage(DTWarning, c_twSoldierTemplateSource, __LINE__) << "Not skeleton found";
        return;
    }
    // A bone the skeleton lacks, or its root, is passed over silently.
    uint16_t nameIndex = geom::getBoneManager().getBoneNameIndex(soldierBoneNameFromScript(boneName));
    if (nameIndex != geom::c_noBoneName)
        m_skeleton->addCollisionBone(nameIndex, radius, extension, material);
}

TWSoldierTemplate::PartRecord* TWSoldierTemplate::lastPartRecord()
{
    int32_t children = getTemplateCount();
    if (children <= 0) {
        DebugMessage(DTWarning, c_twSoldierTemplateSource, __LINE__) << "no templates added yet";
        return nullptr;
    }
    // Records are made on demand. With two records and five children the list grows to five,
    // children 2 and 3 get the defaults (0 and 1.0), and the record of child 4 is returned.
    // Growing can move the vector's storage, so the pointer is for immediate use.
    if (m_partRecords.size() < size_t(children))
        m_partRecords.resize(size_t(children));
    return &m_partRecords[size_t(children) - 1];
}

void TWSoldierTemplate::setIsFirstPersonPart(int32_t firstPerson)
{
    if (PartRecord* record = lastPartRecord())
        record->firstPersonPart = firstPerson;
}

void TWSoldierTemplate::setLodValue(float value)
{
    if (PartRecord* record = lastPartRecord())
        record->lodValue = value;
}

void TWSoldierTemplate::setAnimationState(int32_t layer, const std::string& stateName)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    if (machine == nullptr)
        return;
    // The name is looked up before the layer is checked, so an unknown state is reported for any
    // layer, while a known state with a layer other than 0 or 1 is dropped without a message.
    int32_t state = machine->findState(stateName, true);
    if (state < 0) {
        DebugMessage(DTError, c_twSoldierTemplateSource, __LINE__) << "default init state not found: " << stateName;
        return;
    }
    if (layer == 0 || layer == 1)
        m_defaultStates[layer] = state;
}

// Each step overwrites its ids, so a repeated call picks up templates added since the last one; it
// also repeats the messages for what is still missing.
void TWSoldierTemplate::resolveIds()
{
    resolveBones();
    resolveTemplates();
    resolveStates();
}

void TWSoldierTemplate::resolveBones()
{
    struct Wanted {
        const char* name;
        const char* missing;
        int32_t* id;
    };
    const Wanted wanted[] = {
        {"Bip01 Spine", "Bip01 Spine1", &m_spineBone},
        {"Bip01 Head", "Bip01 Head", &m_headBone},
        {"Bip01 R Hand", "Bip01 R Hand", &m_rightHandBone},
    };
    for (const Wanted& bone : wanted) {
        *bone.id = findSkeletonBone(bone.name);
        if (*bone.id < 0)
            DebugMessage(DTWarning, c_twSoldierTemplateSource, __LINE__) << bone.missing << " not found";
    }
}

void TWSoldierTemplate::resolveTemplates()
{
    m_templateIds.expPackProjectile = templateIdOf("ExpPackProjectile");
    m_templateIds.expPack = templateIdOf("ExpPack");
    m_templateIds.detonator = templateIdOf("Detonator");
    m_templateIds.medPack = templateIdOf("MedPack");
    m_templateIds.repairPack = templateIdOf("RepairPack");
    m_templateIds.landmineProjectile = templateIdOf("LandmineProjectile");
}

void TWSoldierTemplate::resolveStates()
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    SoldierStateIds& s = m_stateIds;
    s.explosionForward = findStateId(machine, "Lb_ExplosionForward");
    s.explosionBackward = findStateId(machine, "Lb_ExplosionBackward");
    s.parachuteFallLower = findStateId(machine, "Lb_ParachuteFall");
    s.parachuteFallUpper = findStateId(machine, "Ub_ParachuteFall");
    s.strafeLeft = findStateId(machine, "Lb_StrafeLeft");
    s.strafeRight = findStateId(machine, "Lb_StrafeRight");
    s.sitInVehicleLower = findStateId(machine, "Lb_SitInVehicle");
    s.sitInVehicleUpper = findStateId(machine, "Ub_SitInVehicle");
    s.standInVehicle = findStateId(machine, "Lb_StandInVehicle");
    s.stopClimbing = findStateId(machine, "StopClimbing");
    s.climbLadderExit = findStateId(machine, "Lb_ClimbLadderExit");
    s.climbLadderEnd1 = findStateId(machine, "Lb_ClimbLadderEnd1");
    for (int i = 0; i < SoldierStateIds::c_overrides; ++i)
        s.overrides[i] = findStateId(machine, c_overrideStateNames[i]);
    for (int i = 0; i < SoldierStateIds::c_hitStates; ++i)
        s.hits[i] = findStateId(machine, c_hitStateNames[i]);
    // The death states are the ones whose absence is reported; a missing state in the other groups
    // stays -1 without a message. With no state machine the loop logs one error for each of its 20
    // entries.
    for (int i = 0; i < SoldierStateIds::c_deathStates; ++i) {
        s.deaths[i] = findStateId(machine, c_deathStateNames[i]);
        if (s.deaths[i] < 0)
            DebugMessage(DTError, c_twSoldierTemplateSource, __LINE__) << "die state not found nr:" << i;
    }
    s.weaponPoses[c_stanceStanding] = findStateId(machine, "Ub_StandAim");
    s.weaponPoses[c_stanceCrouching] = findStateId(machine, "Ub_Crouch");
    s.weaponPoses[c_stanceLying] = findStateId(machine, "Ub_Lie");
}

} // namespace tovi::kov2::world
