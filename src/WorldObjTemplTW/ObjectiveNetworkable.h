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
#include "WorldObjTemplTW/OwnerStateNetworkable.h"

namespace tovi::kov2::world {

class Objective;

struct ObjectiveState {
    float timeStamp = 0.0f;
    float completion = 0.0f;
    Vec3 position;
};

class ObjectiveNetworkable final : public OwnerStateNetworkable<Objective, ObjectiveState> {
public:
    static constexpr uint32_t c_classId = c_classIdObjectiveNetworkable;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Networkable.Objective";
    static constexpr uint32_t c_completionBits = 5;

    enum StatePart : uint32_t {
        OPPosition = 0x1,
        OPCompletion = 0x2,
    };

    int32_t getMinimumBitSize() override { return 7; }

private:
    ~ObjectiveNetworkable() override = default;

    io::NetworkStatsKind statsKind() const override { return io::NSSimpleObject; }
    // An object that is no objective is refused (an assertion).
    bool findOwner(IObject* object) override;
    void takeState(ObjectiveState& state) override;
    uint32_t changedParts(const ObjectiveState& before, const ObjectiveState& now) const override;
    void writeParts(BitStream* stream, const ObjectiveState& state, uint32_t mask) override;
    // A position that is not finite or a completion that does not read fails
    // the read ("error reading data") and changes nothing.
    bool readParts(BitStream* stream, ObjectiveState& state, uint32_t mask, float timeStampMs) override;
    void refuseRead(BitStream* stream) override;
    void applyParts(const ObjectiveState& state, uint32_t mask) override;
};
static_assert(sizeof(ObjectiveNetworkable) < c_pooledObjectSize, "ObjectiveNetworkable outgrew the pool");

} // namespace tovi::kov2::world
