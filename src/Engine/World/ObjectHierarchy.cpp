#include "Engine/World/ObjectHierarchy.h"

#include "Engine/Math/MathUtil.h"

namespace tovi::kov2::world {

namespace {

void setFlagsOnSubtree(IObject* child, uint32_t set, uint32_t clear)
{
    for (; child != nullptr; child = child->getNextSibling()) {
        child->setFlags(set, clear);
        setFlagsOnSubtree(child->getFirstChild(), set, clear);
    }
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

void setFlagsRecursive(IObject* object, uint32_t set, uint32_t clear)
{
    if (object == nullptr)
        return;
    object->setFlags(set, clear);
    setFlagsOnSubtree(object->getFirstChild(), set, clear);
}

} // namespace tovi::kov2::world
