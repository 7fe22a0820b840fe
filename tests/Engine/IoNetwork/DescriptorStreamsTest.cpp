/*
 * Checks how NetworkManager writes, reads and applies a descriptor's groups on a bit stream, using
 * networkables that record their calls. The fixture owns the networkables and one log they share,
 * so a test can compare the calls and their order across groups. The first member of a group
 * speaks for it when writing, applying or collecting masks, while on reading all members take in
 * the same bits. Tests clear the log between steps, because entries are looked up by position.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/Networkable.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::kov2::io::NetworkableDescriptor;
using tovi::kov2::io::NetworkManager;

namespace {

// What a networkable was asked to do, in order.
struct Call {
    std::string what; // "write", "read", "apply", "mask"
    uint32_t mask = 0;
    // Holds two different things: for a write the kind passed in, for a read 1 when the state is
    // to be applied at once and 0 otherwise.
    int32_t kind = 0;
    bool full = false;
    uint16_t cursor = 0; // the snapshot's cursor at the call, 0xffff without one
    uint32_t value = 0;  // read: the value read
};

// Writes its value in `bits` bits; reads into lastRead; keeps a 2-word snapshot entry.
class StateNetworkable final : public Networkable {
public:
    // Keeps a reference to the log, not a copy, so the log has to outlive the networkable.
    StateNetworkable(std::vector<Call>& log, uint32_t value, uint32_t bits = 8)
        : m_log(log), m_value(value), m_bits(bits)
    {
    }
    // Declared in the class to hide any allocation functions the bases bring, so these objects
    // come from the ordinary heap.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* memory) { ::operator delete(memory); }

    int addRef() override { return ++m_refs; }
    int release() override
    {
        // The count goes into a local because m_refs is gone after the delete. It starts at 1, so
        // the creator's single release frees an object nobody else holds.
        int count = --m_refs;
        if (count <= 0)
            delete this;
        return count;
    }
    IBase* queryInterface(uint32_t iid) override { return iid == IBase::c_iid || iid == c_iid ? this : nullptr; }
    bool setObject(IObject*) override { return true; }
    uint32_t getUpdateMask() override { return updateMask; }
    // Logs the mask as it came in, then adds its own bits without clearing those already there.
    void sampleState(uint32_t* mask) override
    {
        m_log.push_back({"mask", *mask});
        *mask |= changed;
    }
    bool writeState(BitStream* stream, BaselineRecord* snapshot, uint32_t mask, int32_t kind, bool full) override
    {
        // Logged before the cursor moves, so the entry shows the position this networkable was
        // given.
        m_log.push_back({"write", mask, kind, full, cursorOf(snapshot)});
        advance(snapshot);
        // With failWrite set the stream is not touched at all, which lets a test tell the bits of
        // earlier groups from those of the failing one.
        return !failWrite && stream->writeUInt(m_value, m_bits);
    }
    void readState(BitStream* stream, float, bool applyNow, BaselineRecord* snapshot, bool full) override
    {
        lastRead = stream->readUInt(m_bits);
        m_log.push_back({"read", 0, applyNow ? 1 : 0, full, cursorOf(snapshot), lastRead});
        advance(snapshot);
    }
    bool writeBaseline(BaselineRecord* snapshot) override
    {
        // The cursor moves on even when the call is going to report failure.
        m_log.push_back({"apply", 0, 0, false, cursorOf(snapshot)});
        advance(snapshot);
        return !failApply;
    }
    // The manager adds these up over the groups for a descriptor's minimumBitSize; groups of 4 and
    // 6 bits give 10.
    int32_t getMinimumBitSize() override { return int32_t(m_bits); }

    uint32_t updateMask = 0xFFFFFFFFu;
    uint32_t changed = 0;
    bool failWrite = false;
    bool failApply = false;
    uint32_t lastRead = 0;

private:
    // Private, so an instance cannot live on the stack or be deleted from outside; release is the
    // way it ends.
    ~StateNetworkable() override = default;
    static uint16_t cursorOf(BaselineRecord* snapshot) { return snapshot != nullptr ? snapshot->position : 0xffff; }
    // Two words per networkable: the group after the first one finds the cursor at 2.
    static void advance(BaselineRecord* snapshot)
    {
        if (snapshot != nullptr)
            snapshot->position = uint16_t(snapshot->position + 2);
    }

    std::vector<Call>& m_log;
    uint32_t m_value;
    uint32_t m_bits;
    int m_refs = 1;
};

struct DescriptorStreamsTest : ::testing::Test {
    ~DescriptorStreamsTest() override
    {
        // The manager lets go of its descriptors while the networkables they list are still alive.
        // Releasing those first would leave it with pointers to freed objects.
        manager.reset();
        for (StateNetworkable* n : made)
            n->release();
    }
    StateNetworkable* networkable(uint32_t value, uint32_t bits = 8)
    {
        // The list holds the creation reference, released in the destructor, and lets a test reach
        // a networkable by order of creation, as made[1].
        made.push_back(new StateNetworkable(log, value, bits));
        return made.back();
    }
    // A descriptor of the groups, registered under the id.
    NetworkableDescriptor* descriptor(uint16_t id, const std::vector<std::vector<StateNetworkable*>>& groups)
    {
        // Nothing here deletes the descriptor, as the manager takes it over. The returned pointer
        // is good while the descriptor stays registered.
        auto* d = new NetworkableDescriptor();
        // Each group is copied element by element because a vector of StateNetworkable pointers
        // does not convert to one of Networkable pointers.
        for (const auto& group : groups)
            d->groups.emplace_back(group.begin(), group.end());
        EXPECT_TRUE(manager.addDescriptor(d, id));
        return d;
    }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const Call& c : log)
            names.push_back(c.what);
        return names;
    }

    std::vector<Call> log;
    std::vector<StateNetworkable*> made;
    NetworkManager manager;
};

} // namespace

TEST_F(DescriptorStreamsTest, AGroupIsWrittenOnceAndEveryMemberReadsTheSameBits)
{
    // A hull and three identical wheels.
    NetworkableDescriptor* tank = descriptor(600, {{networkable(0x5a)}, {networkable(0x21), networkable(0x22), networkable(0x23)}});
    BitStream stream(64);
    // The cast picks the overload that takes an id; others take a descriptor pointer or a
    // snapshot.
    ASSERT_TRUE(manager.writeDescriptor(&stream, uint16_t(600), nullptr, 2, true));
    // Four networkables but two writes, one per group, 8 bits each and so 16 in the stream.
    EXPECT_EQ(calls(), (std::vector<std::string>{"write", "write"}));
    EXPECT_EQ(stream.getSizeInBits(), 16u);
    // Two marker bits. Reading them back at the end shows that reading stops exactly behind the
    // descriptor, however many members read the same bits.
    stream.writeUInt(0x3, 2); // what follows the descriptor

    log.clear();
    std::vector<StateNetworkable*> copies{networkable(0), networkable(0), networkable(0), networkable(0)};
    NetworkableDescriptor* copy = descriptor(601, {{copies[0]}, {copies[1], copies[2], copies[3]}});
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    ASSERT_TRUE(manager.readDescriptor(&stream, copy, 1000.0f, 0, false));
    EXPECT_EQ(copies[0]->lastRead, 0x5au);
    // The wheels carry 0x21, 0x22 and 0x23, but the first one wrote for its group. The stream has
    // to go back to bit 8 for each further wheel, or the second would read the marker bits.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(copies[size_t(i)]->lastRead, 0x21u) << i;
    EXPECT_EQ(stream.getBitPosition(), 16u);
    EXPECT_EQ(stream.readUInt(2), 0x3u);
    EXPECT_NE(tank, copy);
}

TEST_F(DescriptorStreamsTest, MasksKindsAndPrecisionOfTheWriteForms)
{
    StateNetworkable* hull = networkable(1);
    StateNetworkable* gun = networkable(2);
    // The hull limits its own update mask, while the gun keeps the default with all bits set. That
    // way the cases show for which calls the update mask counts.
    hull->updateMask = 0x493;
    NetworkableDescriptor* d = descriptor(700, {{hull}, {gun}});
    BaselineRecord snapshot{};
    // One mask per group in the order of the groups: index 0 is the hull's, 1 the gun's.
    const uint32_t zeros[2] = {0, 0};
    const uint32_t masks[2] = {0xff, 0x0f};
    struct Case {
        const char* name;
        // A function per case, since the cases call different overloads of writeDescriptor.
        std::function<bool(BitStream&)> write;
        uint32_t hullMask, gunMask;
        int32_t kind;
        bool full;
    };
    // A last argument of true brings in the networkable's update mask, ANDed with the caller's
    // mask if there is one: 0x493 & 0xff gives 0x93. The full flag passed on is the opposite of
    // that argument. Without the update mask, the kind given survives when masks come without a
    // snapshot; in the other such cases here it becomes 3.
    const Case cases[] = {
        {"update mask, masks 0: still asked, with mask 0", [&](BitStream& s) { return manager.writeDescriptor(&s, d, zeros, 2, true); }, 0, 0, 2, false},
        {"update mask and masks", [&](BitStream& s) { return manager.writeDescriptor(&s, d, masks, 2, true); }, 0x93, 0x0f, 2, false},
        {"update mask alone", [&](BitStream& s) { return manager.writeDescriptor(&s, d, nullptr, 5, true); }, 0x493, 0xffffffff, 5, false},
        {"no masks: all bits, kind 3", [&](BitStream& s) { return manager.writeDescriptor(&s, d, nullptr, 2, false); }, 0xffffffff, 0xffffffff, 3, true},
        {"masks without snapshot: the kind given", [&](BitStream& s) { return manager.writeDescriptor(&s, d, masks, 2, false); }, 0xff, 0x0f, 2, true},
        {"snapshot and masks: kind 3", [&](BitStream& s) { return manager.writeDescriptor(&s, d, &snapshot, masks, 2, false); }, 0xff, 0x0f, 3, true},
        {"snapshot by id, no masks", [&](BitStream& s) { return manager.writeDescriptor(&s, uint16_t(700), &snapshot, nullptr, 2, false); }, 0xffffffff, 0xffffffff, 3, true},
    };
    for (const Case& c : cases) {
        log.clear();
        BitStream stream(64);
        ASSERT_TRUE(c.write(stream)) << c.name;
        // Asserted rather than expected, because the lines below index the log.
        ASSERT_EQ(log.size(), 2u) << c.name;
        EXPECT_EQ(log[0].mask, c.hullMask) << c.name;
        EXPECT_EQ(log[1].mask, c.gunMask) << c.name;
        EXPECT_EQ(log[0].kind, c.kind) << c.name;
        EXPECT_EQ(log[1].kind, c.kind) << c.name;
        EXPECT_EQ(log[0].full, c.full) << c.name;
    }
}

TEST_F(DescriptorStreamsTest, TooLittleRoomWritesNothingAndAFailedWriteKeepsWhatWasWritten)
{
    NetworkableDescriptor* d = descriptor(800, {{networkable(1, 4)}, {networkable(2, 6)}});
    ASSERT_EQ(d->minimumBitSize, 10);
    BitStream stream(8);
    // The limit of 2 is 16 bits, and the 7 written below leave 9. The descriptor needs at least
    // 10, so it must be refused before any networkable is asked.
    stream.setWriteLimit(2);
    stream.writeUInt(0x7f, 7); // 9 bits left
    EXPECT_FALSE(manager.writeDescriptor(&stream, d, nullptr, 2, true));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stream.getBitPosition(), 7u);
    EXPECT_EQ(stream.getSizeInBits(), 7u);
    // Being refused for lack of room is no stream error, so the caller can go on using the stream
    // as it stands.
    EXPECT_FALSE(stream.isError());

    BitStream roomy(8);
    // The networkable of the second group. The first has written its 4 bits by then, so a false
    // result does not by itself mean that the stream is unchanged.
    made[1]->failWrite = true;
    EXPECT_FALSE(manager.writeDescriptor(&roomy, d, nullptr, 2, true));
    EXPECT_EQ(roomy.getSizeInBits(), 4u); // the first group stays written

    // Unknown ids and missing descriptors.
    EXPECT_FALSE(manager.writeDescriptor(&roomy, uint16_t(4711), nullptr, 2, true));
    // A bare nullptr would not say which overload is meant; the cast chooses the one taking a
    // descriptor.
    EXPECT_FALSE(manager.writeDescriptor(&roomy, static_cast<NetworkableDescriptor*>(nullptr), nullptr, 2, true));
    EXPECT_FALSE(manager.readDescriptor(&roomy, uint16_t(4711), 0.0f, 0, false));
    uint32_t masks[2] = {};
    EXPECT_FALSE(manager.getStateMasks(nullptr, masks));
    EXPECT_FALSE(manager.getStateMasks(d, nullptr));
}

TEST_F(DescriptorStreamsTest, SnapshotsStartAtTheirFirstEntry)
{
    descriptor(900, {{networkable(1)}, {networkable(2), networkable(3)}});
    BitStream stream(64);
    // 16 bits are enough for three networkables of 8, because the two in the second group share
    // theirs.
    stream.writeUInt(0xabcd, 16);
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    BaselineRecord snapshot{};
    snapshot.position = 300; // left there by a previous pass
    ASSERT_TRUE(manager.readDescriptor(&stream, uint16_t(900), &snapshot, 5.0f, 1, true));
    ASSERT_EQ(log.size(), 3u);
    // The manager rewinds the cursor itself, so callers may pass the same snapshot again without
    // resetting it. The first entry moved it by two, which is what the second group sees below.
    EXPECT_EQ(log[0].cursor, 0);
    EXPECT_EQ(log[0].kind, 1); // applies at once
    EXPECT_TRUE(log[0].full);
    EXPECT_EQ(log[1].cursor, 2);

    log.clear();
    snapshot.position = 300;
    BitStream out(64);
    ASSERT_TRUE(manager.writeDescriptor(&out, uint16_t(900), &snapshot, nullptr, 3, false));
    EXPECT_EQ(log[0].cursor, 0);

    log.clear();
    snapshot.position = 300;
    ASSERT_TRUE(manager.applyDescriptor(&snapshot, uint16_t(900)));
    EXPECT_EQ(calls(), (std::vector<std::string>{"apply", "apply"})); // first members only
    EXPECT_EQ(log[0].cursor, 0);
    // Two groups moved the cursor by two each, starting from 0 and not from 300.
    EXPECT_EQ(snapshot.position, 4);
}

TEST_F(DescriptorStreamsTest, ApplyingWithoutADescriptorSaysNullDesc)
{
    halvo::test::MessageCapture capture;
    BaselineRecord snapshot{};
    EXPECT_FALSE(manager.applyDescriptor(&snapshot, uint16_t(1234)));
    // Comparing the whole list also shows that no other debug message was logged. The check is
    // asserted because the next line reads the first message.
    ASSERT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Null desc"});
    EXPECT_EQ(capture.messages()[0].sourcePath, "engine\\ionetwork\\NetworkManager");

    NetworkableDescriptor* d = descriptor(950, {{networkable(1)}, {networkable(2)}, {networkable(3)}});
    // The second group fails, so the third is not asked, and the failure becomes the result of the
    // whole call.
    made[1]->failApply = true;
    EXPECT_FALSE(manager.applyDescriptor(&snapshot, d));
    EXPECT_EQ(calls(), (std::vector<std::string>{"apply", "apply"}));
}

TEST_F(DescriptorStreamsTest, StateMasksCollectEachGroupsChangesFromItsFirstMember)
{
    StateNetworkable* a = networkable(1);
    StateNetworkable* b = networkable(2);
    StateNetworkable* c = networkable(3);
    a->changed = 0x5;
    b->changed = 0x30;
    c->changed = 0x100; // second member: not asked
    NetworkableDescriptor* d = descriptor(990, {{a}, {b, c}});
    // One entry per group, filled in by the caller beforehand, since the manager adds bits and
    // clears none: 0x2 with a change of 0x5 gives 0x7.
    uint32_t masks[2] = {0x2, 0};
    ASSERT_TRUE(manager.getStateMasks(d, masks));
    EXPECT_EQ(masks[0], 0x7u);
    EXPECT_EQ(masks[1], 0x30u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"mask", "mask"}));
}
