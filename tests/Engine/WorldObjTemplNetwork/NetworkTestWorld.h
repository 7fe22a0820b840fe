/*
 * A world for the networkable tests: the template world with physics, the
 * armor of the material system and the networkable module. The info
 * manager is made here, as the Io module that declares it is not part of
 * this registry, and so is a fresh network manager, as at start-up.
 *
 *     NetworkTestWorld world;
 *     IObjectTemplate* t = world.networked("Crate", {"ObjectTemplate.hasMobilePhysics 1"}, PMLinear);
 *     SimpleObject* server = world.place(t, Vec3(0, 50, 0));
 */
#pragma once

#include <string>
#include <vector>

#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "../WorldPhysics/PhysicsWorld.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"
#include "Engine/WorldObjTemplNetwork/SimpleObjectNetworkable.h"

namespace tovi::kov2 {
IModule* createModule_TWMaterialSystem();
IModule* createModule_Engine_WorldObjTemplNetwork();
} // namespace tovi::kov2

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

class NetworkTestWorld {
public:
    NetworkTestWorld()
    {
        networkableInfoManager = new NetworkableInfoManager();
        io::networkManager = new io::NetworkManager();
    }
    ~NetworkTestWorld()
    {
        // Networkables hold their infos; the world goes after the manager.
        networkableInfoManager->release();
        networkableInfoManager = nullptr;
        delete io::networkManager;
        io::networkManager = nullptr;
    }
    NetworkTestWorld(const NetworkTestWorld&) = delete;
    NetworkTestWorld& operator=(const NetworkTestWorld&) = delete;

    // A SimpleObject template with the lines run on it, naming a new info
    // of the template's name with the mode.
    static SimpleObjectTemplate* networked(const std::string& name, const std::vector<std::string>& lines,
                                           PredictionMode mode = PMLinear)
    {
        INetworkableInfo* info = networkableInfoManager->createNewInfo(name);
        if (info != nullptr)
            info->setPredictionMode(mode);
        SimpleObjectTemplate* t = TemplateTestWorld::simple(name);
        for (const std::string& line : lines)
            TemplateTestWorld::run(line);
        t->setNetworkableInfo(name);
        return t;
    }

    static SimpleObject* place(IObjectTemplate* objectTemplate, const Vec3& position)
    {
        auto* object = dynamic_cast<SimpleObject*>(objectTemplate->createObject());
        if (object != nullptr) {
            object->setAbsolutePosition(position);
            object->init();
        }
        return object;
    }

    static SimpleObjectNetworkable* networkableOf(IObject* object)
    {
        return dynamic_cast<SimpleObjectNetworkable*>(world::networkableOf(object));
    }

    // A copy of the object as a client makes it from the server's message.
    static SimpleObject* clientCopy(IObjectTemplate* objectTemplate, const Vec3& position = Vec3(0, -100, 0))
    {
        SimpleObject* copy = place(objectTemplate, position);
        if (SimpleObjectNetworkable* n = networkableOf(copy)) {
            n->setAuthority(false);
            n->setKeepLocalValues(false);
        }
        return copy;
    }

    // The written bits as a stream that reads them from the start.
    static void toReader(const BitStream& written, BitStream& reader)
    {
        reader.reset();
        reader.setData(written.getData(), written.getSizeInBytes());
        reader.seek(0);
        reader.setMode(BitStream::c_modeRead);
    }

private:
    TemplateTestWorld m_world{
        {createModule_Engine_WorldPhysics(), createModule_TWMaterialSystem(), createModule_Engine_WorldObjTemplNetwork()},
        new ScanningCullerModule()};
};

} // namespace halvo::test
