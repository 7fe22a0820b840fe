/*
 * Cameras: what a player looks through. A camera is a part of a vehicle
 * (or the player's free camera) that answers ICamera (50023); the game picks
 * its view mode and asks it every frame for the matrix to render from:
 *
 *     auto* camera = static_cast<ICamera*>(object->queryInterface(ICamera::c_iid));
 *     if (camera->setViewMode(ICamera::c_viewChase, 0, 0))
 *         camera->computeCameraMatrix(dt, matrix);
 *
 * A mode the camera's template does not offer is refused and the mode stays.
 * The operations keep their fixed order: game classes implement them by
 * position.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::world {

class ICamera : public IBase {
public:
    static constexpr uint32_t c_iid = 50023;

    // View modes; 0 is taken as inside.
    static constexpr int32_t c_viewInside = 3;
    static constexpr int32_t c_viewChase = 12;
    static constexpr int32_t c_viewFrontChase = 13;
    static constexpr int32_t c_viewFlyBy = 14;
    static constexpr int32_t c_viewTrace = 16;
    static constexpr int32_t c_viewExternTrace = 17;

    // The matrix to render this frame from; dt 0 repeats the last one.
    virtual bool computeCameraMatrix(float dt, Mat4& out) = 0;
    // False, and the mode kept, when the camera does not offer the mode; the
    // value is the inside view's HUD offset switch.
    virtual bool setViewMode(int32_t mode, int32_t unused, int32_t value) = 0;
    virtual int32_t getViewMode() = 0;
    virtual bool getUseHudOffset() = 0;
    virtual void setUseHudOffset(bool on) = 0;
    // A flag kept for the game.
    virtual bool getUserFlag() = 0;
    virtual void setUserFlag(bool on) = 0;
    virtual int32_t getCameraId() = 0;
    virtual bool restorePreviousViewMode() = 0;
    // The object (by object id) the trace views look at.
    virtual void setTargetObjectId(int32_t id) = 0;
    virtual int32_t getTargetObjectId() = 0;
    // The extern trace view's eye: row 2 the look direction, row 3 the position.
    virtual void setExternMatrix(const Mat4& matrix) = 0;
    // Null for a camera without one.
    virtual const Mat4* getExternMatrix() = 0;
    virtual bool getToggleMouseLook() = 0;
    // Hands the value to the animation of the soldier driving the vehicle.
    virtual void setDriverAnimationValue(int32_t value) = 0;
    // Gives the view the vehicle's field of view, and back when it changes.
    virtual void updateZoom(rend::IRenderView* view) = 0;
    // Shows the view from the matrix for at least the duration, in seconds.
    virtual void showExternalView(const Mat4& matrix, float duration) = 0;

protected:
    ~ICamera() = default;
};

} // namespace tovi::kov2::world
