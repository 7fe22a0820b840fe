/*
 * Allocates selectors from one shared pool, turns a template's path text into steps and works out
 * which level applies to an object. A query enters through getLodLevel, which follows the steps to
 * the measured object and hands it to the kind's selectLevel, where a distance or a set value
 * meets the thresholds. The pool must exist before the first selector is made, and
 * initFromTemplate must run before a level is asked for, since it fills both steps and thresholds.
 * Camera, render view and distance factor are read afresh for each measurement, so no level is
 * cached between calls.
 */
#include "Engine/WorldObjTemplLod/LodSelector.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

namespace tovi::kov2::world {

namespace {

const char* const c_lodSelectorSource = "Engine\\WorldObjTemplLod\\LodSelector";

constexpr uint32_t c_poolElements = 1024;
constexpr size_t c_minElementSize = 100;

// One pool serves all four kinds, so an element must hold the largest of them; a new selector kind
// has to be added to this list or operator new may refuse it.
constexpr size_t c_selectorSize = std::max({c_minElementSize, sizeof(DistanceLodSelector), sizeof(CompareLodSelector),
                                            sizeof(DistCompareLodSelector), sizeof(DistCompare2LodSelector)});

const std::string& templateNameOf(IObject* object)
{
    // Static because the function returns a reference, which must outlive the call when the object
    // has no template.
    static const std::string none;
    return object->getTemplate() != nullptr ? object->getTemplate()->getName() : none;
}

// The first object of the child chain whose template has the name, any case.
IObject* namedChild(IObject* object, const std::string& name)
{
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (equalsNoCase(templateNameOf(child), name))
            return child;
    return nullptr;
}

// Appends to what is already there, so a selector is filled once. The loop stops at level count
// minus one because n thresholds separate n + 1 levels: distances 50 and 100 give three levels and
// are stored as 2500 and 10000.
void appendSquares(LodThresholds& out, ILodSelectorTemplate* t, float (ILodSelectorTemplate::*get)(int32_t))
{
    for (int32_t i = 0; i < t->getLodLevelCount() - 1; ++i) {
        float value = (t->*get)(i);
        out.push_back(value * value);
    }
}

} // namespace

IMemoryPool* lodSelectorPool = nullptr;

void createLodSelectorPool()
{
    if (lodSelectorPool == nullptr)
        lodSelectorPool = createMemoryPool(static_cast<uint32_t>(c_selectorSize),
                                           static_cast<uint32_t>(c_selectorSize * c_poolElements), 0, c_classIdMemoryPoolStandard);
}

// The first six values stay inline. The seventh copies those six into the vector and then joins
// them there, so data() can switch to the vector as soon as the size passes six and still see one
// unbroken array.
void LodThresholds::push_back(float value)
{
    if (m_size < c_inline) {
        m_inline[m_size++] = value;
        return;
    }
    if (m_size == c_inline)
        m_overflow.assign(m_inline, m_inline + c_inline);
    m_overflow.push_back(value);
    ++m_size;
}

// A value equal to a threshold stays on the lower level: with [2500, 10000], 2500 gives 0, 4900
// gives 1 and 12000 gives 2.
int32_t lowerBoundLevel(const LodThresholds& ascending, float x)
{
    return static_cast<int32_t>(std::lower_bound(ascending.begin(), ascending.end(), x) - ascending.begin());
}

// ---- LodSelector ----

void* LodSelector::operator new(size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor; makeSelector relies on that for its null check.
    if (lodSelectorPool == nullptr || size > c_selectorSize)
        return nullptr;
    return lodSelectorPool->alloc(size);
}

void LodSelector::operator delete(void* memory)
{
    if (memory != nullptr && lodSelectorPool != nullptr)
        lodSelectorPool->free(memory);
}

int LodSelector::release()
{
    // The count starts at 1 for the creator. Nothing may touch the members after the delete, which
    // hands the memory back to the pool.
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IBase* LodSelector::queryInterface(uint32_t iid)
{
    if (iid == IBase::c_iid || iid == ILodSelector::c_iid || iid == ILodSelector::c_iidAlt)
        return static_cast<ILodSelector*>(this);
    return nullptr;
}

// Named steps put their text in m_stepNames, the others only a code in m_steps. "../child/Turret"
// becomes parent, first child, named child, with "Turret" as the single name. Each pass takes off
// one token and leaves the slash before the next, which the following pass strips.
void LodSelector::parsePath(ILodSelectorTemplate* selectorTemplate)
{
    m_steps.clear();
    m_stepNames.clear();
    m_goesDown = false;
    std::string text = selectorTemplate->getPath();
    while (!text.empty()) {
        if (text.front() == '/')
            text.erase(0, 1);
        size_t end = text.find('/');
        std::string token = text.substr(0, end);
        text.erase(0, end == std::string::npos ? text.size() : end);
        if (token == "..") {
            m_steps.push_back(PSParent);
        } else if (token == "sibling") {
            m_steps.push_back(PSNextSibling);
        } else if (token == "child") {
            m_steps.push_back(PSFirstChild);
            m_goesDown = true;
        } else {
            m_steps.push_back(PSNamedChild);
            m_stepNames.push_back(token);
            m_goesDown = true;
        }
    }
}

IObject* LodSelector::followPath(IObject* start)
{
    IObject* object = start;
    // Advances at named steps only, which keeps the names paired with their steps in path order.
    size_t nameIndex = 0;
    for (int32_t step : m_steps) {
        if (object == nullptr)
            return nullptr;
        switch (step) {
        case PSParent:
            object = object->getParent();
            break;
        case PSFirstChild:
            object = object->getFirstChild();
            break;
        case PSNextSibling:
            object = object->getNextSibling();
            break;
        default:
            object = namedChild(object, m_stepNames[nameIndex++]);
            break;
        }
    }
    return object;
}

int32_t LodSelector::getLodLevel(IObject* object)
{
    if (object == nullptr)
        return 0;
    // Without a path the object measures itself.
    if (m_steps.empty())
        return selectLevel(object);
    // Parent and sibling steps never ask for a first child, so such a path needs no recursion
    // guard.
    if (!m_goesDown) {
        IObject* measured = followPath(object);
        return measured != nullptr ? selectLevel(measured) : 0;
    }
    // A path that goes down through its own LOD object asks that object for
    // its first child, which asks this selector again.
    if (m_evaluating) {
        // Warned once per selector, since the same path would meet the same loop at each query.
        if (!m_warnedRecursion) {
            m_warnedRecursion = true;
            DebugMessage(DTWarning, c_lodSelectorSource, __LINE__)
                << "Lod selector path of \"" << (object != nullptr ? templateNameOf(object) : std::string())
                << "\" leads back into its own object; level 0 used";
        }
        return 0;
    }
    // Must be set before the walk, as the nested query arrives from inside followPath. Both
    // outcomes below run on to the line that clears it; an early return here would leave the
    // selector stuck at level 0.
    m_evaluating = true;
    IObject* measured = followPath(object);
    int32_t level = measured != nullptr ? selectLevel(measured) : 0;
    m_evaluating = false;
    return level;
}

// The radius is taken off as a square, not from the distance itself: 70 away with radius 10 gives
// 4900 - 100 = 4800, not 3600. Inside the sphere the result is negative, which falls below any
// squared threshold and so selects level 0.
float LodSelector::distanceMeasure(IObject* object, bool withRadius)
{
    IObject* camera = objectManager != nullptr ? objectManager->getCamera() : nullptr;
    // The matrix rows, read without the copies getAbsolutePosition keeps.
    Vec3 cameraPosition = camera != nullptr ? camera->getAbsoluteMatrix().getTranslation() : Vec3();
    float m = (cameraPosition - object->getAbsoluteMatrix().getTranslation()).lengthSquared();
    if (withRadius) {
        // While the radius is marked dirty its stored value is not used, and the object counts as
        // a point.
        float r = object->hasFlags(OFRadiusDirty) ? 0.0f : object->getBoundingRadius();
        m -= r * r;
    }
    m *= lodObjectDistanceLodFactor;
    // A narrower view shrinks the measure, so zooming in moves objects towards lower levels: 4800
    // at a field of view of 0.5 becomes 1200. Without a current view this scaling is left out.
    if (currentRenderView != nullptr) {
        float fov = currentRenderView->getFov();
        m *= fov * fov;
    }
    return m;
}

// ---- The four kinds ----

void DistanceLodSelector::initFromTemplate(ILodSelectorTemplate* t)
{
    parsePath(t);
    appendSquares(m_thresholds, t, &ILodSelectorTemplate::getLodDistance);
}

int32_t DistanceLodSelector::selectLevel(IObject* object)
{
    // The only kind that takes the bounding radius off the distance.
    return lowerBoundLevel(m_thresholds, distanceMeasure(object, true));
}

void CompareLodSelector::initFromTemplate(ILodSelectorTemplate* t)
{
    m_value = 0.0f;
    parsePath(t);
    appendSquares(m_thresholds, t, &ILodSelectorTemplate::getLodComparison);
}

int32_t CompareLodSelector::selectLevel(IObject*) { return lowerBoundLevel(m_thresholds, m_value); }

void DistCompareLodSelector::initFromTemplate(ILodSelectorTemplate* t)
{
    m_value = 0.0f;
    m_distanceLimit = t->getDistanceLimit();
    parsePath(t);
    // Stored unsquared, because selectLevel compares them directly with the set value.
    for (int32_t i = 0; i < t->getLodLevelCount() - 1; ++i)
        m_thresholds.push_back(t->getLodComparison(i));
}

// The on/off case is tested first and so ignores the distance limit. It also differs from the
// lower bound at the edge: a value of exactly 0.5 gives level 1 here, where the lower bound would
// give 0. A limit of 0 or less turns the distance test off.
int32_t DistCompareLodSelector::selectLevel(IObject* object)
{
    // A single comparison of 0.5 makes the selector an on/off switch.
    if (m_thresholds.size() == 1 && m_thresholds[0] == 0.5f)
        return m_value >= 0.5f ? 1 : 0;
    // The limit is compared unsquared with the squared measure, as scripts expect.
    if (m_distanceLimit > 0.0f && distanceMeasure(object, false) > m_distanceLimit)
        return 0;
    return lowerBoundLevel(m_thresholds, m_value);
}

void DistCompare2LodSelector::initFromTemplate(ILodSelectorTemplate* t)
{
    parsePath(t);
    m_destroyed = false;
    m_hasDestroyedLod = t->hasDestroyedLod();
    appendSquares(m_thresholds, t, &ILodSelectorTemplate::getLodDistance);
}

int32_t DistCompare2LodSelector::selectLevel(IObject* object)
{
    // Tested before the destroyed state, so with distance selection disabled even a destroyed
    // object reports level 0.
    if (lodDistanceSelectionEnabled == 0)
        return 0;
    // The destroyed level comes right after the distance levels: two thresholds give levels 0 to
    // 2, and destroyed is 3.
    if (m_destroyed && m_hasDestroyedLod)
        return static_cast<int32_t>(m_thresholds.size()) + 1;
    return lowerBoundLevel(m_thresholds, distanceMeasure(object, false));
}

} // namespace tovi::kov2::world
