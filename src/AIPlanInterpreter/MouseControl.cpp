/*
 * Turns a view toward a direction by writing the two look channels named in a control template.
 * The direction is split along the object's axes, checked against the camera's rotation limits,
 * and made into a vertical and a horizontal error that set sign and strength of the turn. Each
 * call gives one step, so it has to be repeated until the errors fall within the tolerance. Every
 * way out of a turn that is finished or not possible clears both channels, so no earlier turn runs
 * on.
 */
#include "AIPlanInterpreter/MouseControl.h"

#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/Curves.h"
#include "Engine/Io/Input.h"

namespace tovi::tw::AI {

namespace {



// A range of -pi to pi is no limit at all.
bool isLimited(float min, float max) { return min > -c_pi + 0.001f || max < c_pi - 0.001f; }

void setLookChannel(kov2::io::PlayerInput& input, int32_t channel, float value)
{
    if (channel >= 0 && channel < int32_t(kov2::io::PlayerInput::c_channelCount))
        input.setInput(channel, value);
}

void clearLook(kov2::io::PlayerInput& input, const AITemplateControlInfo& controls)
{
    setLookChannel(input, controls.m_lookHorizontalControl, 0.0f);
    setLookChannel(input, controls.m_lookVerticalControl, 0.0f);
}

// The angle of a camera row against the object's: signed by side, 0 straight.
float cameraAngle(const kov2::Vec3& cameraRow, const kov2::Vec3& objectRow, const kov2::Vec3& sideRow)
{
    return signOf(dot3(cameraRow, sideRow)) * std::acos(clampUnit(dot3(cameraRow, objectRow)));
}

// False when the turn would push against a limit the camera already sits at.
bool turnAllowed(float& angle, float current, float min, float max)
{
    if (angle == 0.0f || !isLimited(min, max))
        return true;
    // A positive angle lowers the camera angle, hence the test against min for it and against max
    // for a negative one. In a range of -3 to 3 an allowed angle of 1 leaves 6 - 1 = 5, more than
    // pi, and so becomes 1 - 6.283 = -5.283.
    if ((angle > 0.0f && current <= min + 0.001f) || (angle < 0.0f && current >= max - 0.001f))
        return false;
    // A wide range may be crossed the long way round.
    if ((max - min) - std::fabs(angle) > c_pi)
        angle = angle >= 0.0f ? angle - 2.0f * c_pi : angle + 2.0f * c_pi;
    return true;
}

} // namespace

void mouseTurn(const kov2::Vec3& direction, const kov2::Mat4& transform, float& pv, float& ph, float x,
               const AITemplateControlInfo& controls, kov2::io::PlayerInput& input, bool* onTarget,
               const CameraState& camera)
{
    float s = clampUnit(dot3(direction, transform.getRow(0)));
    const float u = clampUnit(dot3(direction, transform.getRow(1)));
    const float w = clampUnit(dot3(direction, transform.getRow(2)));
    const kov2::Vec3& minRot = controls.m_cameraMinRotation;
    const kov2::Vec3& maxRot = controls.m_cameraMaxRotation;

    if (isLimited(minRot.x, maxRot.x)) {
        // The sideways angle runs from -pi to pi: s = 0.5 gives 0.524 in front, and behind the
        // object 3.142 - 0.524 = 2.618.
        float c = c_halfPi - std::acos(s);
        if (w < 0.0f)
            c = signOf(c) * c_pi - c;
        const float y = camera.horizontalAngle;
        if (c + y < minRot.x - 0.001f) {
            if (y + 2.0f * c_pi - c > maxRot.x) {
                clearLook(input, controls);
                return;
            }
            s = 1.0f;
        } else if (c + y > maxRot.x + 0.001f) {
            // The target lies past max, so see whether it can be reached from the other side. With
            // limits -3 and 2, a camera at 1 and c = 2.5, the sum 3.5 less a full turn is -2.783,
            // inside the range, and the turn is reversed. If not, the call ends with pv, ph and
            // onTarget as the caller set them.
            if (minRot.x > c + y - 2.0f * c_pi) {
                clearLook(input, controls);
                return;
            }
            s = -1.0f;
        }
    }

    pv = std::acos(clampUnit(softResponse(u))) - c_halfPi;
    ph = std::acos(clampUnit(softResponse(s))) - c_halfPi;
    // A target straight behind has no sideways error, but it is not on target.
    if (w >= 0.0f && std::fabs(pv) <= x && std::fabs(ph) <= x) {
        clearLook(input, controls);
        if (onTarget != nullptr)
            *onTarget = true;
        return;
    }
    // Behind the object the sideways error would shrink toward 0 again, so it is held at a quarter
    // turn. Zero counts as positive, which gets the turn started for a target straight behind.
    if (w < 0.0f)
        ph = (ph < 0.0f ? -1.0f : 1.0f) * c_halfPi;

    if (onTarget != nullptr) {
        // Cleared before the limits are tested, so a refusal on one axis leaves both at rest.
        // After this block, true means that the turn is allowed, not that the errors are within x;
        // pv and ph tell that.
        clearLook(input, controls);
        const kov2::Mat4& cam = camera.transform;
        const float vertical = cameraAngle(cam.getRow(1), transform.getRow(1), transform.getRow(2));
        const float horizontal = cameraAngle(cam.getRow(0), transform.getRow(0), transform.getRow(2));
        if (!turnAllowed(pv, vertical, minRot.y, maxRot.y) || !turnAllowed(ph, horizontal, minRot.x, maxRot.x)) {
            *onTarget = false;
            return;
        }
        *onTarget = true;
    }

    // The sensitivity lends only its sign, which lets a template reverse an axis; the scale sets
    // the strength. The result is held to 4 either way below.
    const float vertical = signOf(pv) * controls.m_pitchScale * curveSmoothStep(std::fabs(pv)) *
                           signOf(controls.m_pitchSensitivity);
    const float horizontal = signOf(ph) * controls.m_rollScale * curveSmoothStep(std::fabs(ph)) *
                             signOf(controls.m_rollSensitivity);
    setLookChannel(input, controls.m_lookVerticalControl, std::fmax(-4.0f, std::fmin(4.0f, vertical)));
    setLookChannel(input, controls.m_lookHorizontalControl, std::fmax(-4.0f, std::fmin(4.0f, horizontal)));
}

// Null for an object without the plug-in, so callers have to check: the key turret gives up its
// aim, while walkToward accepts null.
const AITemplateControlInfo* getControlInfoTemplate(const AIObject* object)
{
    if (object == nullptr)
        return nullptr;
    const auto* plugIn = static_cast<const AIObjectControlInfo*>(object->getPlugIn(PKControlInfo));
    return plugIn != nullptr ? plugIn->getTemplate() : nullptr;
}

} // namespace tovi::tw::AI
