/*
 * Level-of-detail holders as the world objects see them: an object that
 * answers ILodObject keeps one child per level and reports only the current
 * level as its first child. Code that needs the full-detail child sets
 * forceFirstLodLevel around exactly one getFirstChild call; firstLodLevel
 * does that.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class IObjectTemplate;

class ILodObject : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidLodObject;

    // The selector that picks the current level; not counted.
    virtual IBase* getLodSelector() = 0;
    // The level children, level 0 first.
    virtual std::vector<IObject*>& getLodChildren() = 0;
    virtual void initLodFromTemplate(IObjectTemplate* objectTemplate) = 0;
    virtual bool setLodSelector(const std::string& name) = 0;

protected:
    ~ILodObject() = default;
};

// While set, every level-of-detail holder reports level 0 as its first child.
extern bool forceFirstLodLevel;

// The level-0 child of a holder (its first child read with forceFirstLodLevel set).
IObject* firstLodLevel(IObject* holder);

} // namespace tovi::kov2::world
