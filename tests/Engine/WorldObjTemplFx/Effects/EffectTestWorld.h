/*
 * A world for the effect template tests: the parts world (physics, armor,
 * stand-in vehicles, plain objects under the class "Plain", flat terrain)
 * with the effect template module. Objects are counted by template and the
 * world ticks as the game ticks it:
 *
 *     EffectTestWorld world;
 *     EffectTestWorld::script({"ObjectTemplate.create Emitter E", "ObjectTemplate.template Plain1"});
 *     EffectTestWorld::tick(0.1f);
 *     EXPECT_EQ(EffectTestWorld::count("Plain1"), 1);
 */
#pragma once

#include <string>
#include <vector>

#include "../../WorldObjTemplBase/PartsTestWorld.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplFx();
}

namespace halvo::test {

class EffectTestWorld : public PartsTestWorld {
public:
    EffectTestWorld() : PartsTestWorld({createModule_Engine_WorldObjTemplFx()}) {}
    ~EffectTestWorld()
    {
        world::particlesDisabled = false;
        world::setIntensityScaleSource(nullptr);
    }

    // One group update of the object manager, removals included.
    static void tick(float dt) { objectManager->updateGroup(dt, 0, 3); }
    static void ticks(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            tick(dt);
    }

    // Live objects of the named template.
    static int count(const std::string& templateName)
    {
        int n = 0;
        for (const auto& [id, object] : objectManager->getAllObjects())
            if (object->getTemplate() != nullptr && object->getTemplate()->getName() == templateName &&
                (object->getFlags() & OFIsActive) != 0)
                ++n;
        return n;
    }

    // The first live object of the named template, as T.
    template <class T = IObject>
    static T* first(const std::string& templateName)
    {
        for (const auto& [id, object] : objectManager->getAllObjects())
            if (object->getTemplate() != nullptr && object->getTemplate()->getName() == templateName)
                return dynamic_cast<T*>(object);
        return nullptr;
    }

    // The console's answer to one line.
    static std::string ask(const std::string& line) { return TemplateTestWorld::run(line); }
};

} // namespace halvo::test
