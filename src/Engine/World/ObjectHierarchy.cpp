/*
 * Reads and changes an object's matrix and flags, and finds the geometry that carries it. The
 * rotation setter goes through getWorldMatrix and setWorldMatrix, which choose the frame by the
 * same test for a parent, so a matrix read through one can be written back through the other. Flag
 * changes run down the child and sibling links, while the geometry search runs up the parent
 * links.
 */
#include "Engine/World/ObjectHierarchy.h"

#include "Engine/Math/MathUtil.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/TemplateClassIds.h"

namespace tovi::kov2::world {

namespace {

void setFlagsOnSubtree(IObject* child, uint32_t set, uint32_t clear)
{
    // Siblings are taken in the loop and only children recurse, so the call depth follows the
    // depth of the hierarchy, not its width.
    for (; child != nullptr; child = child->getNextSibling()) {
        child->setFlags(set, clear);
        setFlagsOnSubtree(child->getFirstChild(), set, clear);
    }
}

geom::IGeometryInstance* geometryOf(IObject* object)
{
    return static_cast<geom::IGeometryInstance*>(object->getComponent(c_iidGeometry, c_iidGeometry));
}

bool ownsGeometryBelow(IObject* object)
{
    uint32_t classId = templateClassOf(object);
    return classId == c_templateClassLodObject || classId == c_templateClassGeometryOwner ||
           classId == c_templateClassPlayerControlObject;
}

} // namespace

const Mat4& getWorldMatrix(IObject* object)
{
    return object->getParent() != nullptr ? object->getMatrix() : object->getAbsoluteMatrix();
}

void setWorldMatrix(IObject* object, const Mat4& matrix)
{
    if (object->getParent() != nullptr)
        object->setMatrix(matrix);
    else
        object->setAbsoluteMatrix(matrix);
}

void setObjectRotation(IObject* object, const Vec3& yawPitchRoll)
{
    Mat4 matrix = getWorldMatrix(object);
    matrix.setRotationYawPitchRoll(yawPitchRoll * c_degToRad);
    setWorldMatrix(object, matrix);
}

void turnAboutOwnAxis(IObject* object, int row, float degrees)
{
    Mat4 matrix = object->getAbsoluteMatrix();
    matrix.rotateAroundAxis(matrix.getRow(row), degrees * c_degToRad);
    object->setAbsoluteMatrix(matrix);
}

void setFlagsRecursive(IObject* object, uint32_t set, uint32_t clear)
{
    if (object == nullptr)
        return;
    object->setFlags(set, clear);
    // Starts at the first child: handing over the object itself would also change its siblings.
    setFlagsOnSubtree(object->getFirstChild(), set, clear);
}

geom::IGeometryInstance* findOwnerLodObject(IObject* object, IObject** holder)
{
    if (object == nullptr)
        return nullptr;
    if (geom::IGeometryInstance* own = geometryOf(object)) {
        if (holder != nullptr)
            *holder = object;
        return own;
    }
    for (IObject* owner = object->getParent(); owner != nullptr; owner = owner->getParent())
        if (ownsGeometryBelow(owner)) {
            if (holder != nullptr)
                *holder = owner;
            // The nearest owner ends the search even if it has no geometry; the result is then
            // null although holder is already set.
            return geometryOf(owner);
        }
    return nullptr;
}

} // namespace tovi::kov2::world
