// The input of the networkable state fuzz target, shared with the seed writer:
//
//   u8 setup: bit 0 a baseline record, bit 1 32-bit rotation components,
//             bit 2 the first state applies at once, bits 3-4 the info's
//             prediction mode, bit 5 the copy keeps its local values,
//             bit 6 predict holds the node at rest, bit 7 a vehicle part
//             reads instead of the crate;
//   with bit 7: u8 part (PartKind, modulo 9);
//   f32 first time stamp, f32 stamp step, f32 prediction time (ms);
//   with a baseline: u16 record position, 1,024 record bytes;
//   the rest: the packet, read as one state after another.
//
// The world is one mobile, armored, networked crate on the "server" and a
// client copy made for each input, or a copy of a networked turret, free
// camera, engine, wheel spring, soldier, placed projectile, fire arm, control
// point or timer objective (the soldier's
// reads take the input's baseline record). Bytes missing at the end read as 0.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BitStreamInput.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"
#include "Engine/WorldObjTemplNetwork/BundleNetworkables.h"
#include "Engine/WorldObjTemplNetwork/SimpleObjectNetworkable.h"
#include "Engine/WorldObjTemplNetwork/VehicleNetworkables.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/Item.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
IModule* createModule_Engine_World();
IModule* createModule_Engine_WorldObject();
IModule* createModule_Engine_WorldObjTemplBase();
IModule* createModule_Engine_WorldPhysics();
IModule* createModule_TWMaterialSystem();
IModule* createModule_Engine_WorldObjTemplNetwork();
IModule* createModule_Engine_WorldObjTemplVehicle();
IModule* createModule_Engine_BoneAnimation();
IModule* createModule_WorldObjTemplTW();
} // namespace tovi::kov2

namespace halvo::fuzz {

enum NetworkableSetup : uint8_t {
    NSBaseline = 0x01,
    NSFullRotation = 0x02,
    NSApplyNow = 0x04,
    NSModeShift = 3,
    NSKeepLocal = 0x20,
    NSForceRest = 0x40,
    NSPart = 0x80,
};

// The vehicle part a part input reads into.
enum PartKind : uint8_t {
    PKTurret = 0,
    PKCamera = 1,
    PKEngine = 2,
    PKSpring = 3,
    PKSoldier = 4,
    PKProjectile = 5,
    PKFireArms = 6,
    PKItem = 7,
    PKKit = 8,
    PKControlPoint = 9,
    PKObjective = 10,
};
constexpr uint8_t c_partKinds = 11;

// The modules an object with physics, armor and a networkable needs, started
// once for the process; the crate template and its info.
class NetworkableWorld {
public:
    static NetworkableWorld& instance()
    {
        static NetworkableWorld world;
        return world;
    }

    tovi::kov2::world::IObjectTemplate* crate() const { return m_crate; }
    tovi::kov2::world::INetworkableInfo* info() const { return m_info; }

    tovi::kov2::world::SimpleObject* place(const tovi::kov2::Vec3& at) const { return placeOf(m_crate, at); }

    // A new object of the part's template (a car for the spring), placed; its networkable is the part's.
    tovi::kov2::world::SimpleObject* placePart(PartKind kind, const tovi::kov2::Vec3& at) const
    {
        return placeOf(m_parts[kind % c_partKinds], at);
    }
    // The object of the part that carries the networkable: the car's wheel for the spring.
    static tovi::kov2::world::IObject* partObject(PartKind kind, tovi::kov2::world::IObject* placed)
    {
        return kind == PKSpring && placed != nullptr ? placed->getFirstChild() : placed;
    }

    static tovi::kov2::world::SimpleObject* placeOf(tovi::kov2::world::IObjectTemplate* t, const tovi::kov2::Vec3& at)
    {
        auto* object = dynamic_cast<tovi::kov2::world::SimpleObject*>(t->createObject());
        if (object != nullptr) {
            object->setAbsolutePosition(at);
            object->init();
        }
        return object;
    }

    static tovi::kov2::world::SimpleObjectNetworkable* networkableOf(tovi::kov2::world::IObject* object)
    {
        return dynamic_cast<tovi::kov2::world::SimpleObjectNetworkable*>(tovi::kov2::world::networkableOf(object));
    }

private:
    NetworkableWorld()
    {
        using namespace tovi::kov2;
        // The core module for its pool classes only: its init would set up the allocator.
        classManager->registerModule(createModule_Engine_Core());
        IModule* modules[] = {createModule_Engine_World(),        createModule_Engine_WorldObject(),
                              createModule_Engine_WorldObjTemplBase(), createModule_Engine_WorldPhysics(),
                              createModule_TWMaterialSystem(),    createModule_Engine_WorldObjTemplNetwork(),
                              createModule_Engine_WorldObjTemplVehicle(), createModule_Engine_BoneAnimation(),
                              createModule_WorldObjTemplTW()};
        for (IModule* module : modules)
            classManager->registerModule(module);
        classManager->createSingletons();
        for (IModule* module : modules)
            module->init();
        // Declared by the Io module, which this world leaves out.
        world::networkableInfoManager = new world::NetworkableInfoManager();
        m_info = world::networkableInfoManager->createNewInfo("FuzzCrate");
        world::objectTemplateManager->createTemplateByClassName("SimpleObject", "FuzzCrate");
        for (const char* line : {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasArmor 1",
                                 "ObjectTemplate.maxHitPoints 100", "ObjectTemplate.hitPoints 100",
                                 "ObjectTemplate.networkableInfo FuzzCrate"}) {
            std::string result;
            io::mainConsole->executeLine(line, result, c_totalAccess);
        }
        m_crate = world::objectTemplateManager->getTemplateByName("FuzzCrate");
        // The parts: three mapped axes (roll without speed), remembered input;
        // a camera; an engine of three gears with lever limits; a wheel on a car.
        const std::vector<std::vector<std::string>> parts = {
            {"RotationalBundle FuzzTurret", "ObjectTemplate.setInputToYaw 3", "ObjectTemplate.setInputToPitch 4",
             "ObjectTemplate.setInputToRoll 5", "ObjectTemplate.setMaxSpeed 30/20/0",
             "ObjectTemplate.rememberExcessInput 1"},
            {"FreeCamera FuzzCamera"},
            {"Engine FuzzEngine", "ObjectTemplate.numberOfGears 3", "ObjectTemplate.setMaxRotation 20/0/1",
             "ObjectTemplate.setMinRotation -20/0/-1"},
            {"Spring FuzzWheel"},
            {"TWSoldier FuzzSoldier", "ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasArmor 1",
             "ObjectTemplate.maxHitPoints 100", "ObjectTemplate.hitPoints 100",
             "ObjectTemplate.setTurnLeftRightAngle -90 90", "ObjectTemplate.setPointUpDownAngle 60 -45"},
            {"Projectile FuzzMine", "ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.damageType 3"},
            {"FireArms FuzzGun", "ObjectTemplate.magSize 30", "ObjectTemplate.numOfMag 3"},
            {"Item FuzzItem", "ObjectTemplate.teamChange 1"},
            {"Kit FuzzKit", "ObjectTemplate.teamChange 1", "ObjectTemplate.addTemplate FuzzItem"},
            {"ControlPoint FuzzPoint"},
            {"TimerObjectiveTemplate FuzzObjective", "ObjectTemplate.timeLimit 10"},
        };
        for (const std::vector<std::string>& lines : parts) {
            std::string result;
            io::mainConsole->executeLine("ObjectTemplate.create " + lines[0], result, c_totalAccess);
            for (size_t i = 1; i < lines.size(); ++i)
                io::mainConsole->executeLine(lines[i], result, c_totalAccess);
            std::string name = lines[0].substr(lines[0].find(' ') + 1);
            m_infos.push_back(world::networkableInfoManager->createNewInfo(name));
            io::mainConsole->executeLine("ObjectTemplate.networkableInfo " + name, result, c_totalAccess);
            m_parts.push_back(world::objectTemplateManager->getTemplateByName(name));
        }
        std::string result;
        io::mainConsole->executeLine("ObjectTemplate.create Bundle FuzzCar", result, c_totalAccess);
        io::mainConsole->executeLine("ObjectTemplate.addTemplate FuzzWheel", result, c_totalAccess);
        io::mainConsole->executeLine("ObjectTemplate.setPosition 1/-0.5/2", result, c_totalAccess);
        m_parts[PKSpring] = world::objectTemplateManager->getTemplateByName("FuzzCar");
    }

public:
    tovi::kov2::world::INetworkableInfo* partInfo(PartKind kind) const { return m_infos[kind % c_partKinds]; }

private:
    tovi::kov2::world::IObjectTemplate* m_crate = nullptr;
    tovi::kov2::world::INetworkableInfo* m_info = nullptr;
    std::vector<tovi::kov2::world::IObjectTemplate*> m_parts;
    std::vector<tovi::kov2::world::INetworkableInfo*> m_infos;
};

// One input: the setup, the stamps, the record (when the setup asks for
// one) and the packet.
inline std::string networkableInput(uint8_t setup, float stamp, float step, float predictAt,
                                    const tovi::kov2::world::BaselineRecord* record, const tovi::kov2::BitStream& packet,
                                    uint8_t part = 0)
{
    InputWriter in;
    in.u8(setup);
    if ((setup & NSPart) != 0)
        in.u8(part);
    in.f32(stamp).f32(step).f32(predictAt);
    if ((setup & NSBaseline) != 0) {
        in.u16(record->position);
        in.bytes(record->data, sizeof(record->data));
    }
    in.bytes(packet.getData(), packet.getSizeInBytes());
    return in.str();
}

// Seeds of the parts: what each part's networkable writes of a few
// changing states, and the same cut short.
inline void addPartSeeds(std::vector<std::pair<std::string, std::string>>& seeds)
{
    using namespace tovi::kov2;
    using namespace tovi::kov2::world;
    NetworkableWorld& world = NetworkableWorld::instance();
    const char* const names[c_partKinds] = {"turret",   "camera", "engine", "spring",       "soldier",  "projectile",
                                                "firearms", "item",   "kit",    "controlpoint", "objective"};
    for (uint8_t kind = 0; kind < c_partKinds; ++kind) {
        SimpleObject* placed = world.placePart(PartKind(kind), Vec3(3.0f, 12.0f, -4.0f));
        IObject* object = NetworkableWorld::partObject(PartKind(kind), placed);
        Networkable* n = world::networkableOf(object);
        BitStream packet(1024);
        for (int i = 0; i < 4; ++i) {
            if (auto* bundle = dynamic_cast<RotationalBundle*>(object)) {
                bundle->rotationState().rotation = Vec3(50.0f * float(i), -20.0f, 7.0f);
                bundle->rotationState().rotationSpeed = Vec3(10.0f * float(i), 5.0f, 0.0f);
                bundle->rotationState().excessInput = Vec3(0.0f, 3.0f * float(i), 0.0f);
            }
            if (auto* engine = dynamic_cast<Engine*>(object)) {
                engine->setRunning(i % 2 == 0);
                engine->rotationState().rotation = Vec3(-5.0f * float(i), 0.0f, 0.3f * float(i));
                if (EnginePhysicsNode* node = engine->engineNode()) {
                    node->m_rpm = 0.3f * float(i);
                    node->m_gear = 1 + i % 3;
                    node->m_steer = -0.2f;
                }
            }
            if (kind == PKCamera || kind == PKSpring)
                object->setPosition(Vec3(0.5f * float(i), 1.0f, -0.25f * float(i)));
            if (auto* soldier = dynamic_cast<TWSoldier*>(object)) {
                soldier->setAbsolutePosition(Vec3(3.0f + float(i), 12.0f, -4.0f));
                soldier->setLookAngles(-10.0f * float(i), 20.0f * float(i));
                soldier->setStateBytes(int8_t(30 * i), int8_t(-20 * i));
                soldier->setNetworkFlags(uint16_t(0x41 << i));
                soldier->setSelectionValue(uint8_t(i));
            }
            if (auto* projectile = dynamic_cast<Projectile*>(object)) {
                projectile->launch();
                projectile->setOwnerPlayer(i);
                projectile->setStartPosition(Vec3(1.0f, 2.0f, float(i)));
                if (i == 3)
                    projectile->detonate();
            }
            if (auto* gun = dynamic_cast<FireArms*>(object))
                gun->getMagazines() = std::vector<int32_t>(size_t(3 - i % 3), 30 - 7 * i);
            if (auto* item = dynamic_cast<Item*>(object)) {
                item->setAbsolutePosition(Vec3(3.0f + float(i), 12.0f, -4.0f * float(i)));
                item->setOwnerId(i == 3 ? 255 : i - 1);
                item->setItemTeam(i == 3 ? 7 : i - 1);
                item->setItemType(i);
                if (i % 2 == 0)
                    item->hide();
                else
                    item->show();
            }
            if (auto* point = dynamic_cast<ControlPoint*>(object)) {
                point->setControlTeam(i - 1);
                point->setGroupsOnFlag(i % 2 == 1);
            }
            if (kind == PKObjective)
                object->setAbsolutePosition(Vec3(3.0f, 12.0f + float(i), -4.0f));
            n->sampleState(nullptr);
            n->writeState(&packet, nullptr, 0xFFFFFFFF, 3, true);
        }
        BitStream cut(1024);
        cut.writeBits(packet.getData(), packet.getBitPosition() > 24 ? packet.getBitPosition() - 24 : 0);
        uint8_t setup = uint8_t(NSPart | NSApplyNow | (PMLinear << NSModeShift));
        std::string name = names[kind];
        seeds.emplace_back("part_" + name, networkableInput(setup, 0.0f, 50.0f, 120.0f, nullptr, packet, kind));
        seeds.emplace_back("part_" + name + "_cut", networkableInput(setup, 0.0f, 50.0f, 120.0f, nullptr, cut, kind));
        placed->destroy();
    }
}

// Seeds: states the server's networkable writes of the crate at rest, moving,
// turning, damaged and with its networked byte set, with and without a
// baseline, in every prediction mode; one cut short. {file name, input}.
inline std::vector<std::pair<std::string, std::string>> networkableSeeds()
{
    using namespace tovi::kov2;
    using namespace tovi::kov2::world;
    NetworkableWorld& world = NetworkableWorld::instance();
    std::vector<std::pair<std::string, std::string>> seeds;

    struct Seed {
        const char* name;
        uint8_t setup;
        int states;
        uint32_t mask;
        float predictAt;
        uint32_t cutBytes;
    };
    const uint8_t linear = PMLinear << NSModeShift;
    const uint8_t cubic = PMCubic << NSModeShift;
    const uint8_t physics = PMUsePhysics << NSModeShift;
    const Seed table[] = {
        {"full_state", NSFullRotation | NSApplyNow | linear, 1, 0x7ff, 150.0f, 0},
        {"ghost_updates", linear, 5, SimpleObjectNetworkable::c_updateMask, 180.0f, 0},
        {"cubic_updates", cubic, 8, SimpleObjectNetworkable::c_updateMask, 250.0f, 0},
        {"baseline", NSBaseline | NSFullRotation, 1, 0x7ff, 100.0f, 0},
        {"physics_motion", physics | NSKeepLocal | NSForceRest, 3, 0x7ff, 90.0f, 0},
        {"nothing_changed", linear, 4, 0, 2000.0f, 0},
        {"cut_short", NSFullRotation | linear, 2, 0x7ff, 100.0f, 20},
    };
    for (const Seed& seed : table) {
        SimpleObject* server = world.place(Vec3(12.0f, 40.0f, -7.0f));
        SimpleObjectNetworkable* n = NetworkableWorld::networkableOf(server);
        BaselineRecord record{};
        if ((seed.setup & NSBaseline) != 0) {
            n->sampleState(nullptr);
            n->writeBaseline(&record);
            record.position = 0;
        }
        BitStream packet(2048);
        for (int i = 0; i < seed.states; ++i) {
            Mat4 m = server->getAbsoluteMatrix();
            m.setRotationYawPitchRoll(Vec3(15.0f * float(i), 5.0f, 0.0f));
            m.setRow(3, Vec3(12.0f + 0.7f * float(i), 40.0f - 0.2f * float(i * i), -7.0f));
            server->setAbsoluteMatrix(m);
            IPhysicsNode* node = physicsNodeOf(server);
            node->setVelocity(Vec3(0.7f * float(i), -3.0f, 0.25f));
            node->setRotationalVelocity(Vec3(0.0f, 0.5f * float(i), 0.0f));
            if (auto* armor = static_cast<IArmor*>(server->getComponent(c_iidArmor, c_iidArmor)))
                armor->setHitPoints(100.0f - 7.0f * float(i));
            server->setNetworkedByte(uint8_t(i));
            n->sampleState(nullptr);
            n->writeState(&packet, (seed.setup & NSBaseline) != 0 ? &record : nullptr, seed.mask, 3,
                          (seed.setup & NSFullRotation) != 0);
            record.position = 0;
        }
        BitStream cut(2048);
        uint32_t bytes = packet.getSizeInBytes() - std::min(seed.cutBytes, packet.getSizeInBytes());
        cut.writeBits(packet.getData(), bytes * 8);
        seeds.emplace_back(seed.name, networkableInput(seed.setup, 0.0f, 33.333f, seed.predictAt, &record, cut));
        server->destroy();
    }
    addPartSeeds(seeds);
    return seeds;
}

} // namespace halvo::fuzz
