/*
 * Capture the flag. Each team's FlagBase (template class 38050) makes its
 * team's Flag (38042, an item carried in item slot 7) and keeps it at home.
 * An enemy soldier near the base takes the flag; a carrier who dies drops
 * it where he fell; a lying flag goes home when a soldier of its team
 * touches it or when timeToReSpawn has run out; a carrier who reaches his
 * own base while his own flag is at home captures. The server decides; the
 * score events go through the game's hooks:
 *
 *     ObjectTemplate.create Flag RedFlag
 *     ObjectTemplate.radius 2
 *     ObjectTemplate.create FlagBase RedBase
 *     ObjectTemplate.flagTemplate RedFlag
 *     ObjectTemplate.team 1
 *     ObjectTemplate.radius 3
 *     ObjectTemplate.setFlagLocation 0/1/0 0/0/0
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "WorldObjTemplTW/Item.h"

namespace tovi::kov2::world {

class FlagBase;

class FlagTemplate : public ItemTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassFlag;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Flag";
    static constexpr const char* c_className = "Flag";
    static constexpr int32_t c_flagSlot = 7;

    FlagTemplate();

    uint32_t getClassId() override { return c_classId; }
    // 38042 and the item's answers.
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    float m_radius = 0.0f;
    float m_timeToReSpawn = -1.0f;

protected:
    ~FlagTemplate() override = default;
};

class Flag : public Item {
public:
    explicit Flag(FlagTemplate* objectTemplate);

    // A living player carries the flag off: the base's flag is away, the
    // theft is scored (event 1).
    int32_t pickUp(IPlayer* player, IObject* soldier) override;
    // A living carrier's drop is a capture (event 0) and the flag goes home;
    // a dead carrier's flag lies where he fell.
    int32_t drop(IPlayer* player, IObject* soldier) override;
    // Lying: counts down, is returned by its team or taken by another.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    void setBase(FlagBase* base);
    FlagBase* getBase();
    // Back at the base's place; the base has its flag at home again.
    void returnHome();
    bool isCarried() const { return m_carrierId != -1; }
    int32_t getCarrierId() const { return m_carrierId; }
    float getReturnCountdown() const { return m_returnCountdown; }
    FlagTemplate* flagTemplate() const { return static_cast<FlagTemplate*>(m_template); }

    // The flag the player carries; null when he carries none.
    static Flag* carriedBy(IPlayer* player);
    // Every flag there is, in the order they were made (the in-game map's list).
    static const std::vector<Flag*>& all();

protected:
    ~Flag() override;

private:
    void layDown(IObject* soldier);

    float m_returnCountdown;
    // Ids, not pointers: the base or the carrier's soldier may leave the world first.
    int32_t m_baseId = -1;
    int32_t m_carrierId = -1;
};
static_assert(fitsObjectPool<Flag>, "Flag is larger than an object pool element");

class FlagBaseTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38050;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.FlagBase";
    static constexpr const char* c_className = "FlagBase";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    void setFlagLocation(const Vec3& position, const Vec3& rotation)
    {
        m_flagPosition = position;
        m_flagRotation = rotation;
    }

    Vec3 m_flagPosition;
    // Yaw, pitch and roll in radians.
    Vec3 m_flagRotation;
    int32_t m_team = 0;
    float m_radius = 0.0f;
    std::string m_flagTemplate;

protected:
    ~FlagBaseTemplate() override = default;
};

class FlagBase : public SimpleObject {
public:
    explicit FlagBase(FlagBaseTemplate* objectTemplate);

    // Makes the flag (server), captures and thefts at the base.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    // The flag stands at the base's place with the template's rotation.
    void returnFlag();
    bool isFlagAtHome() const { return m_flagAtHome; }
    void setFlagAtHome(bool atHome) { m_flagAtHome = atHome; }
    // Null before the flag is made or once it has gone.
    Flag* getFlag();
    FlagBaseTemplate* baseTemplate() const { return static_cast<FlagBaseTemplate*>(m_template); }

protected:
    ~FlagBase() override = default;

private:
    void createFlag();
    void captureAndTake(Flag* flag);

    bool m_flagAtHome = true;
    int32_t m_flagId = -1;
    // A flag that cannot be made is reported once; the base stays without one.
    bool m_flagFailed = false;
};
static_assert(fitsObjectPool<FlagBase>, "FlagBase is larger than an object pool element");

// The game's pick-up of a flag (logged as the server does) and its drop.
int32_t gamePickUpFlag(Flag* flag, IPlayer* player, IObject* soldier);
int32_t gameDropFlag(Flag* flag, IPlayer* player, IObject* soldier);
// A dying player's flag falls where he is (the kill's flag step).
void dropFlagOfDyingPlayer(IPlayer* player);

} // namespace tovi::kov2::world
