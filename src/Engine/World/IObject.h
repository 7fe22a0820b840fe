/*
 * World objects, object templates and players as the rest of the engine
 * sees them.
 *
 * Everything in the game world is an IObject: created from an object
 * template, owned by the object manager (IObjectManager.h), carrying a flag
 * word (ObjectFlags), a name, an absolute matrix, optional components looked
 * up by interface id, and for composite objects a chain of children whose
 * matrices are relative to their parent. The operations keep their fixed
 * order: later classes override them by position. The fields every object
 * has (flags, id, template, parent, next sibling, culler entry) live here so
 * that the manager and the cullers read them without a call.
 *
 * Objects save themselves as console lines through their second interface,
 * ObjectSaver; templates and geometries answer it too.
 *
 * Console text forms: an object argument is one word, an object id when it
 * begins with "id" in any letter case (the number after it, 0 when there is
 * none), else an object name; results write the name, "id<n>" for a nameless
 * object and "NoObject" for none. Templates and players are read by name and
 * written as their name, "NoObjectTemplate" or "NoPlayer". Lookups go through
 * WorldLookup.h; players are declared in IPlayer.h.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class IStream;
namespace io {
class PlayerInput;
}
} // namespace tovi::kov2

namespace tovi::kov2::world {

class IObject;
class IObjectTemplate;
class IPlayer;

// Object flags (mFlags). What setting or clearing a bit registers with the
// object manager is the object's setFlags' business.
enum ObjectFlags : uint32_t {
    OFRemoved = 0x1,
    OFVisible = 0x2,
    OFDynamic = 0x8,
    OFParentDynamic = 0x10,
    OFChanged = 0x20,
    OFVisibleInEditor = 0x40,
    OFHasDynamicShadow = 0x80,
    OFCollidable = 0x200,
    OFIsActive = 0x400,
    OFInGrid = 0x800,
    OFInUpdateList = 0x1000,
    OFVisualUpdate = 0x2000,
    OFUpdate = 0x4000,
    OFNamed = 0x8000,
    OFWorldMatrixMaster = 0x10000,
    OFInTweakMode = 0x20000,
    OFSaveable = 0x40000,
    OFRadiusDirty = 0x80000,
    OFMatrixStale = 0x100000,
    OFBoundsChanged = 0x200000,
    OFMoved = 0x400000,
    OFHasGeometry = 0x800000,
    OFHasChildren = 0x1000000,
    OFIsRoot = 0x2000000,
    OFInDynamicCuller = 0x8000000,
};

// Flags of a newly constructed object.
constexpr uint32_t c_newObjectFlags = OFIsActive | OFWorldMatrixMaster | OFRadiusDirty | OFIsRoot;

// Interface ids under which objects keep their components.
constexpr uint32_t c_iidObjectComponent = 50043;
constexpr uint32_t c_iidAIObject = 9990001;
constexpr uint32_t c_iidAIWeapon = 9990004;
constexpr uint32_t c_iidArmor = 50340;
constexpr uint32_t c_iidLodObject = 50400;
constexpr uint32_t c_iidPortalMesh = 0xd10dc2fb;
constexpr uint32_t c_iidSectorComponent = 0x7b0fc3fd;
constexpr uint32_t c_iidPortalPassingComponent = 0xeaa654fb;

// Handle of an object's entry in a culler; 0 when it is in none.
using CullerId = uintptr_t;

// Writes a thing as the console lines that create it again.
class ObjectSaver : public IBase {
public:
    static constexpr uint32_t c_iid = 0x3709A4FF;

    virtual bool save(IStream* stream) = 0;

protected:
    ~ObjectSaver() = default;
};

// A component that wants to know the object it is attached to.
class IObjectComponent : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidObjectComponent;

    virtual void setOwner(IObject* owner) = 0;

protected:
    ~IObjectComponent() = default;
};

class IObject : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidObject;

    virtual ~IObject() = default;
    // Called once after creation and placement; puts a root object into the grid.
    virtual void init() = 0;
    // Deferred removal: the object manager destroys the object at the end of the tick.
    virtual void removeFromWorld() = 0;
    // Immediate destruction of the object and its children.
    virtual void destroy() = 0;
    virtual bool isRemoved() const = 0;
    // Attaches (component not null) or detaches a component; always true.
    virtual bool setComponent(uint32_t iid, IBase* component) = 0;
    // The component kept under iid, asked for wantedIid when that differs.
    virtual IBase* getComponent(uint32_t iid, uint32_t wantedIid) = 0;
    virtual void setFlags(uint32_t set, uint32_t clear) = 0;
    virtual const std::string& getName() const = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const Vec3& getAbsolutePosition() = 0;
    virtual void setAbsolutePosition(const Vec3& position) = 0;
    virtual const Mat4& getAbsoluteMatrix() = 0;
    virtual void setAbsoluteMatrix(const Mat4& matrix) = 0;
    virtual float getBoundingRadius() = 0;
    virtual void updateVisual(float dt, float distanceToCamera) = 0;
    virtual void update(float dt) = 0;
    virtual void updateInGroup(float dt, uint32_t updateFlags) = 0;
    // A contact reported by the collision responses; false drops it.
    virtual bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal,
                                 const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial) = 0;
    // Hands the absolute matrix to the geometry.
    virtual void updateGeometryMatrix() = 0;
    virtual int32_t getPhysicsFrequency() = 0;
    virtual int32_t getUpdateGroup() = 0;
    virtual void setUpdateGroup(int32_t group) = 0;
    // Position and matrix relative to the parent.
    virtual const Vec3& getPosition() = 0;
    virtual void setPosition(const Vec3& position) = 0;
    virtual const Mat4& getMatrix() = 0;
    virtual void setMatrix(const Mat4& matrix) = 0;
    virtual IObject* getFirstChild() = 0;
    virtual void addChild(IObject* child) = 0;
    virtual void removeChild(IObject* child) = 0;
    // Appends at the end of the sibling chain.
    virtual void addSibling(IObject* sibling) = 0;
    virtual void removeSibling(IObject* sibling) = 0;
    virtual void setParent(IObject* parent) = 0;
    virtual void clearCachedRoot() = 0;
    virtual void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) = 0;
    virtual void handleEvent(int32_t type, const void* data) = 0;
    virtual uint8_t getTeam() = 0;
    virtual void setTeam(uint8_t team) = 0;
    virtual uint8_t getPlayerByteA() = 0;
    virtual void setPlayerByteA(uint8_t value) = 0;

    uint32_t getId() const { return m_id; }
    uint32_t getFlags() const { return mFlags; }
    // Whether every bit of mask is set.
    bool hasFlags(uint32_t mask) const { return (mFlags & mask) == mask; }
    IObjectTemplate* getTemplate() const { return m_template; }
    IObject* getParent() const { return m_parent; }
    IObject* getNextSibling() const { return m_nextSibling; }
    CullerId getCullerId() const { return m_cullerId; }
    // Only the object manager sets it.
    void setCullerId(CullerId id) { m_cullerId = id; }
    // The saved step the frame rendering interpolates from; only the render
    // set-up writes it. A y of 474711 in row 3 means none was saved.
    const Mat4& getSmoothingMatrix() const { return m_smoothingMatrix; }
    void setSmoothingMatrix(const Mat4& matrix) { m_smoothingMatrix = matrix; }

    friend IObject* getRootParent(IObject* object);

protected:
    IObject() { m_smoothingMatrix.m[3][1] = c_unsetSmoothingY; }

    // The y of the smoothing matrix's position while no previous position is known.
    static constexpr float c_unsetSmoothingY = 474711.0f;

    uint32_t mFlags = c_newObjectFlags;
    // Row 3 is the previous position the frame rendering smooths from.
    Mat4 m_smoothingMatrix;
    uint32_t m_id = 0;
    IObjectTemplate* m_template = nullptr;
    IObject* m_parent = nullptr;
    IObject* m_nextSibling = nullptr;
    // Each of these holds one reference.
    IBase* m_aiObject = nullptr;
    IBase* m_geometry = nullptr;
    IBase* m_physicsNode = nullptr;
    IBase* m_response = nullptr;
    IBase* m_networkable = nullptr;
    CullerId m_cullerId = 0;
    // Root of a child, filled by getRootParent, cleared by clearCachedRoot.
    IObject* m_cachedRoot = nullptr;
};

// Flags of object templates.
enum ObjectTemplateFlags : uint32_t {
    OTFSaveInSeparateFile = 0x01,
    OTFCreateNotInGrid = 0x02,
    OTFCreateInvisible = 0x04,
    OTFCreateVisibleInEditor = 0x08,
    OTFIsNotSaveable = 0x10,
    OTFTemplateHasBeenUsed = 0x20,
    OTFPreCacheObject = 0x40,
    OTFRemoveAtRestart = 0x80,
};

// The data-driven blueprint of a kind of object. Templates answer
// ObjectSaver with the console lines that build them again.
class IObjectTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 50020;

    virtual uint32_t getClassId() = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
    virtual void setId(int32_t id) = 0;
    virtual int32_t getId() = 0;
    virtual uint32_t getFlags() = 0;
    virtual void setFlags(uint32_t set, uint32_t clear) = 0;
    // The template when it is of that class or derives from it, else null.
    virtual IObjectTemplate* queryImplementation(uint32_t classId) = 0;
    // A new object of the template, with one reference.
    virtual IObject* createObject() = 0;
    virtual void setComponent(int32_t key, IBase* component) = 0;
    virtual IBase* getComponent(int32_t key, uint32_t iid) = 0;
    // Creates, initialises and removes one object so that its resources load once.
    virtual void precache() = 0;
    virtual void setCullRadiusScale(float scale) = 0;
    virtual float getCullRadiusScale() = 0;
    virtual ~IObjectTemplate() = default;
    virtual void setNetworkableInfo(const std::string& name) = 0;
    virtual const std::string& getNetworkableInfo() = 0;
};

// Console text forms (one word in, name out).
IObject* parseObjectWord(const std::string& text);
void formatObject(std::string& out, const IObject* object);
IObjectTemplate* parseObjectTemplateWord(const std::string& text);
void formatObjectTemplate(std::string& out, const IObjectTemplate* objectTemplate);
IPlayer* parsePlayerWord(const std::string& text);
void formatPlayer(std::string& out, const IPlayer* player);

} // namespace tovi::kov2::world

namespace tovi::kov2 {

template <>
struct ConsoleType<world::IObject*> {
    static const char* name() { return "world::IObject*"; }
    static bool parse(const std::string& text, world::IObject*& value)
    {
        value = world::parseObjectWord(text);
        return true;
    }
    static void format(std::string& out, const world::IObject* value) { world::formatObject(out, value); }
};

template <>
struct ConsoleType<world::IObjectTemplate*> {
    static const char* name() { return "world::IObjectTemplate*"; }
    static bool parse(const std::string& text, world::IObjectTemplate*& value)
    {
        value = world::parseObjectTemplateWord(text);
        return true;
    }
    static void format(std::string& out, const world::IObjectTemplate* value) { world::formatObjectTemplate(out, value); }
};

template <>
struct ConsoleType<const world::IObjectTemplate*> {
    static const char* name() { return "const world::IObjectTemplate*"; }
    static bool parse(const std::string& text, const world::IObjectTemplate*& value)
    {
        value = world::parseObjectTemplateWord(text);
        return true;
    }
    static void format(std::string& out, const world::IObjectTemplate* value) { world::formatObjectTemplate(out, value); }
};

template <>
struct ConsoleType<world::IPlayer*> {
    static const char* name() { return "IPlayer*"; }
    static bool parse(const std::string& text, world::IPlayer*& value)
    {
        value = world::parsePlayerWord(text);
        return true;
    }
    static void format(std::string& out, const world::IPlayer* value) { world::formatPlayer(out, value); }
};

} // namespace tovi::kov2
