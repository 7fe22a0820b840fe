// Ghost scheduling: 1,000 crate ghosts, all dirty at every packet, with
// random priorities; the ghost manager's update and write of 40 entries per
// packet over 1,000 packets, beside a peer that keeps the same records in a
// vector, std::partial_sorts them by accumulated priority and writes the top
// 40 with the same entry format and the same state writer. Both produce the
// same bits, checked before timing (goal: ours takes at most 1.2 times the
// peer's time, a ratio of at least 0.83).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/Networkable.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/IStreamManager.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int c_crates = 1000;
constexpr int c_packets = 1000;
constexpr uint32_t c_perPacket = 40;
constexpr uint32_t c_packetBytes = 1400;

// A crate's replicated state: its position, each axis a part.
class CrateNetworkable final : public world::Networkable {
public:
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* memory) { ::operator delete(memory); }
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override { return iid == IBase::c_iid || iid == c_iid ? this : nullptr; }
    bool setObject(world::IObject*) override { return true; }
    bool writeState(BitStream* stream, world::BaselineRecord*, uint32_t mask, int32_t, bool) override
    {
        bool ok = true;
        for (int axis = 0; axis < 3 && ok; ++axis)
            ok = stream->writeBool((mask >> axis & 1u) != 0) && ((mask >> axis & 1u) == 0 || stream->writeBits(&position[axis], 32));
        if (!ok)
            stream->clearError();
        return ok;
    }
    void readState(BitStream*, float, bool, world::BaselineRecord*, bool) override {}

    float position[3] = {};
};

struct World {
    io::NetworkManager manager;
    std::vector<CrateNetworkable> crates{size_t(c_crates)};
    std::vector<io::NetworkableDescriptor*> descriptors;
    std::vector<float> priorities;

    World()
    {
        io::networkManager = &manager;
        std::mt19937 random(56);
        std::uniform_real_distribution<float> priority(0.05f, 3.0f), coordinate(-500.0f, 500.0f);
        for (int i = 0; i < c_crates; ++i) {
            for (float& p : crates[size_t(i)].position)
                p = coordinate(random);
            crates[size_t(i)].setBasePriority(1.0f);
            const uint16_t id = manager.addNetworkable(&crates[size_t(i)], uint16_t(600 + i));
            descriptors.push_back(manager.getDescriptor(id));
            priorities.push_back(priority(random));
        }
    }
};

// Kept for the whole run: the descriptors point at the crates.
World& world()
{
    static World* w = new World();
    return *w;
}

StateMaskSet dirty()
{
    StateMaskSet set;
    set.count = 1;
    set.words[0] = 0x7;
    return set;
}

// The ghost manager with every crate ghosted at its priority; the first
// update turns the creation boost into the crate's own priority.
RefPtr<GhostManager> makeOurs()
{
    World& w = world();
    RefPtr<GhostManager> ghosts(new GhostManager());
    for (int i = 0; i < c_crates; ++i)
        ghosts->addGhost(w.descriptors[size_t(i)], w.priorities[size_t(i)], false);
    for (int i = 0; i < c_crates; ++i)
        ghosts->addGhost(w.descriptors[size_t(i)], w.priorities[size_t(i)], false);
    return ghosts;
}

std::vector<std::pair<io::NetworkableDescriptor*, StateMaskSet>> allDirty()
{
    std::vector<std::pair<io::NetworkableDescriptor*, StateMaskSet>> list;
    for (io::NetworkableDescriptor* d : world().descriptors)
        list.emplace_back(d, dirty());
    return list;
}

void ourPacket(GhostManager& ghosts, const std::vector<std::pair<io::NetworkableDescriptor*, StateMaskSet>>& changed,
               uint32_t tick, BitStream& out)
{
    out.reset();
    out.setMode(BitStream::c_modeWrite);
    ghosts.addStateMasks(changed);
    ghosts.update(tick);
    PacketStatus status;
    ghosts.write(out, status, 0);
    ghosts.handlePacketStatus(status, 1);
}

// The peer: the same records, sorted instead of heaped.
struct PeerGhost {
    io::NetworkableDescriptor* descriptor;
    float priority;
    float accumulated = 0.0f;
    uint32_t mask = 0;
};

struct Peer {
    std::vector<PeerGhost> ghosts;
    std::vector<PeerGhost*> queue;

    Peer()
    {
        World& w = world();
        for (int i = 0; i < c_crates; ++i)
            ghosts.push_back({w.descriptors[size_t(i)], w.priorities[size_t(i)]});
    }

    void packet(uint32_t tick, BitStream& out)
    {
        out.reset();
        out.setMode(BitStream::c_modeWrite);
        queue.clear();
        for (PeerGhost& g : ghosts) {
            g.mask |= 0x7;
            g.accumulated += g.priority;
            queue.push_back(&g);
        }
        const size_t n = std::min<size_t>(c_perPacket, queue.size());
        std::partial_sort(queue.begin(), queue.begin() + long(n), queue.end(),
                          [](const PeerGhost* a, const PeerGhost* b) { return a->accumulated > b->accumulated; });
        out.writeUInt(tick, 32);
        out.writeUInt(uint32_t(n), 8);
        out.writeBool(false);
        for (size_t i = 0; i < n; ++i) {
            PeerGhost& g = *queue[i];
            out.writeUInt(GhostManager::c_kindUpdate, 2);
            out.writeUInt(g.descriptor->id, 16);
            out.writeBool(false);
            BitStreamPosition sizeAt;
            out.getPosition(sizeAt);
            out.writeUInt(0, 11);
            const uint32_t start = out.getBitPosition();
            io::networkManager->writeDescriptor(&out, g.descriptor, &g.mask, 2, true);
            const uint32_t size = out.getBitPosition() - start;
            out.setWritePosition(sizeAt);
            out.writeUInt(size, 11);
            out.resetWritePosition();
            g.mask = 0;
            g.accumulated = 0.0f;
        }
    }
};

// Both sides over the same packets must write the same bytes.
void checkSameBits()
{
    RefPtr<GhostManager> ours = makeOurs();
    Peer peer;
    const auto changed = allDirty();
    BitStream a(c_packetBytes), b(c_packetBytes);
    for (uint32_t tick = 1; tick <= 50; ++tick) {
        ourPacket(*ours, changed, tick, a);
        peer.packet(tick, b);
        if (a.getSizeInBytes() != b.getSizeInBytes() ||
            !std::equal(a.getData(), a.getData() + a.getSizeInBytes(), b.getData())) {
            std::fprintf(stderr, "packet %u differs between the ghost manager and the peer\n", tick);
            std::exit(1);
        }
    }
}

void BM_GhostManager(benchmark::State& state)
{
    const auto changed = allDirty();
    BitStream out(c_packetBytes);
    for (auto _ : state) {
        RefPtr<GhostManager> ghosts = makeOurs();
        for (uint32_t tick = 1; tick <= uint32_t(c_packets); ++tick)
            ourPacket(*ghosts, changed, tick, out);
        benchmark::DoNotOptimize(out.getData());
    }
}

void BM_PartialSortPeer(benchmark::State& state)
{
    BitStream out(c_packetBytes);
    for (auto _ : state) {
        Peer peer;
        for (uint32_t tick = 1; tick <= uint32_t(c_packets); ++tick)
            peer.packet(tick, out);
        benchmark::DoNotOptimize(out.getData());
    }
}

BENCHMARK(BM_GhostManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_PartialSortPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    checkSameBits();
    return halvo::bench::runWithRatios(
        argc, argv, {{"ghost update + write, 1,000 ghosts x 1,000 packets", "BM_GhostManager", "BM_PartialSortPeer", 0.83}});
}
