// The soldier's active weapon in his input: whether fire and alternate fire
// reach it this tick, the look slowed by the zoom and pushed by the recoil
// curve, and the switch to another weapon when the active one runs dry.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IItem.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

constexpr const char* c_soldierWeaponInputSource = "WorldObjTemplTW\\TWSoldier";
constexpr int32_t c_longRecoilStart = 20;
constexpr int32_t c_shortRecoilStart = 8;

// The recoil's push on the look by counter: weapons that go back after the
// kick follow the long curve, the others the short one.
constexpr float c_longRecoil[21] = {0.0f,  0.02f,  0.03f,  0.05f,  0.07f,  0.09f, 0.12f,
                                    0.12f, 0.09f,  0.07f,  0.05f,  0.03f,  0.01f, -0.01f,
                                    -0.03f, -0.05f, -0.07f, -0.1f, -0.13f, -0.16f, -0.2f};
constexpr float c_shortRecoil[21] = {0.0f, -0.01f, -0.03f, -0.05f, -0.07f, -0.1f, -0.13f, -0.16f, -0.2f};

} // namespace

void TWSoldier::setRecoilCounter(int32_t counter)
{
    m_movementFlags = uint16_t((m_movementFlags & ~SMFRecoilCounter) | ((uint32_t(counter) << 8) & SMFRecoilCounter));
}

void TWSoldier::startRecoil()
{
    auto* weapon = dynamic_cast<FireArms*>(getItem(m_activeItem));
    FireArmsTemplate* t = weapon != nullptr ? weapon->fireArmsTemplate() : nullptr;
    if (t == nullptr || !t->m_hasRecoilForce)
        return;
    // Seeded by the tick: server and client draw the same kick.
    Random generator(FireArms::currentTick() & 0x7fffffff);
    generator.next();
    m_recoilUp = t->m_recoilForceUp.getValue(generator);
    m_recoilLeftRight = t->m_recoilForceLeftRight.getValue(generator);
    setRecoilCounter(t->m_goBackOnRecoil ? c_longRecoilStart : c_shortRecoilStart);
}

void TWSoldier::applyActiveWeaponInput(io::PlayerInput& input)
{
    if (isInVehicle() || m_activeItem < 0)
        return;
    IObject* item = getItem(m_activeItem);
    if (item == nullptr)
        return;
    if (item->queryInterface(IItem::c_iid) == nullptr) {
        DebugMessage(DTError, c_soldierWeaponInputSource, __LINE__) << "item null";
        return;
    }
    auto* weapon = dynamic_cast<FireArms*>(item);
    if (weapon == nullptr)
        return;
    FireArmsTemplate* t = weapon->fireArmsTemplate();
    float* v = input.values;
    if (item->hasFlags(OFRemoved) || m_replay) {
        v[io::PIFire] = 0.0f;
        v[io::PIAltFire] = 0.0f;
    } else {
        if (!weapon->canAutoFire(t->m_inputFire))
            v[io::PIFire] = 0.0f;
        // The animations see alternate fire only while the weapon's shot runs.
        if (!weapon->isFiring())
            v[io::PIAltFire] = 0.0f;
    }
    if (weapon->isZoomed()) {
        v[io::PIMouseLookX] *= t->m_zoomFov;
        v[io::PIMouseLookY] *= t->m_zoomFov;
    }
    if (const int32_t counter = getRecoilCounter(); counter > 0) {
        if (t->m_hasRecoilForce) {
            const float* curve = t->m_goBackOnRecoil ? c_longRecoil : c_shortRecoil;
            const float push = weapon->getDeviationModifier() * curve[std::min(counter, 20)];
            v[io::PIMouseLookX] += m_recoilLeftRight * push;
            v[io::PIMouseLookY] += m_recoilUp * push;
            setRecoilCounter(counter - 1);
        } else {
            setRecoilCounter(0);
        }
    }
    if (t->m_changeWeaponWhenNoAmmo && weapon->getTotalAmmo() == 0)
        selectNextUsableItem();
}

} // namespace tovi::kov2::world
