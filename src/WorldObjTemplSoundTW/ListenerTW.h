/*
 * The game's 3D listener: creates the driver's one listener at sound
 * start-up, keeps the doppler, rolloff and distance factors the "Sound"
 * console object sets, moves the listener with the active camera once per
 * sound update and commits the deferred 3D settings after the voices ran:
 *
 *     ListenerTW::init();                  // after the driver
 *     // each sound update:
 *     ListenerTW::updateFromCamera();
 *     engine.update(dt); engine.updateVoices(dt);
 *     ListenerTW::commitSettings();
 *     ListenerTW::shutdown();
 *
 * The factors survive shutdown; outside init..shutdown the setters only
 * store. Main thread only.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {
class IObject;
}

namespace tovi::tw::sound {

// What the listener reads of the active camera in one sound update.
struct ListenerCameraView {
    kov2::Mat4 matrix;             // the view object's world matrix
    int32_t kind = 0;        // c_kindWithoutVelocity: never moves the listener's velocity
    bool hasRoot = false;    // the view object belongs to a world object with a root
    kov2::Vec3 rootVelocity;       // that root's physics node velocity; zero without a node
};

// Where the camera is for the level's ambient sound.
enum class CameraPlace {
    None,   // no active camera or no object of it
    Open,   // on foot, or in a seat that keeps the ambient sound
    Closed, // inside a vehicle
};

// Where a camera object is: its owner (the object it is mounted on) on foot,
// in an open seat or in a closed vehicle; None for null.
CameraPlace cameraPlaceOf(kov2::world::IObject* camera);

// Where the active camera comes from; the game's default looks at the
// active player's camera.
class IListenerCameraSource {
public:
    virtual ~IListenerCameraSource() = default;
    // False without an active camera or view object.
    virtual bool getActiveView(ListenerCameraView& out) = 0;
    virtual CameraPlace getCameraPlace() = 0;
};

class ListenerTW {
public:
    static constexpr int32_t c_kindWithoutVelocity = 14;

    static bool init();
    static void shutdown();
    static void setDopplerFactor(float factor);
    static void setRolloffFactor(float factor);
    static void setDistanceFactor(float factor);
    static float getDopplerFactor();
    static float getRolloffFactor();
    static float getDistanceFactor();
    // Without a camera the listener stays where the last one put it.
    static void updateFromCamera();
    static void commitSettings();
    static kov2::Vec3 getVelocity();

    // Null restores the active player's camera.
    static void setCameraSource(IListenerCameraSource* source);
};

// What the ambient sound asks of its sound object.
class IEnvironmentSoundObject {
public:
    virtual ~IEnvironmentSoundObject() = default;
    // Parses the sound script into the object's players.
    virtual void load(const std::string& path) = 0;
    // Its patches play at the listener.
    virtual void setListenerRelativeAll(bool on) = 0;
    virtual void playAll() = 0;
    virtual void releaseAll() = 0;
};

// The level's ambient sound: one sound object that plays while the camera
// is outdoors or in an open seat and is released inside a closed vehicle,
// checked every sound update.
class EnvironmentSound {
public:
    // Makes sound objects; null (or a maker that answers null) leaves the
    // level without ambient sound.
    using SoundObjectMaker = std::function<std::unique_ptr<IEnvironmentSoundObject>()>;
    static void setSoundObjectMaker(SoundObjectMaker maker);

    // Replaces the ambient sound by the script at directory + name; an empty
    // path leaves none.
    static void load(const std::string& directory, const std::string& name);
    static void update();
    static void destroy();
    static IEnvironmentSoundObject* get();
};

} // namespace tovi::tw::sound
