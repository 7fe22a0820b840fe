// The ghost manager: ghost ids, scope and priorities on the server, the
// ghost part it writes most urgent first, what a lost packet gives back,
// and the client reading the part into the objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GhostManager.h"
#include "support/NetworkDoubles.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::NetInfo;

namespace {

// Two state parts: bit 0 a 16-bit value, bit 1 an 8-bit one, each behind a presence bit.
class PartsNetworkable final : public world::Networkable {
public:
    explicit PartsNetworkable(world::INetworkableInfo* info) { setInfo(info); }
    // Both operators go to the global heap, so the delete this in release() frees memory from the
    // same place that new took it.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* memory) { ::operator delete(memory); }

    int addRef() override { return ++m_refs; }
    int release() override
    {
        // The count is copied out first because m_refs no longer exists once the object has
        // deleted itself.
        const int count = --m_refs;
        if (count <= 0)
            delete this;
        return count;
    }
    // Hands out the pointer without adding a reference, so a caller that wants to keep it must
    // call addRef() itself.
    IBase* queryInterface(uint32_t iid) override { return iid == IBase::c_iid || iid == c_iid ? this : nullptr; }
    bool setObject(world::IObject* object) override
    {
        m_object = object;
        return true;
    }
    // A presence bit is written even for a part that isn't sent, so the reader stays in step. Both
    // parts take 1 + 16 + 1 + 8 = 26 bits, bit 0 alone takes 18 and an empty mask 2. Mask bits
    // above the second are ignored, which lets a full mask of 0xFFFFFFFF simply mean "everything".
    bool writeState(BitStream* stream, world::BaselineRecord*, uint32_t mask, int32_t, bool) override
    {
        bool ok = stream->writeBool((mask & 1u) != 0) && ((mask & 1u) == 0 || stream->writeUInt(value, 16));
        ok = ok && stream->writeBool((mask & 2u) != 0) && ((mask & 2u) == 0 || stream->writeUInt(extra, 8));
        // The stream's error is cleared and the failure is told by the return value alone, so the
        // caller can still use the stream after a state that didn't fit.
        if (!ok)
            stream->clearError();
        return ok;
    }
    // A part whose presence bit is clear keeps the value read before. The arguments are recorded
    // so that tests can check the time and the apply-now flag the ghost manager passed in.
    void readState(BitStream* stream, float timeMs, bool applyNow, world::BaselineRecord*, bool) override
    {
        if (stream->readBool())
            readValue = int32_t(stream->readUInt(16));
        if (stream->readBool())
            readExtra = int32_t(stream->readUInt(8));
        lastTimeMs = timeMs;
        lastApplyNow = applyNow;
        ++reads;
    }

    // Server and client ghost managers look objects up in the same network manager, so one object
    // plays both sides: value and extra are what the server writes, readValue and readExtra what
    // the client got. Keeping them apart is what lets a test see whether a state really travelled;
    // -1 means never read.
    uint16_t value = 0;
    uint8_t extra = 0;
    int32_t readValue = -1;
    int32_t readExtra = -1;
    float lastTimeMs = -1.0f;
    bool lastApplyNow = false;
    int reads = 0;

private:
    // Private, so that an instance can't live on the stack or be deleted from outside; it goes
    // through release().
    ~PartsNetworkable() override = default;
    // The first reference belongs to whoever called new. For objects made by add() that is the
    // fixture, which gives it up in its destructor.
    int m_refs = 1;
};

// A network manager of free-standing two-part networkables, ids 600 on.
class GhostFixture : public ::testing::Test {
protected:
    // The global manager is swapped for the fixture's own and the old one kept. Member
    // initialisers run before this body, so both ghost managers are built while the previous
    // global is still in place.
    GhostFixture() : m_previous(io::networkManager) { io::networkManager = &m_manager; }
    ~GhostFixture() override
    {
        // The fixture's own references keep the networkables alive while the manager is emptied;
        // they are given up only afterwards.
        m_manager.reset();
        for (PartsNetworkable* n : m_networkables)
            n->release();
        io::networkManager = m_previous;
    }

    // Makes a networkable, keeps the fixture's reference to it and registers it. The size is taken
    // after the push, so the first id asked for is 601, the second 602. The descriptor is looked
    // up by the id the manager returned, not by the one requested.
    io::NetworkableDescriptor* add(uint16_t value = 0)
    {
        auto* networkable = new PartsNetworkable(&m_info);
        networkable->value = value;
        m_networkables.push_back(networkable);
        const uint16_t id = m_manager.addNetworkable(networkable, uint16_t(600 + m_networkables.size()));
        return m_manager.getDescriptor(id);
    }
    PartsNetworkable* networkable(io::NetworkableDescriptor* d)
    {
        // The cast is unchecked, so this may be used only with descriptors that came from add(),
        // not with one for another networkable class.
        return static_cast<PartsNetworkable*>(d->getFirstNetworkable());
    }
    static StateMaskSet mask(uint32_t word)
    {
        StateMaskSet set;
        set.count = 1;
        set.words[0] = word;
        return set;
    }
    // One packet of the server's ghost part; its byte size is returned.
    uint32_t writePacket(BitStream& out, PacketStatus& status, uint32_t budget = 0)
    {
        // Stream and status are started afresh on each call, so one pair can serve many packets. A
        // test that needs an earlier packet's status for a later report must keep it in a separate
        // variable. The default budget of 0 doesn't forbid writing: most tests here write with it.
        out.reset();
        out.setMode(BitStream::c_modeWrite);
        status = PacketStatus();
        return m_server->write(out, status, budget);
    }
    bool clientReads(BitStream& out)
    {
        // The bytes are read through a second stream, so the written one stays as it was and can
        // still be examined with entriesOf() before or after.
        BitStream in(out.getCapacity());
        in.setData(out.getData(), out.getSizeInBytes());
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        return m_client->read(in);
    }
    // Network ids of the entries of a written part, in order, with their kinds.
    static std::vector<std::pair<uint32_t, uint32_t>> entriesOf(BitStream& out, uint32_t& tick)
    {
        // Parses the part independently of the client: a header of 32 bits tick, 8 bits entry
        // count and 1 bit correction flag, then the entries. The flag is expected to be clear
        // because a correction would stand before the entries, and this walk doesn't skip one.
        BitStream in(out.getCapacity());
        in.setData(out.getData(), out.getSizeInBytes());
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        tick = in.readUInt(32);
        const uint32_t count = in.readUInt(8);
        EXPECT_FALSE(in.readBool());
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t kind = in.readUInt(2);
            const uint32_t id = in.readUInt(16);
            // Kind 1 carries one more flag, an 11-bit size and that many bits of state, which are
            // jumped over. The other kinds end after the id, 18 bits in all.
            if (kind == 1) {
                in.readBool();
                in.skipBits(in.readUInt(11));
            }
            entries.emplace_back(kind, id);
        }
        // A wrong size or count would run past the end of the data, so a clean stream here also
        // vouches for the entries collected.
        EXPECT_FALSE(in.isError());
        return entries;
    }

    // Members are destroyed in reverse order, so both ghost managers go before the network manager
    // does. By then the destructor body has already emptied it and restored the global.
    io::NetworkManager m_manager;
    io::NetworkManager* m_previous;
    NetInfo m_info{"Parts"};
    std::vector<PartsNetworkable*> m_networkables;
    tovi::kov2::RefPtr<GhostManager> m_server{new GhostManager()};
    tovi::kov2::RefPtr<GhostManager> m_client{new GhostManager()};
};

} // namespace

TEST_F(GhostFixture, GhostIdsComeInOrderAndAReleasedIdReturnsLast)
{
    // Starts at a value the first allocation can't leave behind: 0 is a valid ghost id, so success
    // must be judged by the return value and not by the id.
    uint16_t id = 999;
    ASSERT_TRUE(m_server->allocateGhostId(id));
    EXPECT_EQ(id, 0);
    for (uint16_t i = 1; i < 10; ++i)
        ASSERT_TRUE(m_server->allocateGhostId(id));
    // Ids 0 to 9 are out at this point. The freed 5 has to queue behind all ids not yet used,
    // which keeps a just-released id out of use as long as possible.
    m_server->releaseGhostId(5);
    uint16_t last = 0;
    int handed = 0;
    // Drains the pool. Ids 10 to 1022 are 1,013 fresh ones and the released 5 makes one more; the
    // whole pool is the 1,023 ids from 0 to 1022.
    while (m_server->allocateGhostId(id)) {
        last = id;
        ++handed;
    }
    // 10..1022, then 5; the 1,024th allocation finds none.
    EXPECT_EQ(handed, 1013 + 1);
    EXPECT_EQ(last, 5);
    EXPECT_FALSE(m_server->allocateGhostId(id));
    // With the pool empty, the one id given back is the next one handed out.
    m_server->releaseGhostId(7);
    ASSERT_TRUE(m_server->allocateGhostId(id));
    EXPECT_EQ(id, 7);
}

TEST_F(GhostFixture, ScopePassKeepsPermanentGhostsAndRelevanceBringsOthersBack)
{
    io::NetworkableDescriptor* permanent = add();
    io::NetworkableDescriptor* relevant = add();
    io::NetworkableDescriptor* gone = add();
    // A negative priority makes the ghost permanent; the two others, at 30, depend on being named
    // again in each scope pass.
    m_server->addGhost(permanent, -1.0f, false);
    m_server->addGhost(relevant, 30.0f, false);
    m_server->addGhost(gone, 30.0f, false);
    // A new ghost starts boosted whatever it was given.
    EXPECT_EQ(m_server->findGhost(relevant->id)->priority, GhostManager::c_boost);
    EXPECT_TRUE(m_server->findGhost(permanent->id)->permanent);

    // Starting a pass puts ghosts that aren't permanent on their way out, and adding one again
    // during the pass takes it back. Only relevant is added again, so gone ends up leaving, while
    // permanent stays current at 255 without being named.
    m_server->beginScopePass();
    m_server->addGhost(relevant, 20.0f, false);
    EXPECT_EQ(m_server->findGhost(permanent->id)->priority, 255.0f);
    EXPECT_EQ(m_server->findGhost(permanent->id)->state, GhostManager::c_stateCurrent);
    EXPECT_EQ(m_server->findGhost(relevant->id)->state, GhostManager::c_stateCurrent);
    EXPECT_EQ(m_server->findGhost(gone->id)->state, GhostManager::c_stateLeaving);

    // keepHigher keeps 30 against 20 and replaces a boost.
    m_server->addGhost(relevant, 30.0f, false);
    m_server->addGhost(relevant, 20.0f, true);
    EXPECT_EQ(m_server->findGhost(relevant->id)->priority, 30.0f);
    // The mark for deletion wipes the earlier urgency: the following add asks to keep the higher
    // value, yet 10 wins although 30 stood there before. The add also takes the deletion back,
    // which is why two ghosts remain at the end.
    m_server->markDeleted(relevant->id);
    m_server->addGhost(relevant, 10.0f, true);
    EXPECT_EQ(m_server->findGhost(relevant->id)->priority, 10.0f);

    // The leaving ghost goes out as a deletion and is removed after that write.
    m_server->update(90);
    BitStream out(1400);
    PacketStatus status;
    ASSERT_GT(writePacket(out, status), 0u);
    uint32_t tick = 0;
    const auto entries = entriesOf(out, tick);
    EXPECT_EQ(tick, 90u);
    // Kind 3 is a deletion. The order of entries isn't checked here, just that the leaving object
    // is among them.
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::make_pair(3u, uint32_t(gone->id))), entries.end());
    EXPECT_EQ(m_server->findGhost(gone->id), nullptr);
    EXPECT_EQ(m_server->getGhostCount(), 2u);
}

TEST_F(GhostFixture, AtMostFortyGhostsAreTriedAndTheRestKeepTheirUrgency)
{
    std::vector<io::NetworkableDescriptor*> descriptors;
    for (int i = 0; i < 50; ++i) {
        descriptors.push_back(add(uint16_t(i)));
        m_server->addGhost(descriptors.back(), 1.0f, false);
    }
    m_server->update(1);
    // Room isn't what stops the part: a full entry is 30 bits of head and 26 of state, so even all
    // 50 ghosts would need only about 350 bytes. The limit of forty is what leaves ten behind.
    BitStream out(4000);
    PacketStatus status;
    ASSERT_GT(writePacket(out, status), 0u);
    EXPECT_EQ(PacketStatus::field(status.flags, PacketStatus::c_ghostCountShift, PacketStatus::c_ghostCountBits), 40u);
    int waiting = 0;
    for (io::NetworkableDescriptor* d : descriptors) {
        const GhostManager::Ghost* ghost = m_server->findGhost(d->id);
        // One update() added the boost to each ghost's accumulated priority. Sending sets that sum
        // back to zero, while a ghost left waiting keeps it and so competes harder for the next
        // part.
        if (ghost->sentCount == 0) {
            ++waiting;
            EXPECT_EQ(ghost->accumulatedPriority, GhostManager::c_boost);
        } else {
            EXPECT_EQ(ghost->accumulatedPriority, 0.0f);
        }
    }
    EXPECT_EQ(waiting, 10);
    // No status is reported back in this test, so each part written stays in flight: one now, two
    // after the ten that waited.
    EXPECT_EQ(m_server->getInFlightCount(), 1u);

    // Nothing dirty, nothing queued: the next part is not written at all.
    m_server->update(2);
    ASSERT_GT(writePacket(out, status), 0u); // the ten that waited
    m_server->update(3);
    EXPECT_EQ(writePacket(out, status), 0u);
    EXPECT_EQ(out.getSizeInBits(), 0u);
    // The part that wasn't written leaves no in-flight record, so the count stays at two.
    EXPECT_EQ(m_server->getInFlightCount(), 2u);
}

// A long queue is selected from by its urgencies' top bits first: the forty
// sent must be the forty most urgent, equal urgencies by ghost id, in order.
TEST_F(GhostFixture, ALongQueueSendsTheMostUrgentInOrderTiesByGhostId)
{
    std::vector<io::NetworkableDescriptor*> descriptors;
    std::vector<float> priorities;
    for (int i = 0; i < 300; ++i) {
        descriptors.push_back(add(uint16_t(i)));
        // Many equal urgencies, a few close ones, one negative.
        priorities.push_back(i == 7 ? -2.0f : i % 5 == 0 ? 3.0f + float(i % 3) * 1e-6f : float(i % 7));
        m_server->addGhost(descriptors.back(), priorities.back(), false);
        // The second add is what sets the priority. The first creates the ghost with a boost that
        // would make all 300 equal.
        m_server->addGhost(descriptors.back(), priorities.back(), false);
    }
    std::vector<int> order(descriptors.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Builds the expected order. Ghosts were added by rising index and so got rising ghost ids; a
    // stable sort leaves equal priorities in index order, which is the tie rule under test.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return priorities[size_t(a)] > priorities[size_t(b)]; });

    m_server->update(1);
    BitStream out(4000);
    PacketStatus status;
    ASSERT_GT(writePacket(out, status), 0u);
    uint32_t tick = 0;
    const auto entries = entriesOf(out, tick);
    // Thirty-four ghosts have priority 6 and as many have 5, multiples of five being set to about
    // 3 instead. The forty are thus all the sixes and the first six of the fives (indices 12, 19,
    // 26, 33, 47 and 54), so the cut falls inside a run of equal urgencies.
    ASSERT_EQ(entries.size(), 40u);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].second, descriptors[size_t(order[i])]->id) << i;
}

TEST_F(GhostFixture, MoreUrgentGhostsGoFirstAndDisabledOnesNotAtAll)
{
    // low is added first and so would win a tie by ghost id. That high leads the part can come
    // only from its priority of 5 against 1.
    io::NetworkableDescriptor* low = add();
    io::NetworkableDescriptor* high = add();
    m_server->addGhost(low, 1.0f, false);
    m_server->addGhost(high, 1.0f, false);
    // Both are added again to replace the starting boost, which would otherwise leave them equal.
    m_server->addGhost(low, 1.0f, false);
    m_server->addGhost(high, 5.0f, false);
    // A player's control object waits until its creation reached the client.
    io::NetworkableDescriptor* controlled = add();
    controlled->controlPointId = 0;
    networkable(controlled)->clearObject();
    m_server->addGhost(controlled, 1.0f, false);
    EXPECT_FALSE(m_server->findGhost(controlled->id)->enabled);

    m_server->update(1);
    BitStream out(1400);
    PacketStatus status;
    ASSERT_GT(writePacket(out, status), 0u);
    uint32_t tick = 0;
    auto entries = entriesOf(out, tick);
    // Two entries, not three: a disabled ghost is passed over even though its whole state is
    // waiting and its priority is boosted.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, high->id);
    EXPECT_EQ(entries[1].second, low->id);

    // Forcing the object into scope enables its ghost. The other two have nothing new to send, so
    // it is alone in the next part.
    m_server->forceInScope(controlled->id);
    m_server->update(2);
    ASSERT_GT(writePacket(out, status), 0u);
    entries = entriesOf(out, tick);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, controlled->id);
}

// An object's first state can reach a client before the event that creates
// it there, and is dropped; once the client confirms the object its whole
// state goes again, or a soldier standing still would stay where he was made.
TEST_F(GhostFixture, AnObjectTheClientConfirmsGetsItsWholeStateAgain)
{
    io::NetworkableDescriptor* d = add(7);
    networkable(d)->extra = 9;
    m_server->addGhost(d, 1.0f, false);
    m_server->update(1);
    BitStream out(1400);
    PacketStatus status;
    uint32_t tick = 0;
    ASSERT_GT(writePacket(out, status), 0u);
    // A verdict of 1 means the packet arrived, 0 that it was lost. This part was confirmed but
    // never given to the client, standing for a state that came before its object existed there.
    m_server->handlePacketStatus(status, 1);
    m_server->update(2);
    EXPECT_EQ(writePacket(out, status), 0u) << "nothing changed since";

    // Nothing has changed in the object, so it is this call alone that marks the whole state for
    // sending again.
    m_server->forceInScope(d->id);
    m_server->update(3);
    ASSERT_GT(writePacket(out, status), 0u);
    EXPECT_EQ(entriesOf(out, tick), (std::vector<std::pair<uint32_t, uint32_t>>{{1u, d->id}}));
    ASSERT_TRUE(clientReads(out));
    // Both parts were unread (-1) until now, so seeing 7 and 9 shows that the second sending was
    // complete.
    EXPECT_EQ(networkable(d)->readValue, 7);
    EXPECT_EQ(networkable(d)->readExtra, 9);
}

TEST_F(GhostFixture, ALostUpdateReturnsOnlyTheBitsNoNewerPacketCarries)
{
    io::NetworkableDescriptor* d = add(7);
    m_server->addGhost(d, 1.0f, false);
    m_server->update(1);
    BitStream out(1400);
    PacketStatus first, second;
    ASSERT_GT(writePacket(out, first), 0u); // every bit
    // Makes the second packet carry bit 0 only, while the first carries every bit. The two are in
    // flight together and overlap in just that bit.
    m_server->addStateMasks({{d, mask(1u)}});
    m_server->update(2);
    ASSERT_GT(writePacket(out, second), 0u); // bit 0 again
    // Replaces the boost with 3, so that finding the boost again below can be put down to the
    // loss.
    m_server->addGhost(d, 3.0f, false);

    m_server->handlePacketStatus(first, 0);
    const GhostManager::Ghost* ghost = m_server->findGhost(d->id);
    // The lost packet held 0xFFFFFFFF. Bit 0 also travels in the newer packet, which is still in
    // flight, so 0xFFFFFFFE comes back. Returning bit 0 as well would send a value again that is
    // already on its way.
    EXPECT_EQ(ghost->stateMask.words[0], 0xFFFFFFFEu);
    EXPECT_EQ(ghost->priority, GhostManager::c_boost);
    m_server->handlePacketStatus(second, 1);
    EXPECT_EQ(m_server->getInFlightCount(), 0u);
}

TEST_F(GhostFixture, ALostDeletionLeadsTheNextPart)
{
    io::NetworkableDescriptor* leaving = add();
    io::NetworkableDescriptor* staying = add();
    m_server->addGhost(leaving, 1.0f, false);
    m_server->addGhost(staying, 50.0f, false);
    m_server->update(1);
    BitStream out(1400);
    PacketStatus status;
    ASSERT_GT(writePacket(out, status), 0u);
    // The first states are confirmed, so the next part has nothing in it but the deletion.
    m_server->handlePacketStatus(status, 1);

    m_server->markDeleted(leaving->id);
    m_server->update(2);
    ASSERT_GT(writePacket(out, status), 0u);
    // The ghost is gone as soon as its deletion is written, not when it is confirmed. A lost
    // deletion therefore can't return through the ghost; it has to be remembered by network id.
    EXPECT_EQ(m_server->findGhost(leaving->id), nullptr);
    m_server->handlePacketStatus(status, 0);

    // Gives the next part an ordinary update too, so there is something for the repeated deletion
    // to come before.
    m_server->addStateMasks({{staying, mask(2u)}});
    m_server->update(3);
    ASSERT_GT(writePacket(out, status), 0u);
    uint32_t tick = 0;
    const auto entries = entriesOf(out, tick);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(3u, uint32_t(leaving->id)));
    EXPECT_EQ(entries[1], std::make_pair(1u, uint32_t(staying->id)));
}

TEST_F(GhostFixture, ClientAppliesUpdatesDropsLeavingObjectsAndTakesThemBackWhole)
{
    io::NetworkableDescriptor* d = add(1234);
    networkable(d)->extra = 9;
    m_server->addGhost(d, 1.0f, false);
    m_server->update(60);
    BitStream out(1400);
    PacketStatus status;
    ASSERT_GT(writePacket(out, status), 0u);
    ASSERT_TRUE(clientReads(out));
    EXPECT_EQ(networkable(d)->readValue, 1234);
    EXPECT_EQ(networkable(d)->readExtra, 9);
    // Ghost ticks run at thirty a second, so tick 60 is 60 * 1000 / 30 = 2000 ms.
    EXPECT_FLOAT_EQ(networkable(d)->lastTimeMs, 2000.0f);
    EXPECT_FALSE(networkable(d)->lastApplyNow);
    EXPECT_EQ(m_client->getServerTick(), 60u);

    m_server->markDeleted(d->id);
    m_server->update(61);
    ASSERT_GT(writePacket(out, status), 0u);
    ASSERT_TRUE(clientReads(out));
    // The deletion doesn't destroy the object on the client. It is listed as out of scope, and the
    // next update for it looks there.
    EXPECT_EQ(m_client->getOutOfScope().count(d->id), 1u);

    m_server->addGhost(d, 1.0f, false);
    // Changed without a state mask. The old ghost went with its deletion, so this is a new one
    // that sends its whole state, and the new value goes along.
    networkable(d)->value = 77;
    m_server->update(62);
    ASSERT_GT(writePacket(out, status), 0u);
    ASSERT_TRUE(clientReads(out));
    EXPECT_EQ(networkable(d)->readValue, 77);
    // An object coming back from out of scope has its state applied at once; the ordinary update
    // earlier in this test came with the flag clear. Coming back also takes it off the list.
    EXPECT_TRUE(networkable(d)->lastApplyNow);
    EXPECT_TRUE(m_client->getOutOfScope().empty());
    EXPECT_EQ(m_client->hasFailed(), 0);
}

TEST_F(GhostFixture, ClientSkipsUnknownObjectsAndFailsOnBadParts)
{
    // One hand-built part per case. ok is used twice: for the result of read() and, inverted, for
    // the failure flag, since the two must agree.
    struct Case {
        const char* name;
        uint32_t kind;
        uint16_t id;
        uint32_t size;     // announced state bits
        uint32_t written;  // state bits that follow
        bool ok;
    };
    io::NetworkableDescriptor* known = add();
    const Case cases[] = {
        {"unknown id skipped", 1, 999, 20, 20, true},
        {"kind 0 accepted", 0, 999, 0, 0, true},
        {"kind 2 rejected", 2, 999, 0, 0, false},
        {"size past the end", 1, 999, 2000, 10, false},
        {"size disagrees with the state", 1, known->id, 30, 30, false},
        {"deletion of an unknown id", 3, 999, 0, 0, true},
    };
    // The size that disagrees belongs to a known object: its two clear presence bits use 2 of the
    // 30 bits announced, and the difference is an error. For an unknown id no one reads the state,
    // so the announced size is trusted for skipping, and 2,000 bits with 10 behind them fail at
    // the end of the data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so a failure kept from one can't show up in the next.
        tovi::kov2::RefPtr<GhostManager> client(new GhostManager());
        BitStream out(600);
        // The header: tick 5, one entry, no correction.
        out.writeUInt(5, 32);
        out.writeUInt(1, 8);
        out.writeBool(false);
        out.writeUInt(c.kind, 2);
        out.writeUInt(c.id, 16);
        // Flag, size and state exist for kind 1 only; writing them for the others would shift what
        // follows.
        if (c.kind == 1) {
            out.writeBool(false);
            out.writeUInt(c.size, 11);
            for (uint32_t i = 0; i < c.written; ++i)
                out.writeBool(false);
        }
        BitStream in(600);
        in.setData(out.getData(), out.getSizeInBytes());
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        EXPECT_EQ(client->read(in), c.ok);
        EXPECT_EQ(client->hasFailed() != 0, !c.ok);
    }
    // A header cut short.
    tovi::kov2::RefPtr<GhostManager> client(new GhostManager());
    // Three bytes are 24 bits, too few even for the 32-bit tick.
    const uint8_t shortPart[3] = {1, 2, 3};
    BitStream in(16);
    in.setData(shortPart, 3);
    in.seek(0);
    in.setMode(BitStream::c_modeRead);
    EXPECT_FALSE(client->read(in));
    EXPECT_EQ(client->hasFailed(), GhostManager::c_failedRead);
}

TEST_F(GhostFixture, APartThatDoesNotFitIsNotWrittenAndLeavesTheGhostsDirty)
{
    io::NetworkableDescriptor* d = add();
    m_server->addGhost(d, 1.0f, false);
    m_server->update(1);
    BitStream out(1400);
    PacketStatus status;
    // The header fits in 6 bytes, the entry does not.
    EXPECT_EQ(writePacket(out, status, 6), 0u);
    EXPECT_EQ(out.getSizeInBits(), 0u);
    // The header's 41 bits fit into 48, but the 7 left can't hold even the 18 bits of kind and id.
    // The header is taken back as well, the mask stays set so a later part can send the state, and
    // no packet is recorded as in flight.
    EXPECT_TRUE(m_server->findGhost(d->id)->stateMask.any());
    EXPECT_EQ(m_server->getInFlightCount(), 0u);
    m_server->clearAll();
    EXPECT_EQ(m_server->getGhostCount(), 0u);
}

// The server's connection sends a changing object to a client connection
// over the in-memory network with seeded loss: lost bits come back to the
// ghost, so once the losses stop the client holds the server's values.
TEST_F(GhostFixture, OverTheTransportTheClientCatchesUpAfterLoss)
{
    using namespace tovi::kov2::io;
    halvo::test::TransportScope scope(true);
    auto* server = new NetServer();
    server->setGameVersion(1600);
    ASSERT_EQ(server->init("127.0.0.1", 14571, true), PROk);
    auto poll = [&] {
        int32_t ignored;
        server->poll(ignored);
    };
    auto* client = new NetClient();
    client->setGameVersion(1600);
    ASSERT_EQ(client->init(true), PROk);
    // Connecting takes two calls with the same arguments. The first sends the request and reports
    // PRConnecting; the server must poll before the second can return PROk.
    ASSERT_EQ(client->connect("127.0.0.1", 14571, false, "", 30000, ""), PRConnecting);
    poll();
    ASSERT_EQ(client->connect("127.0.0.1", 14571, false, "", 30000, ""), PROk);
    poll();
    std::vector<uint8_t> buffer(server->getMaxPacketSize());
    int32_t id = -1;
    uint32_t length = 0;
    // The new connection is announced through receive(), which also fills in the id that the
    // server needs for sending, polling statuses and setConnection().
    ASSERT_EQ(server->receive(id, buffer.data(), length), PRNewConnection);

    ClientConnection serverSide(CSServer, nullptr, m_server.get(), nullptr);
    ClientConnection clientSide(CSClient, nullptr, m_client.get(), nullptr);
    serverSide.setConnection(id);
    clientSide.setConnection(client->getConnectionId());

    io::NetworkableDescriptor* moving = add(0);
    // Never marked as changed after this. If the packet with its first state is lost, only the
    // bits given back to the ghost can still bring 500 to the client.
    io::NetworkableDescriptor* still = add(500);
    m_server->addGhost(moving, 2.0f, false);
    m_server->addGhost(still, 1.0f, false);

    int lostOrLate = 0;
    // One full round: server writes and sends, time passes, client reads and answers, server
    // collects the verdicts. An ASSERT in the lambda leaves just the lambda, not the test, and
    // requires that it return void.
    auto tick = [&](uint32_t serverTick) {
        m_server->update(serverTick);
        ASSERT_TRUE(serverSide.transmit());
        // The connection may have nothing to send, and then no packet goes out in this tick.
        if (serverSide.getOutStream().getSizeInBytes() > 0) {
            ASSERT_EQ(server->sendBitStream(id, serverSide.getOutStream(), 0), PROk);
            server->flush(id);
        }
        // The network runs on the test's clock, so nothing is waited for in real time. 34 ms is
        // about one ghost tick.
        scope.network.clock().advance(34);
        while (client->processIncoming() != PRNoPacket) {
        }
        for (ProtocolResult r; (r = client->receive(buffer.data(), length)) != PRNoPacket;) {
            ASSERT_EQ(r, PROk);
            // The connection reads from its own stream, so the packet is loaded there and rewound
            // in read mode first. receive() then takes the connection's part from the front and
            // readParts() goes on from where it stopped.
            BitStream& in = clientSide.getInStream();
            in.reset();
            ASSERT_TRUE(in.setData(buffer.data(), length));
            in.seek(0);
            in.setMode(BitStream::c_modeRead);
            ASSERT_TRUE(clientSide.receive());
            ASSERT_TRUE(clientSide.readParts());
        }
        // The client's empty packets carry the acknowledgements back.
        ASSERT_TRUE(clientSide.transmit());
        if (clientSide.getOutStream().getSizeInBytes() > 0)
            client->sendBitStream(clientSide.getOutStream(), 0);
        client->flush();
        poll();
        // The client's payloads aren't needed, but they must be drained so that the loop ends with
        // an empty queue before the statuses are asked for.
        for (ProtocolResult r; (r = server->receive(id, buffer.data(), length)) != PRNoPacket;) {
        }
        uint8_t verdict = 0;
        // Each verdict goes to the connection in the order it is handed out, as the connection has
        // to match it with the packet it belongs to.
        while (server->getPacketStatus(id, verdict)) {
            ASSERT_TRUE(serverSide.handlePacketStatus(verdict));
            lostOrLate += verdict == 0;
        }
    };

    scope.network.setFaults({.loss = 0.3});
    uint32_t serverTick = 0;
    for (int i = 0; i < 60; ++i) {
        networkable(moving)->value = uint16_t(i * 3);
        // Setting value alone sends nothing; the mask tells the ghost that bit 0 has changed.
        m_server->addStateMasks({{moving, mask(1u)}});
        tick(++serverTick);
    }
    scope.network.setFaults({});
    // No new changes in these ticks, so what still goes out is state given back by lost packets.
    for (int i = 0; i < 30; ++i)
        tick(++serverTick);
    // Without a single loss the checks below would pass without having tested recovery.
    EXPECT_GT(lostOrLate, 0);
    // The last value set is at i = 59, so 177.
    EXPECT_EQ(networkable(moving)->readValue, 59 * 3);
    EXPECT_EQ(networkable(still)->readValue, 500);
    EXPECT_EQ(m_client->hasFailed(), 0);
    EXPECT_LE(m_server->getInFlightCount(), 2u);

    client->close();
    client->release();
    server->shutdown();
    server->release();
}

// Corrections of the client's control object: full states until one is
// confirmed, then numDeltasPerBaseLine deltas against it, slots cycling.
TEST_F(GhostFixture, CorrectionsGoFullUntilConfirmedThenDeltasAgainstTheNewestSlot)
{
    halvo::test::NetWorld world;
    halvo::test::NetObject* soldier = world.object(world.templ(1234, "Soldier"), world.info("Soldier"));
    soldier->setAbsolutePosition(Vec3(10.0f, 2.0f, -30.0f));
    // The soldier is registered but never added as a ghost, so the parts in this test have no
    // entries and carry just the correction.
    const uint16_t id = m_manager.addObject(soldier);
    ASSERT_NE(id, 0);
    std::vector<int32_t> handled;
    // The handler keeps references to locals of this test and stays set on m_client after the body
    // ends, so no correction may be read later than that.
    m_client->setCorrectionHandler([&](uint16_t networkId, int32_t sequence, uint32_t, float) {
        EXPECT_EQ(networkId, id);
        handled.push_back(sequence);
        return true;
    });

    BitStream out(1400);
    PacketStatus status;
    // Not yet in the client's scope: no correction.
    m_server->setControlObject(1, id);
    m_server->update(1);
    EXPECT_EQ(writePacket(out, status), 0u);
    m_server->forceInScope(id);

    // A correction-only part: count 0, flag 1, in flight until its report.
    m_server->setControlObject(2, id);
    m_server->update(2);
    ASSERT_GT(writePacket(out, status), 0u);
    {
        BitStream in(1400);
        in.setData(out.getData(), out.getSizeInBytes());
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        EXPECT_EQ(in.readUInt(32), 2u);
        EXPECT_EQ(in.readUInt(8), 0u);
        EXPECT_TRUE(in.readBool());
    }
    EXPECT_EQ(m_server->getInFlightCount(), 1u);
    ASSERT_TRUE(clientReads(out));
    // A lost full correction is never a delta base: the next is full again.
    m_server->handlePacketStatus(status, 0);
    EXPECT_EQ(m_server->getAcknowledgedBaseline(), -1);

    // The same action again: nothing to correct.
    m_server->setControlObject(2, id);
    m_server->update(3);
    EXPECT_EQ(writePacket(out, status), 0u);

    // Sends one correction and returns whether it was a delta and which slot it named. The client
    // reads the part in either case; deliver only chooses the verdict given to the server. Each
    // call needs a new sequence number, or nothing would be written.
    auto correct = [&](int32_t sequence, bool deliver) {
        m_server->setControlObject(sequence, id);
        m_server->update(uint32_t(sequence));
        EXPECT_GT(writePacket(out, status), 0u);
        EXPECT_TRUE(clientReads(out));
        BitStream in(1400);
        in.setData(out.getData(), out.getSizeInBytes());
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        // Jumps over the 41-bit header, the correction's 12-bit size, its 32-bit sequence and one
        // flag, 86 bits in all. The position follows and then the id, the delta flag and a slot of
        // 3 bits, so slots run from 0 to 7.
        in.skipBits(41 + 12 + 32 + 1);
        in.readVec3Relative(0.0005f);
        EXPECT_EQ(in.readUInt(16), id);
        const bool delta = in.readBool();
        const uint32_t slot = in.readUInt(3);
        m_server->handlePacketStatus(status, deliver ? 1 : 0);
        return std::make_pair(delta, slot);
    };
    // Slot 1 was lost; slot 2 goes out full and is confirmed.
    EXPECT_EQ(correct(4, true), std::make_pair(false, 2u));
    // The acknowledged baseline is the slot number, not the sequence. From here on corrections can
    // be deltas.
    EXPECT_EQ(m_server->getAcknowledgedBaseline(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(correct(5 + i, true), std::make_pair(true, 2u)) << i;
    int32_t sequence = 10;
    // Handled so far: sequence 2, which the client did read though it was reported lost, then 4,
    // then the five deltas 5 to 9.
    size_t written = 7;
    // After five deltas a new full state opens the next slot, 7 being followed by 0. Seven slots
    // of six corrections use sequences 10 to 51, which brings the handled total to 7 + 42 = 49.
    for (uint32_t slot : {3u, 4u, 5u, 6u, 7u, 0u, 1u}) {
        EXPECT_EQ(correct(sequence++, true), std::make_pair(false, slot));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(correct(sequence++, true), std::make_pair(true, slot)) << slot;
        written += 6;
    }
    EXPECT_EQ(handled.size(), written);
    EXPECT_EQ(handled.front(), 2);
    EXPECT_EQ(handled.back(), sequence - 1);
    EXPECT_EQ(m_client->hasFailed(), 0);
}

TEST_F(GhostFixture, ClientSkipsTheCorrectionOfAnUnknownObjectAndRejectsAnUnstoredBaseline)
{
    halvo::test::NetWorld world;
    halvo::test::NetObject* soldier = world.object(world.templ(1234, "Soldier"), world.info("Soldier"));
    const uint16_t id = m_manager.addObject(soldier);
    io::NetworkableDescriptor* crate = add(321);
    // Builds a part with a correction followed by one ghost entry. The entry shows whether the
    // reader ended up at the right bit after the correction.
    auto part = [&](uint16_t controlId, bool delta) {
        BitStream out(600);
        out.writeUInt(9, 32);
        out.writeUInt(1, 8);
        out.writeBool(true);
        // The announced size must match what is written below: sequence 32, flag 1, position 2 +
        // 96, id 16, delta flag 1 and slot 3, together 151 bits. The soldier's own state would
        // come after the slot and is empty here.
        out.writeUInt(32 + 1 + 2 + 96 + 16 + 1 + 3, 12);
        out.writeSignedInt(7, 32);
        out.writeBool(false);
        out.writeVec3Relative(Vec3(1.0f, 2.0f, 3.0f), 0.0005f);
        out.writeUInt(controlId, 16);
        out.writeBool(delta);
        out.writeUInt(4, 3);
        // The ghost entry after it.
        out.writeUInt(1, 2);
        out.writeUInt(crate->id, 16);
        out.writeBool(false);
        // A state of 2 bits, both presence bits clear: readState() is called and counted in reads,
        // but changes no value.
        out.writeUInt(2, 11);
        out.writeBool(false);
        out.writeBool(false);
        // Copied out because the stream ends with the lambda.
        return std::vector<uint8_t>(out.getData(), out.getData() + out.getSizeInBytes());
    };
    auto readPart = [&](const std::vector<uint8_t>& bytes) {
        // A new client has no baselines yet, so a slot can't have been filled by an earlier call.
        tovi::kov2::RefPtr<GhostManager> client(new GhostManager());
        BitStream in(600);
        in.setData(bytes.data(), uint32_t(bytes.size()));
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        return client->read(in);
    };
    // An unknown control object: its state is skipped by its size, the
    // entry after it is still read.
    EXPECT_TRUE(readPart(part(999, false)));
    // One read of the crate's state proves that skipping the 151 bits led exactly to the entry.
    EXPECT_EQ(networkable(crate)->reads, 1);
    // A delta against slot 4, which no full correction filled.
    EXPECT_FALSE(readPart(part(id, true)));
}

namespace {

// A crate falling and drifting on the server; its client copy keeps what it
// read apart. Positions travel in 4,096ths of a metre, so a copy is never
// more than 0.0005 off the state it was sent.
class FallingCrateNetworkable final : public world::Networkable {
public:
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
    bool setObject(world::IObject*) override { return true; }
    // One presence bit per axis, then the position times 4,096 as a signed 31-bit number: 120 m
    // goes out as 491,520. Rounding to the nearest step is off by at most 1/8192 m, about 0.00012,
    // well inside the 0.0005 the test allows.
    bool writeState(BitStream* stream, world::BaselineRecord*, uint32_t mask, int32_t, bool) override
    {
        bool ok = true;
        for (int axis = 0; axis < 3 && ok; ++axis)
            ok = stream->writeBool((mask >> axis & 1u) != 0) &&
                 ((mask >> axis & 1u) == 0 || stream->writeSignedInt(int32_t(std::lround(position[axis] * 4096.0f)), 31));
        if (!ok)
            stream->clearError();
        return ok;
    }
    void readState(BitStream* stream, float, bool, world::BaselineRecord*, bool) override
    {
        // An axis that isn't in the packet keeps what was read before, so a lost update shows as a
        // stale position.
        for (float& axis : seen)
            if (stream->readBool())
                axis = float(stream->readSignedInt(31)) / 4096.0f;
    }
    // One tick of the fall; the parts that changed.
    uint32_t fall(float dt)
    {
        // Speed is updated before height. With dt = 1/30 the first tick falls about 0.011 m and
        // drifts 0.012 m, both far over 0.0005, so a single missed update can be seen.
        velocity -= 9.81f * dt;
        position[1] += velocity * dt;
        position[0] += 0.37f * dt;
        // Bits 0 and 1 for x and y. The z axis never moves, so the client gets it from the first
        // whole state and not from these updates.
        return 0x3u;
    }
    // Largest difference on any axis between what the server holds and what the client read, both
    // kept in this one object.
    float offBy() const
    {
        float most = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            most = std::max(most, std::fabs(position[axis] - seen[axis]));
        return most;
    }

    float position[3] = {4.0f, 120.0f, -9.0f};
    // Starts away from position on every axis, so a z that never arrived would be noticed.
    float seen[3] = {0.0f, 0.0f, 0.0f};
    float velocity = 0.0f;

private:
    ~FallingCrateNetworkable() override = default;
    int m_refs = 1;
};

} // namespace

TEST_F(GhostFixture, AFallingCrateOnTheClientFollowsTheServerAndCatchesUpAfterLoss)
{
    using namespace tovi::kov2::io;
    halvo::test::TransportScope scope(true);
    auto* server = new NetServer();
    server->setGameVersion(1600);
    ASSERT_EQ(server->init("127.0.0.1", 14572, true), PROk);
    int32_t ignored = 0;
    auto* client = new NetClient();
    client->setGameVersion(1600);
    ASSERT_EQ(client->init(true), PROk);
    ASSERT_EQ(client->connect("127.0.0.1", 14572, false, "", 30000, ""), PRConnecting);
    server->poll(ignored);
    ASSERT_EQ(client->connect("127.0.0.1", 14572, false, "", 30000, ""), PROk);
    server->poll(ignored);
    std::vector<uint8_t> buffer(server->getMaxPacketSize());
    int32_t id = -1;
    uint32_t length = 0;
    ASSERT_EQ(server->receive(id, buffer.data(), length), PRNewConnection);
    ClientConnection serverSide(CSServer, nullptr, m_server.get(), nullptr);
    ClientConnection clientSide(CSClient, nullptr, m_client.get(), nullptr);
    serverSide.setConnection(id);
    clientSide.setConnection(client->getConnectionId());

    // Not made by add(), so the fixture doesn't know it, and the test has to release it itself at
    // the end.
    auto* crate = new FallingCrateNetworkable();
    m_manager.addNetworkable(crate, 700);
    io::NetworkableDescriptor* descriptor = m_manager.getDescriptor(700);
    ASSERT_NE(descriptor, nullptr);
    // Permanent, so the crate stays in scope without scope passes.
    m_server->addGhost(descriptor, -1.0f, false);

    // One ghost tick: the crate falls, its changed state is masked, the packet goes and the client reads it.
    auto tick = [&](uint32_t serverTick) {
        // The crate moves before the part is written, so this tick's packet already has the new
        // position and offBy() can be checked as soon as the tick returns.
        m_server->addStateMasks({{descriptor, mask(crate->fall(1.0f / 30.0f))}});
        m_server->update(serverTick);
        ASSERT_TRUE(serverSide.transmit());
        if (serverSide.getOutStream().getSizeInBytes() > 0) {
            server->sendBitStream(id, serverSide.getOutStream(), 0);
            server->flush(id);
        }
        scope.network.clock().advance(33);
        while (client->processIncoming() != PRNoPacket) {
        }
        for (ProtocolResult r; (r = client->receive(buffer.data(), length)) != PRNoPacket;) {
            ASSERT_EQ(r, PROk);
            BitStream& in = clientSide.getInStream();
            in.reset();
            ASSERT_TRUE(in.setData(buffer.data(), length));
            in.seek(0);
            in.setMode(BitStream::c_modeRead);
            ASSERT_TRUE(clientSide.receive());
            ASSERT_TRUE(clientSide.readParts());
        }
        ASSERT_TRUE(clientSide.transmit());
        if (clientSide.getOutStream().getSizeInBytes() > 0)
            client->sendBitStream(clientSide.getOutStream(), 0);
        client->flush();
        server->poll(ignored);
        for (ProtocolResult r; (r = server->receive(id, buffer.data(), length)) != PRNoPacket;) {
        }
        uint8_t verdict = 0;
        while (server->getPacketStatus(id, verdict))
            ASSERT_TRUE(serverSide.handlePacketStatus(verdict));
    };

    uint32_t serverTick = 0;
    // No losses yet: each packet is read in the tick that sent it, and the copy must match every
    // time. This stretch also brings over z, which later updates don't carry.
    for (int i = 0; i < 30; ++i) {
        tick(++serverTick);
        ASSERT_LE(crate->offBy(), 0.0005f) << "tick " << serverTick;
    }
    // Under seeded loss the copy falls behind now and then...
    scope.network.setFaults({.loss = 0.1});
    int behind = 0;
    for (int i = 0; i < 90; ++i) {
        tick(++serverTick);
        behind += crate->offBy() > 0.0005f;
    }
    // Makes sure the loss had an effect; otherwise the catching up below would prove nothing.
    EXPECT_GT(behind, 0);
    // ...and agrees again within three updates of the last loss, then stays with it.
    scope.network.setFaults({});
    int updates = 0;
    // Each update carries the current x and y in full, not as a difference, so one that arrives
    // puts the copy right whatever was lost before. The limit keeps the loop from running on if it
    // never does.
    while (crate->offBy() > 0.0005f && updates < 3) {
        tick(++serverTick);
        ++updates;
    }
    EXPECT_LE(crate->offBy(), 0.0005f) << "after " << updates << " updates";
    for (int i = 0; i < 30; ++i) {
        tick(++serverTick);
        EXPECT_LE(crate->offBy(), 0.0005f) << "tick " << serverTick;
    }
    EXPECT_EQ(m_client->hasFailed(), 0);

    client->close();
    client->release();
    server->shutdown();
    server->release();
    // As in the fixture's destructor, the manager is emptied while the crate still has its own
    // reference, and the last one is given up after that.
    m_manager.reset();
    crate->release();
}
