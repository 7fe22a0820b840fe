/*
 * The soldier's template (class 38035, class name "TWSoldier"): a bundle
 * template with a skeleton, the parts' first-person and level-of-detail
 * settings, the parts' bone bindings, camera positions per stance, the
 * default animation states of the two body layers, turning and aiming
 * limits, and the parachute, medic and engineer values. A mod's soldier
 * script builds it line by line:
 *
 *     ObjectTemplate.create TWSoldier DemoSoldier
 *     ObjectTemplate.createSkeleton objects/demo/demosoldier.ske
 *     ObjectTemplate.addTemplate DemoSoldierBody
 *     ObjectTemplate.bindToSkeletonPart Bip01_Spine 0          ("_" for a blank)
 *     ObjectTemplate.setAnimationState 0 Lb_Stand
 *
 * Soldiers (TWSoldier.h) read these values when they are made and while
 * they live. The first soldier made resolves the bone, template and
 * animation state ids the soldier code needs by name (resolveIds). The
 * template saves only the bundle's lines.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "WorldObjTemplTW/GameEnumerations.h"

namespace tovi::kov2::world {

// The states the soldier code plays by id, resolved once by name.
struct SoldierStateIds {
    static constexpr int c_deathStates = 20;
    static constexpr int c_hitStates = 9;
    static constexpr int c_overrides = 4;

    int32_t explosionForward = -1;
    int32_t explosionBackward = -1;
    int32_t parachuteFallLower = -1;
    int32_t parachuteFallUpper = -1;
    int32_t strafeLeft = -1;
    int32_t strafeRight = -1;
    int32_t sitInVehicleLower = -1;
    int32_t sitInVehicleUpper = -1;
    int32_t standInVehicle = -1;
    int32_t stopClimbing = -1;
    int32_t climbLadderExit = -1;
    int32_t climbLadderEnd1 = -1;
    // "BigExplosion", "FireMachineGunShake", "HitShake", "DieShake".
    int32_t overrides[c_overrides] = {-1, -1, -1, -1};
    // In the order of c_hitStateNames.
    int32_t hits[c_hitStates] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // In the order of c_deathStateNames.
    int32_t deaths[c_deathStates] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The weapon pose of each stance: stand, crouch, lie.
    int32_t weaponPoses[3] = {-1, -1, -1};
};

extern const char* const c_deathStateNames[SoldierStateIds::c_deathStates];
extern const char* const c_hitStateNames[SoldierStateIds::c_hitStates];
extern const char* const c_overrideStateNames[SoldierStateIds::c_overrides];

// The one-byte ids of the templates the soldier recognises.
struct SoldierTemplateIds {
    int32_t expPackProjectile = -1;
    int32_t expPack = -1;
    int32_t detonator = -1;
    int32_t medPack = -1;
    int32_t repairPack = -1;
    int32_t landmineProjectile = -1;
};

class TWSoldierTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassSoldier;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.TWSoldier";
    static constexpr const char* c_className = "TWSoldier";

    using AsmFlags = world::AsmFlags;

    // What the template keeps for each child template, by position.
    struct PartRecord {
        int32_t firstPersonPart = 0;
        float lodValue = 1.0f;
    };
    // A child template bound to a bone; a count above 0 hands the part that
    // many bones from the bone on.
    struct BoneBinding {
        int32_t childIndex;
        int32_t boneIndex;
        int32_t count;
    };

    TWSoldierTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // A new soldier from the object pool; null without the pool.
    IObject* createObject() override;

    // Loads the skeleton (replacing any); a file that does not load leaves
    // the template without one, with the Warning "Skeleton <name> not found".
    void createSkeleton(const std::string& fileName);
    void bindToSkeletonPart(const std::string& boneName, int32_t count);
    // Refused, with a Warning, for a stance outside 0 .. 2.
    void setPoseCameraPos(int32_t stance, const Vec3& position);
    void setSkeletonCollisionBone(const std::string& boneName, float radius, float extension, int32_t material);
    void setIsFirstPersonPart(int32_t firstPerson);
    void setLodValue(float value);
    // Layer 0 (lower body) or 1 (upper body); an unknown state is an Error.
    void setAnimationState(int32_t layer, const std::string& stateName);

    // The record of the most recently added child template, the list grown
    // to the child count; null, with a Warning, before any child exists.
    PartRecord* lastPartRecord();
    // The record of child i, null when the list holds none for it.
    const PartRecord* getPartRecord(size_t i) const { return i < m_partRecords.size() ? &m_partRecords[i] : nullptr; }
    const std::vector<PartRecord>& getPartRecords() const { return m_partRecords; }
    const std::vector<BoneBinding>& getBoneBindings() const { return m_boneBindings; }
    // The first binding of the child, null when it has none.
    const BoneBinding* findBoneBinding(int32_t childIndex) const;

    geom::Skeleton* getSkeleton() const { return m_skeleton; }
    const Vec3& getPoseCameraPos(int32_t stance) const;
    int32_t getDefaultState(int32_t layer) const { return m_defaultStates[layer]; }

    // The ids that soldiers use: resolved by the first soldier made while
    // the template named "ExpPackProjectile" exists, by every soldier while it does not.
    bool needsResolution() const { return m_templateIds.expPackProjectile == -1; }
    void resolveIds();
    int32_t getSpineBone() const { return m_spineBone; }
    int32_t getHeadBone() const { return m_headBone; }
    int32_t getRightHandBone() const { return m_rightHandBone; }
    const SoldierStateIds& getStateIds() const { return m_stateIds; }
    const SoldierTemplateIds& getTemplateIds() const { return m_templateIds; }

    // The properties, by their console names.
    float m_characterHeight = -0.9f;
    Vec3 m_center1pHands;
    // Reported through IPlayerControlObject; no command sets them.
    Vec3 m_nameTagOffset;
    Vec3 m_secondOffset;
    float m_positionScale = 1.0f;
    // The turn (left, right), aiming pitch (up, down) and lying pitch
    // (up, down) limits; a script that never sets them gets 0.
    float m_turnLeftRightAngle[2] = {0.0f, 0.0f};
    float m_pointUpDownAngle[2] = {0.0f, 0.0f};
    float m_liePointUpDownAngle[2] = {0.0f, 0.0f};
    float m_lodDistance = 500.0f;
    float m_1pFov = 0.45f;
    int32_t m_itemCount = 12;
    int32_t m_spareInt = -1;
    float m_healFactor = 0.1f;
    float m_selfHealFactor = 0.1f;
    float m_repairFactor = 0.1f;
    float m_parachuteDrag = 1.0f;
    float m_parachuteSpeed = 1.0f;
    float m_repairDistance = 3.0f;
    float m_disarmMinesDistance = 2.0f;
    float m_healDistance = 5.0f;
    float m_slowDownMod = 0.4f;
    std::string m_soldierStandingIcon;
    std::string m_soldierCrouchIcon;
    std::string m_soldierProneIcon;
    std::string m_controlPointIcon;
    std::string m_minimapIcon;
    std::string m_ticketIcon;
    std::string m_teamFlagIcon;
    std::string m_radioLanguage;

protected:
    ~TWSoldierTemplate() override;

private:
    // The skeleton's bone of the name ("_" read as a blank); -1 when the
    // bone-name list or the skeleton has none.
    int32_t findSkeletonBone(const std::string& boneName) const;
    void resolveBones();
    void resolveTemplates();
    void resolveStates();

    // Kept in the template, not in the animation module's pool: templates
    // left to the modules' shutdown outlast that pool.
    geom::Skeleton m_skeletonStorage;
    geom::Skeleton* m_skeleton = nullptr;
    std::vector<PartRecord> m_partRecords;
    std::vector<BoneBinding> m_boneBindings;
    Vec3 m_poseCameraPos[3];
    int32_t m_defaultStates[2] = {0, 0};
    int32_t m_spineBone = -1;
    int32_t m_headBone = -1;
    int32_t m_rightHandBone = -1;
    SoldierStateIds m_stateIds;
    SoldierTemplateIds m_templateIds;
};

} // namespace tovi::kov2::world
