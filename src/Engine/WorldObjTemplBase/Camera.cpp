/*
 * Works out the matrix a vehicle's player sees through, and keeps its difference from the camera's
 * own matrix, from which the chase eye eases on and which a call with zero dt reuses. setViewMode
 * picks the mode and prepares its look-at point; computeInMode then branches on that mode. Events,
 * input and the external view's timer change modes through setViewMode too, so the template's
 * refusal of a mode holds for them as well. The clock, the last mode and the zoom flag are shared
 * by all cameras, so one camera's call can affect another's.
 */
#include "Engine/WorldObjTemplBase/Camera.h"

#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_cameraSource = "Engine\\WorldObjTemplBase\\Camera";

constexpr int32_t c_eventPlayerEntered = 2;
constexpr int32_t c_eventPlayerLeft = 3;
constexpr uint32_t c_updateFlagNoUpdate = 0x4;
// Per input call while mouse look is released.
constexpr float c_recentreFactor = 0.75f;
const Vec3 c_worldUp(0.0f, 1.0f, 0.0f);

// Adds b to a, or subtracts it with sign -1. The difference of two view matrices is no rotation
// itself, but adding it back to the same camera matrix gives the earlier view again, which is how
// m_cameraOffset works.
Mat4 elementwise(const Mat4& a, const Mat4& b, float sign)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][j] + sign * b.m[i][j];
    return r;
}

// Raises the point to the clearance above the ground; without a terrain it stays.
void keepAboveGround(Vec3& point, float clearance)
{
    if (geom::terrainBase == nullptr)
        return;
    float ground = geom::terrainBase->getHeight(point.x, point.z) + clearance;
    if (point.y < ground)
        point.y = ground;
}

} // namespace

// ---- Template ----

IObjectTemplate* CameraTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return RotationalBundleTemplate::queryImplementation(classId);
}

IObject* CameraTemplate::createObject() { return new Camera(this); }

bool CameraTemplate::allowsViewMode(int32_t mode) const
{
    switch (mode) {
    case 0:
    case ICamera::c_viewInside:
        return m_cvmInside;
    case ICamera::c_viewChase:
        return m_cvmChase;
    case ICamera::c_viewFrontChase:
        return m_cvmFrontChase;
    case ICamera::c_viewFlyBy:
        return m_cvmFlyBy;
    case ICamera::c_viewTrace:
        return m_cvmTrace;
    case ICamera::c_viewExternTrace:
        return m_cvmExternTrace;
    default:
        return false;
    }
}

bool CameraTemplate::save(IStream* stream)
{
    if (!RotationalBundleTemplate::save(stream))
        return false;
    // Apart from fly-by, settings at their default are left out: modes that start on are written
    // only when off, trace and extern trace only when on. Changing a default therefore changes
    // what a missing line means.
    std::string text;
    LineWriter line(text);
    if (m_hasTarget)
        line.flag("ObjectTemplate.setHasTarget");
    if (m_toggleMouseLook)
        line.flag("ObjectTemplate.toggleMouseLook");
    if (m_cameraId != 0)
        line.number("ObjectTemplate.CameraId", m_cameraId);
    if (!m_cvmInside)
        line.boolean("ObjectTemplate.CVMInside", false);
    if (!m_cvmChase)
        line.boolean("ObjectTemplate.CVMChase", false);
    if (!m_cvmFrontChase)
        line.boolean("ObjectTemplate.CVMFrontChase", false);
    // Fly-by is offered by default: a camera without it says so, or it would
    // be read back with it.
    line.boolean("ObjectTemplate.CVMFlyBy", m_cvmFlyBy);
    if (m_cvmTrace)
        line.flag("ObjectTemplate.CVMTrace");
    if (m_cvmExternTrace)
        line.flag("ObjectTemplate.CVMExternTrace");
    if (isNotNearZero(m_outsideHudOffset))
        line.vector("ObjectTemplate.OutsideHudOffset", m_outsideHudOffset);
    return writeBlock(stream, text);
}

// ---- Object ----

float& Camera::cameraClock()
{
    static float clock = 0.0f;
    return clock;
}

int32_t& Camera::lastMatrixMode()
{
    static int32_t mode = c_viewInside;
    return mode;
}

bool& Camera::zoomActive()
{
    static bool active = false;
    return active;
}

Camera::Camera(CameraTemplate* objectTemplate) : RotationalBundle(objectTemplate)
{
    m_savedExternMatrix.setIdentity();
    m_cameraOffset.setIdentity();
    m_externMatrix.setIdentity();
    // setViewMode asks the template at once, so objectTemplate must not be null.
    setViewMode(c_viewInside, 0, 0);
    m_previousViewMode = c_viewInside;
}

IBase* Camera::queryInterface(uint32_t iid)
{
    if (iid == ICamera::c_iid)
        return static_cast<ICamera*>(this);
    return RotationalBundle::queryInterface(iid);
}

// A refused mode returns false before anything changes, so the old view goes on. The value counts
// only for the inside view, where non-zero turns the HUD offset on.
bool Camera::setViewMode(int32_t mode, int32_t, int32_t value)
{
    if (mode == 0)
        mode = c_viewInside;
    if (!cameraTemplate()->allowsViewMode(mode))
        return false;
    // A position of exactly 0/0/0 counts as no external matrix. The identity used for resetting
    // has it, so extern trace cannot start until a matrix with a position is given.
    if (mode == c_viewExternTrace && m_externMatrix.getTranslation() == Vec3())
        return false;
    setInterior(mode == c_viewInside);
    if (mode == c_viewInside) {
        m_useHudOffset = value != 0;
    } else if (mode == c_viewTrace) {
        // The look-at point starts 20 units along the parent's forward axis, or the camera's own
        // without a parent. computeTrace shifts it by the movement since m_lastObjectPosition, so
        // that must be renewed here, or the first step would add all movement since the last trace
        // view.
        Vec3 position = getAbsolutePosition();
        IObject* axes = m_parent != nullptr ? m_parent : static_cast<IObject*>(this);
        m_traceCameraPosition = axes->getAbsoluteMatrix().getRow(2) * 20.0f + position;
        m_lastObjectPosition = position;
    } else if (mode == c_viewExternTrace) {
        m_traceCameraPosition = m_externMatrix.getRow(2) * 20.0f + m_externMatrix.getTranslation();
    }
    // The soldier driving the vehicle switches to first person with the
    // inside view once soldiers exist.
    m_previousViewMode = m_viewMode;
    m_viewMode = mode;
    return true;
}

void Camera::setInterior(bool on)
{
    // The interior model is the vehicle's first LOD object with a switch
    // selector, searched down through the LOD objects in between.
    auto* vehicle = static_cast<IPlayerControlObject*>(findPlayerControlObject(static_cast<IObject*>(this)));
    if (vehicle == nullptr)
        return;
    IPlayer* player = vehicle->getPlayer();
    // An empty vehicle passes; one whose player has either flag set keeps its interior as it is.
    if (player != nullptr && (player->getFlagA() || player->getFlagB()))
        return;
    IObject* current = asObject(vehicle);
    while ((current = findChildByTemplateType(current, c_templateClassLodObject, c_templateClassPlayerControlObject))) {
        auto* lod = queryInterfaceAs<ILodObject>(current);
        if (lod == nullptr)
            return;
        ILodSelector* selector = lod->getLodSelector();
        // The compare value serves as the switch. An LOD object with no selector, or one of
        // another class, sends the search a level further down.
        if (selector != nullptr && selector->getClassId() == c_classIdDistCompareLodSelector) {
            selector->setCompareValue(on ? 1.0f : 0.0f);
            return;
        }
    }
}

void Camera::setDriverAnimationValue(int32_t)
{
    // Handed to the driving soldier's animation once soldiers exist.
}

// ---- External view ----

void Camera::showExternalView(const Mat4& matrix, float duration)
{
    // Only the first of several overlapping external views saves the matrix, so the end brings
    // back the one from before them all. A new camera already counts as running one, so its saved
    // matrix stays the identity.
    if (!isExternalViewRunning())
        m_savedExternMatrix = m_externMatrix;
    m_externMatrix = matrix;
    setViewMode(c_viewExternTrace, 0, 0);
    // A running view can be prolonged but not shortened: with 5 left, a duration of 2 keeps 5 and
    // one of 8 gives 8.
    m_externalViewTimer = std::max(duration, m_externalViewTimer);
}

void Camera::endExternalView()
{
    m_externMatrix = m_savedExternMatrix;
    // setViewMode overwrites m_useHudOffset for the inside view, so the present setting is passed
    // in to survive.
    setViewMode(c_viewInside, 0, m_useHudOffset);
    m_externalViewTimer = c_noExternalView;
}

// ---- Input, events, update ----

void Camera::handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt)
{
    if (input == nullptr)
        return;
    // The external view swallows all input, even the press that ends it, so the camera does not
    // turn in that call.
    if (isExternalViewRunning()) {
        if (input->isActive(io::PIUse) || input->isActive(io::PIAction))
            endExternalView();
        return;
    }
    if (!cameraTemplate()->m_toggleMouseLook || input->isActive(io::PIMouseLook)) {
        RotationalBundle::handlePlayerInput(player, input, dt);
        return;
    }
    // Speed and input are cleared so that no earlier turning goes on during the swing back. The
    // rotation loses a quarter per call whatever dt is, 40 to 30 to 22.5, and applyRotation is
    // skipped once nothing changes.
    m_state.rotationSpeed = Vec3();
    m_state.input = Vec3();
    Vec3 before = m_state.rotation;
    m_state.rotation *= c_recentreFactor;
    if (!(m_state.rotation == before))
        applyRotation();
}

void Camera::handleEvent(int32_t type, const void* data)
{
    if (type == c_eventPlayerEntered) {
        auto* player = static_cast<IPlayer*>(const_cast<void*>(data));
        // Chase, front chase and fly-by need this flag and otherwise show the trace view. The
        // external view below ends for any player.
        if (player != nullptr && !player->getFlagA() && !player->getFlagB()) {
            m_localPlayerInside = true;
            m_traceBuffer.clear();
        }
        if (isExternalViewRunning())
            endExternalView();
    } else if (type == c_eventPlayerLeft) {
        m_localPlayerInside = false;
        // Stopped directly, not through endExternalView, because the external matrix is reset
        // further down instead of restored.
        m_externalViewTimer = c_noExternalView;
        m_traceBuffer.clear();
        setViewMode(c_viewInside, 0, m_useHudOffset);
        // setViewMode stores the mode being left as the previous one and may switch the interior
        // on, so this line and setInterior(false) must come after it.
        m_previousViewMode = c_viewInside;
        m_cameraOffset.setIdentity();
        m_externMatrix.setIdentity();
        setInterior(false);
    }
    RotationalBundle::handleEvent(type, data);
}

void Camera::updateInGroup(float dt, uint32_t updateFlags)
{
    if ((updateFlags & c_updateFlagNoUpdate) != 0)
        return;
    if (isExternalViewRunning()) {
        // A new camera's timer starts at 4294967296, where neighbouring floats lie at least 256
        // apart. Subtracting an ordinary dt changes nothing there, so that view does not run out
        // by itself.
        m_externalViewTimer -= dt;
        if (m_externalViewTimer <= 0.0f)
            endExternalView();
    }
    RotationalBundle::updateInGroup(dt, updateFlags);
}

// ---- Zoom ----

void Camera::updateZoom(rend::IRenderView* view)
{
    if (view == nullptr)
        return;
    auto* vehicle = static_cast<IPlayerControlObject*>(findPlayerControlObject(static_cast<IObject*>(this)));
    float vehicleFov = vehicle != nullptr ? vehicle->getVehicleFov() : 0.0f;
    float viewFov = view->getFov();
    bool& active = zoomActive();
    // With the view at 1.0 and the vehicle at 0.5, 1.0 is saved and 0.5 is set and locked. The
    // next call finds both equal and does nothing.
    if ((!active || viewFov != 0.0f) && vehicleFov != 0.0f && vehicleFov != viewFov) {
        m_savedZoom = viewFov;
        view->setFov(vehicleFov);
        view->setFovLocked(true);
        // Once the vehicle is gone or its value is 0, the view no longer matches it, and the saved
        // 1.0 comes back unlocked.
        active = true;
    } else if (active && (vehicle == nullptr || viewFov != vehicleFov) && viewFov != m_savedZoom) {
        view->setFov(m_savedZoom);
        view->setFovLocked(false);
        active = false;
    }
}

// ---- The camera matrix ----

Camera::Frame Camera::currentFrame()
{
    Frame frame;
    frame.camera = getAbsoluteMatrix();
    frame.root = getRootParent(this);
    // A root of radius 10 gives 12; the chase and fly-by distances grow with it.
    frame.radius = frame.root->getBoundingRadius() * 1.2f;
    const Mat4& root = frame.root->getAbsoluteMatrix();
    frame.forward = root.getRow(2);
    frame.up = root.getRow(1);
    IPhysicsNode* node = physicsNodeOf(frame.root);
    frame.velocity = node != nullptr ? node->getVelocity() : Vec3();
    return frame;
}

bool Camera::computeCameraMatrix(float dt, Mat4& out)
{
    Frame frame = currentFrame();
    // With no time passed, the last offset is added to the camera's present matrix, so clock and
    // easing stand still while the view follows the vehicle. In fly-by this can carry the eye into
    // the ground, hence the lift.
    if (dt == 0.0f) {
        out = elementwise(frame.camera, m_cameraOffset, 1.0f);
        if (m_viewMode == c_viewFlyBy)
            liftFlyByEye(frame, out);
    } else {
        // The clock moves first because fly-by stamps its samples with it. It sums the dt of all
        // cameras' calls.
        cameraClock() += dt;
        computeInMode(frame, dt, out);
    }
    // Taken from the finished matrix, after any lift above the ground, so the next chase step
    // starts where the eye really was. The mode is noted last because computeFlyBy compares with
    // that of the matrix before.
    m_cameraOffset = elementwise(out, frame.camera, -1.0f);
    lastMatrixMode() = m_viewMode;
    return true;
}

void Camera::computeInMode(const Frame& frame, float dt, Mat4& out)
{
    const float r = frame.radius;
    switch (m_viewMode) {
    case c_viewInside:
        computeInside(frame, out);
        return;
    case c_viewChase:
        if (m_localPlayerInside) {
            // For a radius of 12 at rest the eye aims for 3.6 above and 12 behind; a forward speed
            // of 10 adds 6. Front chase mirrors this ahead of the vehicle.
            computeChase(frame, dt, frame.up * (0.3f * r) - frame.forward * r - frame.velocity * 0.6f, out);
            return;
        }
        break;
    case c_viewFrontChase:
        if (m_localPlayerInside) {
            computeChase(frame, dt, frame.up * (0.3f * r) + frame.forward * r + frame.velocity * 0.6f, out);
            return;
        }
        break;
    case c_viewFlyBy:
        if (m_parent != nullptr && m_localPlayerInside) {
            computeFlyBy(frame, out);
            liftFlyByEye(frame, out);
            return;
        }
        break;
    case c_viewExternTrace:
        if (computeExternTrace(out))
            return;
        // The previous mode has taken over.
        computeInMode(frame, dt, out);
        return;
    default:
        break;
    }
    computeTrace(frame, out);
}

void Camera::computeInside(const Frame& frame, Mat4& out)
{
    // Without a soldier in the seat the eye is the camera itself.
    Mat4 eye;
    eye.setIdentity();
    if (m_useHudOffset)
        eye.addTranslation(cameraTemplate()->m_outsideHudOffset);
    out.setProduct(eye, frame.camera);
}

void Camera::computeChase(const Frame& frame, float dt, const Vec3& desired, Mat4& out)
{
    Vec3 last = m_cameraOffset.getTranslation();
    // The exponential makes the easing independent of the frame length: a dt of 0.1 covers about
    // 18% of the remaining way, and so do two steps of 0.05.
    Vec3 offset = last + (desired - last) * (1.0f - std::exp(-2.0f * dt));
    Vec3 center = frame.camera.getTranslation();
    Vec3 eye = center + offset;
    keepAboveGround(eye, 1.0f);
    out.setLookAt(eye, center, c_worldUp);
}

void Camera::computeFlyBy(const Frame& frame, Mat4& out)
{
    // A change of mode, or another camera's matrix in a different mode, makes fly-by start from a
    // new point.
    if (lastMatrixMode() != c_viewFlyBy)
        m_traceBuffer.clear();
    Vec3 center = frame.camera.getTranslation();
    // With a distance of 8 the factor is 3.2, so a radius of 12 at rest puts the eye 38.4 units
    // ahead. The point is kept until the clock has run more than 8 * 60 = 480 further.
    Vec3 candidate = center + (frame.forward * frame.radius + frame.velocity * 0.3f) * (0.4f * m_flyByDistance);
    keepAboveGround(candidate, 1.0f);
    float clock = cameraClock();
    if (m_traceBuffer.empty() || clock > m_traceBuffer.front().time + m_flyByDistance * 60.0f)
        m_traceBuffer.push_back({candidate, clock});
    out.setLookAt(readTraceBuffer(center), center, c_worldUp);
}

Vec3 Camera::readTraceBuffer(const Vec3& fallback)
{
    if (m_traceBuffer.empty()) {
        DebugMessage(DTError, c_cameraSource, __LINE__) << "trace buffer size 0.";
        return fallback;
    }
    float clock = cameraClock();
    // A sample goes once its successor's time has come, but the last one stays. A new sample
    // carries the present clock, so it replaces the old one in the same call and the eye jumps
    // there.
    while (m_traceBuffer.size() > 1 && m_traceBuffer[1].time <= clock)
        m_traceBuffer.pop_front();
    if (m_traceBuffer.size() == 1)
        return m_traceBuffer.front().position;
    const TraceSample& from = m_traceBuffer[0];
    const TraceSample& to = m_traceBuffer[1];
    float fraction = std::max(0.0f, (clock - from.time) / (to.time - from.time));
    Vec3 eye;
    eye.setLerp(from.position, to.position, fraction);
    return eye;
}

void Camera::liftFlyByEye(const Frame& frame, Mat4& out)
{
    if (geom::terrainBase == nullptr)
        return;
    Vec3 eye = out.getTranslation();
    Vec3 normal;
    float ground = geom::terrainBase->getHeightAndNormal(eye.x, eye.z, normal) + 0.5f;
    if (eye.y >= ground)
        return;
    eye.y = ground;
    out.setLookAt(eye, frame.camera.getTranslation(), c_worldUp);
}

bool Camera::findObjectPosition(int32_t id, Vec3& position)
{
    // A negative id stands for no object. The position is written only on success.
    if (id < 0 || objectManager == nullptr)
        return false;
    IObject* object = objectManager->getObjectById(static_cast<uint32_t>(id));
    if (object == nullptr)
        return false;
    position = object->getAbsolutePosition();
    return true;
}

bool Camera::computeExternTrace(Mat4& out)
{
    Vec3 target;
    if (m_externTargetObjectId != -1 && !findObjectPosition(m_externTargetObjectId, target)) {
        m_externTargetObjectId = -1;
        m_externMatrix.setIdentity();
        if (rend::renderView != nullptr)
            rend::renderView->setFov(m_savedZoom);
        restorePreviousViewMode();
        return false;
    }
    Vec3 eye = m_externMatrix.getTranslation();
    if (!findObjectPosition(m_targetObjectId, target))
        target = m_externMatrix.getRow(2) * 20.0f + eye;
    // The eye stays fixed and only the look-at point moves, a tenth of the way per call, so a
    // moving target is followed with a lag.
    m_traceCameraPosition.lerpTo(target, 0.1f);
    out.setLookAt(eye, m_traceCameraPosition, m_externMatrix.getRow(1));
    return true;
}

void Camera::computeTrace(const Frame& frame, Mat4& out)
{
    Vec3 position = frame.camera.getTranslation();
    // The look-at point first travels with the camera, so driving straight on does not turn the
    // view.
    if (m_parent != nullptr)
        m_traceCameraPosition += position - m_lastObjectPosition;
    Vec3 target;
    // A target within 2 units counts as none, since the direction to a point so near the eye
    // swings wildly.
    if (findObjectPosition(m_targetObjectId, target) && position.distance(target) > 2.0f) {
        m_traceCameraPosition.lerpTo(target, 0.2f);
    } else {
        Vec3 direction = m_traceCameraPosition - position;
        direction.normalize();
        Vec3 ahead = frame.forward * 20.0f + position;
        // 0.9 is the cosine of about 26 degrees. Within that angle of straight ahead, or of
        // straight back because of fabs, the point is set at once; at 60 degrees, cosine 0.5, it
        // eases over.
        if (std::fabs(dot(direction, frame.forward)) > 0.9f)
            m_traceCameraPosition = ahead;
        else
            m_traceCameraPosition.lerpTo(ahead, 0.1f);
    }
    // The root's own up axis makes the view bank with the vehicle, while chase and fly-by stay
    // level with the world.
    out.setLookAt(position, m_traceCameraPosition, frame.up);
    m_lastObjectPosition = position;
}

} // namespace tovi::kov2::world
