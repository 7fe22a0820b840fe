/*
 * The objective's networkable (class 39012): the objective's position (three
 * raw floats) and its completion (5 bits over -1 to 1, so 1.0 arrives
 * exactly). A 2-bit mask leads the two parts; a client applies what it
 * reads at once, and completes the objective when the completion reaches 1.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Vector.h"
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"
#include "Engine/WorldObjTemplNetwork/StateHistory.h"

namespace tovi::kov2::world {

class Objective;

struct ObjectiveState {
    float timeStamp = 0.0f;
    float completion = 0.0f;
    Vec3 position;
};

class ObjectiveNetworkable final : public PartNetworkableBase {
public:
    static constexpr uint32_t c_classId = c_classIdObjectiveNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Objective";
    static constexpr uint32_t c_maskBits = 2;
    static constexpr uint32_t c_completionBits = 5;

    enum StatePart : uint32_t {
        OPPosition = 0x1,
        OPCompletion = 0x2,
    };

    // An object that is no objective is refused (an assertion).
    bool setObject(IObject* object) override;
    void sampleState(uint32_t* changeMask) override;
    bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                    bool fullRotation) override;
    // A position that is not finite or a completion that does not read fails
    // the read ("error reading data") and changes nothing.
    void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                   bool fullRotation) override;
    int32_t getMinimumBitSize() override { return 7; }
    void predict(float) override {}

    const ObjectiveState& getNewestState() const { return m_history.newest(); }
    int32_t getHistoryCount() const { return m_history.count(); }

private:
    ~ObjectiveNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSSimpleObject; }
    void takeState(ObjectiveState& state);

    StateHistory<ObjectiveState> m_history;
    Objective* m_objective = nullptr;
};
static_assert(sizeof(ObjectiveNetworkable) < c_pooledObjectSize, "ObjectiveNetworkable outgrew the pool");

} // namespace tovi::kov2::world
