/*
 * AI template plug-ins: named records of one of seven kinds that tell the AI
 * what it may know about an object (cover, physical, mobile, unit, armament,
 * control information on the ground or in the air). Scripts create them
 * with AITemplatePlugIn.create <kind> <name>, fill them through the
 * AITemplatePlugIn properties of their kind and attach them to AI templates
 * by name:
 *
 *     AITemplatePlugIn.create Mobile CarMobile
 *     AITemplatePlugIn.maxSpeed 20
 *     AITemplate.addPlugIn CarMobile
 *
 * A plug-in holds what every object of its templates shares; the AI object
 * of each game object gets a per-object plug-in made from it (the AI folder
 * makes those). Some values are measured once, from the first object.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AIUtils/AIEnums.h"
#include "AIUtils/AIPolygon.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

// A template holds at most one plug-in per kind (ControlInfo and
// ControlInfo3d share kind 5).
enum AITemplatePlugInKind : int32_t {
    PKCover = 0,
    PKPhysical = 1,
    PKMobile = 2,
    PKUnit = 3,
    PKArmament = 4,
    PKControlInfo = 5,
};
constexpr int32_t c_plugInKindCount = 6;

class AITemplatePlugIn {
public:
    AITemplatePlugIn(int32_t kind, int32_t subKind) : m_kind(kind), m_subKind(subKind) {}
    virtual ~AITemplatePlugIn() = default;

    int32_t getKind() const { return m_kind; }
    int32_t getSubKind() const { return m_subKind; }

    // A plug-in of the kind named exactly ("Cover" ... "ControlInfo3d");
    // null for a name that is none of the seven.
    static std::unique_ptr<AITemplatePlugIn> create(const std::string& kindName);

private:
    int32_t m_kind;
    int32_t m_subKind;
};

class AITemplateCover final : public AITemplatePlugIn {
public:
    AITemplateCover() : AITemplatePlugIn(PKCover, 0) {}
    // -1 makes the measurement compute it from the volume.
    float m_coverValue = 1.0f;
    float m_transparency = 0.0f;

    // Measured once, from the first object: the ground outline in the
    // object's own frame and the box's height.
    AIPolygon m_outline;
    bool m_hasOutline = false;
    float m_height = 0.0f;
    bool m_measured = false;

    // An opening of the object's portal mesh, in the object's own frame:
    // its centre, its normal and how far it reaches to either side along
    // the horizontal side direction (normal z, -normal x).
    struct PortalInfo {
        float right = 0.0f;
        float left = 0.0f;
        kov2::Vec3 centre;
        kov2::Vec3 normal;
    };
    bool hasPortals() const { return m_hasPortals; }
    std::vector<PortalInfo> m_portalInfo;
    bool m_hasPortals = false;
    // The cover triangles of the object's AI mesh file.
    std::vector<std::array<kov2::Vec3, 3>> m_coverRecords;
};

class AITemplatePhysical final : public AITemplatePlugIn {
public:
    AITemplatePhysical() : AITemplatePlugIn(PKPhysical, 0) {}

    // A type outside CSTInfantry to CSTAir is reported and stored all the
    // same (scripts read it back); readers that index by it check it.
    void setStrType(int32_t type);
    int32_t getStrType() const { return m_strType; }

    // Measured from the first object.
    float m_initialHealthMargin = 1000000.0f;
    float m_mass = 0.0f;
    float m_volume = 0.0f;
    float m_unused = 0.0f;
    float m_radius = 0.0f;
    bool m_initialised = false;

private:
    int32_t m_strType = ai::CSTInfantry;
};

class AITemplateMobile final : public AITemplatePlugIn {
public:
    AITemplateMobile() : AITemplatePlugIn(PKMobile, 0) {}

    void setSoundSphereRadius(float rest, float atSpeed)
    {
        m_restSoundRadius = rest;
        m_atSpeedSoundRadius = atSpeed;
    }
    void setHearingProbability(float first, float second)
    {
        m_hearingProbability1 = first;
        m_hearingProbability2 = second;
    }

    int32_t m_vehicleNumber = -1;
    float m_maxSpeed = 0.0f;
    float m_turnRadius = 0.0f;
    float m_unused = 0.0f;
    float m_coverSearchRadius = 0.0f;
    float m_lodHeight = 0.75f;
    float m_restSoundRadius = 10.0f;
    float m_atSpeedSoundRadius = 100.0f;
    float m_hearingProbability1 = 0.01f;
    float m_hearingProbability2 = 0.1f;
    float m_avoidCollisionLookAhead = 5.0f;
    bool m_isTurnable = false;
};

class AITemplateUnit final : public AITemplatePlugIn {
public:
    // Table sizes as the AI settings give them.
    AITemplateUnit(int32_t battleStrengths = ai::c_battleStrengthCount,
                   int32_t strategicStrengths = ai::c_strategicStrengthCount);

    // An index outside the table is reported; nothing is stored.
    void setBattleStrength(int32_t index, int32_t value);
    void setStrategicStrength(int32_t index, int32_t value);
    int32_t getBattleStrength(int32_t index) const;
    int32_t getStrategicStrength(int32_t index) const;
    size_t getBattleStrengthCount() const { return m_battleStrengths.size(); }
    size_t getStrategicStrengthCount() const { return m_strategicStrengths.size(); }
    // The measurement from the weapons replaces the scripted strengths.
    void resetMeasurement();
    void raiseBattleStrength(size_t index, int32_t value);

    int32_t m_totalAmmunition = -1;
    int32_t m_equipmentType = 777;
    bool m_measured = false;
    bool m_useNoPathfindingToGetToObject = false;
    bool m_hasExposedSoldier = false;
    bool m_alwaysTargetSoldier = false;
    kov2::io::PlayerInputMap m_selectKey = kov2::io::PIMenuSelect1;

private:
    std::vector<int32_t> m_battleStrengths;
    std::vector<int32_t> m_strategicStrengths;
};

class AITemplateArmament final : public AITemplatePlugIn {
public:
    AITemplateArmament() : AITemplatePlugIn(PKArmament, 0) {}
    bool m_analysed = false;
    bool m_isAntiAircraft = false;
};

class AITemplateControlInfo : public AITemplatePlugIn {
public:
    explicit AITemplateControlInfo(int32_t subKind = 0);

    // Bit (input mod 32) of each input.
    virtual int32_t getDriveControls() const;
    virtual int32_t getAimControls() const;
    int32_t getLookControls() const;
    // Degrees, each turned into radians and clamped to [-pi, pi].
    void setCameraRelativeMinRotationDeg(const kov2::Vec3& degrees);
    void setCameraRelativeMaxRotationDeg(const kov2::Vec3& degrees);

    float m_throttleSensitivity = 0.0f, m_pitchSensitivity = 0.0f, m_rollSensitivity = 0.0f,
          m_yawSensitivity = 0.0f;
    float m_throttleLookAhead = 0.0f, m_pitchLookAhead = 0.0f, m_rollLookAhead = 0.0f, m_yawLookAhead = 0.0f;
    float m_throttleScale = 0.0f, m_pitchScale = 0.0f, m_rollScale = 0.0f, m_yawScale = 0.0f;
    float m_lookVerticalSensitivity = 0.0f, m_lookHorizontalSensitivity = 0.0f;
    float m_lookVerticalLookAhead = 0.0f, m_lookHorizontalLookAhead = 0.0f;
    float m_lookVerticalScale = 0.0f, m_lookHorizontalScale = 0.0f;
    float m_maxSpeedBumpinessFallOff = 0.002f;
    kov2::io::PlayerInputMap m_driveThrottleControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_driveTurnControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_aimVerticalControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_aimHorizontalControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_lookVerticalControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_lookHorizontalControl = kov2::io::PINone;
    kov2::Vec3 m_cameraMinRotation;
    kov2::Vec3 m_cameraMaxRotation;
    kov2::Mat4 m_objectToCamera;
    kov2::Mat4 m_cameraToObject;
    bool m_initialised = false;
};

class AITemplateControlInfo3d final : public AITemplateControlInfo {
public:
    AITemplateControlInfo3d() : AITemplateControlInfo(1) {}

    int32_t getDriveControls() const override;
    int32_t getAimControls() const override;

    float m_maxClimbAngle = 0.0f;
    float m_maxRollAngle = 0.0f;
    kov2::io::PlayerInputMap m_driveRollControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_drivePitchControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_aimThrottleControl = kov2::io::PINone;
    kov2::io::PlayerInputMap m_aimRollControl = kov2::io::PINone;
};

} // namespace tovi::tw
