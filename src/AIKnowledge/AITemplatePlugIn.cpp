/*
 * Builds AI template plug-ins from kind names and holds the values put into them. A name is looked
 * up in one table that pairs it with a maker function, so a new kind needs an entry there. Unit
 * strengths are bounds-checked on every access; a measurement first clears the battle strengths
 * and then raises them value by value. Control information turns its chosen inputs into bit masks
 * and its camera limits into radians.
 */
#include "AIKnowledge/AITemplatePlugIn.h"

#include <algorithm>
#include <new>

#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"

namespace tovi::tw {

namespace {

const char* const c_templatePhysicalSource = ".\\AIKnowledge/AITemplatePhysical";
const char* const c_templateUnitSource = ".\\AIKnowledge/AITemplateUnit";

// Each class must be constructible without arguments; the unit and control information classes
// manage that through default arguments.
template <class T>
std::unique_ptr<AITemplatePlugIn> makePlugIn()
{
    return std::unique_ptr<AITemplatePlugIn>(AI::checkPointer(new (std::nothrow) T()));
}

struct PlugInKindName {
    const char* name;
    std::unique_ptr<AITemplatePlugIn> (*make)();
};

const PlugInKindName c_kindNames[] = {
    {"Cover", &makePlugIn<AITemplateCover>},
    {"Physical", &makePlugIn<AITemplatePhysical>},
    {"Mobile", &makePlugIn<AITemplateMobile>},
    {"Unit", &makePlugIn<AITemplateUnit>},
    {"Armament", &makePlugIn<AITemplateArmament>},
    {"ControlInfo", &makePlugIn<AITemplateControlInfo>},
    {"ControlInfo3d", &makePlugIn<AITemplateControlInfo3d>},
};

// Inputs 32 apart share a bit: 33 gives bit 1, as 1 does. The unsigned remainder keeps the shift
// below 32.
int32_t inputBit(kov2::io::PlayerInputMap input) { return int32_t(1u << (uint32_t(input) % 32u)); }

// Clamps and does not wrap: 90 degrees become 1.571, but 270 become pi, not the equivalent of -90.
kov2::Vec3 clampedRadians(const kov2::Vec3& degrees)
{
    constexpr float c_degree = kov2::c_pi * (1.0f / 180.0f);
    auto one = [](float d) { return std::clamp(d * c_degree, -kov2::c_pi, kov2::c_pi); };
    return kov2::Vec3(one(degrees.x), one(degrees.y), one(degrees.z));
}

bool strengthIndex(int32_t index, size_t count, const char* expression, const char* text)
{
    if (index >= 0 && size_t(index) < count)
        return true;
    kov2::DebugMessage(kov2::DTAssert, c_templateUnitSource, __LINE__, expression) << text << " (index " << index
                                                                                   << ")";
    return false;
}

} // namespace

std::unique_ptr<AITemplatePlugIn> AITemplatePlugIn::create(const std::string& kindName)
{
    // The comparison is case-sensitive: "mobile" finds nothing.
    for (const auto& entry : c_kindNames) {
        if (kindName == entry.name)
            return entry.make();
    }
    return nullptr;
}

void AITemplatePhysical::setStrType(int32_t type)
{
    if (type < 0 || type >= ai::CSTNumberOfTypes)
        kov2::DebugMessage(kov2::DTAssert, c_templatePhysicalSource, __LINE__,
                           "iStrType >= 0 && iStrType < CSTNumberOfTypes")
            << "Invalid strenght type. Check the log for the error.";
    m_strType = type;
}

// A negative count gives an empty table; cast to size_t without the max it would ask for a huge
// one.
AITemplateUnit::AITemplateUnit(int32_t battleStrengths, int32_t strategicStrengths)
    : AITemplatePlugIn(PKUnit, 0), m_battleStrengths(size_t(std::max(battleStrengths, 0)), 0),
      m_strategicStrengths(size_t(std::max(strategicStrengths, 0)), 0)
{
}

void AITemplateUnit::setBattleStrength(int32_t index, int32_t value)
{
    if (strengthIndex(index, m_battleStrengths.size(), "maiBattleStrengths != 0",
                      "You must set number of battle strengths first"))
        m_battleStrengths[size_t(index)] = value;
}

void AITemplateUnit::setStrategicStrength(int32_t index, int32_t value)
{
    if (strengthIndex(index, m_strategicStrengths.size(), "maiStrategicStrengths != 0",
                      "You must set number of strategic strengths first"))
        m_strategicStrengths[size_t(index)] = value;
}

// Unlike the setter, a read outside the table is quiet and gives 0.
int32_t AITemplateUnit::getBattleStrength(int32_t index) const
{
    return index >= 0 && size_t(index) < m_battleStrengths.size() ? m_battleStrengths[size_t(index)] : 0;
}

int32_t AITemplateUnit::getStrategicStrength(int32_t index) const
{
    return index >= 0 && size_t(index) < m_strategicStrengths.size() ? m_strategicStrengths[size_t(index)] : 0;
}

// Must run before raiseBattleStrength, which never lowers a value: without the zeros a scripted
// strength would remain as a floor. Strategic strengths stay as scripted.
void AITemplateUnit::resetMeasurement()
{
    m_totalAmmunition = 0;
    std::fill(m_battleStrengths.begin(), m_battleStrengths.end(), 0);
    m_measured = true;
}

// Keeps the largest value seen, so the order of calls does not matter: 3, 7, 5 after a reset leave
// 7. An index past the table is dropped without a report.
void AITemplateUnit::raiseBattleStrength(size_t index, int32_t value)
{
    if (index < m_battleStrengths.size())
        m_battleStrengths[index] = std::max(m_battleStrengths[index], value);
}

// Until they are set, the camera limits span the full turn from -pi to pi and both camera matrices
// are the identity.
AITemplateControlInfo::AITemplateControlInfo(int32_t subKind)
    : AITemplatePlugIn(PKControlInfo, subKind), m_cameraMinRotation(-kov2::c_pi, -kov2::c_pi, -kov2::c_pi),
      m_cameraMaxRotation(kov2::c_pi, kov2::c_pi, kov2::c_pi)
{
    m_objectToCamera.setIdentity();
    m_cameraToObject.setIdentity();
}

int32_t AITemplateControlInfo::getDriveControls() const
{
    return inputBit(m_driveThrottleControl) | inputBit(m_driveTurnControl);
}

int32_t AITemplateControlInfo::getAimControls() const
{
    return inputBit(m_aimVerticalControl) | inputBit(m_aimHorizontalControl);
}

int32_t AITemplateControlInfo::getLookControls() const
{
    return inputBit(m_lookVerticalControl) | inputBit(m_lookHorizontalControl);
}

void AITemplateControlInfo::setCameraRelativeMinRotationDeg(const kov2::Vec3& degrees)
{
    m_cameraMinRotation = clampedRadians(degrees);
}

void AITemplateControlInfo::setCameraRelativeMaxRotationDeg(const kov2::Vec3& degrees)
{
    m_cameraMaxRotation = clampedRadians(degrees);
}

// Extends the ground mask with roll and pitch, while the aim mask below gains throttle and roll.
// The look mask is not virtual and is built alike for both classes.
int32_t AITemplateControlInfo3d::getDriveControls() const
{
    return AITemplateControlInfo::getDriveControls() | inputBit(m_driveRollControl) | inputBit(m_drivePitchControl);
}

int32_t AITemplateControlInfo3d::getAimControls() const
{
    return AITemplateControlInfo::getAimControls() | inputBit(m_aimThrottleControl) | inputBit(m_aimRollControl);
}

} // namespace tovi::tw
