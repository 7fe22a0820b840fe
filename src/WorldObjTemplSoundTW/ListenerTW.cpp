/*
 * Moves the 3D sound listener with the active camera and plays or releases the ambient sound by
 * where that camera sits. One ListenerState holds the factors, the last velocity, the camera
 * source and the environment for ListenerTW and EnvironmentSound, so these outlive the device
 * listener. Factors may be set before ListenerTW::init, which applies them; updateFromCamera does
 * nothing until a listener exists. Both updates ask cameraSource(), so a source set from outside
 * governs the listener's place and the ambient sound alike.
 */
#include "WorldObjTemplSoundTW/ListenerTW.h"

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/SeatObject.h"

namespace tovi::tw::sound {

namespace {

using kov2::sfx::Listener3d;

const char* const c_listenerSource = "WorldObjTemplSoundTW\\ListenerTW";

struct ListenerState {
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float distanceFactor = 1.0f;
    // Kept between updates, because a view without a root object leaves it as it was.
    kov2::Vec3 velocity;
    // Borrowed, not owned; null selects the active player's camera.
    IListenerCameraSource* cameraSource = nullptr;
    EnvironmentSound::SoundObjectMaker soundObjectMaker;
    std::unique_ptr<IEnvironmentSoundObject> environment;
};

ListenerState& listenerState()
{
    // Built on first use, so it is ready whichever function here is called first.
    static ListenerState s;
    return s;
}

// The active player's camera: the seat's or the player's own, else the
// vehicle's. Looked up afresh each update; nothing is kept.
class ActivePlayerCamera final : public IListenerCameraSource {
public:
    static kov2::world::ICamera* activeCamera()
    {
        using namespace kov2::world;
        IPlayer* player = playerManager != nullptr ? playerManager->getActivePlayer() : nullptr;
        if (player == nullptr)
            return nullptr;
        ICamera* camera = player->getCamera();
        // Reached only when the player has no camera of its own; a vehicle without the interface
        // leaves the result null.
        if (camera == nullptr && player->getVehicle() != nullptr)
            camera = static_cast<ICamera*>(player->getVehicle()->queryInterface(ICamera::c_iid));
        return camera;
    }

    bool getActiveView(ListenerCameraView& out) override
    {
        using namespace kov2::world;
        ICamera* camera = activeCamera();
        // dt 0 repeats the matrix the frame computed.
        if (camera == nullptr || !camera->computeCameraMatrix(0.0f, out.matrix))
            return false;
        out.kind = camera->getViewMode();
        IObject* root = getRootParent(asObject(camera));
        // A root without a physics node still counts as a root, with velocity zero. That differs
        // from having no root, where updateFromCamera keeps the last velocity.
        out.hasRoot = root != nullptr;
        out.rootVelocity = kov2::Vec3(0.0f, 0.0f, 0.0f);
        if (root != nullptr)
            if (auto* node = static_cast<IPhysicsNode*>(root->getComponent(c_iidPhysicsNode, c_iidPhysicsNode)))
                out.rootVelocity = node->getVelocity();
        return true;
    }

    CameraPlace getCameraPlace() override { return cameraPlaceOf(asObject(activeCamera())); }
};

// Used as a bit mask on the seat's flags: flags of 12 contain it, flags of 4 do not.
constexpr int32_t c_seatKeepsAmbient = 8;

IListenerCameraSource& cameraSource()
{
    static ActivePlayerCamera s_activePlayer;
    IListenerCameraSource* source = listenerState().cameraSource;
    return source != nullptr ? *source : s_activePlayer;
}

} // namespace

// A controlled vehicle above the camera closes the ambient sound out unless
// the seat below the camera's owner keeps it; a soldier controls no other
// soldier, so on foot it plays.
CameraPlace cameraPlaceOf(kov2::world::IObject* camera)
{
    using namespace kov2::world;
    if (camera == nullptr)
        return CameraPlace::None;
    // A camera without a parent is its own owner.
    IObject* owner = camera->getParent() != nullptr ? camera->getParent() : camera;
    auto* control = static_cast<IPlayerControlObject*>(findPlayerControlObject(owner));
    // If no control object is found this test does not apply, and the seat's flag alone decides
    // between Open and Closed.
    if (control != nullptr && control->getSoldier() == nullptr)
        return CameraPlace::Open;
    IObject* seatObject =
        findChildByTemplateType(owner, SeatObjectTemplate::c_classId, c_templateClassPlayerControlObject);
    auto* seat = seatObject != nullptr ? static_cast<ISeat*>(seatObject->queryInterface(ISeat::c_iid)) : nullptr;
    if (seat != nullptr && (seat->getSeatFlags() & c_seatKeepsAmbient) != 0)
        return CameraPlace::Open;
    return CameraPlace::Closed;
}

bool ListenerTW::init()
{
    if (!Listener3d::createListener())
        return false;
    Listener3d* listener = Listener3d::getListener();
    if (!listener->init()) {
        kov2::DebugMessage(kov2::DTWarning, c_listenerSource, __LINE__) << "Failed to initialize 3D sound listener.";
        // A listener that failed to initialize is destroyed at once, so the setters and
        // updateFromCamera do not go on to use it.
        Listener3d::destroyListener();
        kov2::DebugMessage(kov2::DTWarning, c_listenerSource, __LINE__) << "Failed to create 3D sound listener.";
        return false;
    }
    const ListenerState& s = listenerState();
    // The stored factors go straight to the listener. The public setters would skip them, since
    // each equals the value already stored.
    listener->setDistanceFactor(s.distanceFactor);
    listener->setRolloffFactor(s.rolloffFactor);
    listener->setDopplerFactor(s.dopplerFactor);
    return true;
}

// ListenerState is left alone, so a later init applies the same factors again and a loaded
// environment stays.
void ListenerTW::shutdown() { Listener3d::destroyListener(); }

namespace {

// Unchanged values make no device call.
void storeFactor(float& stored, float factor, void (Listener3d::*apply)(float))
{
    if (factor == stored)
        return;
    // Stored even when there is no listener yet; init hands the value over later.
    stored = factor;
    if (Listener3d* listener = Listener3d::getListener())
        (listener->*apply)(factor);
}

} // namespace

void ListenerTW::setDopplerFactor(float factor)
{
    storeFactor(listenerState().dopplerFactor, factor, &Listener3d::setDopplerFactor);
}

void ListenerTW::setRolloffFactor(float factor)
{
    storeFactor(listenerState().rolloffFactor, factor, &Listener3d::setRolloffFactor);
}

void ListenerTW::setDistanceFactor(float factor)
{
    storeFactor(listenerState().distanceFactor, factor, &Listener3d::setDistanceFactor);
}

float ListenerTW::getDopplerFactor() { return listenerState().dopplerFactor; }
float ListenerTW::getRolloffFactor() { return listenerState().rolloffFactor; }
float ListenerTW::getDistanceFactor() { return listenerState().distanceFactor; }
// The velocity updateFromCamera last chose, not one read back from the listener.
kov2::Vec3 ListenerTW::getVelocity() { return listenerState().velocity; }

void ListenerTW::updateFromCamera()
{
    Listener3d* listener = Listener3d::getListener();
    if (listener == nullptr)
        return;
    ListenerCameraView view;
    // Without a camera nothing is filled: the listener keeps last update's
    // place rather than reading an unset matrix.
    if (!cameraSource().getActiveView(view))
        return;
    ListenerState& s = listenerState();
    // Three cases: this view mode forces zero, a view with a root takes the root's velocity, and
    // any other keeps the value of the update before.
    if (view.kind == c_kindWithoutVelocity)
        s.velocity = kov2::Vec3(0.0f, 0.0f, 0.0f);
    else if (view.hasRoot)
        s.velocity = view.rootVelocity;
    kov2::Vec3 front = view.matrix.getRow(2);
    // A zero vector has no direction, so a fixed one along x stands in. Only an exact zero is
    // replaced; a very short row passes through unchanged.
    if (front.x == 0.0f && front.y == 0.0f && front.z == 0.0f)
        front = kov2::Vec3(0.1f, 0.0f, 0.0f);
    listener->setPosition(view.matrix.getTranslation());
    listener->setVelocity(s.velocity);
    // Row 2 of the camera matrix serves as the front vector and row 1 as the up vector.
    listener->setOrientation(front, view.matrix.getRow(1));
}

void ListenerTW::commitSettings()
{
    // Neither updateFromCamera nor the factor setters make this call, so the caller has to, after
    // its changes.
    if (Listener3d* listener = Listener3d::getListener())
        listener->commitSettings();
}

// The pointer is kept as it is, so the source must stay alive until another one or null is set.
void ListenerTW::setCameraSource(IListenerCameraSource* source) { listenerState().cameraSource = source; }

void EnvironmentSound::setSoundObjectMaker(SoundObjectMaker maker)
{
    // Takes effect at the next load; an environment already made is not replaced.
    listenerState().soundObjectMaker = std::move(maker);
}

void EnvironmentSound::load(const std::string& directory, const std::string& name)
{
    // The old environment goes first, so a load that stops early leaves none rather than the
    // previous one.
    destroy();
    // Nothing is put between the two parts, so directory must bring its own separator: "a/" and
    // "b" give "a/b".
    const std::string path = directory + name;
    ListenerState& s = listenerState();
    if (path.empty() || !s.soundObjectMaker)
        return;
    s.environment = s.soundObjectMaker();
    if (!s.environment)
        return;
    s.environment->load(path);
    s.environment->setListenerRelativeAll(true);
}

void EnvironmentSound::update()
{
    IEnvironmentSoundObject* environment = get();
    if (environment == nullptr)
        return;
    // Runs at every update, not only when the place changes, so playAll and releaseAll are called
    // repeatedly. None leaves the sounds in whatever state they were.
    switch (cameraSource().getCameraPlace()) {
    case CameraPlace::None:
        break;
    case CameraPlace::Open:
        environment->playAll();
        break;
    case CameraPlace::Closed:
        environment->releaseAll();
        break;
    }
}

void EnvironmentSound::destroy() { listenerState().environment.reset(); }

// The pointer is only lent: the next load or destroy ends the object behind it.
IEnvironmentSoundObject* EnvironmentSound::get() { return listenerState().environment.get(); }

} // namespace tovi::tw::sound
