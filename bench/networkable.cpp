// Networkable throughput: 2,000 mobile, armored crates sampled and written
// by their networkables as full states, and read by their client copies
// (applied at once), beside the same fields taken from the same objects and
// sent through raw bit stream calls (the peer; goal: the networkables reach
// at least half its rate).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplNetwork/SimpleObjectNetworkable.h"
#include "TWMainNewRend/EngineStart.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;

namespace {

// The benchmarks multiply their iterations by this count for the items processed, so it must match
// the number of crates each pass writes or reads.
constexpr int c_objectCount = 2000;
// Eleven set bits (0x7ff is 2047), which just fill the 11-bit field that rawWrite puts at the head
// of a crate's fields.
constexpr uint32_t c_allParts = 0x7ff;

// Both lists are filled in the same loop, so index i names a server crate and its client copy. The
// streams carry no object id; a state reaches the right copy because writing and reading walk the
// lists in the same order.
struct Crates {
    std::vector<SimpleObject*> servers;
    std::vector<SimpleObject*> clients;
};

// The position is set before init. The template must make a SimpleObject, since the cast's result
// is used straight away.
SimpleObject* place(IObjectTemplate* t, const Vec3& at)
{
    auto* object = dynamic_cast<SimpleObject*>(t->createObject());
    object->setAbsolutePosition(at);
    object->init();
    return object;
}

SimpleObjectNetworkable* simpleNetworkableOf(IObject* object)
{
    return dynamic_cast<SimpleObjectNetworkable*>(world::networkableOf(object));
}

// Relies on the template's hasArmor setting, which crates() turns on before it makes an object.
IArmor* armorOf(IObject* object) { return static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)); }

// The engine started once, with the crates in motion on the server and
// their copies on the client.
const Crates& crates()
{
    // The lambda runs on the first call and later calls return the same crates, so the benchmarks
    // call crates() ahead of their loops to keep the engine's start out of the measured time.
    static Crates c = [] {
        Crates r;
        registerEngineModules();
        // The order matters: the networkable info exists before the template refers to it by name,
        // and the ObjectTemplate settings name no template, so they follow the create line they
        // belong to.
        for (const char* line :
             {"NetworkableInfo.createNewInfo BenchCrate", "NetworkableInfo.setPredictionMode PMLinear",
              "ObjectTemplate.create SimpleObject BenchCrate", "ObjectTemplate.hasMobilePhysics 1",
              "ObjectTemplate.hasArmor 1", "ObjectTemplate.maxHitPoints 100", "ObjectTemplate.hitPoints 100",
              "ObjectTemplate.networkableInfo BenchCrate"}) {
            std::string result;
            io::mainConsole->executeLine(line, result, c_totalAccess);
        }
        IObjectTemplate* t = objectTemplateManager->getTemplateByName("BenchCrate");
        for (int i = 0; i < c_objectCount; ++i) {
            float f = float(i);
            // Spreads the crates so that their positions differ: crate 10 stands at (30, 50.1,
            // -10). The client copies start together at (0, -100, 0), away from what they are
            // about to read.
            SimpleObject* server = place(t, Vec3(f * 3.0f, 50.0f + f * 0.01f, -f));
            Mat4 m = server->getAbsoluteMatrix();
            m.setRotationYawPitchRoll(Vec3(f, f * 0.5f, 0.0f));
            server->setAbsoluteMatrix(m);
            IPhysicsNode* node = physicsNodeOf(server);
            node->setVelocity(Vec3(1.0f + f * 0.001f, -9.0f, 0.5f));
            node->setRotationalVelocity(Vec3(0.0f, 0.3f, 0.0f));
            // Runs from 0 to 99 and starts again at crate 100, which stays inside the template's
            // maximum of 100 and the range rawWrite sends.
            armorOf(server)->setHitPoints(float(i % 100));
            // Keeps the value in 0 to 3, the most that the raw calls' 2-bit field holds.
            server->setNetworkedByte(uint8_t(i & 3));
            r.servers.push_back(server);
            SimpleObject* client = place(t, Vec3(0.0f, -100.0f, 0.0f));
            simpleNetworkableOf(client)->setKeepLocalValues(false);
            r.clients.push_back(client);
        }
        return r;
    }();
    return c;
}

// ---- The networkables ----

void writeStates(BitStream& s)
{
    for (SimpleObject* server : crates().servers) {
        SimpleObjectNetworkable* n = simpleNetworkableOf(server);
        uint32_t mask = 0;
        // Sampling comes first so that the state written is the object's current one. The mask it
        // fills is not used: c_allParts asks for a full state whatever the sampling reports.
        n->sampleState(&mask);
        n->writeState(&s, nullptr, c_allParts, 3, false);
    }
}

void readStates(BitStream& s)
{
    // Stamps restart with every pass: the first client reads with 1, the last with 2000.
    float stamp = 0.0f;
    for (SimpleObject* client : crates().clients)
        simpleNetworkableOf(client)->readState(&s, stamp += 1.0f, true, nullptr, false);
}

// ---- The same fields through raw calls ----

void rawWrite(BitStream& s, SimpleObject* object)
{
    // The stream holds no field tags, so the order, bit counts and precisions here must equal
    // those in rawRead. A change to one side alone shifts or misreads the fields after it.
    const Mat4& m = getWorldMatrix(object);
    Quat q;
    q.fromMatrix(m);
    IPhysicsNode* node = physicsNodeOf(object);
    s.writeUInt(c_allParts, 11);
    s.writeVec3Relative(m.getTranslation(), 0.0005f);
    s.writeQuaternion(q, 16);
    s.writeVec3Near(node->getVelocity(), Vec3::zero(), 0.001f);
    s.writeVec3Near(node->getPositionalAcceleration(), Vec3::zero(), 0.0001f);
    s.writeVec3Near(node->getRotationalVelocity(), Vec3::zero(), 0.001f);
    s.writeVec3Near(node->getRotationalAcceleration(), Vec3::zero(), 0.0001f);
    s.writeVec3Near(node->getPositionalFriction(), Vec3::zero(), 0.0001f);
    s.writeVec3Near(node->getRotationalFriction(), Vec3::zero(), 0.0001f);
    s.writeBool(node->isAtRest());
    // Rounds up, so a fraction of a hit point such as 0.2 is sent as 1 and not as 0. The result
    // must lie in 0 to 100, the bounds the reader uses too.
    s.writeRange(uint32_t(std::ceil(armorOf(object)->getHitPoints())), 0, 100);
    s.writeUInt(object->getNetworkedByte(), 2);
}

void rawRead(BitStream& s, SimpleObject* object)
{
    // The mask is read just to move past its 11 bits; rawWrite sends all the fields, so there is
    // nothing to choose by it.
    s.readUInt(11);
    Vec3 position = s.readVec3Relative(0.0005f);
    Quat q = s.readQuaternion(16);
    Vec3 velocity = s.readVec3Near(Vec3::zero(), 0.001f);
    Vec3 acceleration = s.readVec3Near(Vec3::zero(), 0.0001f);
    Vec3 rotationalVelocity = s.readVec3Near(Vec3::zero(), 0.001f);
    Vec3 rotationalAcceleration = s.readVec3Near(Vec3::zero(), 0.0001f);
    Vec3 friction = s.readVec3Near(Vec3::zero(), 0.0001f);
    Vec3 rotationalFriction = s.readVec3Near(Vec3::zero(), 0.0001f);
    bool atRest = s.readBool();
    uint32_t hitPoints = s.readRange(0, 100);
    uint8_t networkedByte = uint8_t(s.readUInt(2));
    // The rotation fills the matrix first and the translation then goes into row 3, so the
    // conversion cannot overwrite the position.
    Mat4 m;
    q.toMatrix(m);
    m.setRow(3, position);
    setWorldMatrix(object, m);
    IPhysicsNode* node = physicsNodeOf(object);
    node->setVelocity(velocity);
    node->setPositionalAcceleration(acceleration);
    node->setRotationalVelocity(rotationalVelocity);
    node->setRotationalAcceleration(rotationalAcceleration);
    node->setPositionalFriction(friction);
    node->setRotationalFriction(rotationalFriction);
    if (atRest)
        node->setRestCounter(-1);
    else
        node->wakeUp();
    armorOf(object)->setHitPoints(float(hitPoints));
    object->setNetworkedByte(networkedByte);
}

std::vector<uint8_t>& buffer()
{
    // 131,072 bytes, about 65 for each of 2,000 crates. The benchmarks share this memory, and a
    // new stream over it writes from the start again.
    static std::vector<uint8_t> b(128 << 10); // room for 2,000 full states
    return b;
}

// The written states as a stream that reads them from the start.
void toReader(BitStream& written)
{
    uint32_t bits = written.getSizeInBits();
    written.seek(0);
    // Rounds up to keep a last, partly filled byte: 17 bits give 3 bytes, where plain division
    // would give 2.
    written.setSize((bits + 7) / 8);
    written.setMode(BitStream::c_modeRead);
}

void BM_NetworkableWrite(benchmark::State& state)
{
    crates();
    for (auto _ : state) {
        // A new stream for each pass begins at the buffer's start, so the passes overwrite one
        // another and don't run out of room.
        BitStream s(buffer().data(), uint32_t(buffer().size()));
        writeStates(s);
        benchmark::DoNotOptimize(s.getSizeInBits());
    }
    state.SetItemsProcessed(state.iterations() * c_objectCount);
}

void BM_RawWrite(benchmark::State& state)
{
    crates();
    for (auto _ : state) {
        BitStream s(buffer().data(), uint32_t(buffer().size()));
        for (SimpleObject* server : crates().servers)
            rawWrite(s, server);
        benchmark::DoNotOptimize(s.getSizeInBits());
    }
    state.SetItemsProcessed(state.iterations() * c_objectCount);
}

void BM_NetworkableRead(benchmark::State& state)
{
    crates();
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    // Written once, outside the measured loop; each pass then rewinds and reads the same bytes.
    writeStates(s);
    for (auto _ : state) {
        toReader(s);
        readStates(s);
    }
    state.SetItemsProcessed(state.iterations() * c_objectCount);
}

void BM_RawRead(benchmark::State& state)
{
    crates();
    // The raw stream needs its own writing pass, as the buffer may still hold what another
    // benchmark left there.
    BitStream s(buffer().data(), uint32_t(buffer().size()));
    for (SimpleObject* server : crates().servers)
        rawWrite(s, server);
    for (auto _ : state) {
        toReader(s);
        for (SimpleObject* client : crates().clients)
            rawRead(s, client);
    }
    state.SetItemsProcessed(state.iterations() * c_objectCount);
}

// The function names double as the benchmark names that main's table looks up, so renaming one
// means changing both. Real time makes the rates follow the wall clock.
BENCHMARK(BM_NetworkableWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_NetworkableRead)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Each row compares a networkable benchmark with its raw peer, and 0.5 is the goal: 4 million
    // crates a second against 10 million would be 0.4 and fall short.
    return halvo::bench::runWithRatios(
        argc, argv,
        {
            {"networkables/raw calls, sample and write", "BM_NetworkableWrite", "BM_RawWrite", 0.5},
            {"networkables/raw calls, read and apply", "BM_NetworkableRead", "BM_RawRead", 0.5},
        });
}
