// The input of the ghost part fuzz target, shared with the seed writer: a
// series of parts, each a u16 length (little-endian) and that many bytes,
// read one after another by the client's ghost manager.
//
// The world (GhostWorld) is the same on both sides: a two-part networkable
// under network id 601 and an object under the manager's first automatic
// id (513), the client's control object.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "TWMultiPlayer/GhostManager.h"
#include "tests/support/NetworkDoubles.h"

namespace halvo::fuzz {

// Two state parts behind presence bits: a 16-bit and an 8-bit value.
class TwoPartNetworkable final : public tovi::kov2::world::Networkable {
public:
    explicit TwoPartNetworkable(tovi::kov2::world::INetworkableInfo* info) { setInfo(info); }
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* memory) { ::operator delete(memory); }

    int addRef() override { return ++m_refs; }
    int release() override
    {
        const int count = --m_refs;
        if (count <= 0)
            delete this;
        return count;
    }
    IBase* queryInterface(uint32_t iid) override { return iid == IBase::c_iid || iid == c_iid ? this : nullptr; }
    bool setObject(tovi::kov2::world::IObject* object) override
    {
        m_object = object;
        return true;
    }
    bool writeState(tovi::kov2::BitStream* stream, tovi::kov2::world::BaselineRecord*, uint32_t mask, int32_t,
                    bool) override
    {
        bool ok = stream->writeBool((mask & 1u) != 0) && ((mask & 1u) == 0 || stream->writeUInt(value, 16));
        ok = ok && stream->writeBool((mask & 2u) != 0) && ((mask & 2u) == 0 || stream->writeUInt(value & 0xFF, 8));
        if (!ok)
            stream->clearError();
        return ok;
    }
    void readState(tovi::kov2::BitStream* stream, float, bool, tovi::kov2::world::BaselineRecord*, bool) override
    {
        if (stream->readBool())
            value = uint16_t(stream->readUInt(16));
        if (stream->readBool())
            stream->readUInt(8);
    }

    uint16_t value = 0;

private:
    ~TwoPartNetworkable() override = default;
    int m_refs = 1;
};

struct GhostWorld {
    static constexpr uint16_t c_partsId = 601;

    GhostWorld() : previous(tovi::kov2::io::networkManager)
    {
        tovi::kov2::io::networkManager = &manager;
        parts = new TwoPartNetworkable(&info);
        manager.addNetworkable(parts, c_partsId);
        halvo::test::NetObject* object = world.object(world.templ(1234, "Soldier"), world.info("Soldier"));
        object->setAbsolutePosition(tovi::kov2::Vec3(4.0f, 1.0f, -9.0f));
        controlId = manager.addObject(object);
    }
    ~GhostWorld()
    {
        manager.reset();
        parts->release();
        tovi::kov2::io::networkManager = previous;
    }
    GhostWorld(const GhostWorld&) = delete;
    GhostWorld& operator=(const GhostWorld&) = delete;

    tovi::kov2::io::NetworkManager manager;
    tovi::kov2::io::NetworkManager* previous;
    halvo::test::NetInfo info{"Parts"};
    halvo::test::NetWorld world;
    TwoPartNetworkable* parts = nullptr;
    uint16_t controlId = 0;
};

inline void addGhostPart(std::string& input, const tovi::kov2::BitStream& part)
{
    const uint32_t size = part.getSizeInBytes();
    input.push_back(char(size & 0xFF));
    input.push_back(char(size >> 8));
    input.append(reinterpret_cast<const char*>(part.getData()), size);
}

// What the server's ghost manager writes over a few updates: ghosts, a
// deletion, full and delta corrections.
inline std::vector<std::pair<std::string, std::string>> ghostSeeds()
{
    using namespace tovi::tw;
    GhostWorld world;
    tovi::kov2::RefPtr<GhostManager> server(new GhostManager());
    server->addGhost(world.manager.getDescriptor(GhostWorld::c_partsId), 1.0f, false);
    server->addGhost(world.manager.getDescriptor(world.controlId), -1.0f, false);
    server->forceInScope(world.controlId);
    std::string input;
    for (uint32_t tick = 1; tick <= 6; ++tick) {
        world.parts->value = uint16_t(tick * 1000);
        StateMaskSet changed;
        changed.count = 1;
        changed.words[0] = 1;
        server->addStateMasks({{world.manager.getDescriptor(GhostWorld::c_partsId), changed}});
        if (tick == 5)
            server->markDeleted(GhostWorld::c_partsId);
        server->setControlObject(int32_t(tick), world.controlId);
        server->update(tick);
        tovi::kov2::BitStream out(1400);
        PacketStatus status;
        if (server->write(out, status, 0) > 0) {
            addGhostPart(input, out);
            server->handlePacketStatus(status, 1);
        }
    }
    return {{"updates_and_corrections", input}};
}

} // namespace halvo::fuzz
