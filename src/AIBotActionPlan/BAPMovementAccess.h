/*
 * What the interpreter entries read of the movement and pose statements:
 * the move-to interface (next way point, arrival radius, the entries'
 * status word) and the pose chooser. The move and pose actions implement
 * these beside their statement base; an entry finds them with
 *
 *     auto* move = dynamic_cast<BAPMoveToAccess*>(statement);
 *     if (move != nullptr && !move->getEndCondition()->test(bot)) ...
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Bot;
class BAPCondition;

// The pose a statement wants now: a the danger from attackers, b the area
// measure, now the AI time, position where the bot stands (water depth).
class BAPPoseChoice {
public:
    virtual ~BAPPoseChoice() = default;
    virtual int32_t choosePose(float a, float b, float now, const kov2::Vec3& position) = 0;
};

// What a vehicle's entry keeps of its last step: its level heading and speed.
class BAPMotionRecord {
public:
    void recordMotion(const kov2::Vec3& forward, float speed)
    {
        m_lastForward = forward;
        m_lastSpeed = speed;
    }
    const kov2::Vec3& getLastForward() const { return m_lastForward; }
    float getLastSpeed() const { return m_lastSpeed; }

private:
    kov2::Vec3 m_lastForward;
    float m_lastSpeed = 0.0f;
};

class BAPMoveToAccess : public virtual BAPPoseChoice, public BAPMotionRecord {
public:
    // Null for none.
    virtual BAPCondition* getEndCondition() const = 0;
    // Moves the statement on along its path; true while the path goes on.
    virtual bool update(Bot* bot) = 0;
    // The way point to head for (x, z); valid false when there is none.
    virtual kov2::Vec2 getNextWaypoint(bool& valid) = 0;
    virtual float getArrivalRadius() = 0;
    // 0 to 12: the entries' record of how they move.
    virtual void setStatus(int32_t status) = 0;
    virtual int32_t getStatus() const = 0;
    // Moves to an object: the object's information handle; 0 otherwise.
    virtual uint32_t getTargetHandle() const { return 0; }
};

// What an aircraft's entry keeps of the last step: the aircraft's right, up
// and forward axes (rows 0 to 2), its height and its speed.
class BAPFlightRecord {
public:
    void recordFlight(const kov2::Mat4& transform, float speed)
    {
        for (int32_t row = 0; row < 3; ++row)
            m_axes[row] = transform.getRow(row);
        m_height = transform.getRow(3).y;
        m_speed = speed;
    }
    const kov2::Vec3& getAxis(int32_t row) const { return m_axes[row < 0 || row > 2 ? 0 : row]; }
    float getHeight() const { return m_height; }
    float getSpeed() const { return m_speed; }

protected:
    kov2::Vec3 m_axes[3];
    float m_height = 0.0f;
    float m_speed = 0.0f;
};

class BAPSoldierPoseAccess : public virtual BAPPoseChoice {
public:
    // Null for none.
    virtual BAPCondition* getStartCondition() const = 0;
    virtual BAPCondition* getEndCondition() const = 0;
};

} // namespace tovi::tw
