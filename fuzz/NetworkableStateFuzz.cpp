// Ghost states from arbitrary bytes: a client copy of a mobile, armored,
// networked crate (or of a turret, free camera, engine, wheel spring,
// soldier, placed projectile, fire arm, control point or objective)
// reads state after state from the packet (with or without a baseline
// record, with 16- or 32-bit rotations), then predicts. A read never passes
// the stream or the record; one that fails changes nothing; one that
// succeeds leaves only finite values in the history and the object.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "NetworkableStateInput.h"
#include "WorldObjTemplTW/ControlPointNetworkable.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/FireArmsNetworkable.h"
#include "WorldObjTemplTW/ItemNetworkable.h"
#include "WorldObjTemplTW/ObjectiveNetworkable.h"
#include "WorldObjTemplTW/ProjectileNetworkable.h"
#include "WorldObjTemplTW/TWSoldierNetworkable.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::fuzz::InputReader;
using halvo::fuzz::NetworkableWorld;

namespace {

using halvo::fuzz::require;

// The link between countFailedReads and the two read functions: each sets it to 0 just before
// readState and looks at it straight after. It is how they learn of a failure, as they take no
// result from readState.
int g_failedReads = 0;

// Installed as the handler for warnings, it picks out failed reads by their exact text, case
// included. A read that reported its failure in other words would count as good and be held to the
// rules for a good one.
void countFailedReads(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                      const std::string&)
{
    if (text == "error reading data" || text == "error READING data" || text == "read error")
        ++g_failedReads;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const SimpleObjectState& s)
{
    // The overload for Quat is declared further down and not visible here, so the four components
    // are tested one by one.
    const Quat& q = s.rotation;
    return finite(s.position) && finite(s.velocity) && finite(s.positionalAcceleration) &&
           finite(s.positionalFriction) && finite(s.rotationalVelocity) && finite(s.rotationalAcceleration) &&
           finite(s.rotationalFriction) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w) && std::isfinite(s.timeStamp);
}

// One state read, checked against what it may change.
bool readOne(SimpleObjectNetworkable& n, IObject& copy, BitStream& packet, float stamp, bool applyNow,
             BaselineRecord* record, bool fullRotation)
{
    // Taken as copies, because the getters return references to values that readState may change.
    const SimpleObjectState before = n.getNewestState();
    const Mat4 matrixBefore = copy.getAbsoluteMatrix();
    const int32_t count = n.getHistoryCount();
    const bool awaiting = n.isAwaitingFirstRead();
    const uint16_t position = record != nullptr ? record->position : 0;
    g_failedReads = 0;
    n.readState(&packet, stamp, applyNow, record, fullRotation);
    require(packet.getBitPosition() <= packet.getSizeInBits(), "read past the packet");
    // Holds after a failed read too: readState has to clear the error it ran into.
    require(!packet.isError(), "error state left set");
    if (g_failedReads > 0) {
        // memcmp compares bits, so a NaN already in the state equals itself, which a comparison of
        // floats would deny.
        require(std::memcmp(&before, &n.getNewestState(), sizeof before) == 0, "failed read changed the history");
        require(std::memcmp(&matrixBefore, &copy.getAbsoluteMatrix(), sizeof matrixBefore) == 0,
                "failed read moved the object");
        require(n.getHistoryCount() == count && n.isAwaitingFirstRead() == awaiting, "failed read counted");
        require(record == nullptr || record->position == position, "failed read moved the record position");
        return false;
    }
    // With a record, a good read must move the position by one entry. The sum is not cut to 16
    // bits, so a start near 65535 cannot wrap round to a small value and pass.
    require(record == nullptr || (position + SimpleObjectNetworkable::c_baselineEntryBytes <= BaselineRecord::c_words &&
                                  record->position == position + SimpleObjectNetworkable::c_baselineEntryBytes),
            "an entry read outside the record");
    require(finite(n.getNewestState()), "non-finite value kept");
    require(finite(copy.getAbsolutePosition()), "non-finite position applied");
    return true;
}

// Each state type has its overload because readPart calls finite on whatever getNewestState
// returns; a new networkable class needs one for its state.
bool finite(const RotationalBundleState& s)
{
    return finite(s.rotation) && finite(s.rotationSpeed) && std::isfinite(s.rememberedInput) && finite(s.spare);
}

bool finite(const FreeCameraState& s)
{
    const Quat& q = s.rotation;
    return finite(s.position) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool finite(const EngineState& s)
{
    return std::isfinite(s.load) && std::isfinite(s.rotationSpeedZ) && std::isfinite(s.rotationZ) &&
           std::isfinite(s.rotationX) && std::isfinite(s.rpm) && std::isfinite(s.steer);
}

bool finite(const SpringState& s) { return finite(s.childPosition) && finite(s.previousSpringLength); }

bool finite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

bool finite(const TWSoldierState& s)
{
    return finite(s.position) && finite(s.velocity) && finite(s.positionalAcceleration) &&
           finite(s.positionalFriction) && finite(s.rotation) && std::isfinite(s.pointAngle) &&
           std::isfinite(s.turnAngle);
}

// No value of this state is tested; the overload exists so that readPart compiles for fire arms,
// and the target looks at the magazines after the reads instead.
bool finite(const FireArmsState&) { return true; }

bool finite(const ItemState& s) { return finite(s.position); }

bool finite(const ProjectileState& s) { return finite(s.position) && finite(s.launchVector) && finite(s.rotation); }

bool finite(const ControlPointState& s) { return s.team >= -7 && s.team <= 7; }

// Comparisons with NaN are false, so the range test also turns away a NaN completion.
bool finite(const ObjectiveState& s) { return finite(s.position) && s.completion >= -1.0f && s.completion <= 1.0f; }

// Whether the class writes and reads an entry of the baseline record.
template <class N>
constexpr uint16_t c_entryBytes = 0;
// A class without a specialisation gets 0 and must leave the record's position alone. One that
// starts to use the record needs its own line here, or its first good read that moves the position
// fails the check in readPart.
template <>
constexpr uint16_t c_entryBytes<TWSoldierNetworkable> = TWSoldierNetworkable::c_baselineEntryBytes;

// One part state read: a failed read changes nothing, a good one keeps
// only finite values. The record's bytes are never written; its position
// moves only by a good read of a class with an entry, by that entry.
template <class N>
bool readPart(N& n, IObject& copy, BitStream& packet, float stamp, bool applyNow, BaselineRecord& record,
              bool fullRotation)
{
    const auto before = n.getNewestState();
    const int32_t count = n.getHistoryCount();
    const Mat4 matrixBefore = copy.getAbsoluteMatrix();
    const BaselineRecord recordBefore = record;
    g_failedReads = 0;
    n.readState(&packet, stamp, applyNow, &record, fullRotation);
    require(packet.getBitPosition() <= packet.getSizeInBits(), "part read past the packet");
    require(!packet.isError(), "part read left the error set");
    require(std::memcmp(recordBefore.data, record.data, sizeof record.data) == 0,
            "part read wrote into the baseline record");
    bool moved = record.position != recordBefore.position;
    // A read that leaves the position alone passes. One that moves it must have succeeded and
    // moved by exactly the class's entry. For a class with entry 0 a moved position cannot equal
    // the old one plus 0, so every move fails.
    require(!moved || (g_failedReads == 0 && record.position == recordBefore.position + c_entryBytes<N> &&
                       uint32_t(recordBefore.position) * 2 + c_entryBytes<N> <= sizeof record.data),
            "part read moved the record position wrongly");
    // Put back for good and failed reads alike, so the next state starts from the same entry.
    record.position = recordBefore.position;
    if (g_failedReads > 0) {
        require(std::memcmp(&before, &n.getNewestState(), sizeof before) == 0, "failed part read changed the history");
        require(n.getHistoryCount() == count, "failed part read counted");
        require(std::memcmp(&matrixBefore, &copy.getAbsoluteMatrix(), sizeof matrixBefore) == 0,
                "failed part read moved the object");
        return false;
    }
    require(finite(n.getNewestState()), "non-finite part value kept");
    require(finite(copy.getAbsolutePosition()), "non-finite part position applied");
    return true;
}

// Reads up to 24 states into one part copy, then predicts once. N must fit the networkable the
// object really has: otherwise the dynamic_cast gives null and the require after it fails.
template <class N>
void readParts(IObject* object, BitStream& packet, float stamp, float step, bool applyNow, bool fullRotation,
               float predictAt, const BaselineRecord& input)
{
    auto* n = dynamic_cast<N*>(world::networkableOf(object));
    require(n != nullptr, "the part copy has no networkable");
    n->setAuthority(false);
    // The crate takes this setting from the setup byte; parts always have it off.
    n->setKeepLocalValues(false);
    BaselineRecord record = input;
    // With stamp 10 and step 0.5 the states get 10, 10.5, 11 and so on. Only the first may be
    // applied at once, and the first failure ends the loop.
    for (int i = 0; i < 24 && packet.getRemainingBits() > 0; ++i) {
        if (!readPart(*n, *object, packet, stamp, applyNow && i == 0, record, fullRotation))
            break;
        stamp += step;
    }
    // Runs even if no read succeeded. The input gives predictAt apart from the stamps, so it may
    // lie before, between or after them.
    n->getPredictor()->predict(predictAt);
    require(finite(object->getAbsolutePosition()), "prediction gave a non-finite position");
}

} // namespace

// The input is a setup byte, a part byte only with NSPart, three floats, the baseline record only
// with NSBaseline (its position, then its bytes), and the rest as the packet. The order of the
// reads below is that format, so moving one changes what existing inputs mean.
HALVO_FUZZ_TARGET(networkable_state)(const uint8_t* data, size_t size)
{
    // Shared by all inputs, so whatever an input places has to be destroyed before it returns.
    static NetworkableWorld& world = NetworkableWorld::instance();
    setDebugHandler(DTWarning, &countFailedReads);
    InputReader in(data, size);
    uint8_t setup = in.u8();
    auto part = halvo::fuzz::PartKind((setup & halvo::fuzz::NSPart) != 0 ? in.u8() % halvo::fuzz::c_partKinds : 0);
    float stamp = in.f32();
    float step = in.f32();
    float predictAt = in.f32();
    // Starts as zeros, so a record cut short by the end of the input has a zero tail instead of
    // leftover stack bytes.
    BaselineRecord record{};
    bool withBaseline = (setup & halvo::fuzz::NSBaseline) != 0;
    if (withBaseline) {
        record.position = in.u16();
        size_t got = 0;
        const uint8_t* bytes = in.take(sizeof(record.data), got);
        std::memcpy(record.data, bytes, got);
    }
    size_t got = 0;
    const uint8_t* bytes = in.take(in.remaining(), got);
    // One more than the bytes at hand, so the size is 1 and not 0 for an empty packet.
    BitStream packet(uint32_t(got) + 1);
    packet.setData(bytes, uint32_t(got));
    packet.seek(0);
    packet.setMode(BitStream::c_modeRead);

    // Parts are always given the record, which is all zeros at position 0 without NSBaseline. The
    // crate below gets a null pointer in that case.
    if ((setup & halvo::fuzz::NSPart) != 0) {
        using halvo::fuzz::PartKind;
        world.partInfo(part)->setPredictionMode(PredictionMode((setup >> halvo::fuzz::NSModeShift) & 3));
        SimpleObject* placed = world.placePart(part, Vec3(1.0f, 2.0f, 3.0f));
        IObject* object = NetworkableWorld::partObject(part, placed);
        bool full = (setup & halvo::fuzz::NSFullRotation) != 0;
        bool now = (setup & halvo::fuzz::NSApplyNow) != 0;
        switch (part) {
        case halvo::fuzz::PKTurret:
            readParts<RotationalBundleNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKCamera:
            readParts<FreeCameraNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKEngine:
            readParts<EngineNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKSpring:
            readParts<SpringNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKSoldier:
            readParts<TWSoldierNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKProjectile:
            readParts<ProjectileNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKFireArms:
            readParts<FireArmsNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            require(dynamic_cast<FireArms*>(object)->getMagazines().size() <= 4, "magazines rebuilt past the count");
            break;
        case halvo::fuzz::PKItem:
            readParts<ItemNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKKit:
            readParts<KitNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKControlPoint:
            readParts<ControlPointNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        case halvo::fuzz::PKObjective:
            readParts<ObjectiveNetworkable>(object, packet, stamp, step, now, full, predictAt, record);
            break;
        }
        // What a camera's read set for the whole process goes back.
        replicatedGameFlag = false;
        placed->destroy();
        return 0;
    }
    world.info()->setPredictionMode(PredictionMode((setup >> halvo::fuzz::NSModeShift) & 3));
    SimpleObject* copy = world.place(Vec3(1.0f, 2.0f, 3.0f));
    SimpleObjectNetworkable* n = NetworkableWorld::networkableOf(copy);
    require(n != nullptr, "the copy has no networkable");
    n->setAuthority(false);
    n->setKeepLocalValues((setup & halvo::fuzz::NSKeepLocal) != 0);
    bool fullRotation = (setup & halvo::fuzz::NSFullRotation) != 0;
    bool applyNow = (setup & halvo::fuzz::NSApplyNow) != 0;
    // Kept aside because each good read with a record moves its position on.
    uint16_t recordPosition = record.position;
    // Stops when the rest is too short for a mask, so a few leftover bits at the end are not tried
    // as a state.
    for (int i = 0; i < 24 && packet.getRemainingBits() >= SimpleObjectNetworkable::c_maskBits; ++i) {
        // Every state of a packet starts from the same baseline entry.
        record.position = recordPosition;
        if (!readOne(*n, *copy, packet, stamp, applyNow && i == 0, withBaseline ? &record : nullptr, fullRotation))
            break;
        stamp += step;
    }
    // Set after the reads, so it can affect only the prediction.
    n->setForceRest((setup & halvo::fuzz::NSForceRest) != 0);
    n->getPredictor()->predict(predictAt);
    copy->destroy();
    return 0;
}
