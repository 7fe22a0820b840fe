/*
 * Level-of-detail holders as the world objects see them: an object that
 * answers ILodObject keeps one child per level and reports only the current
 * level as its first child. Code that needs the full-detail child sets
 * forceFirstLodLevel around exactly one getFirstChild call; firstLodLevel
 * does that.
 *
 * A holder asks its selector (ILodSelector) for the level on every
 * getFirstChild call. Game code reaches a selector through the holder and
 * tells the kinds apart by class id: it sets the value of switch selectors
 * (c_classIdDistCompareLodSelector) and the destroyed state of
 * c_classIdDistCompare2LodSelector ones.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::world {

class IObjectTemplate;

// Class ids of the four selector kinds (getClassId; not registered).
constexpr uint32_t c_classIdDistanceLodSelector = 38057;
constexpr uint32_t c_classIdCompareLodSelector = 38059;
constexpr uint32_t c_classIdDistCompare2LodSelector = 38066;

// The per-object level chooser made from a selector template.
class ILodSelector : public IBase {
public:
    static constexpr uint32_t c_iid = 50402;
    static constexpr uint32_t c_iidAlt = 50406;

    // Follows the selector's path from the object, then selectLevel there.
    virtual int32_t getLodLevel(IObject* object) = 0;
    // The value compared by the comparison kinds; the distance kinds ignore it (and read 0).
    virtual void setCompareValue(float value) = 0;
    virtual float getCompareValue() = 0;
    virtual uint32_t getClassId() = 0;
    // The level for the measured object itself.
    virtual int32_t selectLevel(IObject* object) = 0;
    // Only the destroyed-level kind keeps the state; others ignore it.
    virtual void setDestroyed(bool destroyed) = 0;
    virtual bool isDestroyed() = 0;

protected:
    ~ILodSelector() = default;
};

class ILodObject : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidLodObject;

    // The selector that picks the current level; not counted, null when none.
    virtual ILodSelector* getLodSelector() = 0;
    // The level children, level 0 first.
    virtual std::vector<IObject*>& getLodChildren() = 0;
    virtual void initLodFromTemplate(IObjectTemplate* objectTemplate) = 0;
    virtual bool setLodSelector(const std::string& name) = 0;

protected:
    ~ILodObject() = default;
};

// While set, every level-of-detail holder reports level 0 as its first child.
extern bool forceFirstLodLevel;

// Scales every squared camera distance of the distance selectors (1 at start).
extern float lodObjectDistanceLodFactor;
// Set while the world is drawn (and while a dying object looks for its LOD
// child); the destroyed-level selectors report level 0 while it is 0.
extern int32_t lodDistanceSelectionEnabled;
// The view the frame drawing set up last, or null; its field of view scales
// the distance measure.
extern rend::IRenderView* currentRenderView;

// The level-0 child of a holder (its first child read with forceFirstLodLevel set).
IObject* firstLodLevel(IObject* holder);

} // namespace tovi::kov2::world
