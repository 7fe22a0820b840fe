/*
 * The in-game object editor's state: whether it is on, its editing state,
 * its placement settings and the operations that scatter objects naturally
 * over the ground (random scale, rotation, tilt, position, sinking and
 * colour, and fixing to the ground height). One instance for the process:
 *
 *     Editor& editor = Editor::getInstance();
 *     editor.activate();                      // entry-point searches now find none
 *     editor.setFixToGround(true);
 *     editor.randomize(object);               // draws from sharedRandom, in a fixed order
 *
 * The administration tells it when objects are deleted (clearSelection,
 * forgetSourceObject); the source object is kept by id, so one freed any
 * other way reads as none. The console object "Editor" reads and sets the rest.
 * The ground height comes from the collision meshes of the objects named
 * "track" and "world".
 */
#pragma once

#include <string>

#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2 {

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

enum ObjectEditorState {
    OES_SELECT = 0,
    OES_MOVE = 1,
    OES_ROTATE = 2,
    OES_SCALE = 3,
};

// "MOVE", "ROTATE" and "SCALE" give their state, any other word SELECT.
ObjectEditorState parseObjectEditorState(const std::string& word);
const char* objectEditorStateName(ObjectEditorState state);

class Editor {
public:
    static Editor& getInstance();

    bool isActive() const { return m_active; }
    void activate();
    void deactivate();
    // Makes an active child object a root object of its own.
    void clearSelection();
    void forgetSourceObject() { m_sourceObject.reset(); }
    // Null once the object is gone, whoever freed it.
    world::IObject* getSourceObject() const { return m_sourceObject.get(); }
    void setSourceObject(world::IObject* object) { m_sourceObject = object; }
    void setCurrentTemplate(world::IObjectTemplate* objectTemplate) { m_currentTemplate = objectTemplate; }
    world::IObjectTemplate* getCurrentTemplate() const { return m_currentTemplate; }
    // SELECT when no object is active.
    void setState(ObjectEditorState state);
    ObjectEditorState getState() const { return m_state; }
    void setFixToGround(bool on) { fixToGround = on; }
    // The drawn sinking while random offsets are on, else fixToGroundHeight.
    float getFixToGroundHeight() const { return enableRandOffset ? currentOffset : fixToGroundHeight; }

    // The y of the last ground hit below the position (0 before any hit).
    float groundHeight(const Vec3& position);
    void randomize(world::IObject* object);
    void randAllObjectsOfTemplate(world::IObjectTemplate* objectTemplate);
    // Moves every saveable root object.
    void moveAllObjects(const Vec3& offset);
    // Loads a mesh file as a new object in front of the camera, through six typed console lines.
    void viewMesh(const std::string& geometryClass, const std::string& name);
    // Three flags, each "1 " or "0 ".
    std::string getRotatingAxisYPR() const;
    std::string getPositionAxisDUR() const;

    // Settings read and set as they are.
    bool strafing = true;
    bool forceCameraToGround = false;
    float cameraHeight = 2.0f;
    bool rotatingAxisYPR[3] = {true, true, true};
    bool positionAxisDUR[3] = {true, true, true};
    bool fixToGround = false;
    float fixToGroundHeight = 0.0f;
    bool childEditing = false;
    bool showObjectEditorObjects = false;
    Vec3 cameraPosition{0.0f, 0.0f, 0.0f};
    bool cameraPositionPending = false;
    bool enableRandScale = true;
    bool enableRandRotation = true;
    bool enableRandPosition = false;
    bool enableRandTilt = true;
    bool enableRandOffset = false;
    bool enableRandColor = true;
    Vec2 randScaleHeight{0.8f, 1.2f};
    Vec2 randScaleWidth{0.8f, 1.2f};
    float randPosVariance = 7.0f;
    float randTilt = 5.0f;
    float randOffset = -0.5f;
    float currentOffset = 0.0f;
    Vec3 randColorMin{0.45f, 0.45f, 0.45f};
    Vec3 randColorMax{0.55f, 0.55f, 0.55f};

private:
    Editor() = default;

    bool m_active = false;
    ObjectEditorState m_state = OES_SELECT;
    world::ObjectRef m_sourceObject;
    world::IObjectTemplate* m_currentTemplate = nullptr;
    Vec3 m_lastGroundHit{0.0f, 0.0f, 0.0f};
};

} // namespace tovi::kov2
