/*
 * A world for the vehicle part tests: the parts world (physics, armor,
 * stand-in vehicles, flat terrain) with the vehicle and networkable modules
 * and a networkable info manager. Stand-ins for what comes later:
 *   - box geometries set on objects by hand (BoxGeometry of PhysicsWorld.h);
 *   - a sound object whose first container holds two recording patches;
 *   - effect bundle children (template class 38004) with material lists.
 *
 *     VehicleTestWorld world;
 *     IObject* car = VehicleTestWorld::place(VehicleTestWorld::make<BundleTemplate>("Bundle", "Car", {...}));
 *     Engine* engine = VehicleTestWorld::find<Engine>(car);
 */
#pragma once

#include <string>
#include <vector>

#include "../WorldObjTemplBase/PartsTestWorld.h"
#include "Engine/World/IEffectMaterials.h"
#include "Engine/World/Networkable.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldObjTemplVehicle();
IModule* createModule_Engine_WorldObjTemplNetwork();
IModule* createModule_Engine_WorldObjTemplLod();
} // namespace tovi::kov2

namespace halvo::test {

// A patch that counts its starts and stops and knows whether it plays.
class RecordingPatch final : public SoundPatch {
public:
    void start() override
    {
        ++starts;
        playing = true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    int starts = 0;
    int stops = 0;
    bool playing = false;
};

// A sound object with one container of two patches; it keeps what it was told.
class TwoPatchSound final : public SoundObject, public SoundContainer {
public:
    void addScript(SoundScript*) override {}
    void attach(IObject*) override {}
    void start() override
    {
        ++starts;
        playing = true;
    }
    void stop() override { playing = false; }
    void restart() override {}
    void setParameter(int32_t index, float value) override
    {
        if (index >= 0 && index < 2)
            parameters[index] = value;
    }
    void attachToListener() override {}
    SoundContainer* getContainer(int32_t index) override { return index == 0 ? this : nullptr; }
    SoundPatch* getPatch(int32_t index) override { return index >= 0 && index < 2 ? &patches[index] : nullptr; }

    RecordingPatch patches[2];
    float parameters[2] = {0.0f, 0.0f};
    int starts = 0;
    bool playing = false;
};

// An effect bundle as the effects will make it: a plain object remembering
// whether it was started, under a template that lists materials.
class EffectStandIn final : public PlayerObject {
public:
    using PlayerObject::PlayerObject;
    void handleEvent(int32_t type, const void*) override
    {
        if (type == c_effectEventStart)
            running = true;
        else if (type == c_effectEventStop)
            running = false;
    }
    bool running = true;

protected:
    ~EffectStandIn() override = default;
};

class EffectTemplateStandIn final : public SimpleObjectTemplate, public IEffectMaterialList {
public:
    static constexpr uint32_t c_classId = c_templateClassEffectBundle;

    int addRef() override { return SimpleObjectTemplate::addRef(); }
    int release() override { return SimpleObjectTemplate::release(); }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IEffectMaterialList::c_iid)
            return static_cast<IEffectMaterialList*>(this);
        return SimpleObjectTemplate::queryInterface(iid);
    }
    IObject* createObject() override { return new EffectStandIn(this); }
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override
    {
        return classId == c_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
    }
    int32_t getMaterialCount() override { return static_cast<int32_t>(materials.size()); }
    int32_t getMaterial(int32_t index) override { return materials[static_cast<size_t>(index)]; }

    std::vector<int32_t> materials;
};

class EffectStandInModule : public Module {
public:
    EffectStandInModule() : Module("TestEffectStandIn") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(EffectTemplateStandIn::c_classId, "test.EffectTemplate",
                             createClassInstance<EffectTemplateStandIn>);
    }
};

class VehicleTestWorld : public PartsTestWorld {
public:
    VehicleTestWorld()
        : PartsTestWorld({createModule_Engine_WorldObjTemplVehicle(), createModule_Engine_WorldObjTemplNetwork(),
                          createModule_Engine_WorldObjTemplLod(), new EffectStandInModule()})
    {
        objectTemplateManager->registerTemplateClass(EffectTemplateStandIn::c_classId, "Effect");
        networkableInfoManager = new NetworkableInfoManager();
    }
    ~VehicleTestWorld()
    {
        setSoundObjectMaker(nullptr);
        setSoundScriptLoader(nullptr);
        networkableInfoManager->release();
        networkableInfoManager = nullptr;
    }

    // The first object below (depth first, the object itself included) of the class.
    template <class T>
    static T* find(IObject* object)
    {
        if (object == nullptr)
            return nullptr;
        if (auto* found = dynamic_cast<T*>(object))
            return found;
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            if (T* found = find<T>(child))
                return found;
        return nullptr;
    }

    // A box geometry from min to max on the object.
    static void giveBox(IObject* object, const Vec3& min, const Vec3& max)
    {
        auto* geometry = new BoxGeometry(min, max);
        object->setComponent(c_iidGeometry, geometry->asComponent());
        geometry->release();
    }

    // Objects of templates that load a sound script get a TwoPatchSound.
    static void useTwoPatchSounds()
    {
        setSoundScriptLoader([](const std::string&) -> SoundScript* { return new SoundScript(); });
        setSoundObjectMaker([]() -> SoundObject* { return new TwoPatchSound(); });
    }

    // A new info named like the template, with the mode, named by the template.
    static void network(IObjectTemplate* objectTemplate, PredictionMode mode = PMLinear)
    {
        INetworkableInfo* info = networkableInfoManager->createNewInfo(objectTemplate->getName());
        if (info != nullptr)
            info->setPredictionMode(mode);
        objectTemplate->setNetworkableInfo(objectTemplate->getName());
    }
};

} // namespace halvo::test
