/*
 * Cameras: the parts of a vehicle (or soldier) its player sees the world
 * through. The template (class 38002, class name "Camera") is a rotational
 * bundle template with the view modes it offers (the CVM flags) and a few
 * view settings; the object is a rotational bundle that answers ICamera
 * (World/ICamera.h), so the player's input turns it like a turret and the
 * game asks it for the camera matrix of each frame in the chosen mode:
 * inside, chase, front chase, fly-by, trace or extern trace.
 *
 * A new camera shows an external view until a first player enters its
 * vehicle (event 2); a player leaving (event 3) resets it to the inside view.
 * The soldier's first-person switch and eye, and the vehicle's interior
 * model, join once soldiers and levels of detail exist.
 */
#pragma once

#include <cstdint>
#include <deque>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/ICamera.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"

namespace tovi::kov2::world {

class CameraTemplate : public RotationalBundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassCamera;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Camera";
    static constexpr const char* c_className = "Camera";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The rotational bundle's lines, then the camera settings.
    bool save(IStream* stream) override;

    // Whether the template offers the view mode (0 counts as inside).
    bool allowsViewMode(int32_t mode) const;

    // Not saved.
    int32_t m_pcoId = -1;
    bool m_hasTarget = false;
    int32_t m_cameraId = 0;
    bool m_cvmInside = true;
    bool m_cvmChase = true;
    bool m_cvmFlyBy = true;
    bool m_cvmTrace = false;
    bool m_cvmExternTrace = false;
    bool m_cvmFrontChase = true;
    bool m_toggleMouseLook = false;
    Vec3 m_outsideHudOffset;

protected:
    ~CameraTemplate() override = default;
};

class Camera : public RotationalBundle, public ICamera {
public:
    explicit Camera(CameraTemplate* objectTemplate);

    int addRef() override { return RotationalBundle::addRef(); }
    int release() override { return RotationalBundle::release(); }
    // The object's answers and ICamera.
    IBase* queryInterface(uint32_t iid) override;

    // During an external view only use and action count (they end it); with
    // toggleMouseLook and mouse look released the camera recentres.
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    void handleEvent(int32_t type, const void* data) override;
    // Runs the external view's timer, then the rotational bundle's update;
    // nothing with update flag 4.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    bool computeCameraMatrix(float dt, Mat4& out) override;
    bool setViewMode(int32_t mode, int32_t unused, int32_t value) override;
    int32_t getViewMode() override { return m_viewMode; }
    bool getUseHudOffset() override { return m_useHudOffset; }
    void setUseHudOffset(bool on) override { m_useHudOffset = on; }
    bool getUserFlag() override { return m_userFlag; }
    void setUserFlag(bool on) override { m_userFlag = on; }
    int32_t getCameraId() override { return cameraTemplate()->m_cameraId; }
    bool restorePreviousViewMode() override { return setViewMode(m_previousViewMode, 0, m_useHudOffset); }
    void setTargetObjectId(int32_t id) override { m_targetObjectId = id; }
    int32_t getTargetObjectId() override { return m_targetObjectId; }
    void setExternMatrix(const Mat4& matrix) override { m_externMatrix = matrix; }
    const Mat4* getExternMatrix() override { return &m_externMatrix; }
    bool getToggleMouseLook() override { return cameraTemplate()->m_toggleMouseLook; }
    void setDriverAnimationValue(int32_t value) override;
    void updateZoom(rend::IRenderView* view) override;
    void showExternalView(const Mat4& matrix, float duration) override;

    bool isExternalViewRunning() const { return m_externalViewTimer != c_noExternalView; }
    bool isLocalPlayerInside() const { return m_localPlayerInside; }
    int32_t getPreviousViewMode() const { return m_previousViewMode; }
    size_t getTraceSampleCount() const { return m_traceBuffer.size(); }

    // Shared by all cameras: the clock of camera updates, the mode the last
    // camera matrix was computed in, and whether a vehicle's zoom is shown.
    static float& cameraClock();
    static int32_t& lastMatrixMode();
    static bool& zoomActive();

protected:
    ~Camera() override = default;

    CameraTemplate* cameraTemplate() const { return static_cast<CameraTemplate*>(m_template); }

private:
    static constexpr float c_noExternalView = -1.0f;

    struct TraceSample {
        Vec3 position;
        float time;
    };

    // What one frame's matrix is computed from: the camera's absolute
    // matrix, its root's size, axes and velocity.
    struct Frame {
        Mat4 camera;
        IObject* root;
        float radius;
        Vec3 forward;
        Vec3 up;
        Vec3 velocity;
    };
    Frame currentFrame();

    void endExternalView();
    // The vehicle's interior model switched on or off.
    void setInterior(bool on);
    void computeInside(const Frame& frame, Mat4& out);
    void computeChase(const Frame& frame, float dt, const Vec3& desired, Mat4& out);
    void computeFlyBy(const Frame& frame, Mat4& out);
    // False when the extern target is gone and the previous mode took over.
    bool computeExternTrace(Mat4& out);
    void computeTrace(const Frame& frame, Mat4& out);
    void computeInMode(const Frame& frame, float dt, Mat4& out);
    // Lifts a fly-by eye to half a unit above the ground and looks at the camera again.
    void liftFlyByEye(const Frame& frame, Mat4& out);
    // The trace buffer read at the camera clock.
    Vec3 readTraceBuffer(const Vec3& fallback);
    // The position of the object of the id, when the object manager knows it.
    static bool findObjectPosition(int32_t id, Vec3& position);

    int32_t m_viewMode = c_viewInside;
    // A new camera waits in an external view for its first player.
    float m_externalViewTimer = 4294967296.0f;
    Mat4 m_savedExternMatrix;
    float m_flyByDistance = 8.0f;
    Mat4 m_cameraOffset;
    bool m_localPlayerInside = false;
    std::deque<TraceSample> m_traceBuffer;
    bool m_userFlag = false;
    Vec3 m_traceCameraPosition;
    Vec3 m_lastObjectPosition;
    Mat4 m_externMatrix;
    int32_t m_previousViewMode = c_viewInside;
    int32_t m_targetObjectId = 0;
    int32_t m_externTargetObjectId = -1;
    float m_savedZoom = 1.0f;
    bool m_useHudOffset = false;
};
static_assert(fitsObjectPool<Camera>, "Camera is larger than an object pool element");

} // namespace tovi::kov2::world
