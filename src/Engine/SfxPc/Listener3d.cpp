/*
 * Keeps the one 3D listener and forwards its settings to the output device, with vectors converted
 * by toDevice on the way. Apart from the rolloff, each setter calls deferUpdates before its device
 * call, and commitSettings closes the batch with processUpdates. The driver owns the device, so it
 * is looked up anew in each call and no pointer to it is kept.
 */
#include "Engine/SfxPc/Listener3d.h"

#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_listenerSource = "Engine\\SfxPc\\Listener3d";
Listener3d* s_listener = nullptr;

} // namespace

bool Listener3d::createListener()
{
    if (s_listener == nullptr)
        s_listener = new Listener3d();
    return s_listener != nullptr;
}

void Listener3d::destroyListener()
{
    delete s_listener;
    s_listener = nullptr;
}

Listener3d* Listener3d::getListener() { return s_listener; }

// Notes whether a device exists at this moment. A listener initialised before the device opened
// ignores its setters until init is called again.
bool Listener3d::init()
{
    m_bound = soundDevice() != nullptr;
    return m_bound;
}

// A factor equal to the cached one makes no device call, so a fresh
// listener leaves the device's own default in place.
void Listener3d::setDopplerFactor(float factor)
{
    platform::SoundDevice* out = m_bound ? soundDevice() : nullptr;
    if (!out || factor == m_dopplerFactor)
        return;
    // Cached before the device answers, so repeating a factor that the device refused makes no
    // second attempt.
    m_dopplerFactor = factor;
    out->deferUpdates();
    out->setDopplerFactor(factor);
    ++m_deviceCalls;
    logDeviceError(c_listenerSource, __LINE__, "SetDopplerFactor");
}

// With a factor of 2 a unit is two metres long, so sound covers half as many units per second.
// Zero or a negative factor falls back to the plain speed, which also avoids dividing by zero.
void Listener3d::setDistanceFactor(float factor)
{
    platform::SoundDevice* out = m_bound ? soundDevice() : nullptr;
    if (!out || factor == m_distanceFactor)
        return;
    m_distanceFactor = factor;
    out->deferUpdates();
    // Metres per unit become the speed of sound in units.
    out->setSpeedOfSound(factor > 0.0f ? c_speedOfSound / factor : c_speedOfSound);
    ++m_deviceCalls;
    logDeviceError(c_listenerSource, __LINE__, "SetDistanceFactor");
}

// The device has no global rolloff: 3D sources take it from here at their commit.
void Listener3d::setRolloffFactor(float factor)
{
    if (!m_bound || !soundDevice() || factor == m_rolloffFactor)
        return;
    m_rolloffFactor = factor;
    ++m_deviceCalls;
}

void Listener3d::setOrientation(const Vec3& front, const Vec3& top)
{
    platform::SoundDevice* out = m_bound ? soundDevice() : nullptr;
    if (!out)
        return;
    // The members keep the vectors as the caller gave them and only the copies sent are converted,
    // so getOrientation returns what was set. Unlike the factors, an unchanged orientation is sent
    // again.
    m_front = front;
    m_top = top;
    const Vec3 f = toDevice(front);
    const Vec3 t = toDevice(top);
    const float frontValues[3] = {f.x, f.y, f.z};
    const float topValues[3] = {t.x, t.y, t.z};
    out->deferUpdates();
    out->setListenerOrientation(frontValues, topValues);
    ++m_deviceCalls;
    logDeviceError(c_listenerSource, __LINE__, "SetOrientation");
}

void Listener3d::setPosition(const Vec3& position)
{
    platform::SoundDevice* out = m_bound ? soundDevice() : nullptr;
    if (!out)
        return;
    m_position = position;
    const Vec3 p = toDevice(position);
    out->deferUpdates();
    out->setListenerPosition(p.x, p.y, p.z);
    ++m_deviceCalls;
    logDeviceError(c_listenerSource, __LINE__, "SetPosition");
}

void Listener3d::setVelocity(const Vec3& velocity)
{
    platform::SoundDevice* out = m_bound ? soundDevice() : nullptr;
    if (!out)
        return;
    m_velocity = velocity;
    const Vec3 v = toDevice(velocity);
    out->deferUpdates();
    out->setListenerVelocity(v.x, v.y, v.z);
    ++m_deviceCalls;
    logDeviceError(c_listenerSource, __LINE__, "SetVelocity");
}

// Returns the last vectors accepted; a setOrientation call made without a device has left them as
// they were.
void Listener3d::getOrientation(Vec3& front, Vec3& top) const
{
    front = m_front;
    top = m_top;
}

// Belongs after the setters of an update, as it ends the deferral they began.
void Listener3d::commitSettings()
{
    platform::SoundDevice* out = m_bound ? soundDevice() : nullptr;
    if (out)
        out->processUpdates();
}

} // namespace tovi::kov2::sfx
