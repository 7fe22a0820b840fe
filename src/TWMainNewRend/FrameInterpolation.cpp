// Frame interpolation: which objects move between steps, and how.
#include "TWMainNewRend/FrameInterpolation.h"

#include <algorithm>
#include <cmath>

#include "Engine/Math/Quat.h"
#include "Engine/World/IObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::IObjectTemplate;

namespace {

// A vertical move this large is a teleport or a respawn, not motion.
constexpr float c_maxInterpolatedRise = 4.0f;
// Compared exactly with the saved height; an object whose saved matrix holds this value is left at
// its current place.
constexpr float c_unsetSavedY = 474711.0f;

bool isRotationalBundle(IObject* object)
{
    IObjectTemplate* t = object->getTemplate();
    return t != nullptr && t->queryImplementation(world::c_templateClassRotationalBundle) != nullptr;
}

// An object without a template gets id 0 for the comparison.
bool isCameraTemplate(IObject* object)
{
    IObjectTemplate* t = object->getTemplate();
    uint32_t id = t != nullptr ? t->getClassId() : 0;
    return id == world::c_templateClassCamera || id == world::FreeCameraTemplate::c_classId;
}

// A lone object that is no camera has nothing below it to move.
bool endsWalk(IObject* object)
{
    return object->getFirstChild() == nullptr && object->getNextSibling() == nullptr && !isCameraTemplate(object);
}

// The matrix interpolation reads: the local one of a child, else the world one.
const Mat4& currentMatrix(IObject* object)
{
    return object->getParent() != nullptr ? object->getMatrix() : object->getAbsoluteMatrix();
}

// Objects without a parent move on their own. Among children only rotational bundles do; the
// others keep their local matrix and follow the parent.
bool moves(IObject* object) { return object->getParent() == nullptr || isRotationalBundle(object); }

// Rotation is blended through quaternions and position linearly, with row 3 holding the
// translation. At t 0.25 a height going from 2 to 4 becomes 2.5.
Mat4 interpolated(const Mat4& saved, const Mat4& current, float t)
{
    Quat from, to, mid;
    from.fromMatrix(saved);
    to.fromMatrix(current);
    mid.slerp(from, to, t);
    Mat4 result;
    mid.toMatrix(result);
    const Vec3 a = saved.getTranslation();
    const Vec3 b = current.getTranslation();
    result.setRow(3, Vec3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)));
    return result;
}

} // namespace

// Gives the place of a time within the current step: for a step from 10.0 to 10.5, 10.25 gives
// 0.5. Times past the end count as the end, so the result never exceeds 1, and a step without
// length gives 1, the current state.
float FrameInterpolation::stepFraction(double time)
{
    if (time < m_stepStart)
        m_earlyAmount = float((time - m_stepStart) * 1000.0);
    time = std::min(time, m_stepEnd);
    const double length = m_stepEnd - m_stepStart;
    return length > 0.0 ? float((time - m_stepStart) / length) : 1.0f;
}

void FrameInterpolation::noteLateness(double time, float gameUpdateTime)
{
    // Nothing is noted before a step end has been set or reached. Beyond it the overrun is added
    // up in milliseconds.
    if (!(m_stepEnd > 0.0) || time < m_stepEnd)
        return;
    m_lateUpdateTime = gameUpdateTime;
    m_accumulatedLateness += float((time - m_stepEnd) * 1000.0);
}

// Poses the object, its later siblings and everything below them between the saved and the current
// step. The matrices are really overwritten, so restore must run before saveObjectStep, which
// would otherwise save the in-between pose as the step.
void FrameInterpolation::interpolateObject(IObject* object, float t)
{
    for (IObject* o = object; o != nullptr; o = o->getNextSibling()) {
        if (endsWalk(o))
            return;
        const Mat4& saved = o->getSmoothingMatrix();
        // A copy, not a reference, because the object's own matrix is replaced below while restore
        // still needs the old value.
        const Mat4 current = currentMatrix(o);
        // A height change of 3.9 is blended, while one of 4 or more, up or down, shows the current
        // matrix at once.
        if (moves(o) && saved.m[3][1] != c_unsetSavedY &&
            std::fabs(current.m[3][1] - saved.m[3][1]) < c_maxInterpolatedRise) {
            const bool local = o->getParent() != nullptr;
            m_restoreList.push_back({o, current, local});
            const Mat4 between = interpolated(saved, current, t);
            if (local)
                o->setMatrix(between);
            else
                o->setAbsoluteMatrix(between);
        }
        if (IObject* child = o->getFirstChild())
            interpolateObject(child, t);
    }
}

// Walks the tree with the same tests as interpolateObject, so the objects blended there are the
// ones whose matrices are saved here.
void FrameInterpolation::saveObjectStep(IObject* object)
{
    for (IObject* o = object; o != nullptr; o = o->getNextSibling()) {
        if (endsWalk(o))
            return;
        if (moves(o))
            o->setSmoothingMatrix(currentMatrix(o));
        if (IObject* child = o->getFirstChild())
            saveObjectStep(child);
    }
}

void FrameInterpolation::restore()
{
    // Children were pushed after their parents: put back the other way round.
    for (auto it = m_restoreList.rbegin(); it != m_restoreList.rend(); ++it) {
        // The flag recorded with the entry selects the setter, so a local matrix is never put back
        // as a world one.
        if (it->local)
            it->object->setMatrix(it->matrix);
        else
            it->object->setAbsoluteMatrix(it->matrix);
    }
    // Emptied so that the next frame doesn't put back old matrices.
    m_restoreList.clear();
}

} // namespace tovi::tw

