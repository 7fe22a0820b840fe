/*
 * Carries out the object editor's operations on the world: switching the editor on and off,
 * scattering objects at random and setting them on the ground. The work centres on randomize,
 * which draws from sharedRandom in a fixed order and ends by asking groundHeight for the final y.
 * The template-wide scatter runs that routine on each matching object. Results pass between steps
 * through the editor's own fields: currentOffset from the offset draw to the ground step, and
 * m_lastGroundHit from one probe to the next.
 */
#include "Engine/ToolObject/Editor.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Io/Console.h"
#include "Engine/Math/Random.h"
#include "Engine/World/EditorState.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

using namespace world;

namespace {

// Consumes one draw even when both bounds are equal. With 0.8 and 1.2, a draw of 0.5 gives 1.0.
float between(float low, float high) { return low + sharedRandom.nextFloat() * (high - low); }

// Each flag brings its own blank, so the text ends in one: true, false, true gives "1 0 1 ".
std::string flagTriple(const bool flags[3])
{
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += flags[i] ? "1 " : "0 ";
    return text;
}

} // namespace

// The comparison is exact, so "move" in small letters gives OES_SELECT.
ObjectEditorState parseObjectEditorState(const std::string& word)
{
    if (word == "MOVE")
        return OES_MOVE;
    if (word == "ROTATE")
        return OES_ROTATE;
    if (word == "SCALE")
        return OES_SCALE;
    return OES_SELECT;
}

const char* objectEditorStateName(ObjectEditorState state)
{
    switch (state) {
    case OES_MOVE:
        return "MOVE";
    case OES_ROTATE:
        return "ROTATE";
    case OES_SCALE:
        return "SCALE";
    default:
        return "SELECT";
    }
}

// Built on the first call and never moved, which lets console bindings hold pointers to its
// fields.
Editor& Editor::getInstance()
{
    static Editor editor;
    return editor;
}

void Editor::activate()
{
    // A repeated call must stop here, or it would detach the active object from its parent again.
    if (m_active)
        return;
    m_active = true;
    setObjectEditorActive(true);
    clearSelection();
}

void Editor::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    setObjectEditorActive(false);
    clearSelection();
}

void Editor::clearSelection()
{
    IObject* active = objectManager != nullptr ? objectManager->getActiveObject() : nullptr;
    if (active != nullptr && active->getParent() != nullptr)
        active->getParent()->removeChild(active);
}

void Editor::setState(ObjectEditorState state)
{
    // The check is made only at this moment; m_state is not revisited here when the active object
    // changes later.
    bool hasActive = objectManager != nullptr && objectManager->getActiveObject() != nullptr;
    m_state = hasActive ? state : OES_SELECT;
}

float Editor::groundHeight(const Vec3& position)
{
    // Starting 100 above the position also finds ground that lies somewhat higher than the object:
    // a y of 20 starts the probe at 120.
    const Vec3 start(position.x, position.y + 100.0f, position.z);
    const Vec3 direction(0.0f, -5000.0f, 0.0f);
    // Looked up on every probe: a kept pointer would outlive a deleted object.
    for (const char* name : {"track", "world"}) {
        IObject* object = objectManager != nullptr ? objectManager->getObjectByName(name) : nullptr;
        auto* mesh = object != nullptr
                         ? static_cast<geom::IVectorCollider*>(object->getComponent(c_iidGeometry, geom::IVectorCollider::c_iid))
                         : nullptr;
        if (mesh == nullptr)
            continue;
        Vec3 normal, hit;
        float auxiliary = 0.0f, penetration = 0.0f, distance = 0.0f;
        if (mesh->collide(0, object->getAbsoluteMatrix(), start, direction, normal, hit, auxiliary, penetration,
                          distance, nullptr)) {
            // The first hit ends the search, so "world" is not asked once "track" was hit. Without
            // a hit the field keeps its earlier value, and that height is returned.
            m_lastGroundHit = hit;
            break;
        }
    }
    return m_lastGroundHit.y;
}

// The order of the steps and of the draws decides the outcome for a given random sequence; moving
// one changes all the values drawn after it.
void Editor::randomize(IObject* object)
{
    if (object == nullptr)
        return;
    if (enableRandScale) {
        float height = between(randScaleHeight.x, randScaleHeight.y);
        // The width is a factor of the height, not a size of its own: height 1.2 and factor 0.8
        // give 0.96. Both draws happen before the geometry is asked whether it scales, so they are
        // used up either way.
        float width = between(randScaleWidth.x, randScaleWidth.y) * height;
        if (auto* scalable = static_cast<geom::IScalable*>(object->getComponent(c_iidGeometry, geom::IScalable::c_iid)))
            scalable->setScale(Vec3(width, height, width));
    }
    // Starting from zero keeps tilt and rotation from adding up over repeated runs. It also
    // happens when both are switched off.
    setObjectRotation(object, Vec3(0.0f, 0.0f, 0.0f));
    // The range is symmetric: with randTilt 5, draws of 0, 0.5 and 0.75 give -5, 0 and 2.5.
    if (enableRandTilt)
        turnAboutOwnAxis(object, 0, -randTilt + sharedRandom.nextFloat() * 2.0f * randTilt);
    if (enableRandRotation)
        turnAboutOwnAxis(object, 1, sharedRandom.nextFloat() * 360.0f - 180.0f);
    if (enableRandPosition) {
        Vec3 position = object->getAbsolutePosition();
        // Added to the present position, so repeated runs move the object further. The draws go z,
        // y, x.
        position.z += sharedRandom.normal() * randPosVariance;
        position.y += sharedRandom.normal() * randPosVariance;
        position.x += sharedRandom.normal() * randPosVariance;
        object->setAbsolutePosition(position);
    }
    // Must come before the ground step, which reads currentOffset through getFixToGroundHeight.
    // With randOffset -0.5, a draw of 0.4 gives -0.2, and ground at 10 puts the object at 9.8.
    if (enableRandOffset)
        currentOffset = sharedRandom.nextFloat() * randOffset;
    if (enableRandColor) {
        if (auto* colorable =
                static_cast<geom::IColorable*>(object->getComponent(c_iidGeometry, geom::IColorable::c_iid))) {
            Vec3 color;
            // Each channel has its own draw, in the order y, x, z, and only when the geometry can
            // be coloured.
            color.y = between(randColorMin.y, randColorMax.y);
            color.x = between(randColorMin.x, randColorMax.x);
            color.z = between(randColorMin.z, randColorMax.z);
            colorable->setColor(color);
        }
    }
    // Comes last because the scatter may have changed x and z, and the ground is probed there. It
    // replaces any scattered y.
    if (fixToGround) {
        Vec3 position = object->getAbsolutePosition();
        position.y = groundHeight(position) + getFixToGroundHeight();
        object->setAbsolutePosition(position);
    }
}

void Editor::randAllObjectsOfTemplate(IObjectTemplate* objectTemplate)
{
    // Without the null test, objects that have no template would match a null argument.
    if (objectTemplate == nullptr || objectManager == nullptr)
        return;
    for (const auto& [id, object] : objectManager->getAllObjects())
        if (object->getTemplate() == objectTemplate)
            randomize(object);
}

void Editor::moveAllObjects(const Vec3& offset)
{
    if (objectManager == nullptr)
        return;
    // Children are left out because they follow their parent; moving both would shift them twice.
    for (const auto& [id, object] : objectManager->getAllObjects())
        if (object->hasFlags(OFSaveable) && object->getParent() == nullptr)
            object->setAbsolutePosition(object->getAbsolutePosition() + offset);
}

void Editor::viewMesh(const std::string& geometryClass, const std::string& name)
{
    // The order matters: the geometry template exists before the object template refers to it by
    // the same name, and the object is created before the last line moves the active one.
    const std::string lines[] = {
        "GeometryTemplate.create " + geometryClass + " " + name,
        "GeometryTemplate.file " + name,
        "ObjectTemplate.create SimpleObject " + name,
        "ObjectTemplate.geometry " + name,
        "Object.create " + name,
        "Editor.moveActiveObjectToCamera",
    };
    for (const std::string& line : lines) {
        std::string result;
        // The result is dropped, so a line that fails does not stop the ones after it.
        io::mainConsole->execute(line + "\n", result, EFEchoInput | EFPrintResults | EFAddToHistory);
    }
}

std::string Editor::getRotatingAxisYPR() const { return flagTriple(rotatingAxisYPR); }

std::string Editor::getPositionAxisDUR() const { return flagTriple(positionAxisDUR); }

} // namespace tovi::kov2
