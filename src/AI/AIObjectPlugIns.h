/*
 * The per-object plug-ins of AI objects and the information plug-ins they
 * put into the object's records: Cover (0), Physical (1: health, mass,
 * boxes), Mobile (2: velocity, sound radius, last valid pathfinding
 * position), Unit (3: strengths scaled by health and ammunition), Armament
 * (4: the weapons by activation slot) and ControlInfo (5: camera limits).
 * Each is made from its template plug-in (AITemplatePlugIn.h) when the AI
 * object is made:
 *
 *     AIObjectPlugIn* plugIn = AI::createObjectPlugIn(*aiObject, *templatePlugIn);
 *     aiObject->addPlugIn(plugIn);
 *
 * The weapons' AI components (WeaponFireArm, component 9990004 of a fire
 * arm) read the fire arm through the game's queries (IAIGameQueries), which
 * the game installs; without them a weapon reads as empty. Main thread only.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AI/AIObject.h"
#include "AI/Information.h"
#include "AIUtils/AIPolygon.h"
#include "Engine/Math/BoundingBox.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/WeaponTemplate.h"

namespace tovi::kov2::world {
class IObjectTemplate;
class IPlayer;
class IPortalMesh;
}
namespace tovi::kov2::geom {
class IGeometryInstance;
}
namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

// What the AI learns about a fire arm's projectile from the templates.
struct ProjectileFacts {
    std::string name;
    // The projectile template is of the Projectile class.
    bool isProjectile = false;
    // The projectile template's whole-number value and drag.
    int32_t value = 0;
    float drag = 0.0f;
    // The fire arm template's exit velocity, also without a projectile.
    float exitVelocity = 0.0f;
};

// What the AI asks the game about soldiers and fire arms.
class IAIGameQueries {
public:
    virtual ~IAIGameQueries() = default;
    virtual bool isSoldier(kov2::world::IObject* object) = 0;
    // The soldier's active item slot (below 1: none); select n draws slot n.
    virtual int32_t getActiveItem(kov2::world::IObject* soldier) = 0;
    // Rounds in the magazine; negative for unlimited.
    virtual int32_t getRounds(kov2::world::IObject* fireArm) = 0;
    virtual int32_t getMagazineCount(kov2::world::IObject* fireArm) = 0;
    virtual void addRounds(kov2::world::IObject* fireArm, int32_t rounds) = 0;
    // Rounds per second a reload gives.
    virtual float getReloadRate(kov2::world::IObject* fireArm) = 0;

    // The game's side of the debug codes (aiCheats.code); neutral answers
    // where the game keeps no such switch.
    // The player's team; -1 for none.
    virtual int32_t getPlayerTeam(kov2::world::IPlayer*) { return -1; }
    // The kit the player plays (0 to 5); -1 for none.
    virtual int32_t getPlayerKit(kov2::world::IPlayer*) { return -1; }
    virtual bool isCoopGame() { return false; }
    // False without a game server; else the new state in on.
    virtual bool toggleGodMode(bool& on)
    {
        on = false;
        return false;
    }
    // The new states.
    virtual bool toggleSpawnAtCamera() { return false; }
    virtual bool toggleAIStatistics() { return false; }
    // True when the game killed the player.
    virtual bool killPlayer(int32_t /*playerId*/) { return false; }
    // Whether the player's soldier lives.
    virtual bool isPlayerAlive(kov2::world::IPlayer*) { return false; }
    // A soldier's stance: 1 standing, 2 crouching, 3 lying; 0 for anything else.
    virtual int32_t getSoldierStance(kov2::world::IObject*) { return 0; }
    // Where the soldier's eye is when it takes the pose (1 standing, 2
    // crouching, 3 lying), in world space; false for anything else.
    virtual bool getPoseViewPoint(kov2::world::IObject* /*soldier*/, int32_t /*pose*/, kov2::Vec3& /*point*/)
    {
        return false;
    }
    // Copies a bot's input record into its player's input; false while the game takes none.
    virtual bool setPlayerInput(kov2::world::IPlayer*, const kov2::io::PlayerInput&) { return false; }
    // The player who fired a projectile; -1 for none.
    virtual int32_t getProjectileOwner(kov2::world::IObject* /*projectile*/) { return -1; }
    // The value an engine part reports: its heat.
    virtual float getEngineValue(kov2::world::IObject* /*engine*/) { return 0.0f; }
    // False when the fire arm has no projectile template; the exit
    // velocity is filled all the same.
    virtual bool getProjectileFacts(kov2::world::IObject* /*fireArm*/, ProjectileFacts& /*facts*/) { return false; }
    // A fresh, initialised object of the fire arm's projectile template for
    // measuring; the caller destroys it. Null when none can be made.
    virtual kov2::world::IObject* createProjectile(kov2::world::IObject* /*fireArm*/) { return nullptr; }
    // Fire arm shots mark the fire arm's weapon component used; false when
    // the object fires nothing.
    virtual bool watchFire(kov2::world::IObject* /*fireArm*/) { return false; }
    // The player leaves the vehicle it controls (not its soldier) and enters
    // the object; false when the object is no vehicle it can enter.
    virtual bool enterVehicle(kov2::world::IPlayer* /*player*/, kov2::world::IObject* /*object*/) { return false; }
    // The fire arm's magazines (rounds in each, the current one first); false for no fire arm.
    virtual bool getMagazines(kov2::world::IObject* /*fireArm*/, std::vector<int32_t>& /*magazines*/) { return false; }
    // Not 0 once the fire arm is in hand and may fire.
    virtual uint8_t getFireArmState(kov2::world::IObject* /*fireArm*/) { return 0; }
    // The fire arm's heat: 0 cold, 1 overheated.
    virtual float getFireArmHeat(kov2::world::IObject* /*fireArm*/) { return 0.0f; }
    // Speed of its projectiles at the muzzle and their fall as a factor of
    // the world's gravity; false for no fire arm.
    virtual bool getBallistics(kov2::world::IObject* /*fireArm*/, float& /*muzzleSpeed*/, float& /*gravityFactor*/)
    {
        return false;
    }
    // Where its projectiles leave, in world space; false for no fire arm.
    virtual bool getMuzzlePosition(kov2::world::IObject* /*fireArm*/, kov2::Vec3& /*position*/) { return false; }
    // Spawns an effect of the template at the position, facing up; false when none could be.
    virtual bool spawnEffect(kov2::world::IObjectTemplate* /*effect*/, const kov2::Vec3& /*position*/,
                             const kov2::Vec3& /*up*/)
    {
        return false;
    }
};

namespace AI {
IAIGameQueries* gameQueries();
void setGameQueries(IAIGameQueries* queries);
// The geometry of the object's first part that has one, depth first, not
// entering vehicles below it; null for none.
kov2::geom::IGeometryInstance* firstGeometry(kov2::world::IObject* object);
// The cover records of an AI mesh file's bytes: a 16-bit little-endian
// count, then as many triangles of three points of three floats. False
// (nothing kept) when the bytes do not hold the count's records.
bool readCoverRecords(const uint8_t* data, size_t size, std::vector<std::array<kov2::Vec3, 3>>& records);
// The cover records of an AI mesh file read through the file manager: none
// for a missing file, a path that leaves the game folder or a short file
// (reported).
void loadCoverRecords(const std::string& path, std::vector<std::array<kov2::Vec3, 3>>& records);
// Centre, normal and side extents of each portal of a portal mesh.
void measurePortals(kov2::world::IPortalMesh& mesh, std::vector<AITemplateCover::PortalInfo>& portals);
} // namespace AI

class AIObjectPlugIn {
public:
    AIObjectPlugIn(AIObject* object, int32_t kind) : m_object(object), m_kind(kind) {}
    virtual ~AIObjectPlugIn() = default;
    AIObjectPlugIn(const AIObjectPlugIn&) = delete;
    AIObjectPlugIn& operator=(const AIObjectPlugIn&) = delete;

    int32_t getKind() const { return m_kind; }
    // A live or a snapshot information plug-in for the record of the
    // handle; null when this kind makes none for it.
    virtual InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) = 0;
    virtual void update() {}
    virtual void refresh() {}
    virtual void detach() {}

protected:
    // The record of a handle, reported when it does not resolve.
    Information* recordOf(uint32_t handle) const;

    // The AI object owns its plug-ins.
    AIObject* m_object;
    int32_t m_kind;
};

// A simple information plug-in that only names its index.
class PlainInformationPlugIn : public InformationPlugIn {
public:
    PlainInformationPlugIn(Information* info, int32_t index) : InformationPlugIn(info), m_index(index) {}
    int32_t getIndex() const override { return m_index; }
    void update(float) override {}

private:
    int32_t m_index;
};

class AIObjectCover final : public AIObjectPlugIn {
public:
    AIObjectCover(AIObject* object, AITemplateCover* t) : AIObjectPlugIn(object, PKCover), m_template(t) {}
    InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) override;
    // Measures the template once.
    void update() override;
    // The template's outline moved by the object's world transform; false
    // (reported) when the template has none.
    bool getOutline(AIPolygon& outline) const;
    const AITemplateCover* getTemplate() const { return m_template; }

    // Outline, height and, for a cover value of -1, the value from the
    // volume (over the armour's hit points), the portals of the object's
    // portal mesh and the cover records of its AI mesh file; once per template.
    static void measure(AITemplateCover& t, kov2::world::IObject* object, const std::string& templateName);

    // The portal count of the object's portal mesh (0 without one); a count
    // that disagrees with the template's portal information is reported.
    int32_t getPortalMesh() const;
    // From the template's portal information (reported when it has none).
    kov2::Vec3 getPortalNormal(int32_t portal) const;
    kov2::Vec3 getPortalPosition(int32_t portal) const;
    float getPortalRightExtent(int32_t portal) const;
    float getPortalLeftExtent(int32_t portal) const;

private:
    // The template's portal, or null (reported) without portal information.
    const AITemplateCover::PortalInfo* portal(int32_t index) const;

    AITemplateCover* m_template;
};

// The cover record (index 1): the object's outline in world space.
class CoverInformation final : public InformationPlugIn {
public:
    CoverInformation(Information* info, AIPolygon outline) : InformationPlugIn(info), m_outline(std::move(outline)) {}
    int32_t getIndex() const override { return IPIIndexCover; }
    // Takes the Cover plug-in's current outline.
    void update(float time) override;
    const AIPolygon& getOutline() const { return m_outline; }

private:
    AIPolygon m_outline;
};

class AIObjectPhysical final : public AIObjectPlugIn {
public:
    AIObjectPhysical(AIObject* object, AITemplatePhysical* t);
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) override;
    void update() override;
    // Armour hit points above the critical value; 0 without armour.
    float getHealthMargin() const;
    // The object's geometry box in its own frame; false without a geometry.
    bool getBox(kov2::BoundingBox& box) const;
    // The box's eight corners placed by the object's world transform, or by
    // the given one (corner order of AI::placeBoxCorners); false without a geometry.
    bool getOrientedBox(std::array<kov2::Vec3, 8>& corners, const kov2::Mat4* transform = nullptr) const;
    const AITemplatePhysical* getTemplate() const { return m_template; }

private:
    AITemplatePhysical* m_template;
    float m_initialHealthMargin;
};

class PhysicalInformation final : public InformationPlugIn {
public:
    PhysicalInformation(Information* info, bool real) : InformationPlugIn(info), m_real(real) {}
    int32_t getIndex() const override { return IPIIndexPhysical; }
    void update(float time) override;
    // Health margin over the template's initial margin (snapshot: stored).
    float getHealthFraction() const;
    float getCondition() const { return m_condition; }
    float getBoundingRadius() const;
    // Half the diagonal of the object's geometry box (live); 0 without one.
    float getBoxRadius() const;

private:
    bool m_real;
    float m_condition = 1.0f;
    float m_healthFraction = 0.0f;
};

class AIObjectMobile final : public AIObjectPlugIn {
public:
    AIObjectMobile(AIObject* object, const AITemplateMobile* t);
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) override;
    void update() override;
    // Stores the position when the pathfinding accepts it.
    void detach() override { checkPosition(); }
    void checkPosition();
    kov2::Vec3 getVelocity() const;
    // Of the physics node, in world axes (radians a second); 0 without one.
    kov2::Vec3 getAngularVelocity() const;
    // Rest radius at speed 0, rising linearly to the at-speed radius at maxSpeed.
    float getSoundRadius() const;
    static float soundRadius(const AITemplateMobile& t, float speed);
    bool getLastValidPosition(kov2::Vec3& position) const;
    const AITemplateMobile* getTemplate() const { return m_template; }
    // The engine part found below the object's root at update; null for none.
    kov2::world::IObject* getEngine() const { return m_engine.get(); }
    // The engine's heat; 0 without an engine.
    float getEngineValue() const;
    // The first engine below the root, breadth first, not entering effect
    // bundles or soldiers.
    static kov2::world::IObject* findEngine(kov2::world::IObject* root);

private:
    const AITemplateMobile* m_template;
    kov2::world::ObjectRef m_engine;
    kov2::Vec3 m_lastValidPosition{-1.0f, -1.0f, -1.0f};
    bool m_lastValidPositionSet = false;
};

class MobileInformation final : public InformationPlugIn {
public:
    MobileInformation(Information* info, bool real) : InformationPlugIn(info), m_real(real) {}
    int32_t getIndex() const override { return IPIIndexMobile; }
    void update(float time) override;
    kov2::Vec3 getVelocity() const;
    kov2::Vec3 getAngularVelocity() const;
    float getSpeed() const { return getVelocity().length(); }
    float getSoundRadius() const;

private:
    bool m_real;
    kov2::Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    kov2::Vec3 m_angularVelocity{0.0f, 0.0f, 0.0f};
    float m_snapshotTime = 0.0f;
};

class AIObjectUnit final : public AIObjectPlugIn {
public:
    AIObjectUnit(AIObject* object, AITemplateUnit* t);
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) override;
    void update() override;
    void refresh() override { update(); }
    AITemplateUnit* getTemplate() const { return m_template; }
    std::vector<int32_t>& getBattleStrengths() { return m_battleStrengths; }
    const std::vector<int32_t>& getStrategicStrengths() const { return m_strategicStrengths; }
    float getSideChangeStamp() const { return m_sideChangeStamp; }
    void setSideChangeStamp(float stamp) { m_sideChangeStamp = stamp; }

private:
    AITemplateUnit* m_template;
    std::vector<int32_t> m_battleStrengths;
    std::vector<int32_t> m_strategicStrengths;
    float m_sideChangeStamp = 0.0f;
};

class UnitInformation final : public InformationPlugIn {
public:
    explicit UnitInformation(Information* info) : InformationPlugIn(info) {}
    int32_t getIndex() const override { return IPIIndexUnit; }
    void update(float time) override;
    // From the health fraction and the ammunition ratio, clamped to [0, 1].
    void setStrengthFactor(float healthFraction, float time);
    float getStrengthFactor() const { return m_strengthFactor; }
    // Rounds of every weapon over the template's total; 1 without weapons,
    // with a weapon of unlimited rounds or a total of 0 or less.
    float getAmmunitionRatio(float time);
    const std::vector<float>& getBattleStrengths() const { return m_battleStrengths; }
    const std::vector<float>& getStrategicStrengths() const { return m_strategicStrengths; }

private:
    std::vector<float> m_battleStrengths;
    std::vector<float> m_strategicStrengths;
    float m_strengthFactor = 1.0f;
    float m_ammunitionRatio = 1.0f;
    float m_ammunitionRatioTime = -1.0e30f;
};

class WeaponFireArm;

class AIObjectArmament final : public AIObjectPlugIn {
public:
    static constexpr size_t c_slotCount = 8;

    AIObjectArmament(AIObject* object, AITemplateArmament* t);
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) override;
    // Rebuilds the slots from the weapons, then the unit's strengths.
    void update() override;
    void refresh() override;
    // Once per weapon template: the projectile's value and cross-section.
    static void analyseProjectile(WeaponFireArm& weapon);
    // Slots from a list of weapon components, later ones winning a slot.
    void setWeapons(const std::vector<WeaponFireArm*>& weapons);
    int32_t getActiveWeaponIndex() const;
    void selectWeapon(int32_t index, int32_t side);
    WeaponFireArm* getWeapon(int32_t index) const;
    WeaponFireArm* getLastUsedWeapon() const;
    void simulateReloadAll(float seconds, int32_t side);
    // The activation slot of a weapon template; -1 (reported) for none.
    static int32_t activationIndex(const WeaponTemplate& weapon);
    size_t getWeaponCount() const { return m_weapons.size(); }
    const AITemplateArmament* getTemplate() const { return m_template; }

private:
    void setUnitStrengths();

    AITemplateArmament* m_template;
    // The weapon components are held counted: a weapon dropped or destroyed
    // mid-frame leaves a component that reads as empty.
    std::vector<WeaponFireArm*> m_weapons;
    int32_t m_selected = 0;
    std::set<uint32_t> m_handles;

public:
    ~AIObjectArmament() override;
};

class ArmamentInformation final : public InformationPlugIn {
public:
    ArmamentInformation(Information* info, bool real) : InformationPlugIn(info), m_real(real) {}
    int32_t getIndex() const override { return IPIIndexArmament; }
    void update(float) override {}
    AIObjectArmament* getArmament() const;
    bool isReal() const { return m_real; }

private:
    bool m_real;
};

class AIObjectControlInfo final : public AIObjectPlugIn {
public:
    AIObjectControlInfo(AIObject* object, AITemplateControlInfo* t) : AIObjectPlugIn(object, PKControlInfo), m_template(t) {}
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Measures the template once: the transforms between the object and its first camera.
    void update() override;

    // Only the owning side's record gets one.
    InformationPlugIn* createInformationPlugIn(uint32_t handle, bool real) override;
    const AITemplateControlInfo* getTemplate() const { return m_template; }
    // Directions in the object's frame (x right, y up, z forward).
    bool isDirectionInLimits(const kov2::Vec3& direction) const;
    bool isPitchInLimits(const kov2::Vec3& direction) const;
    bool isYawInLimits(const kov2::Vec3& direction) const;

private:
    AITemplateControlInfo* m_template;
};

// The AI component of one fire arm (component 9990004).
class WeaponFireArm final : public kov2::world::IObjectComponent {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidAIWeapon;

    WeaponFireArm(WeaponTemplate* weaponTemplate, kov2::world::IObject* fireArm);
    ~WeaponFireArm();
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    int addRef() override { return ++m_refCount; }
    int release() override;
    kov2::IBase* queryInterface(uint32_t iid) override;
    void setOwner(kov2::world::IObject* owner) override { m_fireArm = owner; }

    int32_t getWeaponKind() const { return 0; }
    // Watches the fire arm's shots; the first component of a weapon
    // template gives it what the projectile tells (initFromFireArm).
    void init();
    kov2::world::IObject* getFireArm() const { return m_fireArm.get(); }
    WeaponTemplate* getTemplate() const { return m_template; }
    // 0 once the fire arm is gone.
    int32_t getRounds() const;
    int32_t getMagazineCount() const;
    // Rounds in each magazine, the current one first; empty once the fire arm is gone.
    std::vector<int32_t> getMagazines() const;
    // Not 0 once the weapon is in hand and may fire.
    uint8_t getStateByte() const;
    // The fire arm's heat, 0 to 1: what the fire patterns watch.
    float getFireArmFloat() const;
    // The game's muzzle speed, else the template's exit velocity.
    float getMuzzleSpeed() const;
    // The fall of its projectiles as a factor of the world's gravity; 1 unknown.
    float getGravityFactor() const;
    // The muzzle in world space; the fire arm's position when the game does
    // not tell, false once it is gone.
    bool getMuzzlePosition(kov2::Vec3& position) const;
    float getLastUseTime() const { return m_lastUse; }
    void markUsed();
    // Whole rounds of reload rate x seconds, the fraction carried over.
    void simulateReload(float seconds);
    float getReloadRemainder() const { return m_reloadRemainder; }

private:
    int m_refCount = 1;
    // Weapon templates live as long as their manager, beyond any level.
    WeaponTemplate* m_template;
    kov2::world::ObjectRef m_fireArm;
    float m_lastUse = -1.0f;
    float m_reloadRemainder = 0.0f;
    bool m_watching = false;
};

namespace AI {

// The object plug-in of a template plug-in's kind, or null.
AIObjectPlugIn* createObjectPlugIn(AIObject& object, AITemplatePlugIn& plugIn);

// A weapon component for a fire arm; one reference.
WeaponFireArm* createWeaponComponent(WeaponTemplate& weaponTemplate, kov2::world::IObject* fireArm);

} // namespace AI

} // namespace tovi::tw
