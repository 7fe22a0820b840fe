/*
 * The template test world with the LOD module: selector templates by script
 * or by the manager, LOD object templates whose levels are Probe templates,
 * and the object manager's camera placed where a test wants it.
 */
#pragma once

#include <string>
#include <vector>

#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplLod/LodSelector.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplLod();
} // namespace tovi::kov2

namespace halvo::test {

class LodWorld {
public:
    LodWorld() = default;
    ~LodWorld()
    {
        lodObjectDistanceLodFactor = 1.0f;
        lodDistanceSelectionEnabled = 0;
        forceFirstLodLevel = false;
    }

    static void script(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            EXPECT_EQ(TemplateTestWorld::run(line), "") << line;
    }

    // A selector template made active with its thresholds.
    static ILodSelectorTemplate* selector(const std::string& kind, const std::string& name,
                                          const std::vector<float>& distances = {},
                                          const std::vector<float>& comparisons = {})
    {
        uint32_t classId = 0;
        classManager->getClassId(c_lodSelectorTemplateClassPrefix + kind, classId);
        ILodSelectorTemplate* t = lodSelectorTemplateManager->createTemplate(classId, name);
        for (float d : distances)
            t->addLodDistance(d);
        for (float c : comparisons)
            t->addLodComparison(c);
        return t;
    }

    // A LOD object template whose levels are Probe templates of the given names.
    static LodObjectTemplate* lodTemplate(const std::string& name, const std::vector<std::string>& levels,
                                          const std::string& selectorName)
    {
        for (const std::string& level : levels)
            if (objectTemplateManager->getTemplateByName(level) == nullptr)
                TemplateTestWorld::probe(level);
        auto* t = dynamic_cast<LodObjectTemplate*>(objectTemplateManager->createTemplateByClassName("LodObject", name));
        for (const std::string& level : levels)
            t->addTemplate(level);
        t->setLodSelector(selectorName);
        return t;
    }

    static LodObject* create(LodObjectTemplate* t, const Vec3& position = Vec3())
    {
        auto* object = static_cast<LodObject*>(t->createObject());
        object->setAbsolutePosition(position);
        object->init();
        return object;
    }

    static void placeCamera(const Vec3& position) { objectManager->getCamera()->setAbsolutePosition(position); }

    static const std::string& levelName(IObject* lod)
    {
        static const std::string none = "none";
        IObject* child = lod->getFirstChild();
        return child != nullptr ? child->getTemplate()->getName() : none;
    }

    TemplateTestWorld world{{createModule_Engine_WorldObjTemplLod()}};
};

} // namespace halvo::test
