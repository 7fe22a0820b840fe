/*
 * The 3D listener of the sound driver: position, velocity, orientation and
 * the doppler, distance and rolloff factors. Every setter is deferred; one
 * commitSettings per sound update applies the listener's and every source's
 * pending 3D changes at once. Values are cached, so getters answer even
 * without a device. One listener per process, main thread only:
 *
 *     Listener3d::createListener();
 *     Listener3d::getListener()->init();
 *     Listener3d::getListener()->setPosition(camera);
 *     Listener3d::getListener()->commitSettings();
 *
 * The engine's coordinates are left-handed (z ahead); the device's are
 * right-handed, so z changes sign on the way (toDevice).
 */
#pragma once

#include "Engine/Math/Vector.h"

namespace tovi::kov2::sfx {

// Speed of sound in metres per second at a distance factor of 1.
constexpr float c_speedOfSound = 343.3f;

class Listener3d {
public:
    static bool createListener();
    static void destroyListener();
    static Listener3d* getListener();

    virtual ~Listener3d() = default;
    // Binds to the driver's device; false without one (setters then do nothing).
    virtual bool init();
    virtual void setDopplerFactor(float factor);
    virtual void setDistanceFactor(float factor);
    virtual void setRolloffFactor(float factor);
    virtual void setOrientation(const Vec3& front, const Vec3& top);
    virtual void setPosition(const Vec3& position);
    virtual void setVelocity(const Vec3& velocity);
    virtual float getDopplerFactor() const { return m_dopplerFactor; }
    virtual float getDistanceFactor() const { return m_distanceFactor; }
    virtual float getRolloffFactor() const { return m_rolloffFactor; }
    virtual void getOrientation(Vec3& front, Vec3& top) const;
    virtual Vec3 getPosition() const { return m_position; }
    virtual Vec3 getVelocity() const { return m_velocity; }
    virtual void commitSettings();

    // Device calls made, for the caching rules' checks.
    int getDeviceCalls() const { return m_deviceCalls; }

    static Vec3 toDevice(const Vec3& v) { return Vec3(v.x, v.y, -v.z); }

private:
    bool m_bound = false;
    float m_dopplerFactor = 0.0f;
    float m_distanceFactor = 1.0f;
    float m_rolloffFactor = 1.0f;
    Vec3 m_position;
    Vec3 m_velocity;
    Vec3 m_front;
    Vec3 m_top;
    int m_deviceCalls = 0;
};

} // namespace tovi::kov2::sfx
