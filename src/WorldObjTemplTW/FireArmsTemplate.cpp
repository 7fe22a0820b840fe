/*
 * Holds a weapon's settings, gives bounded magazine figures to code that sizes ranges or lists by
 * them, and writes the settings out as console lines. Setters store their values directly, apart
 * from the camera shake state, which is looked up by name. save() lets the base template write
 * first, then gathers its own lines in one string and hands that to writeBlock. Most settings are
 * written only when they differ from a fixed value, so such a comparison has to stay in step with
 * the member's initial value.
 */
#include <algorithm>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "WorldObjTemplTW/FireArms.h"

namespace tovi::kov2::world {

namespace {

const char* const c_fireArmsTemplateSource = "WorldObjTemplTW\\FireArmsTemplate";

std::string formatted(const RandomDistribution& d)
{
    std::string text;
    ConsoleType<RandomDistribution>::format(text, d);
    return text;
}

std::string formatted(const Vec3& v)
{
    std::string text;
    ConsoleType<Vec3>::format(text, v);
    return text;
}

// True only for a distribution that yields exactly this value: type CRD_NONE with a equal to it, b
// zero and no random sign. The float comparison is exact, so 1.0001 does not count as 1.
bool isConstant(const RandomDistribution& d, float value)
{
    return d.type == CRD_NONE && d.a == value && d.b == 0.0f && !d.randomSign;
}

} // namespace

// Prefers the readable constant name; an input without one is still written, as its plain number,
// so no setting is lost.
void writeInputLine(LineWriter& line, const char* key, int32_t input)
{
    if (const char* name = io::playerInputConstantName(input))
        line.text(key, name);
    else
        line.number(key, input);
}

FireArmsTemplate::FireArmsTemplate() = default;

IObjectTemplate* FireArmsTemplate::queryImplementation(uint32_t classId)
{
    // Answers for its own class id and passes any other id up to the base class.
    if (classId == c_classId)
        return this;
    return AnimatedBundleTemplate::queryImplementation(classId);
}

void FireArmsTemplate::setTracerTemplate(const std::string& name, const RandomDistribution& interval)
{
    m_tracerTemplate = name;
    m_tracerInterval = interval;
}

// The two vectors are parallel: entry i of one belongs to entry i of the other. save() indexes
// both by the number of positions, so they must grow together.
void FireArmsTemplate::addFireArmsPosition(const Vec3& position, const Vec3& rotation)
{
    m_fireArmsPositions.push_back(position);
    m_fireArmsRotations.push_back(rotation);
}

void FireArmsTemplate::setFireCameraShakeAnimationState(const std::string& stateName)
{
    // Without an animation state machine the name is dropped and the earlier state stays in place.
    if (geom::AnimationStateMachine* machine = geom::getAnimationStateMachine())
        m_fireCameraShakeState = machine->findState(stateName, true);
}

void FireArmsTemplate::setFireDev(float maximum, float added, float recovery)
{
    m_fireDevMaximum = maximum;
    m_fireDevAdded = added;
    m_fireDevRecovery = recovery;
}

// One flag serves both magazine warnings, so a template reports at most one of them. The bounded
// getters run on each network read and write, which would otherwise repeat the message each time.
void FireArmsTemplate::warnMagazinesOnce(const char* what)
{
    if (m_warnedMagazines)
        return;
    m_warnedMagazines = true;
    DebugMessage(DTWarning, c_fireArmsTemplateSource, __LINE__) << "FireArms " << getName() << ": " << what;
}

// Only the upper end is bounded. Negative values pass through unchanged, because -1 stands for
// endless magazines and callers test for it: 2000 becomes 1024, while 5 and -1 stay as they are.
int32_t FireArmsTemplate::boundedMagazineCount()
{
    if (m_numOfMag <= c_maxMagazines)
        return m_numOfMag;
    warnMagazinesOnce("numOfMag above 1024; 1024 magazines");
    return c_maxMagazines;
}

// Turns a negative size into 0, so that callers can use the result as an upper limit or as the
// fill value of a magazine. The stored m_magSize keeps its sign, and save() writes it unbounded.
int32_t FireArmsTemplate::boundedMagazineSize()
{
    if (m_magSize >= 0)
        return m_magSize;
    warnMagazinesOnce("negative magSize; empty magazines");
    return 0;
}

bool FireArmsTemplate::save(IStream* stream)
{
    // The base lines must come first; if writing them fails, nothing of this class is written.
    if (!AnimatedBundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    // The projectile position and the fire arms positions are written only along with a projectile
    // template. Each position and its rotation share one line, in the argument order of
    // addFireArmsPosition.
    if (!m_projectileTemplate.empty()) {
        line.text("ObjectTemplate.projectileTemplate", m_projectileTemplate);
        line.vector("ObjectTemplate.projectilePosition", m_projectilePosition);
        for (size_t i = 0; i < m_fireArmsPositions.size(); ++i)
            line.text("ObjectTemplate.addFireArmsPosition",
                      formatted(m_fireArmsPositions[i]) + " " + formatted(m_fireArmsRotations[i]));
    }
    if (!m_tracerTemplate.empty())
        line.text("ObjectTemplate.setTracerTemplate", m_tracerTemplate + " " + formatted(m_tracerInterval));
    if (!m_visibleBarrelTemplate.empty())
        line.text("ObjectTemplate.visibleBarrelTemplate", m_visibleBarrelTemplate);
    // These three are written whatever their value, unlike the settings below, which are skipped
    // when they match the value they are compared with.
    line.number("ObjectTemplate.magSize", m_magSize);
    line.number("ObjectTemplate.numOfMag", m_numOfMag);
    line.number("ObjectTemplate.velocity", m_velocity);
    if (m_guiIndex != 0)
        line.number("ObjectTemplate.GUIIndex", m_guiIndex);
    if (m_hideDuringFireTime != 0.0f)
        line.number("ObjectTemplate.hideDuringFireTime", m_hideDuringFireTime);
    if (m_autoReload)
        line.flag("ObjectTemplate.autoReload");
    if (m_magType != 0)
        line.number("ObjectTemplate.magType", m_magType);
    if (m_ammoType != 0)
        line.number("ObjectTemplate.ammoType", m_ammoType);
    if (m_reloadTime != 1.0f)
        line.number("ObjectTemplate.reloadtime", m_reloadTime);
    // Recoil speed and size count only for a weapon with recoil force; without it they are left
    // out even when set.
    if (m_hasRecoilForce && m_recoilSpeed != 0.0f)
        line.number("ObjectTemplate.recoilSpeed", m_recoilSpeed);
    if (m_hasRecoilForce && m_recoilSize != 1.0f)
        line.number("ObjectTemplate.recoilSize", m_recoilSize);
    if (m_roundOfFire != 10.0f)
        line.number("ObjectTemplate.roundOfFire", m_roundOfFire);
    if (m_fireingForce != 0.0f)
        line.number("ObjectTemplate.fireingForce", m_fireingForce);
    if (m_inputFire != 8)
        writeInputLine(line, "ObjectTemplate.inputFire", m_inputFire);
    if (m_inputReload != 24)
        writeInputLine(line, "ObjectTemplate.inputReload", m_inputReload);
    if (m_autoFire)
        line.flag("ObjectTemplate.autoFire");
    if (m_zoomFov != -1.0f)
        line.number("ObjectTemplate.zoomFov", m_zoomFov);
    if (m_soldierZoomFov != -1.0f)
        line.number("ObjectTemplate.SoldierZoomFov", m_soldierZoomFov);
    if (m_soldierZoomPosition != Vec3())
        line.vector("ObjectTemplate.soldierZoomPosition", m_soldierZoomPosition);
    if (m_soldierCameraPosition != Vec3())
        line.vector("ObjectTemplate.soldierCameraPosition", m_soldierCameraPosition);
    if (m_useScope)
        line.flag("ObjectTemplate.useScope");
    if (m_unZoomBetweenFireTime != 0.0f)
        line.number("ObjectTemplate.UnZoomBetweenFireTime", m_unZoomBetweenFireTime);
    if (m_fireInCameraDof)
        line.flag("ObjectTemplate.fireInCameraDof");
    if (m_rotationalSpeed != Vec3())
        line.vector("ObjectTemplate.rotationalSpeed", m_rotationalSpeed);
    if (m_selfDestroy)
        line.flag("ObjectTemplate.selfDestroy");
    if (m_fireDelay != 0.0f)
        line.number("ObjectTemplate.fireDelay", m_fireDelay);
    if (m_heatAddWhenFire != 0.0f)
        line.number("ObjectTemplate.heatAddWhenFire", m_heatAddWhenFire);
    // The member holds a per-update amount but the console line takes a per-second one, so the
    // getter's converted value is written instead of the member.
    if (m_coolDownPerUpdate != 0.0f)
        line.number("ObjectTemplate.coolDownPerSec", getCoolDownPerSec());
    if (m_fireOnce)
        line.flag("ObjectTemplate.fireOnce");
    if (m_altFireOnce)
        line.flag("ObjectTemplate.altFireOnce");
    if (m_delayToUse != 0.0f)
        line.number("ObjectTemplate.delayToUse", m_delayToUse);
    // On is the unwritten state here, so the line is needed only to switch it off and has to carry
    // an explicit false.
    if (!m_addRootSpeed)
        line.boolean("ObjectTemplate.addRootSpeed", false);
    if (m_minDev != 0.0f)
        line.number("ObjectTemplate.setMinDev", m_minDev);
    // One line carries all three values, so a single nonzero one brings the others along, zeros
    // included. Their order matches the parameters of setFireDev: maximum, added, recovery.
    if (m_fireDevMaximum != 0.0f || m_fireDevAdded != 0.0f || m_fireDevRecovery != 0.0f) {
        std::string dev;
        formatConsoleFloat(dev, m_fireDevMaximum);
        dev += ' ';
        formatConsoleFloat(dev, m_fireDevAdded);
        dev += ' ';
        formatConsoleFloat(dev, m_fireDevRecovery);
        line.text("ObjectTemplate.setFireDev", dev);
    }
    // The remaining recoil settings depend on this flag. An upward force of constant 1 and a
    // sideways force of constant 0 are skipped; a random spread around those values is still
    // written.
    if (m_hasRecoilForce) {
        line.flag("ObjectTemplate.setHasRecoilForce");
        if (!m_goBackOnRecoil)
            line.boolean("ObjectTemplate.setGoBackOnRecoil", false);
        if (!isConstant(m_recoilForceUp, 1.0f))
            line.value("ObjectTemplate.setRecoilForceUp", m_recoilForceUp);
        if (!isConstant(m_recoilForceLeftRight, 0.0f))
            line.value("ObjectTemplate.setRecoilForceLeftRight", m_recoilForceLeftRight);
    }
    if (m_changeWeaponWhenNoAmmo)
        line.flag("ObjectTemplate.changeWeaponWhenNoAmmo");
    if (m_destroyVehicleWhenNoAmmo)
        line.flag("ObjectTemplate.destroyVehicleWhenNoAmmo");
    if (m_velocityDependentOnHeat)
        line.flag("ObjectTemplate.velocityDependentOnHeat");
    if (m_timeToNotAllowChange != 0.0f)
        line.number("ObjectTemplate.timeToNotAllowChange", m_timeToNotAllowChange);
    // The text reaches the stream here in one piece, and the result of that write becomes the
    // result of the save.
    return writeBlock(stream, text);
}

} // namespace tovi::kov2::world
