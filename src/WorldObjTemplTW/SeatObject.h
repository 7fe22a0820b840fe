/*
 * Seats (template class 50374, class name "SeatObject"): the place inside a
 * vehicle position where a soldier sits, shown or hidden. A position that
 * holds a seat hands the entering player to it; the seat takes the soldier
 * as its child at its own origin and sets his seated pose from its flags
 * and animation names:
 *
 *     ObjectTemplate.create SeatObject DriverSeat
 *     ObjectTemplate.seatFlags c_SeatShowHalfBodySoldier
 *     ObjectTemplate.seatAnimationUpperBody Ub_Drive
 *
 * The seated soldier reads the look-angle multipliers from the template.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/WorldObjTemplBase/Bundle.h"

namespace tovi::kov2::world {

class IPlayer;

// The seat flags (console constants c_Seat...).
enum SeatFlags : int32_t {
    c_SeatShowHalfBodySoldier = 1,
    c_SeatShowFullBodySoldier = 2,
    c_SeatShowHeadOfSoldier = 4,
    c_SeatIsOutside = 8,
    c_SeatShowStandingSoldier = 16,
};

// The seated soldier's questions to the seat's template (interface 50375).
class ISeatTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 50375;

    virtual void addSeatFlags(int32_t flags) = 0;
    virtual int32_t getSeatFlags() = 0;
    virtual float getLeftAngleMultiplier() = 0;
    virtual float getRightAngleMultiplier() = 0;
    virtual float getHeadMaxAngleMultiplier() = 0;

protected:
    ~ISeatTemplate() = default;
};

class SeatObjectTemplate : public BundleTemplate, public ISeatTemplate {
public:
    static constexpr uint32_t c_classId = 50374;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.SeatObject";
    static constexpr const char* c_className = "SeatObject";

    int addRef() override { return BundleTemplate::addRef(); }
    int release() override { return BundleTemplate::release(); }
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's lines, one seatFlags line per flag, the animation names.
    bool save(IStream* stream) override;

    void addSeatFlags(int32_t flags) override { m_seatFlags |= flags; }
    int32_t getSeatFlags() override { return m_seatFlags; }
    float getLeftAngleMultiplier() override { return m_leftAngleMultiplier; }
    float getRightAngleMultiplier() override { return m_rightAngleMultiplier; }
    float getHeadMaxAngleMultiplier() override { return m_headMaxAngleMultiplier; }

    int32_t m_seatFlags = 0;
    std::string m_seatAnimationUpperBody;
    std::string m_seatAnimationLowerBody;
    float m_leftAngleMultiplier = 0.6f;
    float m_rightAngleMultiplier = 0.6f;
    float m_headMaxAngleMultiplier = 0.6f;
    float m_upAngleMultiplier = 0.4f;
    float m_downAngleMultiplier = 0.4f;

protected:
    ~SeatObjectTemplate() override = default;
};

// The seat object's own interface (50376).
class ISeat : public IBase {
public:
    static constexpr uint32_t c_iid = 50376;

    // Takes the player's current object (the soldier) as a child and seats it.
    virtual void seatPlayer(IPlayer* player) = 0;
    // Lets the seated soldier go back into the world.
    virtual void releaseSoldier() = 0;
    virtual int32_t getSeatFlags() = 0;

protected:
    ~ISeat() = default;
};

class SeatObject : public Bundle, public ISeat {
public:
    explicit SeatObject(SeatObjectTemplate* objectTemplate) : Bundle(objectTemplate) {}

    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    IBase* queryInterface(uint32_t iid) override;

    void seatPlayer(IPlayer* player) override;
    void releaseSoldier() override;
    int32_t getSeatFlags() override { return seatTemplate()->m_seatFlags; }
    IObject* getSeatedSoldier() const { return m_soldier.get(); }

    // The flags the soldier's seated pose takes: the display flags, or 0 when none is set.
    static int32_t poseFlags(int32_t seatFlags);

protected:
    ~SeatObject() override = default;

private:
    SeatObjectTemplate* seatTemplate() const { return static_cast<SeatObjectTemplate*>(m_template); }

    // Counted: a kill may remove the soldier while he sits here.
    RefPtr<IObject> m_soldier;
};
static_assert(fitsObjectPool<SeatObject>, "SeatObject is larger than an object pool element");

} // namespace tovi::kov2::world
