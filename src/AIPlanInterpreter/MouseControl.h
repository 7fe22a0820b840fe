/*
 * Turning a soldier's or a turret's view: a wish to look along a world
 * direction becomes the two look channels that the object's ControlInfo
 * template names, with a dead zone, the smooth-step curve and, for
 * turrets, the camera's rotation limits.
 *
 *     float pv, ph;
 *     AI::mouseTurn(direction, transform, pv, ph, 0.0f, *controls, input, nullptr);
 */
#pragma once

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

class AIObject;
class AITemplateControlInfo;

namespace AI {

// Where the object's camera points now: its horizontal angle and its
// transform (rows as the object's). Identity and 0 for a fixed camera.
struct CameraState {
    float horizontalAngle = 0.0f;
    kov2::Mat4 transform = kov2::Mat4::identity();
};

// Out: the vertical and horizontal angle errors. x: the dead zone in
// radians. onTarget may be null; with it the rotation limits are checked.
void mouseTurn(const kov2::Vec3& direction, const kov2::Mat4& transform, float& pv, float& ph, float x,
               const AITemplateControlInfo& controls, kov2::io::PlayerInput& input, bool* onTarget,
               const CameraState& camera = CameraState());

// The ControlInfo template of the AI object; null without one.
const AITemplateControlInfo* getControlInfoTemplate(const AIObject* object);

} // namespace AI

} // namespace tovi::tw
